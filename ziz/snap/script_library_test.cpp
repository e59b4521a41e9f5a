/*
 * Tests the reader of the script function library with round trips, hand-built streams and refused
 * input. A library is written by the test writer, read back and compared whole, then handed to the
 * bytecode decoder to show that the table carries enough to decode real calls. Hand-built streams
 * cover what a writer working from maps cannot produce, such as repeated keys and flag bytes other
 * than 0 and 1. Each stream must follow the reader's field order exactly, since nothing in the
 * bytes names a field.
 */
#include "ziz/snap/script_library.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "testing/snap_gamedata_writer.hpp"
#include "testing/bytecode_writer.hpp"
#include "testing/script_fixture.hpp"
#include "testing/snap_script_writer.hpp"
#include "ziz/script/decode/decoder.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::script;
using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;

// Gives "ok" or the error message, so a read that wrongly succeeds also fails the string
// comparison.
std::string outcome(const Bytes& in, auto&& read) {
  auto res = read_all(in, read);
  return res ? "ok" : res.error().message;
}

// An entry whose every field differs from its zero value.
FunctionEntry full_entry(std::uint16_t opcode, std::string name) {
  FunctionEntry e;
  e.opcode = opcode;
  e.name = std::move(name);
  e.optional_text_3 = "short";
  // The empty second string must keep its place: an element of length 0 still counts towards the
  // list.
  e.text_list_4 = {"a", ""};
  e.text_list_5 = {"\xE2\x82\xAC"};
  e.params = {ParamSpec{"actor value", std::nullopt, "ActorValue", true},
              ParamSpec{"...", "rest", "float", false}};
  // Present but empty, which differs from absent. arg_count 0 and optional_flag_17 false below
  // test the same distinction for a number and a flag.
  e.optional_text_7 = "";
  e.optional_u16_8 = 65535;
  e.number_9 = std::numeric_limits<std::uint64_t>::max();
  e.number_10 = 1;
  // 2^40 does not fit in 32 bits, so a reader that narrowed this field would be caught.
  e.number_11 = 1ull << 40;
  e.flag_12 = true;
  e.param_encodings = {ParamEnc::Operand{}, ParamEnc::Enum{"ActorValue"}, ParamEnc::Axis{},
                       ParamEnc::String{}, ParamEnc::Enum{""}};
  e.trailer_encodings = {TrailerEnc::FormatVars, TrailerEnc::Int32};
  e.encoding_source = EncodingSource::Source2;
  e.arg_count = 0;
  e.optional_flag_17 = false;
  e.numeric_kinds = {{0, true}, {7, false}};
  return e;
}

ScriptLibrary full_library() {
  ScriptLibrary lib;
  lib.functions.emplace(0x100E, full_entry(0x100E, "GetActorValue"));
  // A default entry under a nonzero key: its own opcode stays 0, and the round trip must keep both
  // numbers as they are.
  lib.functions.emplace(0x1021, FunctionEntry{});
  lib.block_names = {{0, "GameMode"}, {7, "OnActivate"}, {300, ""}};
  // The second script has an empty name and an empty inner map, which has to come back as an entry
  // and not vanish.
  lib.script_var_names = {{"MyQuest", {{1, "stage"}, {2, "done"}}}, {"", {}}};
  lib.blocks_with_args = {7, 13};
  lib.named_signatures = {{"ar_size", NamedSignature{"ar_Size", "", {ParamSpec{"array", {}, "array", false}}, true, false}},
                          {"x", NamedSignature{}}};
  // Two names lead to one opcode, and they differ in case, so changed spelling would show in the
  // comparison.
  lib.opcodes_by_name = {{"getactorvalue", 0x100E}, {"GetAV", 0x100E}};
  return lib;
}

Bytes library_bytes(const ScriptLibrary& lib) {
  SnapWriter w;
  testing::write_script_library(w, lib);
  return w.take();
}

TEST(ScriptLibrarySection, RoundTrips) {
  const ScriptLibrary lib = full_library();
  const Bytes bytes = library_bytes(lib);
  auto back = read_all(bytes, read_script_library);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, lib);
  EXPECT_EQ(testing::truncation_fault(bytes, read_script_library), std::nullopt);
}

TEST(ScriptLibrarySection, EmptyLibraryIsSixZeroBytes) {
  // One zero count for each of the six tables.
  auto lib = read_all(Bytes(6, 0), read_script_library);
  ASSERT_TRUE(lib) << lib.error().message;
  EXPECT_EQ(*lib, ScriptLibrary{});
}

// The function table holds what the bytecode decoder reads of it: per
// opcode, one encoding per argument position and the trailer in order.
TEST(ScriptLibrarySection, FunctionTableGivesTheDecoderItsParameterLayouts) {
  auto lib = read_all(library_bytes(full_library()), read_script_library);
  ASSERT_TRUE(lib) << lib.error().message;
  const FunctionEntry* f = lib->function(0x100E);
  // Stops the test before `f` is dereferenced further down.
  ASSERT_NE(f, nullptr);
  const std::vector<ParamEnc> layout = {ParamEnc::Operand{}, ParamEnc::Enum{"ActorValue"},
                                        ParamEnc::Axis{}, ParamEnc::String{}, ParamEnc::Enum{""}};
  for (std::size_t k = 0; k < layout.size(); ++k) {
    // Compared position by position through the library's own lookup, the form in which a single
    // argument's encoding is asked for.
    EXPECT_EQ(lib->param_encoding(0x100E, k), layout[k]) << "position " << k;
  }
  EXPECT_EQ(lib->param_encoding(0x100E, layout.size()), std::nullopt);  // past the list: an operand
  EXPECT_EQ(f->trailer_encodings, (std::vector<TrailerEnc>{TrailerEnc::FormatVars, TrailerEnc::Int32}));
  // A known opcode without encodings, and an unknown one.
  ASSERT_NE(lib->function(0x1021), nullptr);
  EXPECT_TRUE(lib->function(0x1021)->param_encodings.empty());
  EXPECT_EQ(lib->function(0x1022), nullptr);
}

TEST(ScriptLibrarySection, RepeatedKeysAndOrder) {
  // Two entries under key 7, the second with its own opcode 9.
  SnapWriter w;
  FunctionEntry first;
  first.name = "first";
  FunctionEntry second;
  second.opcode = 9;
  second.name = "second";
  // Each entry is preceded by its table key, 7 both times. The entry then writes its own opcode, 0
  // for the first and 9 for the second.
  w.count(2).u16(7);
  testing::write_function_entry(w, first);
  w.u16(7);
  testing::write_function_entry(w, second);
  // The block names arrive as 10, 2, 300 and must come out sorted by key.
  w.count(3).u16(10).string("ten").u16(2).string("two").u16(300).string("three hundred");
  // Script "Q" occurs twice: first with variables 0 and 1, then with variable 1 only. Merging
  // would leave variable 0 behind.
  w.count(2).string("Q").count(2).u16(0).string("a").u16(1).string("b");
  w.string("Q").count(1).u16(1).string("only");
  w.count(3).u16(5).u16(3).u16(5);
  // A signature is two texts, a parameter count and two flag bytes. Both flags of the first are
  // false; the second ends in 0x02, which reads as true, so flag_5 also tells which record was
  // kept.
  w.count(2).string("sig").string("one").string("").count(0).u8(0).u8(0);
  w.string("sig").string("two").string("").count(0).u8(0x00).u8(0x02);
  w.count(1).string("AddItem").u16(2);
  auto lib = read_all(w.data(), read_script_library);
  ASSERT_TRUE(lib) << lib.error().message;

  // The size check shows that the second entry replaced the first instead of joining it.
  ASSERT_EQ(lib->functions.size(), 1u);
  EXPECT_EQ(lib->functions.at(7).name, "second");
  EXPECT_EQ(lib->functions.at(7).opcode, 9);
  std::vector<std::uint16_t> kinds;
  for (const auto& [k, v] : lib->block_names) kinds.push_back(k);
  EXPECT_EQ(kinds, (std::vector<std::uint16_t>{2, 10, 300}));
  // The later inner map wins whole; maps are never merged.
  EXPECT_EQ(lib->script_var_names.at("Q"), (std::map<std::uint16_t, std::string>{{1, "only"}}));
  EXPECT_EQ(lib->blocks_with_args, (std::set<std::uint16_t>{3, 5}));
  ASSERT_EQ(lib->named_signatures.size(), 1u);
  EXPECT_EQ(lib->named_signatures.at("sig").text_1, "two");
  EXPECT_FALSE(lib->named_signatures.at("sig").flag_4);
  EXPECT_TRUE(lib->named_signatures.at("sig").flag_5);
  // Keys are kept as stored; a lower-cased query misses a capitalised key.
  EXPECT_FALSE(lib->opcodes_by_name.contains("additem"));
  EXPECT_EQ(lib->opcodes_by_name.at("AddItem"), 2);
}

TEST(ScriptLibrarySection, Refusals) {
  struct Case {
    const char* what;
    std::function<void(SnapWriter&)> build;
    std::string error;
    std::uint64_t stops_at;  // bytes taken when the read fails; 0: not checked
  };
  // Each stream writes a zero count for the tables before the one it tests; "opcode by name" needs
  // five. In the first case the count takes 1 byte and the varint 65,536 takes 3, so the read
  // stops after 4 bytes and leaves 0xFF untouched.
  const Case cases[] = {
      // Refused before the entry is read: the stream stops after the key.
      {"function key", [](SnapWriter& w) { w.count(1).varint(65536).u8(0xFF); }, "out of range for u16", 4},
      {"block name key", [](SnapWriter& w) { w.count(0).count(1).varint(65536); }, "out of range for u16", 0},
      {"inner variable key",
       [](SnapWriter& w) { w.count(0).count(0).count(1).string("S").count(1).varint(1 << 20); },
       "out of range for u16", 0},
      {"block kind", [](SnapWriter& w) { w.count(0).count(0).count(0).count(1).varint(65536); },
       "out of range for u16", 0},
      {"opcode by name",
       [](SnapWriter& w) { w.count(0).count(0).count(0).count(0).count(0).count(1).string("a").varint(65536); },
       "out of range for u16", 0},
      {"signature text", [](SnapWriter& w) { w.count(0).count(0).count(0).count(0).count(1).string("s").count(1).u8(0xC0); },
       "bad UTF-8", 0},
  };
  for (const Case& c : cases) {
    SnapWriter w;
    c.build(w);
    MemorySource src(w.data());
    // Built here instead of through read_all, because the reader is needed afterwards to ask how
    // many bytes it took.
    SnapReader r(src);
    auto res = read_script_library(r);
    // Ends the test when the read succeeds, since error() may only be used on a failed result.
    ASSERT_FALSE(res) << c.what;
    EXPECT_EQ(res.error().message, c.error) << c.what;
    if (c.stops_at != 0) {
      EXPECT_EQ(r.consumed(), c.stops_at) << c.what;
    }
  }
}

TEST(FunctionEntry, RoundTrips) {
  // 0xFFFF is the largest opcode that passes the u16 range check.
  const FunctionEntry e = full_entry(0xFFFF, "GetAV");
  SnapWriter w;
  testing::write_function_entry(w, e);
  auto back = read_all(w.data(), read_function_entry);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, e);
  EXPECT_EQ(testing::truncation_fault(w.data(), read_function_entry), std::nullopt);
}

TEST(FunctionEntry, ByteLayouts) {
  // Eighteen zero bytes are the smallest entry.
  auto zero = read_all(Bytes(18, 0), read_function_entry);
  ASSERT_TRUE(zero) << zero.error().message;
  EXPECT_EQ(*zero, FunctionEntry{});
  // A zero presence byte gives no count at all, unlike the present count of 0 further down.
  EXPECT_FALSE(zero->arg_count.has_value());

  SnapWriter w;
  w.u16(1).string("f").u8(0x02).string("t");         // presence 0x02: present
  w.count(0).count(0);
  // One parameter: label "p", no second text, type "int", and a flag byte.
  w.count(1).string("p").u8(0).string("int").u8(0x7F);  // flag byte 0x7F: true
  // Presence bytes of optional_text_7 and optional_u16_8, both absent.
  w.u8(0).u8(0);
  // The largest 64-bit value needs a ten-byte varint; the other two numbers and flag_12 follow as
  // one byte each.
  w.varint(std::numeric_limits<std::uint64_t>::max()).u64(0).u64(0).boolean(false);
  w.count(0).count(0).variant(0);
  w.u8(1).u64(0);                                      // arg count present, 0
  w.u8(0);
  // Key 2 comes twice and out of order. The map ends sorted, with the later false for key 2.
  w.count(3).u64(2).u8(1).u64(0).u8(0).u64(2).u8(0);  // (2, t), (0, f), (2, f)
  auto e = read_all(w.data(), read_function_entry);
  ASSERT_TRUE(e) << e.error().message;
  EXPECT_EQ(e->optional_text_3, "t");
  ASSERT_EQ(e->params.size(), 1u);
  EXPECT_TRUE(e->params[0].flag_4);
  EXPECT_EQ(e->number_9, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(e->arg_count, std::optional<std::uint64_t>(0));
  EXPECT_EQ(e->numeric_kinds, (std::map<std::uint64_t, bool>{{0, false}, {2, false}}));
}

TEST(FunctionEntry, Refusals) {
  // Fields 1 to 12 of the smallest entry, for cases that go wrong later.
  const Bytes head(12, 0);
  // Works on a copy of `head`, so each case starts from the same twelve zero bytes and adds field
  // 13 onwards.
  auto after_head = [&](std::initializer_list<std::uint8_t> rest) {
    Bytes b = head;
    b.insert(b.end(), rest);
    return b;
  };
  struct Case {
    const char* what;
    Bytes in;
    std::string error;
  };
  // In "second trailer element" the bytes after the head are no parameter encodings, two trailers,
  // then 1, which is accepted, and 2, which is refused. "optional u16" has seven zero fields,
  // presence byte 1 and the varint 65,536.
  const Case cases[] = {
      {"opcode 65,536 before the name", {0x80, 0x80, 0x04, 0xFF}, "out of range for u16"},
      {"optional u16", {0, 0, 0, 0, 0, 0, 0, 1, 0x80, 0x80, 0x04}, "out of range for u16"},
      {"parameter encoding tag", after_head({1, 4}), "ParamEnc: no variant 4"},
      {"second trailer element", after_head({0, 2, 1, 2}), "TrailerEnc: no variant 2"},
      {"encoding source", after_head({0, 0, 3}), "EncodingSource: no variant 3"},
      {"parameter label", {0, 0, 0, 0, 0, 1, 1, 0xFF}, "bad UTF-8"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.in, read_function_entry), c.error) << c.what;
  // The opcode is refused before the name is read.
  MemorySource src(cases[0].in);
  SnapReader r(src);
  ASSERT_FALSE(read_function_entry(r));
  // The three bytes are the opcode's varint; the 0xFF after them, where the name would start, is
  // not consumed.
  EXPECT_EQ(r.consumed(), 3u);
}

}  // namespace
}  // namespace ziz::snap

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

// The fixture library goes through the section's byte form, and the table
// read back is what the bytecode decoder reads each call's layout from.
TEST(ScriptLibrarySection, TableReadFromTheSectionDrivesTheBytecodeDecoder) {
  namespace sop = testing::script_op;
  const ScriptLibrary& fixture = testing::script_fixture();
  auto lib = read_all(library_bytes(fixture), read_script_library);
  ASSERT_TRUE(lib) << lib.error().message;
  // Must hold before decoding, so that a failure further down points at how the table is used and
  // not at how it was read.
  ASSERT_EQ(*lib, fixture);

  // Calls whose arguments only the table's encodings and trailers tell apart.
  auto call = [](std::uint16_t opcode, std::vector<Arg> args) {
    // Builds a call statement without a reference, so the cases below differ only in opcode and
    // arguments.
    return Stmt(Stmt::Call{Call{std::nullopt, opcode, true, std::move(args)}});
  };
  ScriptBody body;
  body.blocks = {ScriptBlock{
      testing::script_block::GAME_MODE,
      std::nullopt,
      {call(sop::GET_ACTOR_VALUE, {Arg::Enum{16}}),
       call(sop::GET_POS, {Arg::Axis{U'Z'}}),
       call(sop::MESSAGE_BOX, {Arg::String{"Hello"}, Arg::FormatVars{{Arg::Int{3}}}}),
       call(sop::SHOW_MESSAGE, {Arg::Ref{1}, Arg::FormatVars{}, Arg::Int32{5}}),
       call(sop::SET_TIMER, {Arg::Int32{7}})}}};
  const Bytes bytecode = testing::write_script_body(body);

  // Uses the library that was read back, not the fixture, so the stored form itself supplies the
  // argument layouts.
  const DecodedScript decoded = decode_bytecode(bytecode, *lib);
  EXPECT_TRUE(decoded.diagnostics.empty());
  // Comparing whole bodies also catches arguments of the wrong kind that would decode without a
  // diagnostic.
  EXPECT_EQ(to_script_body(decoded), body);
  // Without the table the same bytes do not decode to those calls.
  EXPECT_NE(to_script_body(decode_bytecode(bytecode, ScriptLibrary{})), body);
}

}  // namespace
}  // namespace ziz::snap
