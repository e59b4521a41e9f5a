#pragma once
// The whole import in process for the fuzz programs: the bundled example's
// cooked data fixed ("game.snap" parts as the reader gives them back, its
// weapon files on disk), a save and a co-save of any bytes, and a temporary
// saves folder that the written slots are removed from again.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kzr/dizaviriz/driver.hpp"
#include "kzr/dizaviriz/testing/example.hpp"
#include "testing/temp_dir.hpp"
#include "testing/sim_world_fixtures.hpp"

namespace kzr::dizaviriz::testing {

// Far above the example's save and co-save, so that the fuzzer may grow them,
// and small enough that each run stays quick: the -max_len of the two import
// fuzz programs' limits lines.
inline constexpr std::size_t FUZZ_IMPORT_MAX_LEN = 64 * 1024;

class FuzzImport {
 public:
  FuzzImport()
      : parts_(ziz::testing::written_snap_world(example_detail::sim_data(), example_detail::world_data())),
        files_(example_files()) {
    for (const auto& [name, text] : files_.weapon_files)
      example_detail::write_bytes(dir_ / "cooked" / "weapon" / name, text);
  }

  const ExampleFiles& example() const { return files_; }

  // Parses and imports; a slot written is checked whole and removed. A
  // failure is a finding only when the parse and the import disagree.
  void run(std::span<const std::uint8_t> save, std::optional<std::span<const std::uint8_t>> cosave) {
    ImportRequest r;
    r.save = save;
    r.cosave = cosave;
    r.sim = &parts_.sim;
    r.world = &parts_.world;
    r.game_data = &game_data_;
    r.cooked = dir_ / "cooked";
    r.saves = dir_ / "saves";
    r.find_game_plugin = [](std::string_view) -> std::uint64_t { return 0; };
    const auto parsed = parse_save(r);
    const auto imported = import_save(r);
    if (!parsed) {
      if (imported || imported.error().message != parsed.error().message) __builtin_trap();
      return;
    }
    if (!imported) return;
    for (const char* file : {"info.txt", "save.txt", "tmr.json"})
      if (!std::filesystem::is_regular_file(imported->slot_folder / file)) __builtin_trap();
    std::error_code ec;
    std::filesystem::remove_all(imported->slot_folder, ec);
  }

 private:
  ziz::testing::TempDir dir_;
  ziz::testing::SnapWorld parts_;
  ziz::snap::GameData game_data_;
  ExampleFiles files_;
};

}  // namespace kzr::dizaviriz::testing
