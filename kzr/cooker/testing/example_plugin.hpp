#pragma once
// A small example master: statics, an actor, a cell with landscape, a
// navmesh, set-dressing and linked references, some of the records
// compressed. The demo's game folder and the logic fuzz seeds hold it.

#include <cstdint>
#include <string>
#include <string_view>

#include "kzr/cooker/testing/plugin_writer.hpp"

namespace kzr::cooker::testing {

inline std::string editor_id_sub(std::string_view name) { return subrecord("EDID", std::string(name) + '\0'); }

inline std::string ref_record(uint32_t id, uint32_t base, std::string extra = "") {
  return record("REFR", 0, id, form_sub("NAME", base) + extra);
}

// The header's author text, when given, pads the file to a chosen size.
inline std::string example_master(std::string_view author = {}) {
  const std::string statics = join({record("STAT", 0, 0x100, editor_id_sub("RockCanyon01")),
                                    record("STAT", 0, 0x101, editor_id_sub("JunkPile02")),
                                    compressed_record("STAT", 0, 0x102, editor_id_sub("SignWelcome"))});
  const std::string doors = record("DOOR", 0, 0x110, editor_id_sub("ShackDoor01"));
  const std::string npcs = compressed_record("NPC_", 0, 0x120, editor_id_sub("DocMitchell"));
  const std::string temporary =
      join({record("LAND", 0, 0x2001, subrecord("DATA", std::string(32, 'h'))),
            record("NAVM", 0, 0x2002, subrecord("DATA", std::string(16, 'n'))),
            ref_record(0x2003, 0x100),                                 // set dressing, dropped
            ref_record(0x2004, 0x101),                                 // linked to below, kept
            ref_record(0x2005, 0x110, form_sub("XLKR", 0x2004)),       // a door, kept
            compressed_record("REFR", 0, 0x2006, form_sub("NAME", 0x102) + editor_id_sub("WelcomeSign")),
            record("ACHR", 0, 0x2007, form_sub("NAME", 0x120))});
  const std::string cell = record("CELL", 0, 0x2000, editor_id_sub("GoodspringsExample"));
  const std::string cells =
      group("CELL", 0, group(u32le(0), 2, group(u32le(0), 3, cell + group(u32le(0x2000), 6,
                                                                            group(u32le(0x2000), 9, temporary)))));
  const std::string header =
      author.empty() ? plugin_header({})
                     : record("TES4", 0, 0,
                              subrecord("HEDR", std::string(12, '\0')) + subrecord("CNAM", std::string(author) + '\0'));
  return join({header, group("STAT", 0, statics), group("DOOR", 0, doors), group("NPC_", 0, npcs), cells});
}

}  // namespace kzr::cooker::testing
