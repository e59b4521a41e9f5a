// Any text: the reader never crashes, and a tree it gives writes back as a
// text that reads to the same tree. The arena tree accepts and refuses the
// same texts, with the same messages, holds the same values and writes the
// same text.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ziz/base/json.hpp"
#include "ziz/base/json_tree.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto tree = ziz::parse_json(text);
  auto arena = ziz::parse_json_tree(text);
  if (tree.has_value() != arena.has_value()) std::abort();
  if (!tree) {
    if (tree.error().message != arena.error().message) std::abort();
    return 0;
  }
  if (!(arena->root().to_value() == *tree)) std::abort();
  auto written = ziz::to_json_text(*tree);
  if (!written) std::abort();
  std::string from_arena;
  if (!ziz::write_json(arena->root(), from_arena) || from_arena != *written) std::abort();
  auto again = ziz::parse_json(*written);
  if (!again || !(*again == *tree)) std::abort();
  return 0;
}
