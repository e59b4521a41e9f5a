/*
 * Pins down option lookup, the command line check, step parsing, `--list` lines and placeholder
 * filling by comparing exact results for small inputs. Each test builds its own input and shares
 * no state with the others. The built-in list goes through two stages: its text is parsed, each
 * step is formatted, and the lines must equal a separately written table.
 */
#include "kzr/cooker/steps.hpp"

#include <gtest/gtest.h>

#include "kzr/cooker/steps_text.hpp"
#include "kzr/cooker/testing/built_in_steps.hpp"

namespace kzr::cooker {
namespace ZIZ_FILE_LOCAL {

using Args = std::vector<std::string>;

TEST(Options, ValueIsTheArgumentAfterTheFirstMatch) {
  struct Case {
    Args args;
    const char* name;
    std::optional<std::string> want;
  };
  // Names are compared whole, so "--gameX" does not answer for "--game", while "--list" is
  // returned as the value of "--from" although it looks like an option.
  const Case cases[] = {
      {{"--game", "C:/FNV"}, "--game", "C:/FNV"},
      {{"--out", "x", "--game"}, "--game", std::nullopt},  // last argument: no value
      {{"--only", "radio", "--only", "music"}, "--only", "radio"},
      {{"--gameX", "a"}, "--game", std::nullopt},
      {{"--from", "--list"}, "--from", "--list"},
      {{}, "--out", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(opt(c.args, c.name), c.want) << c.name;
}

TEST(Options, FlagsCountWhereverTheyStand) {
  Args args{"--from", "--list", "x"};
  EXPECT_TRUE(has_flag(args, "--list"));
  EXPECT_FALSE(has_flag(args, "--help"));
  EXPECT_FALSE(has_flag({"--lists"}, "--list"));
}

TEST(Options, AValueOptionAtTheEndOrAnUnknownOptionIsAWrongCommandLine) {
  struct Case {
    Args args;
    std::optional<std::string> want;
  };
  // The first mistake from the left is reported: in the last case that is "-v", not the missing
  // value of "--only". The "-x" after "--out" is used up as a value and so is not judged as an
  // option.
  const Case cases[] = {
      {{}, std::nullopt},
      {{"--game", "C:/FNV", "--only", "radio", "--list"}, std::nullopt},
      // A value is taken whatever it looks like; a word that is no option is passed over.
      {{"--help", "--from", "--list"}, std::nullopt},
      {{"--out", "-x", "stray"}, std::nullopt},
      {{"--only"}, "--only needs a step name"},
      {{"--game", "g", "--from"}, "--from needs a step name"},
      {{"--list", "--out"}, "--out needs a folder"},
      {{"--steps"}, "--steps needs a file"},
      {{"--mods", "a.esp", "--profile"}, "--profile needs a name"},
      {{"--profile", "p", "--mods"}, "--mods needs a list of plugins"},
      {{"--bogus"}, "unknown option: --bogus"},
      {{"--game", "g", "--gameX", "a"}, "unknown option: --gameX"},
      {{"-v", "--only"}, "unknown option: -v"},
  };
  for (const auto& c : cases) EXPECT_EQ(command_line_error(c.args), c.want) << (c.args.empty() ? "" : c.args[0]);
}

TEST(StepList, ParsesNamesToolsArgumentsAndOptionalMarks) {
  // A name without a tool is no step, so "lonely" vanishes. A "?" standing alone still marks the
  // step optional and leaves its name empty. "#" opens a comment only at the start of a line, the
  // last line needs no line end, and the repeated name "a" stays a second step.
  const std::string text =
      "# comment\n"
      "   # indented comment\r\n"
      "\n"
      "lonely\n"
      "a   kzr-cook  {data}\t{out}/x  #notacomment\r\n"
      "?opt @achievements {out}\n"
      "? tool-of-nameless\n"
      "b\u00a0kzr-b\u2003arg\u3000\n"  // no-break, em and ideographic spaces separate too
      "a kzr-again";
  auto steps = parse_steps(text);
  std::vector<Step> want{
      {"a", "kzr-cook", {"{data}", "{out}/x", "#notacomment"}, false},
      {"opt", "@achievements", {"{out}"}, true},
      {"", "tool-of-nameless", {}, true},
      {"b", "kzr-b", {"arg"}, false},
      {"a", "kzr-again", {}, false},
  };
  EXPECT_EQ(steps, want);
  EXPECT_TRUE(parse_steps("# only comments\n\n   \n").empty());
}

TEST(StepList, ListLinesPadTheNameToTwelve) {
  EXPECT_EQ(list_line({"logic", "@logic", {"{data}", "{logic}", "{plugins}"}, false}),
            " logic        @logic {data} {logic} {plugins}");
  EXPECT_EQ(list_line({"achievements", "@achievements", {"{out}"}, true}), "?achievements @achievements {out}");
  // A name longer than 12 is kept whole, and the space after the tool stays even without
  // arguments.
  EXPECT_EQ(list_line({"creatureattacks", "kzr-actors", {}, false}), " creatureattacks kzr-actors ");
  // Characters are counted, whatever their width on screen.
  EXPECT_EQ(list_line({"\u65e5\u672c", "t", {"a"}, false}), " \u65e5\u672c           t a");
  // Four characters but five bytes in UTF-8: 8 spaces of padding plus the separator. Counting
  // bytes would give one fewer.
  EXPECT_EQ(list_line({"caf\u00e9", "t", {}, true}), "?caf\u00e9         t ");
}

TEST(StepList, BuiltInListIsTheFortySixSteps) {
  std::vector<std::string> lines;
  for (const auto& s : parse_steps(STEPS)) lines.push_back(list_line(s));
  EXPECT_EQ(lines, testing::built_in_list());
}

TEST(Fill, ReplacesPlaceholdersOncePerOccurrence) {
  Filler f("/g/Data", "/s/ziz", "/s/nif", "/c", "/c/_work/logic", {"FalloutNV.esm", "DeadMoney.esm", "M.esp"});
  struct Case {
    const char* arg;
    Args want;
  };
  // "{plugins}" inside a longer argument, an unknown name and an unclosed brace all stay as
  // written.
  const Case cases[] = {
      {"{plugins}", {"FalloutNV.esm", "DeadMoney.esm", "M.esp"}},
      {"x{plugins}", {"x{plugins}"}},
      {"{out}/game.snap", {"/c/game.snap"}},
      {"{out}{out}", {"/c/c"}},
      {"{data}:{esm}:{nif}:{logic}", {"/g/Data:/s/ziz:/s/nif:/c/_work/logic"}},
      {"{other}{", {"{other}{"}},
      {"--all", {"--all"}},
  };
  for (const auto& c : cases) EXPECT_EQ(f.fill(c.arg), c.want) << c.arg;
  // Three written arguments become five, with the plugins put in at the placeholder's place in
  // their given order.
  EXPECT_EQ(f.fill_all({"{out}", "{plugins}", "-v"}), (Args{"/c", "FalloutNV.esm", "DeadMoney.esm", "M.esp", "-v"}));
}

TEST(Fill, FolderHoldingAPlaceholderIsNotRewrittenAgain) {
  // A Data folder whose path holds "{out}" and "{logic}" stays as it is.
  Filler f("/games/{out}/{logic}", "/s/ziz", "/s/nif", "/cooked", "/cooked/_work/logic", {"FalloutNV.esm"});
  // Filling the finished text a second time would yield
  // "/games//cooked//cooked/_work/logic|/cooked".
  EXPECT_EQ(f.fill("{data}|{out}"), Args{"/games/{out}/{logic}|/cooked"});
}

}  // namespace
}  // namespace kzr::cooker
