/*
 * Encodes the fixture's records chunk by chunk, sorts them into plugin records and has the
 * container writer lay out the whole file. Some plugins appear twice and some chunks are there to
 * be passed over, so a reader must match on base, type and version together.
 */
#include "testing/nvse_fixtures.hpp"

#include "testing/nvse_writer.hpp"
#include "ziz/save/nvse/cosave.hpp"

namespace ziz::testing {

// Arrays and reference maps are picked by index, so a test that replaces either list must leave at
// least three items in it. The other lists are passed whole.
Bytes FullCosave::bytes() const {
  CosaveLayout layout{.header_word_1 = 0xAABBCCDD, .header_word_2 = 42};
  layout.plugins.push_back(
      {.opcode_base = save::NVSE_OPCODE_BASE,
       .chunks = {
           {"SDOM", 0, write_sdom(mods)},
           {"EVTS", 0, {1, 2, 3}},
           {"RVRA", 2, write_rvra(arrays[0])},
           {"RVRA", 2, write_rvra(arrays[1])},
           {"SDOM", 1, {0xFF}},  // another version: unknown, never read
           {"XXXX", 0, {}},
       }});
  // The two maps here share group byte 1 and so land in one group block; the third map waits for
  // the later record.
  layout.plugins.push_back(
      {.opcode_base = save::JIP_OPCODE_BASE,
       .chunks = {
           {"JPRM", 10, write_jprm({ref_maps[0], ref_maps[1]})},
           {"JPAV", 10, write_jpav(aux_vars)},
           {"JPSV", 9, write_jpsv(script_vars)},
           {"JPLR", 9, write_jplr(linked)},
           {"JPRM", 9, {0xEE}},  // old version: unknown, never read
       }});
  layout.plugins.push_back({.opcode_base = save::SHOW_OFF_OPCODE_BASE,
                          .chunks = {
                              {"OSMS", 10, write_osms(string_maps)},
                              {"SOAT", 1, write_soat(timers)},
                          }});
  layout.plugins.push_back({.opcode_base = save::JOHNNY_GUITAR_OPCODE_BASE,
                          .chunks = {{"SMGJ", 1, write_smgj(stats)}}});
  // A base and a type outside the known ones. The type holds raw control bytes but is still four
  // long, as the writer demands.
  layout.plugins.push_back({.opcode_base = 0x9999, .chunks = {{std::string("\x01XY\x7F", 4), 3, {0, 0}}}});
  // A second extender and JIP record: their chunks continue the lists.
  layout.plugins.push_back({.opcode_base = save::NVSE_OPCODE_BASE,
                          .chunks = {{"RVRA", 2, write_rvra(arrays[2])},
                                     {"SDOM", 0, write_sdom({"Ignored.esp"})}}});
  layout.plugins.push_back(
      {.opcode_base = save::JIP_OPCODE_BASE, .chunks = {{"JPRM", 10, write_jprm({ref_maps[2]})}}});
  // JIP's chunk types under ShowOff's base are not JIP's chunks.
  layout.plugins.push_back(
      {.opcode_base = save::SHOW_OFF_OPCODE_BASE, .chunks = {{"JPLR", 9, write_jplr(linked)}}});
  // No count or length is forged, so the container's numbers all agree with its contents.
  return write_cosave(layout);
}

}  // namespace ziz::testing
