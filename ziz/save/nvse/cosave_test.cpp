/*
 * Checks the co-save container reader, its cursor and its text helpers against bytes built by the
 * test writer and a full fixture. The chunk decoders run on the parsed fixture too, which shows
 * that container and decoders fit together. Most tests loop over a table of inputs and expected
 * results. Error messages are compared whole, so a change to their wording, offsets or counts has
 * to be made here as well.
 */
#include "ziz/save/nvse/cosave.hpp"

#include <cstring>
#include <limits>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/nvse_fixtures.hpp"
#include "testing/nvse_writer.hpp"
#include "ziz/save/nvse/extender_chunks.hpp"
#include "ziz/save/nvse/plugin_chunks.hpp"

namespace ziz::save {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::ByteWriter;
using testing::ChunkLayout;
using testing::CosaveLayout;
using testing::PluginLayout;

// The marker text makes an input that parses by mistake fail as an ordinary mismatch, because
// error() may not be called on a result that holds a value.
std::string error_of(const Bytes& bytes) {
  auto r = read_nvse_cosave(bytes);
  if (r) return "<no error>";
  return r.error().message;
}

TEST(NvseCosave, EveryChunkKindReadsBackToItsValues) {
  // The fixture holds both the values and the bytes written from them, so each decoder is compared
  // with its own source.
  const testing::FullCosave f;
  const auto cosave = read_nvse_cosave(f.bytes());
  ASSERT_TRUE(cosave) << cosave.error().message;
  EXPECT_EQ(cosave->format_version, 1u);
  EXPECT_EQ(cosave->header_word_1, 0xAABBCCDDu);
  EXPECT_EQ(cosave->header_word_2, 42u);
  EXPECT_EQ(cosave->plugin_count, 8u);
  ASSERT_EQ(cosave->plugins.size(), 8u);
  EXPECT_EQ(cosave->plugins[0].chunks[1].data, (std::vector<std::uint8_t>{1, 2, 3}));

  EXPECT_EQ(read_cosave_mod_list(*cosave).value(), std::optional{f.mods});
  const auto arrays = read_cosave_arrays(*cosave);
  // Stops the test on a wrong count, since the loop below indexes three elements.
  ASSERT_EQ(arrays.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(arrays[i], f.arrays[i]) << i;

  EXPECT_EQ(read_jip_ref_maps(*cosave), f.ref_maps);
  EXPECT_EQ(read_jip_aux_vars(*cosave), f.aux_vars);
  EXPECT_EQ(read_jip_script_vars(*cosave), f.script_vars);
  EXPECT_EQ(read_jip_linked_refs(*cosave), f.linked);
  EXPECT_EQ(read_showoff_string_maps(*cosave), f.string_maps);
  EXPECT_EQ(read_showoff_aux_timers(*cosave), f.timers);
  EXPECT_EQ(read_jg_extra_misc_stats(*cosave), f.stats);
}

// Each entry gives data length, opcode base, type and version, and fails to match for its own
// reason: SDOM is known in version 0 only, XXXX is no known type, JPRM needs version 10, 0x9999 is
// no known base, and JPLR version 9 belongs to the JIP base, not to this one.
TEST(NvseCosave, UnknownChunksAreListedInFileOrder) {
  const auto cosave = read_nvse_cosave(testing::FullCosave{}.bytes());
  ASSERT_TRUE(cosave);
  const std::vector<UnknownChunk> expected{
      {1, NVSE_OPCODE_BASE, chunk_type_code("SDOM"), 1},
      {0, NVSE_OPCODE_BASE, chunk_type_code("XXXX"), 0},
      {1, JIP_OPCODE_BASE, chunk_type_code("JPRM"), 9},
      {2, 0x9999, 0x7F595801, 3},
      {20, SHOW_OFF_OPCODE_BASE, chunk_type_code("JPLR"), 9},
  };
  EXPECT_EQ(unknown_cosave_chunks(*cosave), expected);
  // The type's lowest byte comes first in the file, so 0x7F595801 is the bytes 01 58 59 7F. The
  // first and last are not printable, hence the hex form.
  EXPECT_EQ(cosave_chunk_name(expected[3].chunk_type), "0x0158597F");
}

TEST(NvseCosave, EveryKnownTripleIsRecognised) {
  struct Known {
    std::uint32_t base;
    const char* type;
    std::uint32_t version;
  };
  // The bases are written as numbers, not as the header's constants, so an accidental change to a
  // constant or to the table of known chunks fails here.
  const Known known[] = {
      {0x1400, "SDOM", 0}, {0x1400, "EVTS", 0}, {0x1400, "SVTS", 0}, {0x1400, "EVRA", 2},
      {0x1400, "RVRA", 2}, {0x1400, "SVRA", 2}, {0x2200, "JPSV", 9}, {0x2200, "JPLR", 9},
      {0x2200, "JPRM", 10}, {0x2200, "JPAV", 10}, {0x3100, "SMGJ", 1}, {0x3C93, "OSMS", 10},
      {0x3C93, "SOAT", 1},
  };
  for (const auto& k : known) {
    NvseCosave c;
    CosaveChunk chunk;
    // Copies the four letters without the terminating zero, which has no room in the array.
    std::memcpy(chunk.chunk_type.data(), k.type, 4);
    chunk.version = k.version;
    c.plugins.push_back({k.base, {chunk}});
    EXPECT_TRUE(unknown_cosave_chunks(c).empty()) << k.type;
    c.plugins[0].chunks[0].version = k.version + 1;
    EXPECT_EQ(unknown_cosave_chunks(c).size(), 1u) << k.type << " with another version";
    // The version goes back to the known one, so that the base is the only part that differs in
    // the next check.
    c.plugins[0].chunks[0].version = k.version;
    c.plugins[0].opcode_base = k.base + 1;
    EXPECT_EQ(unknown_cosave_chunks(c).size(), 1u) << k.type << " under another plugin";
  }
}

TEST(NvseCosave, ContainerErrors) {
  // Writes a header of 20 bytes: the magic and four words. What a case appends after it is the
  // remaining size that the plugin count is checked against, so 3 plugins need 36 bytes and 35 are
  // one too few.
  auto header = [](std::uint32_t plugin_count) {
    ByteWriter w;
    w.text("NVSE").u32(1).u32(0).u32(0).u32(plugin_count);
    return w;
  };
  // 0x15555556 × 12 wraps to 8 in 32 bits.
  constexpr std::uint32_t WRAPPING_COUNT = 0x15555556;
  struct Case {
    const char* name;
    Bytes bytes;
    std::string message;
  };
  // The offsets follow from the layout. A plugin's opcode base, chunk count and length take 12
  // bytes after the 20 of the header, so the first body starts at 32, where the plugin length of
  // 100 fails. Inside a body the count restarts, and a chunk's data begins at 12, after its type,
  // version and length. The wrapping counts come with 12 filler bytes, because a product wrapped
  // to 8 would fit in them and go unnoticed.
  const std::vector<Case> cases{
      {"empty", {}, "truncated: need 4 byte(s) at offset 0, only 0 remaining"},
      {"short magic", {'N', 'V'}, "truncated: need 4 byte(s) at offset 0, only 2 remaining"},
      {"bad magic", testing::bytes_of("NVSF"), "not an NVSE co-save (bad magic)"},
      {"version 2 without the rest", ByteWriter().text("NVSE").u32(2).data(),
       "unsupported NVSE co-save format version 2 (expected 1)"},
      {"version only", ByteWriter().text("NVSE").u32(1).data(),
       "truncated: need 4 byte(s) at offset 8, only 0 remaining"},
      {"trailing byte", header(0).u8(0).data(), "nvse container: 1 unexpected trailing byte(s)"},
      {"plugin count past the bytes", header(3).fill(35).data(),
       "plugin_count 3 exceeds remaining 35 byte(s)"},
      {"plugin count that wraps in 32 bits", header(WRAPPING_COUNT).fill(12).data(),
       "plugin_count 357913942 exceeds remaining 12 byte(s)"},
      {"plugin count 2^32-1", header(0xFFFFFFFF).data(),
       "plugin_count 4294967295 exceeds remaining 0 byte(s)"},
      {"chunk count past the plugin length",
       testing::write_cosave({.plugins = {{.opcode_base = 0x2200, .chunk_count = 1, .trailing = Bytes(11)}}}),
       "plugin 0x00002200 chunk_count 1 exceeds plugin length 11"},
      {"chunk count that wraps in 32 bits",
       testing::write_cosave(
           {.plugins = {{.opcode_base = 0x3C93, .chunk_count = WRAPPING_COUNT, .trailing = Bytes(12)}}}),
       "plugin 0x00003C93 chunk_count 357913942 exceeds plugin length 12"},
      {"plugin length past the file",
       testing::write_cosave({.plugins = {{.opcode_base = 0x1400, .length = 100}}}),
       "truncated: need 100 byte(s) at offset 32, only 0 remaining"},
      {"chunk data past its plugin",
       testing::write_cosave(
           {.plugins = {{.opcode_base = 0x1400, .chunks = {{"SDOM", 0, Bytes(3), 4}}}}}),
       "truncated: need 4 byte(s) at offset 12, only 3 remaining"},
      {"chunk data length 2^32-1",
       testing::write_cosave(
           {.plugins = {{.opcode_base = 0x1400, .chunks = {{"SDOM", 0, {}, 0xFFFFFFFF}}}}}),
       "truncated: need 4294967295 byte(s) at offset 12, only 0 remaining"},
      {"plugin bytes left over",
       testing::write_cosave({.plugins = {{.opcode_base = 0x2200,
                                           .chunks = {{"JPRM", 10, {0, 0}}},
                                           .trailing = {1, 2, 3}}}}),
       "plugin 0x00002200: 3 unexpected trailing byte(s)"},
      {"fewer plugins than counted",
       testing::write_cosave({.plugins = {{.opcode_base = 1}}, .plugin_count = 2, .trailing = Bytes(12, 0xFF)}),
       "truncated: need 4294967295 byte(s) at offset 44, only 0 remaining"},
  };
  // In the last case the two counted plugins need 24 bytes and exactly 24 remain, so the count
  // check passes. The trailing FF bytes from 32 to 44 are then read as a second plugin, whose
  // length of 4294967295 fails.
  for (const auto& c : cases) EXPECT_EQ(error_of(c.bytes), c.message) << c.name;
}

TEST(NvseCosave, ReaderRefusesALengthThatOverflowsThePosition) {
  const std::uint8_t bytes[] = {1, 2};
  CosaveReader r(bytes);
  // Moves the position to 1, without which the sum would not overflow and the length would be
  // reported as truncated instead.
  ASSERT_TRUE(r.next_u8());
  const auto huge = std::numeric_limits<std::size_t>::max();
  EXPECT_EQ(r.next_bytes(huge).error().message, fmt::format("length overflow ({}) at offset 1", huge));
  // The failed read must not move the cursor, so the second byte is still there for expect_end to
  // report.
  EXPECT_EQ(r.position(), 1u);
  EXPECT_EQ(r.expect_end("x").error().message, "x: 1 unexpected trailing byte(s)");
}

TEST(NvseCosave, HeaderOnlyGivesNoPlugins) {
  const auto c = read_nvse_cosave(testing::write_cosave({.header_word_1 = 3}));
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->plugins.empty());
  EXPECT_EQ(c->header_word_1, 3u);
  // A missing mod list is a successful read with an empty optional, not an error.
  EXPECT_FALSE(read_cosave_mod_list(*c).value());
  EXPECT_TRUE(read_cosave_arrays(*c).empty());
  EXPECT_TRUE(read_jip_ref_maps(*c).value().empty());
}

TEST(NvseCosave, TextsAreUtf8OrWindows1252) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // One invalid sequence switches the whole text to windows-1252. The surrogate bytes ED A0 80
  // thus become three characters, each encoded again as UTF-8. 81, 8D, 8F, 90 and 9D are
  // unassigned and become U+FFFD.
  const Case cases[] = {
      {"Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"Caf\xE9", "Caf\xC3\xA9"},
      {"\x81", "\xEF\xBF\xBD"},
      {"\x80", "\xE2\x82\xAC"},
      {"\x8D\x8F\x90\x9D", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\x9F\xA0\xFF", "\xC5\xB8\xC2\xA0\xC3\xBF"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // an encoded surrogate is not UTF-8
      {"", ""},
  };
  for (const auto& c : cases) {
    const auto b = testing::bytes_of(c.bytes);
    EXPECT_EQ(decode_cosave_text(b), c.text) << c.bytes;
    // The same bytes through both string readers.
    ByteWriter w;
    // Both forms are written back to back, so the second read succeeds only if the first consumed
    // exactly its prefix and text. The empty text checks a length of 0.
    testing::write_str8(w, c.bytes);
    testing::write_str16(w, c.bytes);
    CosaveReader r(w.data());
    EXPECT_EQ(r.next_str8(), c.text);
    EXPECT_EQ(r.next_str16(), c.text);
    EXPECT_TRUE(r.expect_end("t"));
  }
}

TEST(NvseCosave, ChunkNames) {
  struct Case {
    std::uint32_t type;
    const char* name;
  };
  // "!" and "~" are the two ends of the printable range, 0x21 and 0x7E. 0x7F lies just past it,
  // and that single byte turns the whole name into hex.
  const Case cases[] = {
      {chunk_type_code("JPRM"), "JPRM"},
      {0x4D20504A, "0x4A50204D"},  // a space
      {0x0D0C0B0A, "0x0A0B0C0D"},
      {chunk_type_code("!~~!"), "!~~!"},
      {0x7F414141, "0x4141417F"},
  };
  for (const auto& c : cases) EXPECT_EQ(cosave_chunk_name(c.type), c.name);
}

TEST(NvseCosave, ErrorDebugFormQuotesAndEscapes) {
  EXPECT_EQ(NvseError{"not an NVSE co-save (bad magic)"}.debug(),
            "NvseError(\"not an NVSE co-save (bad magic)\")");
  // Covers the quote, the backslash, a named escape and a control byte without one, which is
  // written in hex without padding.
  EXPECT_EQ(NvseError{"a \"b\" \\ c\nd\x01"}.debug(), "NvseError(\"a \\\"b\\\" \\\\ c\\nd\\u{1}\")");
}

}  // namespace
}  // namespace ziz::save
