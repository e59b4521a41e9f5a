/*
 * Checks the expansion of format strings against a fake host, mostly by calling
 * format_string_expand with hand-built argument lists. Tables of cases cover the directives and
 * the failures; separate tests pin down what is still evaluated or asked inside a left-out
 * stretch, where the caller goes on reading arguments, and how values shift after nested openings.
 * The last two check the key table and a call made from script text.
 */
#include "ziz/script/vm/format_string.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "testing/script_cases.hpp"
#include "testing/script_host_fake.hpp"
#include "testing/xexpr_shorthand.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::FakeHost;
namespace x = testing::x;

// 20 in decimal, which is why the cases can name this form by the number 20 as well as by
// reference slot 1.
constexpr FormId PLAYER = 0x14;

// The context is declared last because members are initialised in order and it is built from the
// host and the library.
struct FormatStrings : ::testing::Test {
  FakeHost host;
  ScriptLibrary library;
  VmContext ctx{host, library};

  // Form 0x100 is 256 in the cases. Slot 1 is what x::ref(1) reads; slot 9 stays unfilled for the
  // failure cases. Pronoun kinds are stored in lower case, so "%pS" passes only if the kind is
  // lowered before the host is asked.
  FormatStrings() {
    host.slots[1] = Value::ref(PLAYER);
    host.names[PLAYER] = "Courier";
    host.names[0x100] = "Varmint Rifle";
    host.component_texts[{0x100, 2}] = "rank two";
    host.pronouns[{PLAYER, U'o'}] = "him";
    host.pronouns[{PLAYER, U's'}] = "he";
    library.script_var_names["actor_value"] = {{16, "Health"}, {5, ""}};
  }
  // Takes the arguments by value so that a braced list can be passed; the vector lives until the
  // call returns, which is as long as the span over it is needed.
  VmResult<ExpandedFormat> expand(std::vector<XExpr> args, std::size_t p = 0) {
    return format_string_expand(ctx, args, p);
  }
};

TEST_F(FormatStrings, Directives) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string format;
    std::vector<XExpr> values;
    std::string text;
  };
  // Several rows guard against a particular slip: "%e%E" without values shows that bare ones take
  // none, "%08i" and "%08x" that these letters ignore flags, 70000 that codes are not wrapped to
  // 16 bits, and "%}x%}" that stray closings do nothing. The rows with \xE9 and \xFF hold bytes
  // that are not valid UTF-8.
  const std::vector<Case> cases = {
      {"plain text", {}, "plain text"},
      {"100%%", {}, "100%"},
      {"%d items", {}, "%d items"},
      {"%5s and %F", {}, "%5s and %F"},
      {"%e%E|%b%B", {}, "|"},
      {"%.2e", {x::num(1234.5)}, "1.23e+03"},
      {"%g %G %f", {x::num(0.5), x::num(1e-10), x::num(2)}, "0.5 1E-10 2.000000"},
      {"%5.1f|", {x::num(3.14159)}, "  3.1|"},
      {"%i", {x::ref(1)}, "00000014"},
      {"%i %i %i %i", {x::num(20), x::num(20.5), x::num(0), x::num(-3)}, "00000014 00000000 00000000 00000000"},
      {"%08i", {x::num(255)}, "000000FF"},
      {"%k %k %k %k", {x::num(1), x::num(256), x::num(84), x::num(70000)}, "Esc Mouse1 <no key> <no key>"},
      {"%k", {x::num(-1)}, "<no key>"},
      {"%x %x4 %x", {x::num(255), x::num(255), x::num(-1)}, "FF 00FF FFFFFFFFFFFFFFFF"},
      {"%08x", {x::num(255)}, "FF"},
      {"%a%a", {x::num(65), x::num(55296)}, "A"},
      {"%a", {x::num(0x1F600)}, "\xF0\x9F\x98\x80"},
      {"%q%r", {}, "\"\n"},
      {"%n has %n", {x::ref(1), x::num(256)}, "Courier has Varmint Rifle"},
      {"[%n]", {x::num(77)}, "[]"},
      {"%10n", {x::ref(1)}, "Courier"},
      {"%c", {x::num(256), x::num(2)}, "rank two"},
      {"[%c]", {x::num(256), x::num(3)}, "[]"},
      {"%po %pS %px", {x::ref(1), x::ref(1), x::ref(1)}, "him he "},
      {"%v %v %v %v", {x::num(16), x::num(5), x::num(17), x::num(70000)}, "Health  unknown unknown"},
      {"%v", {x::num(nan)}, "unknown"},
      {"%z and %z", {x::str("text"), x::num(2.5)}, "text and 2.5"},
      {"%z", {x::ref(1)}, "Courier"},
      {"%{Hidden%}Shown", {x::num(0)}, "Shown"},
      {"%{Hidden%}Shown", {x::num(1)}, "HiddenShown"},
      {"%{a%}%{b%}", {x::str(""), x::str("y")}, "b"},
      {"%{%n%}", {x::num(0), x::ref(1)}, ""},
      {"%}x%}", {}, "x"},
      {"%{%{x%}y%}z", {x::num(0), x::num(1)}, "z"},
      // Text that is no UTF-8 keeps its bytes around directives as it
      // does without any.
      {"caf\xE9 100%%", {}, "caf\xE9 100%"},
      {"\xE9%z\xFF", {x::str("\xE9")}, "\xE9\xE9\xFF"},
      {"%\xE9 %\xC3\xA9 %5\xFF", {}, "%\xE9 %\xC3\xA9 %5\xFF"},
      {"%{\xE9%}\xE8", {x::num(0)}, "\xE8"},
  };
  for (const Case& c : cases) {
    // Names the format in the output, since all rows share the same assertions.
    SCOPED_TRACE(c.format);
    std::vector<XExpr> args{x::str(c.format)};
    for (const XExpr& v : c.values) args.push_back(v);
    auto r = expand(args);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(r->text, c.text);
    // Each row supplies exactly the values its format takes, so the position must be the end of
    // the arguments. This catches a wrong count even where the text is right.
    EXPECT_EQ(r->next, args.size());
  }
}

TEST_F(FormatStrings, DirectivesInsideALeftOutStretchStillAskTheHost) {
  // Counts command calls, not name lookups: it shows that the argument of the dropped %n was
  // evaluated, once.
  std::size_t asked = 0;
  host.command = [&](std::string_view, const CallReceiver&, std::vector<ScriptValue>) -> CommandResult {
    ++asked;
    return CommandResult{ScriptValue::num(1)};
  };
  // The value of %n is evaluated (a command call) even though its text is dropped.
  auto r = expand({x::str("%{%n%}"), x::num(0), x::call("SomeRef")});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "");
  EXPECT_EQ(asked, 1u);
}

// A reference's text for %z is the host's form name: asked for inside a
// left-out stretch too.
TEST(FormatStringsLeftOut, ZAsksTheHostForTheTextItDrops) {
  // Records the ids it is asked for, then answers as the plain fake does, so the expansion itself
  // is unchanged.
  struct NamesAsked : FakeHost {
    std::vector<FormId> asked;
    std::optional<std::string> form_name(FormId id) override {
      asked.push_back(id);
      return FakeHost::form_name(id);
    }
  } host;
  host.slots[1] = Value::ref(PLAYER);
  ScriptLibrary library;
  VmContext ctx{host, library};
  // The first %z stands in a stretch that the 0 leaves out, the second is printed; both have the
  // same reference as their value.
  const std::vector<XExpr> args{x::str("%{%z%}%z"), x::num(0), x::ref(1), x::ref(1)};
  auto r = format_string_expand(ctx, args, 0);
  ASSERT_TRUE(r) << r.error().display();
  // Two entries: one lookup for the dropped text and one for the printed text. Skipping the
  // dropped one would leave a single id.
  EXPECT_EQ(host.asked, (std::vector<FormId>{PLAYER, PLAYER}));
}

// The format stands at argument 1 and %c takes two values, so the position is 1 + 1 + 2 = 4. The 7
// there belongs to the caller and is left alone.
TEST_F(FormatStrings, PositionAfterTheValues) {
  auto r = expand({x::num(9), x::str("%c"), x::num(256), x::num(2), x::num(7)}, 1);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->next, 4u);
  // A number serves as a format string through its text.
  auto n = expand({x::num(12)});
  ASSERT_TRUE(n);
  EXPECT_EQ(n->text, "12");
}

TEST_F(FormatStrings, Failures) {
  struct Case {
    std::vector<XExpr> args;
    VmError error;
  };
  // "50%5" ends inside a directive because digits count as flags. "%{x%}%" is given its value, as
  // the shortage of one would otherwise be reported before the walk reaches the last '%'. "%n of
  // %n" has one value, yet the message names the two it takes.
  const std::vector<Case> cases = {
      {{}, VmError::malformed("a format string is missing")},
      {{x::str("Total: %")}, VmError::message("a format string ends with %")},
      {{x::str("50%5")}, VmError::message("a format string ends with %")},
      {{x::str("%{x%}%"), x::num(0)}, VmError::message("a format string ends with %")},
      {{x::str("%n of %n"), x::ref(1)}, VmError::message("the format string takes 2 values")},
      {{x::str("%f"), x::str("text")}, VmError::message(STRING_FOR_NUMBER)},
      {{x::str("%i"), x::str("text")}, VmError::message(STRING_FOR_NUMBER)},
      {{x::str("%z"), x::ref(9)}, VmError::host("reference slot 9 is empty")},
  };
  for (const Case& c : cases) {
    auto r = expand(c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
  }
  // The message for too few values starts with the words callers look for.
  auto r = expand({x::str("%g")});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().text.starts_with(TOO_FEW_VALUES));
}

TEST_F(FormatStrings, NestedOpeningInALeftOutStretchNeverReadsPastTheValues) {
  // The count gives every %{ a value, the walk takes none inside a left-out
  // stretch: the cursor lags, and the later directives read earlier values.
  auto r = expand({x::str("%{%{%g%}%g"), x::num(0), x::num(7), x::num(8), x::num(9)});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "");
  EXPECT_EQ(r->next, 5u);
  // The outer %{ takes 0 and the inner one takes nothing, so after both are closed the two %g read
  // 1 and 2. The 3 is evaluated but never printed.
  auto lag = expand({x::str("%{%{%}%}%g|%g"), x::num(0), x::num(1), x::num(2), x::num(3)});
  ASSERT_TRUE(lag);
  EXPECT_EQ(lag->text, "1|2");
}

TEST(KeyNames, TableIsAscendingAndAnswersEachCode) {
  // Strictly ascending, so a repeated code fails too; the binary search in key_name relies on this
  // order.
  for (std::size_t i = 1; i < KEY_NAMES.size(); ++i) EXPECT_LT(KEY_NAMES[i - 1].code, KEY_NAMES[i].code);
  EXPECT_EQ(key_name(1), "Esc");
  EXPECT_EQ(key_name(43), "\\");
  EXPECT_EQ(key_name(126), "Pad .");
  // The last row of the table; the first is checked above with code 1.
  EXPECT_EQ(key_name(265), "WheelDown");
  // 84 lies in a gap between rows and 0 lies before the first, so the search stops at a row with
  // another code and must answer nothing.
  EXPECT_EQ(key_name(84), std::nullopt);
  EXPECT_EQ(key_name(0), std::nullopt);
}

TEST(FormatStringsInScripts, SvConstructExpands) {
  // Static, so the library outlives the check and is built once.
  static const ScriptLibrary lib = testing::vm_test_library();
  // Goes through script text instead of built arguments: 50 fills %g, %% takes nothing, and 16 is
  // looked up as an actor value. The second case shows that the failure reaches the script's
  // caller with its message intact.
  testing::check_expr_cases({{"(Sv_Construct \"%g%% of %v\", 50, 16)", testing::text("50% of Health")},
                             {"(Sv_Construct \"%n\")", testing::fails("the format string takes 1 values")}},
                            lib);
}

}  // namespace
}  // namespace ziz::script
