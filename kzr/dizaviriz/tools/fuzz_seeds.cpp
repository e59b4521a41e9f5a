// Seeds and dictionaries of the importer's fuzz programs: the slot texts its
// writer makes for each kind of slot, the weapon files of the bundled
// example, and its save and co-save for the whole import.

#include <sstream>
#include <string>

#include "kzr/dizaviriz/slots.hpp"
#include "kzr/dizaviriz/testing/example.hpp"
#include "kzr/dizaviriz/testing/fuzz_import.hpp"
#include "kzr/dizaviriz/weapon_file.hpp"
#include "testing/fuzz_seeds.hpp"

int main(int argc, char** argv) {
  using namespace kzr::dizaviriz;
  ziz::testing::FuzzSeeds seeds(argc, argv);

  const SlotKind kinds[] = {AutoSlot{}, QuickSlot{}, ManualSlot{7}, ManualSlot{123456}};
  for (const SlotKind& kind : kinds) {
    SlotInfo info;
    info.name = "Courier \xC3\xA9";
    info.place = "Goodsprings";
    info.kind = kind;
    info.written = 1766102400;
    info.level = 12;
    info.hour = 13.5f;
    info.played = 4.25f;
    const std::string text = slot_info_text(info);
    const std::string name = slot_folder_name(kind);
    seeds.add("slot_texts", name, text);
    seeds.expect(parse_slot_info(text) == kind, "slot_texts", name, "does not read back");
    seeds.word("slot_texts", name);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) seeds.word("slot_texts", line.substr(0, line.find(' ')));
  }

  for (const auto& [file, text] : testing::example_files().weapon_files) {
    seeds.add("weapon_text", file, text);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) seeds.word("weapon_text", line.substr(0, line.find(' ')));
  }
  const testing::ExampleFiles example = testing::example_files();
  seeds.add("import_save", "example", example.save);
  seeds.expect(example.save.size() <= testing::FUZZ_IMPORT_MAX_LEN, "import_save", "example", "is past -max_len");
  // The example's player with a blank name and level 0, which the slot
  // writes as "Courier" and level 1.
  auto renamed = testing::example_detail::pc_save_writer();
  renamed.player_name = "   ";
  renamed.level = 0;
  seeds.add("import_save", "blank_name", renamed.build());
  for (const std::string_view word : {"FO3SAVEGAME", "FalloutNV.esm", "DeadMoney.esm", "ExampleMod.esp"})
    seeds.word("import_save", word);

  seeds.add("import_cosave", "example", example.cosave);
  seeds.expect(example.cosave.size() <= testing::FUZZ_IMPORT_MAX_LEN, "import_cosave", "example", "is past -max_len");
  for (const std::string_view word : {"NVSE", "SDOM", "RVRA", "JPRM", "JPSV", "JPAV", "OSMS", "SMGJ"})
    seeds.word("import_cosave", word);
  return seeds.finish();
}
