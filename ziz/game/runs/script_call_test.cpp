/*
 * Checks the argument accessors, the mismatch notes they leave and the rule that picks the
 * reference a call acts on. Small builders make one argument of each kind, and the tests pass
 * lists of them to the accessors. Every accessor test shares the thread's mismatch list, so the
 * fixture clears it around each test. Reading the notes also empties the list, which makes the
 * order of checks inside a test matter.
 */
#include "ziz/game/runs/script_call.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

CallArg number(double x) { return CallArg{CallArg::Number{false, 0, x}}; }
// The number field stays 0, so a test that gets the id back shows that the id was read.
CallArg reference(FormId id) { return CallArg{CallArg::Number{true, id, 0}}; }
CallArg code(std::uint16_t c) { return CallArg{CallArg::Code{c}}; }
CallArg axis(char32_t c) { return CallArg{CallArg::Axis{c}}; }
CallArg text(std::string s) { return CallArg{CallArg::Text{std::move(s)}}; }
CallArg int32(std::int32_t i) { return CallArg{CallArg::Int32{i}}; }
CallArg message_vars() { return CallArg{CallArg::List{}}; }

// Each test starts and ends with the thread's list empty.
class CallArgs : public ::testing::Test {
 protected:
  void SetUp() override { take_thread_mismatches(); }
  void TearDown() override { take_thread_mismatches(); }
  // Takes the notes out, so each check sees what was noted since the last one.
  static std::vector<ArgMismatch> noted() { return take_thread_mismatches(); }
};

TEST_F(CallArgs, NumbersFromValuesReferencesCodesAndIntegers) {
  const std::vector<CallArg> args{reference(0x14), int32(-5), code(7), number(2.5), text("x")};
  // 0x14 is 20: a reference counts as its id.
  EXPECT_EQ(arg_number(args, 0), 20.0);
  EXPECT_EQ(arg_number(args, 1), -5.0);
  EXPECT_EQ(arg_number(args, 2), 7.0);
  EXPECT_EQ(arg_number(args, 3), 2.5);
  EXPECT_TRUE(noted().empty());

  const std::vector<CallArg> only_text{text("x")};
  // The argument is there but is a text; the message still calls it missing, and the note tells
  // the two cases apart.
  EXPECT_EQ(arg_number(only_text, 0).error().message, "parameter 1 is missing");
  EXPECT_EQ(noted(), (std::vector<ArgMismatch>{{"string", "number", 0}}));
  // A missing argument fails alike but notes nothing.
  EXPECT_EQ(arg_number(only_text, 3).error().message, "parameter 4 is missing");
  EXPECT_TRUE(noted().empty());
  EXPECT_EQ(arg_number_or(only_text, 0, 9), 9.0);
  EXPECT_EQ(noted().size(), 1u);  // the default drops the error, not the mismatch
}

TEST_F(CallArgs, Strings) {
  const std::vector<CallArg> args{text("hello"), number(1)};
  EXPECT_EQ(arg_string(args, 0), "hello");
  EXPECT_EQ(arg_string(args, 1).error().message, "parameter 2 is not a string");
  // The note counts from 0 and the message from 1, so index 1 is parameter 2.
  EXPECT_EQ(noted(), (std::vector<ArgMismatch>{{"number", "string", 1}}));
}

TEST_F(CallArgs, Axes) {
  struct Case {
    CallArg arg;
    int want;  // -1: not an axis
  };
  // Numbers are read as characters: 90 is 'Z' and gives 2. 0xD800 is a surrogate and 0x110000 lies
  // just past the last character, so neither can be an axis.
  const std::vector<Case> cases{
      {axis('y'), 1},       {axis('X'), 0},     {number(90), 2},         {number(120), 0},   // 'x'
      {code('Z'), 2},       {reference('Y'), 1}, {text("x"), -1},         {axis('W'), -1},
      {code(0xD800), -1},   {number(-1), -1},    {number(0x110000), -1}, {number(std::nan("")), -1},
      {message_vars(), -1},
      // Letters whose low byte is X or y are no axes.
      {axis(U'\u0158'), -1}, {axis(U'\u0179'), -1},
  };
  for (const Case& c : cases) {
    const std::vector<CallArg> args{c.arg};
    auto a = arg_axis(args, 0);
    if (c.want < 0) {
      ASSERT_FALSE(a.has_value()) << arg_kind_name(c.arg);
      EXPECT_EQ(a.error().message, "parameter 1 is not an axis");
      // Taking the note here also leaves the list empty for the next case.
      EXPECT_EQ(noted().at(0).expected, "axis");
    } else {
      EXPECT_EQ(a, c.want);
      EXPECT_TRUE(noted().empty());
    }
  }
  // With no argument at all the call fails but has nothing to note.
  EXPECT_FALSE(arg_axis({}, 0).has_value());
  EXPECT_TRUE(noted().empty());
}

TEST_F(CallArgs, CodesSaturate) {
  const std::vector<CallArg> args{number(70000), number(-3), number(std::nan("")), code(12), number(3.9), text("a")};
  // 70000 is held at the top of 16 bits, where wrapping would give 4464.
  EXPECT_EQ(arg_code(args, 0), 65535);
  EXPECT_EQ(arg_code(args, 1), 0);
  // NaN becomes 0, as does the negative number before it.
  EXPECT_EQ(arg_code(args, 2), 0);
  EXPECT_EQ(arg_code(args, 3), 12);
  // The fraction is dropped, not rounded.
  EXPECT_EQ(arg_code(args, 4), 3);
  EXPECT_EQ(arg_code(args, 5).error().message, "parameter 6 is not a code");
  EXPECT_EQ(noted(), (std::vector<ArgMismatch>{{"string", "code", 5}}));
  EXPECT_EQ(arg_code(args, 6).error().message, "parameter 7 is not a code");
}

TEST_F(CallArgs, Forms) {
  const std::vector<CallArg> args{number(20.5), reference(0), code(3),          number(4294967295.0),
                                  number(4294967296.0), number(0), reference(0x1234), number(7)};
  EXPECT_EQ(arg_optional_form(args, 0), std::nullopt);
  EXPECT_EQ(arg_optional_form(args, 1), std::nullopt);
  // 20.5 and reference 0 are of a kind that can name a form; they just name none.
  EXPECT_TRUE(noted().empty());  // neither is a mismatch
  EXPECT_EQ(arg_optional_form(args, 2), std::nullopt);
  EXPECT_EQ(noted(), (std::vector<ArgMismatch>{{"code", "form", 2}}));
  // The largest 32-bit id still passes; one more gives none instead of wrapping to 0.
  EXPECT_EQ(arg_optional_form(args, 3), 0xFFFFFFFFu);
  EXPECT_EQ(arg_optional_form(args, 4), std::nullopt);
  EXPECT_EQ(arg_optional_form(args, 5), std::nullopt);
  EXPECT_EQ(arg_form(args, 6), 0x1234u);
  EXPECT_EQ(arg_form(args, 7), 7u);
  EXPECT_EQ(arg_form(args, 1).error().message, "parameter 2 is not a form");
  // Index 8 is past the eight arguments and fails with the same wording as a reference of 0.
  EXPECT_EQ(arg_form(args, 8).error().message, "parameter 9 is not a form");
}

// Mismatch notes carry these names as text, so changing one changes what gets reported.
TEST_F(CallArgs, KindNames) {
  EXPECT_EQ(arg_kind_name(number(1)), "number");
  EXPECT_EQ(arg_kind_name(reference(1)), "ref");
  EXPECT_EQ(arg_kind_name(code(1)), "code");
  EXPECT_EQ(arg_kind_name(axis('X')), "axis");
  EXPECT_EQ(arg_kind_name(text("")), "string");
  EXPECT_EQ(arg_kind_name(message_vars()), "message variables");
  EXPECT_EQ(arg_kind_name(int32(1)), "int32");
}

TEST_F(CallArgs, AMismatchIsNotedOnce) {
  const std::vector<CallArg> args{text("x")};
  note_arg_mismatch(args, 0, "number");
  note_arg_mismatch(args, 0, "number");
  // The same argument with another expectation is a separate note.
  note_arg_mismatch(args, 0, "form");
  note_arg_mismatch(args, 1, "number");  // beyond the list
  EXPECT_EQ(noted(), (std::vector<ArgMismatch>{{"string", "number", 0}, {"string", "form", 0}}));
}

TEST_F(CallArgs, TakingTheListKeepsANestedCallsNotesApart) {
  const std::vector<CallArg> args{text("x")};
  note_arg_mismatch(args, 0, "number");
  // Sets the outer call's note aside, as is needed before a nested call runs.
  std::vector<ArgMismatch> outer = take_thread_mismatches();
  note_arg_mismatch(args, 0, "code");
  // One step hands back the inner note and restores the outer one, which the last check then finds
  // alone.
  const std::vector<ArgMismatch> inner = take_arg_mismatches(std::move(outer));
  EXPECT_EQ(inner, (std::vector<ArgMismatch>{{"string", "code", 0}}));
  EXPECT_EQ(noted(), (std::vector<ArgMismatch>{{"string", "number", 0}}));
}

// Needs no fixture, since finding the calling reference never touches the mismatch list.
TEST(ReceiverRule, ReceiverThenOwnReference) {
  ScriptCall call;
  EXPECT_EQ(required_calling_ref(call).error().message, "no calling reference");
  call.self_ref = 0x20;
  EXPECT_EQ(required_calling_ref(call), 0x20u);
  // The script's own reference stays set, so the next check proves that the receiver wins over it.
  call.receiver = 0x30;
  EXPECT_EQ(required_calling_ref(call), 0x30u);
}

}  // namespace
}  // namespace ziz::game
