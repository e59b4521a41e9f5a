// Menu XML injected under a tile, then the update and a few path lookups
// over whatever tree it made.
//
// fuzz limits: -max_len=65536 -- a menu file's XML
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "testing/fuzz_cost.hpp"
#include "testing/menu_host.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/update.hpp"

static int one_input(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ziz::ui::Ui ui;
  ziz::testing::MenuHost host;
  // A fixed prefab: a file that includes itself several times would grow the
  // tree exponentially up to the include depth limit.
  host.add_file("menus\\prefabs\\self.xml", "<rect name=\"p\"><w>2</w><template name=\"t\"><text/></template></rect>");
  ziz::ui::inject_text(ui, host, "screen()", text);
  ziz::ui::update_tiles(ui);
  ziz::ui::update_tiles(ui);
  // The text as a path, too.
  ziz::ui::resolve_trait_path_cached(ui, text, false);
  ziz::ui::find_tile(ui, text);
  for (const ziz::ui::TileId child : ziz::ui::tile_or_empty(ui, *ui.screen_tile).children) {
    ziz::ui::tile_path(ui, child);
    ziz::ui::add_from_template(ui, host, child, "t", "n");
  }
  if (!ui.roots.empty()) ziz::ui::unload_tile(ui, ui.roots.front());
  ziz::ui::update_tiles(ui);
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
