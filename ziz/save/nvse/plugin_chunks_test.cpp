/*
 * Checks the plugin chunk decoders against hand-built bytes, from single tagged values up to
 * co-saves with several plugin records. Most cases wrap one chunk in a one-plugin co-save and call
 * the public decoder, so opcode base, type and version must match or nothing is decoded. Error
 * cases compare the full message, whose offset counts from the start of the chunk body. The last
 * test covers how several chunks of one type combine.
 */
#include "ziz/save/nvse/plugin_chunks.hpp"

#include <optional>

#include <bit>

#include <gtest/gtest.h>

#include "testing/nvse_writer.hpp"

namespace ziz::save {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::ByteWriter;

using testing::cosave_chunk;

NvseCosave single(std::uint32_t base, CosaveChunk c) {
  NvseCosave out;
  out.plugins.push_back({base, {std::move(c)}});
  out.plugin_count = 1;
  return out;
}

// The decoders return different record types, so they cannot share a function pointer type. Taking
// the decoder as a template argument gives every instance the same signature, which lets a case
// table hold them.
template <auto Decoder>
std::string error_of(const NvseCosave& c) {
  auto r = Decoder(c);
  // An unexpected success turns into a marker text and shows up as a message mismatch, without
  // asking a successful result for its error.
  return r ? std::string("<ok>") : r.error().message;
}

// Values are read directly, without a chunk around them, so offset 0 is the tag itself. In the
// short text case the tag and the 2-byte length put the missing characters at offset 3.
TEST(PluginChunks, ValueTagsAreOneTwoAndFour) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::optional<CosaveValue> value;
    std::string error;
  };
  const Case cases[] = {
      {"number", ByteWriter().u8(1).f64(-2.25).data(), CosaveValue{-2.25}, ""},
      {"form", ByteWriter().u8(2).u32(0x0A00BEEF).data(), CosaveValue{CosaveForm{0x0A00BEEF}}, ""},
      {"text", ByteWriter().u8(4).u16(2).text("hi").data(), CosaveValue{std::string("hi")}, ""},
      {"windows-1252 text", ByteWriter().u8(4).u16(1).u8(0xE9).data(), CosaveValue{std::string("\xC3\xA9")}, ""},
      {"3 is no text here", ByteWriter().u8(3).u16(2).text("hi").data(), std::nullopt,
       "unknown JIP/ShowOff value type tag 3"},
      {"no tag 0", {0}, std::nullopt, "unknown JIP/ShowOff value type tag 0"},
      {"no tag 255", {255}, std::nullopt, "unknown JIP/ShowOff value type tag 255"},
      {"short text", ByteWriter().u8(4).u16(5).text("a").data(), std::nullopt,
       "truncated: need 5 byte(s) at offset 3, only 1 remaining"},
      {"short number", ByteWriter().u8(1).u32(0).data(), std::nullopt,
       "truncated: need 8 byte(s) at offset 1, only 4 remaining"},
      {"nothing", {}, std::nullopt, "truncated: need 1 byte(s) at offset 0, only 0 remaining"},
  };
  for (const auto& c : cases) {
    CosaveReader r(c.bytes);
    const auto v = read_cosave_value(r);
    if (c.value) {
      ASSERT_TRUE(v) << c.name << ": " << v.error().message;
      EXPECT_EQ(*v, *c.value) << c.name;
      // Nothing may be left over: a decoder that read too few bytes could return the right value
      // and still put the next field out of step.
      EXPECT_TRUE(r.expect_end("v")) << c.name;
    } else {
      ASSERT_FALSE(v) << c.name;
      EXPECT_EQ(v.error().message, c.error) << c.name;
    }
  }
}

// The rows cover both words zero, each word alone and both together. Only a low word by itself
// makes a reference, up to its largest value.
TEST(PluginChunks, ScriptVariableIsAReferenceOnlyWithALowWordAndNoHighWord) {
  struct Case {
    std::uint64_t raw;
    JipScriptVarValue value;
  };
  const Case cases[] = {
      {0x0000000000000014, CosaveForm{0x14}},
      {0x3FF0000000000000, 1.0},
      {0x0100000000000014, std::bit_cast<double>(std::uint64_t{0x0100000000000014})},
      {0, 0.0},
      {0x00000000FFFFFFFF, CosaveForm{0xFFFFFFFF}},
  };
  for (const auto& c : cases) {
    // Through a JPSV chunk: one owner with one variable.
    ByteWriter w;
    // In order: owner count, owner id, variable count, lead byte, name length, name, raw value.
    // The lead byte AB is checked below to show that it is not lost or mixed up with the name
    // length.
    w.u16(1).u32(0x14).u16(1).u8(0xAB).u8(1).text("v").u64(c.raw);
    const auto vars = read_jip_script_vars(single(JIP_OPCODE_BASE, cosave_chunk("JPSV", 9, w.data())));
    ASSERT_TRUE(vars) << vars.error().message;
    ASSERT_EQ(vars->size(), 1u);
    // Comparing variants also compares which alternative is held, so a form would not pass for a
    // number with the same bits.
    EXPECT_EQ((*vars)[0].value, c.value) << std::hex << c.raw;
    EXPECT_EQ((*vars)[0].lead_byte, 0xAB);
  }
}

// Each body breaks at one chosen field, and the offset is the sum of the fields before it. For the
// cut timer that is 2 + 1 + 2 + 4 + 2 + 1 + 8 = 20, where the second 8-byte value finds only 4
// bytes. The reference map with 60000 claimed entries reads its first key and tag before failing
// at offset 14, so the count itself is not what is refused. Linked references differ: their count
// is checked up front, so that message names the count and no offset.
TEST(PluginChunks, BodyErrors) {
  struct Case {
    const char* name;
    std::uint32_t base;
    const char* type;
    std::uint32_t version;
    Bytes body;
    std::string (*decode)(const NvseCosave&);
    std::string message;
  };
  const Case cases[] = {
      {"ref map claims 60000 entries with 10 bytes left", JIP_OPCODE_BASE, "JPRM", 10,
       ByteWriter().u16(1).u8(0).u16(1).u8(1).text("m").u16(60000).u32(7).u8(1).fill(5).data(),
       error_of<read_jip_ref_maps>, "truncated: need 8 byte(s) at offset 14, only 5 remaining"},
      {"ref map byte left over", JIP_OPCODE_BASE, "JPRM", 10, {0, 0, 0xFF}, error_of<read_jip_ref_maps>,
       "JPRM: 1 unexpected trailing byte(s)"},
      {"aux var with tag 3", JIP_OPCODE_BASE, "JPAV", 10,
       ByteWriter().u16(1).u8(0).u16(1).u32(0x14).u16(1).u8(1).text("a").u16(1).u8(3).u16(0).data(),
       error_of<read_jip_aux_vars>, "unknown JIP/ShowOff value type tag 3"},
      {"aux var values past the chunk", JIP_OPCODE_BASE, "JPAV", 10,
       ByteWriter().u16(1).u8(0).u16(1).u32(0x14).u16(1).u8(0).u16(65535).data(),
       error_of<read_jip_aux_vars>, "truncated: need 1 byte(s) at offset 14, only 0 remaining"},
      {"script var name past the chunk", JIP_OPCODE_BASE, "JPSV", 9,
       ByteWriter().u16(1).u32(1).u16(1).u8(0).u8(200).data(), error_of<read_jip_script_vars>,
       "truncated: need 200 byte(s) at offset 10, only 0 remaining"},
      {"linked refs one byte short", JIP_OPCODE_BASE, "JPLR", 9, ByteWriter().u16(2).fill(17).data(),
       error_of<read_jip_linked_refs>, "JPLR count 2 exceeds payload length"},
      {"linked refs count 65535", JIP_OPCODE_BASE, "JPLR", 9, ByteWriter().u16(65535).fill(9).data(),
       error_of<read_jip_linked_refs>, "JPLR count 65535 exceeds payload length"},
      {"linked refs byte left over", JIP_OPCODE_BASE, "JPLR", 9, ByteWriter().u16(1).fill(10).data(),
       error_of<read_jip_linked_refs>, "JPLR: 1 unexpected trailing byte(s)"},
      {"string map key past the chunk", SHOW_OFF_OPCODE_BASE, "OSMS", 10,
       ByteWriter().u16(1).u8(0).u16(1).u8(0).u16(40000).u8(9).data(), error_of<read_showoff_string_maps>,
       "truncated: need 9 byte(s) at offset 9, only 0 remaining"},
      {"timer cut short", SHOW_OFF_OPCODE_BASE, "SOAT", 1,
       ByteWriter().u16(1).u8(0).u16(1).u32(0x14).u16(1).u8(0).u64(1).u32(2).data(),
       error_of<read_showoff_aux_timers>, "truncated: need 8 byte(s) at offset 20, only 4 remaining"},
      {"misc stat without its value", JOHNNY_GUITAR_OPCODE_BASE, "SMGJ", 1,
       ByteWriter().u16(1).u16(1).text("a").u16(0).data(), error_of<read_jg_extra_misc_stats>,
       "truncated: need 4 byte(s) at offset 5, only 2 remaining"},
      {"empty chunk", JOHNNY_GUITAR_OPCODE_BASE, "SMGJ", 1, {}, error_of<read_jg_extra_misc_stats>,
       "truncated: need 2 byte(s) at offset 0, only 0 remaining"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.decode(single(c.base, cosave_chunk(c.type, c.version, c.body))), c.message) << c.name;
}

TEST(PluginChunks, LinkedRefsThatFitExactly) {
  ByteWriter w;
  // Two links of 9 bytes fill the 18 bytes after the count exactly, the limit at which the length
  // check must still accept them.
  w.u16(2).u32(1).u32(2).u8(3).u32(4).u32(5).u8(6);
  const auto links = read_jip_linked_refs(single(JIP_OPCODE_BASE, cosave_chunk("JPLR", 9, w.data())));
  ASSERT_TRUE(links) << links.error().message;
  EXPECT_EQ(*links, (std::vector<JipLinkedRef>{{1, 2, 3}, {4, 5, 6}}));
}

TEST(PluginChunks, MiscStatValueIsSigned) {
  ByteWriter w;
  // All bits set is 4294967295 unsigned and -1 signed, so the result shows which reading is used.
  w.u16(1).u16(4).text("Kill").u32(0xFFFFFFFF);
  const auto stats = read_jg_extra_misc_stats(single(JOHNNY_GUITAR_OPCODE_BASE, cosave_chunk("SMGJ", 1, w.data())));
  ASSERT_TRUE(stats);
  EXPECT_EQ(*stats, (std::vector<JgExtraMiscStat>{{"Kill", -1}}));
}

TEST(PluginChunks, ChunksOfOneKindAreJoinedAndFailTogether) {
  const Bytes good = testing::write_jprm({{.name = "a", .entries = {{1, CosaveValue{1.0}}}, .group_byte = 2}});
  // These two bytes are a group count of 0, a complete chunk that holds no maps.
  const Bytes empty = {0, 0};
  const Bytes bad = {1, 0};  // one group, then nothing
  const Bytes aux = testing::write_jpav({{.name = "v", .values = {CosaveValue{2.0}}, .owner = 9}});

  NvseCosave c;
  c.plugins.push_back({JIP_OPCODE_BASE, {cosave_chunk("JPRM", 10, empty)}});
  c.plugins.push_back({JIP_OPCODE_BASE, {cosave_chunk("JPRM", 10, empty)}});
  // Chunks that hold nothing give an empty list and no error, even when there are two of them.
  EXPECT_EQ(read_jip_ref_maps(c).value(), std::vector<JipRefMap>{});

  c.plugins.push_back({JIP_OPCODE_BASE, {cosave_chunk("JPRM", 10, good), cosave_chunk("JPAV", 10, aux)}});
  // Three chunks of this type in three plugin records now match, and only the last one adds a map.
  ASSERT_EQ(read_jip_ref_maps(c).value().size(), 1u);

  c.plugins.push_back({JIP_OPCODE_BASE, {cosave_chunk("JPRM", 10, bad)}});
  // The good map was already decoded when the last chunk failed, but the caller gets only the
  // error. Its count of 1 used both bytes, so the group byte is missing at offset 2.
  EXPECT_EQ(read_jip_ref_maps(c).error().message,
            "truncated: need 1 byte(s) at offset 2, only 0 remaining");
  // Another kind is not disturbed by it.
  EXPECT_EQ(read_jip_aux_vars(c).value().size(), 1u);
}

}  // namespace
}  // namespace ziz::save
