/*
 * Runs the regular expression script functions the way a script would: each test builds a call
 * expression, evaluates it through a HostRun on a sample game, and compares both the returned
 * script value and the script errors on the game's console. A bad pattern or an exceeded engine
 * limit still gives a value (0, array 0 or the empty text) plus a console error, while a missing
 * argument makes the evaluation itself fail. The console belongs to the game that all runs of one
 * test share, so loops that expect errors clear it before each case. ValidateRegex reports by its
 * return value instead of the console.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "testing/cpu_time.hpp"
#include "testing/host_fixture.hpp"
#include "ziz/base/ascii.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/vars.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using script::XExpr;
using testing::HostRun;
namespace x = testing::x;

// gtest builds a new fixture for each test, so console output and script arrays do not carry over
// from one test to the next.
class Regex : public ::testing::Test {
 protected:
  // Must stay declared before the game, which is made from it: members are initialised in
  // declaration order.
  std::unique_ptr<testing::CookedGame> cooked = testing::host_cooked_game();
  Game game = cooked->new_game();

  // The script errors the run showed, without the unit's prefix.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    const std::string prefix = "Script error in HostUnit.esp: ";
    // Console lines without the prefix are skipped, so errors() compares script errors of this one
    // unit and no other output.
    for (const std::string& line : game.console_output)
      if (line.starts_with(prefix)) out.push_back(line.substr(prefix.size()));
    return out;
  }
  // The value must already be known to be an array. A missing array or a value that is not text
  // becomes a marker text, so it shows as a failed comparison.
  std::vector<std::string> texts(const ScriptValue& v) const {
    std::vector<std::string> out;
    const script::ArrayEntry* a = script::array_get(game.arrays, v.as_array()->id);
    if (a == nullptr) return {"<no array>"};
    for (const auto& [key, value] : a->entries) out.push_back(value.as_str() ? value.as_str()->text : "<not text>");
    return out;
  }
};

std::vector<XExpr> strs(std::initializer_list<const char*> s) {
  std::vector<XExpr> out;
  for (const char* t : s) out.push_back(x::str(t));
  return out;
}

// The error is the whole text after the console prefix, so it also fixes how the pattern is quoted
// in it.
struct MatchCase {
  const char* subject;
  const char* pattern;
  double result;
  const char* error;  // the script error shown, or none
};

TEST_F(Regex, MatchIsOfTheWholeSubject) {
  // Error texts quote the pattern as ^(?:...)$, yet the script's part must be valid alone. Pasted
  // in as text, "a)|(z" would give ^(?:a)|(z)$, a valid pattern that finds the "a" of "abcdef";
  // the row expects an error instead. Likewise "\Q" would quote the closing ")$" and "(?x)a#"
  // would comment it away, but both rows match.
  const MatchCase cases[] = {
      {"abc", "b", 0, nullptr},
      {"abc", "a.c", 1, nullptr},
      {"abc", "a|abc", 1, nullptr},  // alternatives grouped before anchoring
      {"", "", 1, nullptr},
      {"ab\nc", "ab.c", 0, nullptr},  // "." takes no line break
      {"\xC3\xA9t\xC3\xA9", "\\w{3}", 1, nullptr},  // Unicode-aware classes
      {"abc", "(ab", 0, "sv_regexmatch: the pattern ^(?:(ab)$ is not valid (missing closing parenthesis)"},
      {"abc", "a)b", 0, "sv_regexmatch: the pattern ^(?:a)b)$ is not valid (unmatched closing parenthesis)"},
      // The anchors are the compiled pattern's own: nothing in the text
      // closes, quotes or comments them away.
      {"abcdef", "a)|(z", 0, "sv_regexmatch: the pattern ^(?:a)|(z)$ is not valid (unmatched closing parenthesis)"},
      {"abc", "\\Qabc", 1, nullptr},
      {"a", "(?x)a#", 1, nullptr},
      {"a\\", "a\\", 0, "sv_regexmatch: the pattern ^(?:a\\)$ is not valid (\\ at end of pattern)"},
      // "$" only at the very end, not before a final line break.
      {"abc\n", "abc", 0, nullptr},
      {"abc\n", "abc$\n", 0, nullptr},
      {"abc\n", "abc\n", 1, nullptr},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    // errors() reads everything on the console, so without this the error of "(ab" would be
    // counted again in the rows after it.
    game.console_output.clear();
    HostRun run(game);
    auto r = run.eval(x::call("sv_RegexMatch", strs({c.subject, c.pattern})));
    // Holds for the rows with an error too: an invalid pattern ends in the value 0, not in a
    // failed evaluation.
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, ScriptValue::num(c.result));
    EXPECT_EQ(errors(), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
  }
}

TEST_F(Regex, ThePatternIsAFormatStringAndTheSubjectAnyValue) {
  HostRun run(game);
  // The 2 fills "%.0f", which turns the pattern "1%.0f5" into "125"; the numeric subject 125 is
  // matched as the text "125".
  auto r = run.eval(x::call("sv_RegexMatch", {x::num(125), x::str("1%.0f5"), x::num(2)}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, ScriptValue::num(1));
}

struct SearchCase {
  const char* subject;
  const char* pattern;
  std::vector<std::string> found;
};

TEST_F(Regex, SearchCollectsEveryMatchLeftToRight) {
  // Worked places: "x*" on "abc" matches empty at 0, 1, 2 and at the end, four in all. "a*" on
  // "baa" matches empty before the "b", then "aa", then empty at the end. The two-character
  // accented text is four bytes long: whole-character steps give three empty matches, byte steps
  // would give five.
  const SearchCase cases[] = {
      {"a1b22", "[0-9]+", {"1", "22"}},
      {"a1b22", "z", {}},  // an empty array, not array id 0
      {"abc", "x*", {"", "", "", ""}},  // an empty match at every place
      {"baa", "a*", {"", "aa", ""}},
      {"\xC3\xA9\xC3\xA9", "", {"", "", ""}},  // steps over whole characters
      {"key=v1;k2=v2", "(?<=\\=)\\w+", {"v1", "v2"}},
      {"abc\nabc\n", "c$", {}},  // "$" is the end of the text only
      {"abc\nabc", "c$", {"c"}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    HostRun run(game);
    auto r = run.eval(x::call("sv_RegexSearch", strs({c.subject, c.pattern})));
    ASSERT_TRUE(r) << r.error().display();
    ASSERT_TRUE(r->is_array());
    // Array id 0 is what an invalid pattern gives, so a search that finds nothing must be told
    // apart by having a real, empty array.
    EXPECT_NE(r->as_array()->id, 0u);
    EXPECT_EQ(texts(*r), c.found);
  }
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(Regex, AnInvalidSearchPatternShowsItsErrorAndGivesArrayZero) {
  HostRun run(game);
  // Search does not anchor its pattern, so the error quotes "(ab" as written, without the
  // ^(?:...)$ that match puts around it.
  auto r = run.eval(x::call("sv_RegexSearch", strs({"abc", "(ab"})));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, ScriptValue::array(0));
  EXPECT_EQ(errors(),
            std::vector<std::string>{"sv_regexsearch: the pattern (ab is not valid (missing closing parenthesis)"});
}

// The second argument carries both parts as "replacement|pattern" in one text.
struct ReplaceCase {
  const char* subject;
  const char* replacing;
  const char* result;
};

TEST_F(Regex, ReplaceRewritesEveryMatch) {
  // The split is at the first bar: "x|a|b" is the replacement "x" and the pattern "a|b", so "abc"
  // becomes "xxc". "$1$1|(b)" writes the captured "b" twice, giving "abbc". "-|x*" on "ab" matches
  // empty at 0, 1 and 2 and gives "-a-b-". An empty replacement, as in "|a", deletes what matched.
  const ReplaceCase cases[] = {
      {"a1b2", "X|[0-9]", "aXbX"},
      {"abc", "$1$1|(b)", "abbc"},
      {"abc", "x|a|b", "xxc"},  // the pattern keeps its alternatives
      {"abc", "${n}!|(?<n>b)", "ab!c"},
      {"abc", "[$n]|(?<n>b)", "a[b]c"},
      {"abc", "$$|b", "a$c"},
      {"abc", "<$9>|b", "a<>c"},       // no such group
      {"abc", "<$2>|(b)|(z)", "a<>c"},  // a group that took no part
      {"abc", "<${0001}>|(b)", "a<b>c"},
      {"abc", "<$99999999999999999999>|(b)", "a<>c"},  // past any group number
      {"abc", "$|b", "a$c"},           // a "$" before nothing stays
      {"ab", "-|x*", "-a-b-"},
      {"aaa", "|a", ""},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.replacing);
    HostRun run(game);
    auto r = run.eval(x::call("sv_RegexReplace", strs({c.subject, c.replacing})));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, ScriptValue::str(c.result));
  }
  // One check after the loop is enough, as no row may show an error; unknown groups and stray
  // dollar signs are not errors.
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(Regex, ReplaceWithoutSeparatorOrValidPatternGivesTheEmptyText) {
  const std::pair<const char*, const char*> cases[] = {
      {"X", "sv_regexreplace needs \"replacement|pattern\""},
      {"X|(b", "sv_regexreplace: the pattern (b is not valid (missing closing parenthesis)"},
  };
  for (const auto& [replacing, error] : cases) {
    game.console_output.clear();
    HostRun run(game);
    auto r = run.eval(x::call("sv_RegexReplace", strs({"abc", replacing})));
    ASSERT_TRUE(r);
    // On failure the result is the empty text, not the subject "abc" left unchanged.
    EXPECT_EQ(*r, ScriptValue::str(""));
    EXPECT_EQ(errors(), std::vector<std::string>{error});
  }
}

// Here the evaluation fails with MalformedExpression and the console stays empty, unlike an
// invalid pattern. The first missing argument decides the message: no subject is reported under
// the lower-cased function name, a subject alone as a missing format string.
TEST_F(Regex, MissingArgumentsEndTheCall) {
  for (const char* name : {"sv_RegexMatch", "sv_RegexSearch", "sv_RegexReplace"}) {
    SCOPED_TRACE(name);
    HostRun run(game);
    auto none = run.eval(x::call(name));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().kind, script::VmErrorKind::MalformedExpression);
    EXPECT_EQ(none.error().text, ascii_lowercase(name) + " without a string");
    auto no_pattern = run.eval(x::call(name, strs({"abc"})));
    ASSERT_FALSE(no_pattern);
    EXPECT_EQ(no_pattern.error().kind, script::VmErrorKind::MalformedExpression);
    EXPECT_EQ(no_pattern.error().text, "a format string is missing");
  }
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// (a|aa)+ before a character the subject lacks tries every split of the
// a's: far more than the step limit allows.
TEST_F(Regex, CatastrophicBacktrackingStopsAtTheStepLimit) {
  // The "!" keeps "$" from matching after the a's, so no split succeeds early. Sixty a's can be
  // cut into ones and twos in over two trillion ways.
  const std::string subject = std::string(60, 'a') + "!";
  const char* fallback_of[] = {"sv_RegexMatch", "sv_RegexSearch", "sv_RegexReplace"};
  // Parallel to the names above: the same index picks a function and the value it gives when the
  // engine stops.
  const ScriptValue fallbacks[] = {ScriptValue::num(0), ScriptValue::array(0), ScriptValue::str("")};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(fallback_of[i]);
    game.console_output.clear();
    HostRun run(game);
    // Replace splits its argument at the first bar, so it needs "x|" in front. Without it, "(a"
    // would be taken as the replacement and "aa)+$" as the pattern.
    const char* pattern = i == 2 ? "x|(a|aa)+$" : "(a|aa)+$";
    const auto start = ziz::testing::process_cpu_time();
    auto r = run.eval(x::call(fallback_of[i], {x::str(subject), x::str(pattern)}));
    const auto took = ziz::testing::process_cpu_time() - start;
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, fallbacks[i]);
    EXPECT_EQ(errors(), std::vector<std::string>{"match limit exceeded"});
    EXPECT_LT(took, std::chrono::seconds(10));
  }
}

// Thousands of groups make every frame of a nested repeat large: the step
// limit alone let this pattern take gigabytes. The frames' memory and depth
// are bounded beside it, and reaching a bound is reported like the step
// limit: the engine's text and the fallback.
TEST_F(Regex, ManyGroupsInANestedRepeatStopAtTheMemoryBound) {
  // The subject has no "c", so the first alternative cannot match. The 4000 groups after the bar
  // matter by their number alone, which adds to the size of each frame.
  std::string pattern = "(a)*c|";
  for (int i = 0; i < 4000; ++i) pattern += "(b)";
  const auto start = ziz::testing::process_cpu_time();
  HostRun run(game);
  auto r = run.eval(x::call("sv_RegexMatch", {x::str(std::string(40000, 'a')), x::str(pattern)}));
  const auto took = ziz::testing::process_cpu_time() - start;
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, ScriptValue::num(0));
  EXPECT_EQ(errors(), std::vector<std::string>{"heap limit exceeded"});
  // The result alone would not show how much work came before the stop; the tight time bound does.
  EXPECT_LT(took, std::chrono::seconds(1));
}

// A repeat of a group nests one frame per turn: a long enough subject
// reaches the depth bound before the memory bound.
TEST_F(Regex, DeepNestingStopsAtTheDepthBound) {
  HostRun run(game);
  // The subject ends in "c", so the pattern would match it whole if there were no bound. The 0
  // therefore comes from the depth bound, not from a plain mismatch.
  auto r = run.eval(x::call("sv_RegexMatch", {x::str(std::string(150000, 'a') + "c"), x::str("(a)*c")}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, ScriptValue::num(0));
  EXPECT_EQ(errors(), std::vector<std::string>{"matching depth limit exceeded"});
}

struct ValidateCase {
  const char* pattern;
  double result;
};

TEST_F(Regex, ValidateGivesTheErrorClass) {
  // Zero means valid, and related errors share a number: a group left open and one closed too
  // often both give 6, a reversed and an oversized repeat count both give 8. The last two rows are
  // patterns that would swallow text appended to them.
  const ValidateCase cases[] = {
      {"a+b(c)", 0},      {"(ab", 6},     {"ab)", 6},     {"[ab", 5},          {"[b-a]", 9},
      {"a{3,2}", 8},      {"a{99999}", 8}, {"\\", 3},      {"*a", 11},          {"(?<n>a)\\k<m>", 4},
      {"(?z)", 14},       {"\\Qabc", 0},  {"(?x)a#", 0},
  };
  for (const ValidateCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    HostRun run(game);
    auto r = run.eval(x::call("ValidateRegex", strs({c.pattern})));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, ScriptValue::num(c.result));
  }
  // Even the invalid patterns leave the console empty: the returned number is the whole report.
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(Regex, ValidateStoresTheEngineTextInAStringVariable) {
  HostRun run(game);
  // Passed as a variable expression, so the function has a place to store the text and the test
  // can read the same variable back.
  const XExpr text_var = testing::host_var_expr(testing::host_var::TEXT);
  auto valid = run.eval(x::call("ValidateRegex", {x::str("a"), text_var}));
  ASSERT_TRUE(valid);
  EXPECT_EQ(*valid, ScriptValue::num(0));
  EXPECT_TRUE(run.host.frame.as_own()->empty());  // a valid pattern touches nothing

  auto invalid = run.eval(x::call("ValidateRegex", {x::str("(ab"), text_var}));
  ASSERT_TRUE(invalid);
  EXPECT_EQ(*invalid, ScriptValue::num(6));
  auto stored = script::read_var(run.host, std::get<XExpr::Var>(text_var.v).var);
  ASSERT_TRUE(stored);
  // Just the engine's own words are stored, without the function name and quoted pattern that the
  // console errors of the other functions add.
  EXPECT_EQ(*stored, ScriptValue::str("missing closing parenthesis"));
}

TEST_F(Regex, ValidateWithoutAPatternTextGivesMinusOne) {
  HostRun run(game);
  // The number 12 is not turned into a pattern text, though sv_RegexMatch does accept a number as
  // its subject. Both cases evaluate without failure, and -1 stays distinct from 0 for a valid
  // pattern.
  for (const std::vector<XExpr>& args : {std::vector<XExpr>{}, std::vector<XExpr>{x::num(12)}}) {
    auto r = run.eval(x::call("ValidateRegex", args));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, ScriptValue::num(-1));
  }
}

}  // namespace
}  // namespace ziz::game
