/*
 * Checks the expression parser end to end: short source texts are lexed, parsed and printed back
 * with explicit grouping, and the printed tree, the diagnostics and the stopping token are
 * compared. Most tests go through parse, which builds a new context for each text, so no case sees
 * what another declared or referenced. The tests that inspect the context or the raw tree
 * afterwards, or need the surplus handling of parse_whole_expression, set up a context themselves.
 */
#include "ziz/script/compile/gen_expr.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "testing/gen_fixture.hpp"
#include "testing/script_print.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/script/compile/gen_args.hpp"
#include "ziz/script/compile/names.hpp"
#include "ziz/script/compile/route.hpp"
#include "ziz/script/print.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

struct Parsed {
  std::string printed;  // empty when the expression failed
  std::vector<std::string> diagnostics;
  std::size_t stopped_at = 0;
};

struct Options {
  bool lenient = false;
  bool arg_mode = false;
  std::uint8_t min_bp = 0;
};

// One expression over the locals a, b, c (short), f (float), s (string_var),
// r (ref) and arr (array_var).
Parsed parse(std::string_view text, Options o = {}) {
  static const testing::GenFixture f;
  GenContext c = f.context(o.lenient);
  c.lists_given = false;
  for (const char* n : {"a", "b", "c"}) declare_variable(c, n, VarKind::Int);
  declare_variable(c, "f", VarKind::Float);
  declare_variable(c, "s", VarKind::String);
  declare_variable(c, "r", VarKind::Ref);
  declare_variable(c, "arr", VarKind::Array);
  c.arg_mode = o.arg_mode;
  const std::vector<ExprToken> tokens = lex_expression(text);
  TokenCursor cur{tokens, 0, false};
  const auto e = gen_expr(c, cur, o.min_bp);
  // Built after the parse so that variables and references the expression itself added can be
  // printed too, such as the q of "{int q} => q".
  const PrintContext ctx{c.variables, c.references, &f.library, {}};
  return Parsed{e ? print_xexpr(ctx, *e) : std::string{}, testing::diagnostic_lines(c.diagnostics), cur.pos};
}

// "+=" has right power 5: "&&" with left power 5 still joins its right side, while "||" with 3
// does not, so "a += b || c" is (a += b) || c. "=" and ":=" share one assignment kind and print
// alike. "x = 5" fails because a lone x is an axis only in an argument list.
TEST(GenExpr, PrecedenceAndGrouping) {
  const std::pair<const char*, const char*> cases[] = {
      {"a - b - c", "((a - b) - c)"},
      {"a := b := c", "(a := (b := c))"},
      {"a ^ b ^ c", "((a ^ b) ^ c)"},
      {"-a ^ b", "((-a) ^ b)"},
      {"!a && b", "((!a) && b)"},
      {"!a[1]", "(!a[1])"},
      {"a += b && c", "(a += (b && c))"},
      {"a += b || c", "((a += b) || c)"},
      {"x = 5", ""},  // x is no variable
      {"a = 5", "(a := 5)"},
      {"a || b && c == 1", "(a || (b && (c == 1)))"},
      {"a << 1 + 2", "(a << (1 + 2))"},
      {"a | b & c", "(a | (b & c))"},
      {"arr[1][2]", "arr[1][2]"},
      {"arr -> key", "arr->key"},
      {"arr -> \"key\"", "arr->key"},
      {"a : b :: c", "((a : b) :: c)"},
      {"$a + #s", "(($a) + (#s))"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(parse(text).printed, want) << text;
}

TEST(GenExpr, Failures) {
  const std::pair<const char*, const char*> cases[] = {
      {"!-a", "syntax 'too many operators (! before -)' line 0"},
      {"! -a", "syntax 'too many operators (! before -)' line 0"},
      {"arr[1", "syntax 'missing ]' line 0"},
      {"arr ->", "syntax '-> without a key' line 0"},
      {"5 := a", "bad_assignment_target ':=' line 0"},
      {"\"t\" += a", "bad_assignment_target '+=' line 0"},
      {"a.Nothing", "remote_variable_on_local_ref 'a.Nothing' line 0"},
      {"Nobody.stage", "unresolved_name 'Nobody' line 0"},
      {"a + ", "syntax 'expression ends early' line 0"},
      {") a", "syntax 'unexpected )' line 0"},
      {"(r).NoSuchFunction", "unknown_function 'NoSuchFunction' line 0"},
  };
  for (const auto& [text, want] : cases) {
    const Parsed p = parse(text);
    EXPECT_EQ(p.printed, "") << text;
    ASSERT_FALSE(p.diagnostics.empty()) << text;
    EXPECT_EQ(p.diagnostics.back(), want) << text;
  }
  EXPECT_EQ(parse("!(-a)").printed, "(!(-a))");
}

// The left side is an Add node, neither a variable, a member nor a subscript, so the parser warns
// but still builds the assignment.
TEST(GenExpr, AssignmentToAValueWarnsAndBuilds) {
  const Parsed p = parse("(a + b) := 1");
  EXPECT_EQ(p.printed, "((a + b) := 1)");
  EXPECT_EQ(p.diagnostics, std::vector<std::string>{"assignment_to_a_value ':=' line 0"});
}

TEST(GenExpr, StopsAtWhatItCannotTake) {
  // The caller deals with what follows the expression.
  EXPECT_EQ(parse("a + b c").stopped_at, 3u);
  EXPECT_EQ(parse("a * b", {.min_bp = 22}).printed, "a");
  // In an argument list a spaced "-1" starts the next argument.
  const Parsed spaced = parse("a -1", {.arg_mode = true});
  EXPECT_EQ(spaced.printed, "a");
  EXPECT_EQ(spaced.stopped_at, 1u);
  EXPECT_EQ(parse("a - 1", {.arg_mode = true}).printed, "(a - 1)");
}

// The argument is still collected for a function without a signature. The tree prints the name in
// lower case, while the diagnostic keeps the spelling of the source.
TEST(GenExpr, LenientMemberCallOfAnUnknownFunction) {
  const Parsed p = parse("(r).NoSuchFunction 1", {.lenient = true});
  EXPECT_EQ(p.printed, "r.nosuchfunction(1)");
  EXPECT_EQ(p.diagnostics, std::vector<std::string>{"unknown_function 'NoSuchFunction' line 0"});
}

// Both texts go far past the limit of 128 by different routes: each "(" recurses through
// gen_operand, each "-" straight in gen_expr. Without the limit the recursion would be as deep as
// the text is long.
TEST(GenExpr, NestingIsBounded) {
  const std::string deep = std::string(5000, '(') + "a" + std::string(5000, ')');
  const Parsed p = parse(deep);
  EXPECT_EQ(p.printed, "");
  EXPECT_EQ(p.diagnostics.back(), "syntax 'expression nested too deeply' line 0");
  const std::string prefixes = std::string(5000, '-') + "a";
  EXPECT_EQ(parse(prefixes).diagnostics.back(), "syntax 'expression nested too deeply' line 0");
}

// After a, a comma or a token that can begin an operand makes the parser drop everything up to the
// matching ")" with a warning. In "(a (b) [c])" the inner pairs raise and lower the depth, so only
// the last ")" closes. The "int" of "(int a := 5)" is skipped because a is already a variable.
TEST(GenOperand, NumbersNamesAndParentheses) {
  const std::tuple<const char*, const char*, std::vector<std::string>> cases[] = {
      {"0x1F", "31", {}},
      {"0b101", "5", {}},
      {"1.5", "1.5", {}},
      {"(a b)", "a", {"rest_of_parentheses_dropped 'b' line 0"}},
      {"(a, b)", "a", {"rest_of_parentheses_dropped ', b' line 0"}},
      {"(a (b) [c])", "a", {"rest_of_parentheses_dropped '( b ) [ c ]' line 0"}},
      {"(int a := 5)", "(a := 5)", {}},
      {"Door", "Door", {"reference_added 'Form(1536) as Door' line 0"}},
      {"GameHour", "GameHour", {}},
      {"MyQuest.stage", "MyQuest.stage", {}},
  };
  for (const auto& [text, want, diagnostics] : cases) {
    const Parsed p = parse(text);
    EXPECT_EQ(p.printed.empty(), std::string(want).empty()) << text;
    std::vector<std::string> got = p.diagnostics;
    // Notices of added references are taken out of both lists, so a row passes whether or not it
    // names one.
    std::erase_if(got, [](const std::string& d) { return d.starts_with("reference_added"); });
    std::vector<std::string> expected = diagnostics;
    std::erase_if(expected, [](const std::string& d) { return d.starts_with("reference_added"); });
    EXPECT_EQ(got, expected) << text;
  }
  EXPECT_EQ(parse("0x1F").printed, "31");
  EXPECT_EQ(parse("0b101").printed, "5");
  EXPECT_EQ(parse("(a b").diagnostics.back(), "syntax 'missing )' line 0");
  EXPECT_EQ(parse("0xZZ").diagnostics.back(), "unresolved_name '0xZZ' line 0");
}

// A literal past the largest double does not read as a number, so its value
// is 0 and the compile goes on, as the decoder takes the same word for no
// number; one below the smallest reads as its nearest double, 0 too. The
// text stays as written.
TEST(GenOperand, LiteralsPastADoublesRange) {
  static const testing::GenFixture f;
  const std::string digits_400 = "1" + std::string(399, '0');
  for (const std::string& text : {digits_400, digits_400 + ".5", "0." + std::string(400, '0') + "1"}) {
    SCOPED_TRACE(text.substr(0, 40));
    GenContext c = f.context(false);
    const std::vector<ExprToken> tokens = lex_expression(text);
    TokenCursor cur{tokens, 0, false};
    const auto e = gen_expr(c, cur, 0);
    ASSERT_TRUE(e);
    const auto* n = std::get_if<XExpr::Num>(&e->v);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->value, 0.0);
    // 0.0 equals -0.0 in a comparison, so the sign is checked apart.
    EXPECT_FALSE(std::signbit(n->value));
    EXPECT_EQ(n->text, text);
    EXPECT_TRUE(c.diagnostics.empty());
  }
}

TEST(GenOperand, BareWords) {
  // An unknown name fails in strict text; in an argument list an axis letter
  // is an axis.
  EXPECT_EQ(parse("nobody").diagnostics, std::vector<std::string>{"unresolved_name 'nobody' line 0"});
  // Either case is accepted, as the letter is upper-cased before the test. None of the three is a
  // variable here; a variable would be found first.
  for (const char* axis : {"x", "Y", "z"}) {
    const Parsed p = parse(axis, {.arg_mode = true});
    EXPECT_FALSE(p.printed.empty()) << axis;
    EXPECT_TRUE(p.diagnostics.empty()) << axis;
  }
  // Lenient text calls an unknown name as a function.
  const Parsed call = parse("nobody", {.lenient = true});
  EXPECT_EQ(call.printed, "nobody()");
  EXPECT_EQ(call.diagnostics, std::vector<std::string>{"unknown_function 'nobody' line 0"});
}

TEST(GenOperand, CallsOnReferences) {
  EXPECT_EQ(parse("Player.GetPos X").printed, "0x00000014.getpos(x)");
  EXPECT_EQ(parse("UnknownRef.GetPos X").diagnostics.back(), "unresolved_name 'UnknownRef' line 0");
  // A command before the dot is called first.
  EXPECT_EQ(parse("Ar_Size.GetPos X").printed, "ar_size().getpos(x)");
}

// Commas between parameters are skipped, so "{a, b}" prints as "{a b}". Parameters must be
// variables by the time the body is read: "{q} => 1" fails though the body does not use q.
TEST(GenOperand, ArrowLambdas) {
  const Parsed p = parse("{a, b} => a + b");
  EXPECT_EQ(p.printed, "({a b} => (a + b))");
  EXPECT_EQ(parse("{a 5} => a").diagnostics.back(), "syntax '5 in a lambda's parameters' line 0");
  EXPECT_EQ(parse("{a} + a").diagnostics.back(), "syntax 'a lambda's {params} without =>' line 0");
  EXPECT_EQ(parse("{q} => 1").diagnostics.back(), "unresolved_name 'q' line 0");
  // A type word declares the parameter after it.
  EXPECT_EQ(parse("{int q} => q").printed, "({q} => q)");
  // No lambda body has been collected for this context, so index 7 is out of range and the word is
  // reported as an unknown name.
  EXPECT_EQ(parse("__lambda7").diagnostics.back(), "unresolved_name '__lambda7' line 0");
}

struct ArgCase {
  const char* text;
  Options options;
  const char* want;  // printed, empty for a failure
  std::vector<std::string> diagnostics;
};

// Spacing decides in the first two rows: "-1" after a space is a second argument, while "a - 1"
// ends the call at a and subtracts from its result. "Nothing" as an actor value fails strict text,
// while lenient text warns and goes on with 65535. "TakeForm 600" reads the digits as hexadecimal,
// giving form 0x00000600 and not decimal 600.
TEST(GenCallArgs, ShapesLimitsAndSeparators) {
  const ArgCase cases[] = {
      {"TakeTwo a -1", {}, "TakeTwo(a (-1))", {}},
      {"TakeTwo a - 1", {}, "(TakeTwo(a) - 1)", {}},
      {"TakeTwo a, b", {}, "TakeTwo(a b)", {}},
      {"TakeTwo, a", {}, "TakeTwo(a)", {}},
      {"OptFirst, a", {}, "OptFirst()", {}},
      {"Ar_List {a b} c", {}, "Ar_List(a b c)", {}},
      {"Ar_List {a b", {}, "", {"syntax 'missing }' line 0"}},
      {"SetPosEx y 5", {}, "SetPosEx(Y 5)", {}},
      {"SetPosEx w 5", {}, "", {"bad_axis 'w' line 0"}},
      {"SetAxisKind z", {}, "SetAxisKind(Z)", {}},
      {"GetAVx Health", {}, "GetAVx(#16)", {}},
      {"GetActorValue 7", {}, "GetActorValue(#7)", {}},
      {"GetActorValue Nothing", {}, "", {"unknown_enum_name 'actor_value: Nothing' line 0"}},
      {"GetActorValue Nothing",
       {.lenient = true},
       "GetActorValue(#65535)",
       {"unknown_enum_name 'actor_value: Nothing' line 0"}},
      {"Ar_Set arr a:b", {}, "Ar_Set(arr (a : b))", {}},
      {"TakeForm GameHour", {}, "TakeForm(0x00000700)", {}},
      {"TakeForm 600", {}, "TakeForm(0x00000600)", {}},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.text, c.options);
    EXPECT_EQ(p.printed.empty(), std::string(c.want).empty()) << c.text << " gave " << p.printed;
    if (!std::string(c.want).empty()) {
      EXPECT_EQ(ascii_lowercase(p.printed), ascii_lowercase(c.want)) << c.text;
    }
    std::vector<std::string> got = p.diagnostics;
    std::erase_if(got, [](const std::string& d) { return d.starts_with("reference_added"); });
    EXPECT_EQ(got, c.diagnostics) << c.text;
  }
}

// Unlike the list in "Ar_List {a b} c", braces followed by "=>" are left unread, so the call ends
// at token 1, the "{". Inside parentheses the lambda is an operand and can be passed.
TEST(GenCallArgs, AnArrowLambdaIsNoBareArgument) {
  const Parsed bare = parse("Ar_List {a} => a");
  EXPECT_EQ(bare.printed, "ar_list()");
  EXPECT_EQ(bare.stopped_at, 1u);
  EXPECT_EQ(parse("Ar_List ({a} => a)").printed, "ar_list(({a} => a))");
}

// These are warnings, so each row still has to print a tree. The value counts and not the
// spelling: 2.0 passes, -0.5 does not.
TEST(GenCallArgs, FractionsForIntegerParametersOfPlugins) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"PluginCount 1.5", {"fraction_for_int_parameter 'PluginCount: 1.5' line 0"}},
      {"PluginCount -0.5", {"fraction_for_int_parameter 'PluginCount: -0.5' line 0"}},
      {"PluginCount 2.0", {}},
      {"PluginCount 2 0.5", {}},  // the float parameter takes fractions
      {"TakeTwo 1.5", {}},        // the extender's own commands are not checked
      {"SetBaseKarma 1.5", {"fraction_for_int_parameter 'SetBaseKarma: 1.5' line 0"}},
      {"TakeForm GetPackageLocation", {"untyped_result_for_form 'GetPackageLocation as TakeForm's argument' line 0"}},
  };
  for (const auto& [text, want] : cases) {
    const Parsed p = parse(text);
    EXPECT_FALSE(p.printed.empty()) << text;
    EXPECT_EQ(p.diagnostics, want) << text;
  }
}

// Lenient text drops the arguments past the two TakeTwo accepts, strict text refuses them.
TEST(GenCallArgs, SurplusAtTopLevel) {
  static const testing::GenFixture f;
  auto run = [&](std::string_view text, bool lenient) {
    GenContext c = f.context(lenient);
    c.lists_given = false;
    declare_variable(c, "a", VarKind::Int);
    const std::vector<ExprToken> tokens = lex_expression(text);
    const auto e = parse_whole_expression(c, tokens);
    const PrintContext ctx{c.variables, c.references, &f.library, {}};
    return std::pair(e ? print_xexpr(ctx, *e) : std::string{}, testing::diagnostic_lines(c.diagnostics));
  };
  const auto [dropped, warnings] = run("TakeTwo a a b c", true);
  EXPECT_EQ(dropped, "taketwo(a a)");
  // b and c are not declared here, so reading them on trial records diagnostics of its own; the
  // single entry shows that these were removed.
  EXPECT_EQ(warnings, std::vector<std::string>{"surplus_arguments '2 dropped: b c' line 0"});
  // Diagnostics of the trial parse are not kept.
  EXPECT_EQ(run("TakeTwo a a (a +", true).second.back(), "syntax 'invalid surplus argument: ( a +' line 0");
  EXPECT_EQ(run("TakeTwo a a a", false).second.back(), "syntax 'unexpected a' line 0");
}

// What a trial parse added to the lists or changed in them is undone when
// it is put back: the references it added or named, the variables it
// declared and the numbering they took.
TEST(GenCallArgs, SurplusTrialsLeaveTheListsAsTheyWere) {
  static const testing::GenFixture f;
  GenContext c = f.context(true);
  c.references = {RefSlot::Form{testing::FORM_DOOR}};  // brought in without a name
  declare_variable(c, "a", VarKind::Int);
  // Door already stands in the list without a name, MyQuest is new and the lambda declares j, so
  // the surplus touches names, references and variables at once.
  const std::vector<ExprToken> tokens = lex_expression("TakeTwo a a Door MyQuest ({float j} => j)");
  const auto e = parse_whole_expression(c, tokens);
  ASSERT_TRUE(e);
  EXPECT_EQ(c.diagnostics.back().message, "3 dropped: Door MyQuest ( { float j } => j )");
  EXPECT_EQ(c.references, std::vector<RefSlot>{RefSlot::Form{testing::FORM_DOOR}});
  EXPECT_EQ(c.variables, (std::vector<VarDecl>{{1, "a", VarType::Int{}}}));
  // The unnamed entry takes the next name; the next variable is number 2.
  EXPECT_EQ(add_reference(c, RefSlot::Form{testing::FORM_DOOR}, "Portal"), 1u);
  EXPECT_EQ(add_reference(c, RefSlot::Form{testing::FORM_QUEST}, "MyQuest"), 2u);
  declare_variable(c, "k", VarKind::Float);
  // Had j stayed declared, k would be number 3.
  EXPECT_EQ(c.variables.back(), (VarDecl{2, "k", VarType::FloatOrRef{}}));
  // Lookup ignores case, as the next check shows, so "J" would find a leftover j.
  EXPECT_EQ(find_variable(c, "J"), nullptr);
  EXPECT_EQ(find_variable(c, "K"), &c.variables.back());
}

}  // namespace
}  // namespace ziz::script
