/*
 * Holds one default set of records for each chunk kind and encodes them on request, so that a test
 * can compare decoded records with the very fields they came from. The defaults are picked to
 * reach the edges of the format: empty lists, empty keys, shared and separate blocks, and each
 * kind of value.
 */
#pragma once
// Co-saves that hold a little of everything, for whole-file tests and fuzz seeds.

#include <string>
#include <vector>

#include "testing/bytes.hpp"
#include "ziz/save/nvse/extender_chunks.hpp"
#include "ziz/save/nvse/plugin_chunks.hpp"

namespace ziz::testing {

// A co-save holding every chunk kind the decoders read, plus chunks that no
// decoder reads, spread over repeated plugins.
struct FullCosave {
  // The second name has a two-byte UTF-8 character, so its byte length is one more than its
  // character count.
  std::vector<std::string> mods{"FalloutNV.esm", "Caf\xC3\xA9.esp"};
  // One array of each kind. Keys of the Array kind are not written, so 0 and 1 have to equal the
  // element positions. The Map's last value refers to id 5, the first array.
  std::vector<save::CosaveArray> arrays{
      {.head_byte = 7,
       .id = 5,
       .kind = save::CosaveArrayKind::Array,
       .byte_list = {1, 2},
       .elements = {{0.0, save::CosaveValue{2.5}}, {1.0, save::CosaveValue{std::string("text")}}}},
      {.head_byte = 0,
       .id = 6,
       .kind = save::CosaveArrayKind::Map,
       .elements = {{-3.5, save::CosaveValue{save::CosaveForm{0x01000ABC}}}, {9.0, save::CosaveValue{save::CosaveArrayRef{5}}}}},
      {.head_byte = 1,
       .id = 7,
       .kind = save::CosaveArrayKind::StringMap,
       .elements = {{std::string("key"), save::CosaveValue{1.0}}}},
  };
  // The first two share a group byte and stand side by side, giving one group of two maps, the
  // second without entries; the third opens a new group.
  std::vector<save::JipRefMap> ref_maps{
      {.name = "*Map", .entries = {{0x14, save::CosaveValue{4.0}}, {0x0100F00D, save::CosaveValue{std::string("v")}}}, .group_byte = 1},
      {.name = "Second", .entries = {}, .group_byte = 1},
      {.name = "Other", .entries = {{7, save::CosaveValue{save::CosaveForm{0xFF000001}}}}, .group_byte = 2},
  };
  // av1 and av2 have the same group and owner, so they share one owner block with a count of 2;
  // av3 differs in both.
  std::vector<save::JipAuxVar> aux_vars{
      {.name = "av1", .values = {save::CosaveValue{1.0}, save::CosaveValue{save::CosaveForm{3}}}, .owner = 0x14, .group_byte = 0},
      {.name = "av2", .values = {}, .owner = 0x14, .group_byte = 0},
      {.name = "av3", .values = {save::CosaveValue{std::string("x")}}, .owner = 0x0200AAAA, .group_byte = 3},
  };
  // One number and one form, the two kinds of value the chunk's writer accepts.
  std::vector<save::JipAddedScriptVar> script_vars{
      {.name = "iCount", .value = 12.0, .owner = 0x14, .lead_byte = 0x55},
      {.name = "rTarget", .value = save::CosaveForm{0x00123456}, .owner = 0x0300BEEF, .lead_byte = 0},
  };
  std::vector<save::JipLinkedRef> linked{{0x01000001, 0x01000002, 9}, {0xFF000010, 0, 0}};
  // The empty key is written as a lone zero length byte.
  std::vector<save::ShowOffStringMap> string_maps{
      {.name = "SM", .entries = {{"a", save::CosaveValue{2.0}}, {"", save::CosaveValue{save::CosaveForm{1}}}}, .group_byte = 4},
  };
  // One group with two owners. The first value has eight different bytes, so a wrong byte order or
  // width would show.
  std::vector<save::ShowOffAuxTimer> timers{
      {.name = "t1", .first_value = 0x0102030405060708, .second_value = 9, .owner = 0x14, .third_value = 0xDEADBEEF, .group_byte = 1},
      {.name = "t2", .first_value = 0, .second_value = ~0ull, .owner = 0x15, .third_value = 0, .group_byte = 1},
  };
  // The negative value shows whether the sign survives.
  std::vector<save::JgExtraMiscStat> stats{{"Caps Found", 1234}, {"Neg", -1}};

  Bytes bytes() const;
};

}  // namespace ziz::testing
