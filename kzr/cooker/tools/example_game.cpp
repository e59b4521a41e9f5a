// Writes a small example game folder for trying the cook driver without the
// real game: "<folder>/Data/FalloutNV.esm" with statics, an actor, a cell
// with landscape, a navmesh, set-dressing and linked references, some of the
// records compressed.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kzr/cooker/platform.hpp"
#include "kzr/cooker/testing/plugin_writer.hpp"
#include "kzr/cooker/text.hpp"

using namespace kzr::cooker::testing;

namespace {

std::string edid(std::string_view name) { return subrecord("EDID", std::string(name) + '\0'); }

std::string ref(uint32_t id, uint32_t base, std::string extra = "") {
  return record("REFR", 0, id, form_sub("NAME", base) + extra);
}

std::string example_master() {
  const std::string statics = join({record("STAT", 0, 0x100, edid("RockCanyon01")),
                                    record("STAT", 0, 0x101, edid("JunkPile02")),
                                    compressed_record("STAT", 0, 0x102, edid("SignWelcome"))});
  const std::string doors = record("DOOR", 0, 0x110, edid("ShackDoor01"));
  const std::string npcs = compressed_record("NPC_", 0, 0x120, edid("DocMitchell"));
  const std::string temporary =
      join({record("LAND", 0, 0x2001, subrecord("DATA", std::string(32, 'h'))),
            record("NAVM", 0, 0x2002, subrecord("DATA", std::string(16, 'n'))),
            ref(0x2003, 0x100),                                 // set dressing, dropped
            ref(0x2004, 0x101),                                 // linked to below, kept
            ref(0x2005, 0x110, form_sub("XLKR", 0x2004)),       // a door, kept
            compressed_record("REFR", 0, 0x2006, form_sub("NAME", 0x102) + edid("WelcomeSign")),
            record("ACHR", 0, 0x2007, form_sub("NAME", 0x120))});
  const std::string cell = record("CELL", 0, 0x2000, edid("GoodspringsExample"));
  const std::string cells =
      group("CELL", 0, group(u32le(0), 2, group(u32le(0), 3, cell + group(u32le(0x2000), 6,
                                                                            group(u32le(0x2000), 9, temporary)))));
  return join({plugin_header({}), group("STAT", 0, statics), group("DOOR", 0, doors), group("NPC_", 0, npcs),
               cells});
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = kzr::cooker::command_line_args(argc, argv);
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: kzr-example-game <folder>\n");
    return 2;
  }
  const std::filesystem::path data = kzr::cooker::path_of(args[0]) / "Data";
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  if (ec) {
    std::fprintf(stderr, "kzr-example-game: %s: %s\n", kzr::cooker::path_text(data).c_str(), ec.message().c_str());
    return 1;
  }
  const std::string bytes = example_master();
  std::ofstream out(data / "FalloutNV.esm", std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "kzr-example-game: cannot write %s\n", (data / "FalloutNV.esm").string().c_str());
    return 1;
  }
  std::printf("wrote %s (%zu bytes)\n", (data / "FalloutNV.esm").string().c_str(), bytes.size());
  return 0;
}
