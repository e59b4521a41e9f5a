#include "ziz/script/decode/params.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/bytecode_writer.hpp"
#include "testing/ir_shorthand.hpp"
#include "testing/script_fixture.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using namespace testing::ir;
using testing::ByteWriter;
using testing::Bytes;
namespace sop = testing::script_op;

// A table with one function of two operand parameters.
ScriptLibrary two_operands() {
  ScriptLibrary lib;
  FunctionEntry e;
  e.opcode = 0x1234;
  e.name = "TwoOperands";
  e.param_encodings = {ParamEnc::Operand{}, ParamEnc::Operand{}};
  lib.functions.emplace(e.opcode, e);
  FunctionEntry one;
  one.opcode = 0x1235;
  one.param_encodings = {ParamEnc::Operand{}};
  lib.functions.emplace(one.opcode, one);
  return lib;
}

struct Decoded {
  Call call;
  std::vector<DecodeDiagnostic> diagnostics;
  DecodeCounts counts;
};

Decoded decode_call_with(const ScriptLibrary& lib, std::uint16_t opcode, const Bytes& block) {
  DecodeContext ctx(lib);
  ctx.index = 3;
  Call c = decode_call(ctx, false, 0, opcode, block);
  return {std::move(c), std::move(ctx.diagnostics), ctx.counts};
}

TEST(DecodeParams, ExactReadingOfAmbiguousReferenceOperands) {
  const ScriptLibrary lib = two_operands();
  struct Case {
    const char* name;
    std::uint16_t opcode;
    Bytes block;
    std::vector<Arg> args;
  };
  const std::vector<Case> cases = {
      // One declared operand: "r 2 s 3" is one variable of reference 2.
      {"one_remote_var", 0x1235, {1, 0, 'r', 2, 0, 's', 3, 0}, {Arg::Var{local(3, VarLetter::Short, 2)}}},
      // Two: the reference and then a local.
      {"ref_then_var", 0x1234, {2, 0, 'r', 2, 0, 's', 3, 0}, {Arg::Ref{2}, Arg::Var{local(3)}}},
      {"remote_var_then_int", 0x1234, {2, 0, 'r', 2, 0, 'f', 3, 0, 'n', 9, 0, 0, 0},
       {Arg::Var{local(3, VarLetter::Float, 2)}, Arg::Int{9}}},
      // Parameters past the declared list are operands too.
      {"beyond_declared", 0x1235, {2, 0, 'G', 1, 0, 'z', 0, 0, 0, 0, 0, 0, 0xF8, 0x3F},
       {Arg::Var{global(1)}, Arg::Float{1.5}}},
      {"count_zero", 0x1234, {0, 0}, {}},
      // The stored count decides, not the declared list.
      {"count_below_declared", 0x1234, {1, 0, 'n', 5, 0, 0, 0}, {Arg::Int{5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = decode_call_with(lib, c.opcode, c.block);
    EXPECT_THAT(d.diagnostics, ::testing::IsEmpty());
    EXPECT_EQ(d.call.args, c.args);
    EXPECT_TRUE(d.call.has_params);
  }
}

TEST(DecodeParams, EncodingsAndTrailersOfTheTable) {
  const ScriptLibrary& lib = testing::script_fixture();
  struct Case {
    const char* name;
    std::uint16_t opcode;
    Bytes block;
    std::vector<Arg> args;
  };
  const std::vector<Case> cases = {
      {"enum", sop::GET_ACTOR_VALUE, {1, 0, 16, 0}, {Arg::Enum{16}}},
      {"enum_then_operand", sop::MOD_ACTOR_VALUE, {2, 0, 23, 0, 'n', 0xFF, 0xFF, 0xFF, 0xFF},
       {Arg::Enum{23}, Arg::Int{-1}}},
      {"axis", sop::GET_POS, {1, 0, 'Z'}, {Arg::Axis{U'Z'}}},
      // Windows-1252 text becomes UTF-8.
      {"string", sop::MESSAGE_BOX, {1, 0, 3, 0, 'a', 0xE9, 0x80, 0, 0}, {Arg::String{"a\u00e9\u20ac"}, Arg::FormatVars{}}},
      // Format variables prefer the reference's variable.
      {"format_vars", sop::MESSAGE_BOX, {1, 0, 0, 0, 2, 0, 'r', 4, 0, 's', 1, 0, 'f', 2, 0},
       {Arg::String{""}, Arg::FormatVars{{Arg::Var{local(1, VarLetter::Short, 4)}, Arg::Var{local(2, VarLetter::Float)}}}}},
      {"format_vars_plain_ref", sop::MESSAGE_BOX, {1, 0, 0, 0, 1, 0, 'r', 4, 0},
       {Arg::String{""}, Arg::FormatVars{{Arg::Ref{4}}}}},
      {"both_trailers", sop::SHOW_MESSAGE, {1, 0, 'r', 1, 0, 0, 0, 5, 0, 0, 0},
       {Arg::Ref{1}, Arg::FormatVars{}, Arg::Int32{5}}},
      {"int32_trailer", sop::SET_TIMER, {0, 0, 7, 0, 0, 0}, {Arg::Int32{7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = decode_call_with(lib, c.opcode, c.block);
    EXPECT_THAT(d.diagnostics, ::testing::IsEmpty());
    EXPECT_EQ(d.call.args, c.args);
    // The writer lays the same arguments down byte for byte.
    EXPECT_EQ(testing::param_block(c.args), c.block);
  }
}

TEST(DecodeParams, BlocksNoReadingFitsKeepTheirTailRaw) {
  const ScriptLibrary lib = two_operands();
  struct Case {
    const char* name;
    const ScriptLibrary* lib;
    std::uint16_t opcode;
    Bytes block;
    std::vector<Arg> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"byte_left_over", &lib, 0x1234, {2, 0, 'n', 5, 0, 0, 0, 0xFF}, {Arg::Int{5}, Arg::Raw{{0xFF}}},
       "0x1234: 2 parameter(s), undecoded tail ff"},
      {"parameter_missing", &lib, 0x1234, {2, 0, 'n', 5, 0, 0, 0}, {Arg::Int{5}, Arg::Raw{}},
       "0x1234: 2 parameter(s), undecoded tail "},
      {"trailer_missing", &testing::script_fixture(), sop::SET_TIMER, {0, 0}, {Arg::Raw{}},
       "0x1050: 0 parameter(s), undecoded tail "},
      // The fallback reads one by one and never the trailer.
      {"trailer_cut", &testing::script_fixture(), sop::SHOW_MESSAGE, {1, 0, 'r', 1, 0, 0, 0, 5, 0},
       {Arg::Ref{1}, Arg::Raw{{0, 0, 5, 0}}}, "0x1015: 1 parameter(s), undecoded tail 00000500"},
      {"bad_axis", &testing::script_fixture(), sop::GET_POS, {1, 0, 'x'}, {Arg::Raw{{'x'}}},
       "0x1000: 1 parameter(s), undecoded tail 78"},
      {"string_cut", &testing::script_fixture(), sop::MESSAGE_BOX, {1, 0, 9, 0, 'a'}, {Arg::Raw{{9, 0, 'a'}}},
       "0x1020: 1 parameter(s), undecoded tail 0900" "61"},
      {"huge_count", &lib, 0x1234, {0xFF, 0xFF, 'n', 1, 0, 0, 0}, {Arg::Int{1}, Arg::Raw{}},
       "0x1234: 65535 parameter(s), undecoded tail "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = decode_call_with(*c.lib, c.opcode, c.block);
    EXPECT_EQ(d.call.args, c.args);
    EXPECT_EQ(d.diagnostics, (std::vector<DecodeDiagnostic>{{c.message, "raw_params", 3}}));
    EXPECT_EQ(d.counts.raw_params, 1u);
    EXPECT_EQ(d.counts.calls, 1u);
  }
}

TEST(DecodeParams, OneByteBlockAndEmptyBlock) {
  const ScriptLibrary lib = two_operands();
  Decoded one = decode_call_with(lib, 0x1234, {0x42});
  EXPECT_EQ(one.call.args, (std::vector<Arg>{Arg::Raw{{0x42}}}));
  EXPECT_TRUE(one.call.has_params);
  EXPECT_EQ(one.diagnostics, (std::vector<DecodeDiagnostic>{
                                 {"parameter block of 1 byte(s) too short for a count", "raw_params", 3}}));

  Decoded none = decode_call_with(lib, 0x1234, {});
  EXPECT_FALSE(none.call.has_params);
  EXPECT_TRUE(none.call.args.empty());
  EXPECT_THAT(none.diagnostics, ::testing::IsEmpty());
}

TEST(DecodeParams, UnknownOpcodeReadsOperands) {
  Decoded d = decode_call_with(testing::script_fixture(), 0x1999, {2, 0, 'r', 1, 0, 's', 2, 0});
  // Both readings fit a block of unknown declared layout; the reference's
  // variable is tried first and leaves the second parameter nothing.
  EXPECT_EQ(d.call.args, (std::vector<Arg>{Arg::Ref{1}, Arg::Var{local(2)}}));
  EXPECT_EQ(d.diagnostics, (std::vector<DecodeDiagnostic>{{"0x1999", "unknown_opcode", 3}}));
}

TEST(DecodeParams, AmbiguousBlocksStayFastWithoutAReading) {
  // Each "r 1 s 1" unit reads as one parameter or two. No count above twice
  // the units fits, and trying every split without remembering the failed
  // pairs would take 2^units steps.
  const ScriptLibrary lib = two_operands();
  const std::size_t units = 400;
  ByteWriter w;
  w.u16(static_cast<std::uint16_t>(units * 2 + 1));
  for (std::size_t i = 0; i < units; ++i) w.u8('r').u16(1).u8('s').u16(1);
  Decoded d = decode_call_with(lib, 0x1234, w.data());
  EXPECT_EQ(d.counts.raw_params, 1u);
  // The fallback reads each "r" as a reference.
  EXPECT_EQ(d.call.args.size(), units * 2 + 1);

  // With exactly twice the units every "r" must be a reference.
  w.patch_u16(0, static_cast<std::uint16_t>(units * 2));
  d = decode_call_with(lib, 0x1234, w.data());
  EXPECT_THAT(d.diagnostics, ::testing::IsEmpty());
  ASSERT_EQ(d.call.args.size(), units * 2);
  EXPECT_EQ(d.call.args[0], Arg(Arg::Ref{1}));
  EXPECT_EQ(d.call.args.back(), Arg(Arg::Var{local(1)}));
}

TEST(DecodeParams, HostileBlockGivesUpWithinTheBudget) {
  // A whole 64 KiB body of ambiguous units with a count that cannot fit:
  // the failed pairs alone would run to tens of millions, so the exact
  // match stops at its budget and the fallback keeps the block readable.
  const ScriptLibrary lib = two_operands();
  const std::size_t units = 10000;
  ByteWriter w;
  w.u16(static_cast<std::uint16_t>(units * 2 + 1));
  for (std::size_t i = 0; i < units; ++i) w.u8('r').u16(1).u8('s').u16(1);
  ParamCursor cur(w.data());
  cur.u16();
  std::vector<Arg> out;
  FailedPairs failed;
  EXPECT_FALSE(match_params(cur, lib, true, 0x1234, 0, units * 2 + 1, out, failed));
  EXPECT_LE(failed.size(), MAX_FAILED_PAIRS);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(cur.pos(), 2u);
}

TEST(DecodeParams, MatchFailsLeaveCursorAndOutputAsTheyWere) {
  const ScriptLibrary lib = two_operands();
  const Bytes block = {'n', 1, 0, 0, 0, 'r'};
  ParamCursor cur(block);
  std::vector<Arg> out = {Arg::Int{7}};
  FailedPairs failed;
  EXPECT_FALSE(match_params(cur, lib, true, 0x1234, 0, 2, out, failed));
  EXPECT_EQ(cur.pos(), 0u);
  EXPECT_EQ(out, (std::vector<Arg>{Arg::Int{7}}));
  EXPECT_TRUE(failed.contains(0, 0));
  // A remembered pair fails at once, even where a reading would fit.
  const Bytes fits = {'n', 1, 0, 0, 0, 'n', 2, 0, 0, 0};
  ParamCursor again(fits);
  EXPECT_FALSE(match_params(again, lib, true, 0x1234, 0, 2, out, failed));
  FailedPairs fresh;
  EXPECT_TRUE(match_params(again, lib, true, 0x1234, 0, 2, out, fresh));
  EXPECT_EQ(out, (std::vector<Arg>{Arg::Int{7}, Arg::Int{1}, Arg::Int{2}}));
}

TEST(DecodeParams, OperandReadsFailWithoutMoving) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool allow_ref_var;
    std::optional<Arg> arg;
  };
  const std::vector<Case> cases = {
      {"int", {'n', 1, 0, 0, 0x80}, false, Arg::Int{INT32_MIN + 1}},
      {"int_cut", {'n', 1, 0, 0}, false, std::nullopt},
      {"double_cut", {'z', 0, 0, 0, 0, 0, 0, 0}, false, std::nullopt},
      {"ref", {'r', 9, 0, 's', 1, 0}, false, Arg::Ref{9}},
      {"ref_var", {'r', 9, 0, 'f', 1, 0}, true, Arg::Var{local(1, VarLetter::Float, 9)}},
      // With the reference's variable asked for, a plain reference is no reading.
      {"ref_var_missing", {'r', 9, 0, 'n'}, true, std::nullopt},
      {"ref_var_cut", {'r', 9, 0, 's', 1}, true, std::nullopt},
      {"unknown_letter", {'q', 0, 0}, false, std::nullopt},
      {"empty", {}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParamCursor cur(c.bytes);
    EXPECT_EQ(read_operand(cur, c.allow_ref_var), c.arg);
    if (!c.arg) {
      EXPECT_EQ(cur.pos(), 0u);
    }
  }
}

}  // namespace
}  // namespace ziz::script
