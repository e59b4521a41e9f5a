#include "kzr/cooker/steps.hpp"

#include <gtest/gtest.h>

#include "kzr/cooker/steps_text.hpp"

namespace kzr::cooker {
namespace {

using Args = std::vector<std::string>;

TEST(Options, ValueIsTheArgumentAfterTheFirstMatch) {
  struct Case {
    Args args;
    const char* name;
    std::optional<std::string> want;
  };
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

TEST(StepList, ParsesNamesToolsArgumentsAndOptionalMarks) {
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
  EXPECT_EQ(list_line({"creatureattacks", "kzr-actors", {}, false}), " creatureattacks kzr-actors ");
}

// The built-in list, step by step.
struct BuiltIn {
  const char* name;
  const char* tool;
  const char* args;
};
constexpr BuiltIn BUILT_IN[] = {
    {"logic", "@logic", "{data} {logic} {plugins}"},
    {"gamesnap", "kzr-gamesnap", "{logic} {esm} {out}/game.snap {plugins}"},
    {"world", "kzr-cook", "{data} {nif} {out} --all --lod --sky --water --places --ui --map --sounds {plugins}"},
    {"worlds", "kzr-cook", "{data} {nif} {out} --radius -1 --worlds --dlc {plugins}"},
    {"places", "kzr-cook", "{data} {nif} {out} --radius -1 --places --worlds-meta --dlc {plugins}"},
    {"interiors", "kzr-cook", "{data} {nif} {out} --radius -1 --interiors 5000 {plugins}"},
    {"collision", "kzr-cook", "{data} {nif} {out} --all --only-collision {plugins}"},
    {"lamps", "kzr-cook", "{data} {nif} {out} --radius -1 --lights {plugins}"},
    {"actors", "kzr-actors", "{data} {esm} {nif} {out} {plugins}"},
    {"hostility", "kzr-hostility", "{logic} {esm} {out} {plugins}"},
    {"weapons", "kzr-actors", "{data} {esm} {nif} {out} --weapons {plugins}"},
    {"scopes", "kzr-actors", "{data} {esm} {nif} {out} --scopes {plugins}"},
    {"blastfx", "kzr-actors", "{data} {esm} {nif} {out} --explosion-fx {plugins}"},
    {"firstperson", "kzr-actors", "{data} {esm} {nif} {out} --firstperson WeapNV9mmPistol {plugins}"},
    {"arms", "kzr-actors", "{data} {esm} {nif} {out} --arms {plugins}"},
    {"pipboy", "kzr-actors", "{data} {esm} {nif} {out} --pipboy {plugins}"},
    {"footsteps", "kzr-actors", "{data} {esm} {nif} {out} --footsteps {plugins}"},
    {"loot", "kzr-actors", "{data} {esm} {nif} {out} --loot {plugins}"},
    {"furniture", "kzr-actors", "{data} {esm} {nif} {out} --furniture {plugins}"},
    {"loose", "kzr-actors", "{data} {esm} {nif} {out} --loose {plugins}"},
    {"opening", "kzr-actors", "{data} {esm} {nif} {out} --opening {plugins}"},
    {"objects", "kzr-actors", "{data} {esm} {nif} {out} --objects {plugins}"},
    {"lockpick", "kzr-actors", "{data} {esm} {nif} {out} --lockpick {plugins}"},
    {"spawns", "kzr-actors", "{data} {esm} {nif} {out} --spawns {plugins}"},
    {"gore", "kzr-actors", "{data} {esm} {nif} {out} --gore {plugins}"},
    {"destruct", "kzr-actors", "{data} {esm} {nif} {out} --destruct {plugins}"},
    {"idles", "kzr-actors", "{data} {esm} {nif} {out} --idles {plugins}"},
    {"creatureattacks", "kzr-actors", "{data} {esm} {nif} {out} --creature-attacks {plugins}"},
    {"soun", "kzr-actors", "{data} {esm} {nif} {out} --soun {plugins}"},
    {"imads", "kzr-actors", "{data} {esm} {nif} {out} --imads {plugins}"},
    {"weatherfx", "kzr-actors", "{data} {esm} {nif} {out} --weatherfx {plugins}"},
    {"creator", "kzr-actors", "{data} {esm} {nif} {out} --creator {plugins}"},
    {"toggled", "kzr-cook", "{data} {nif} {out} --radius -1 --toggled {plugins}"},
    {"animated", "kzr-cook", "{data} {nif} {out} --radius -1 --animated {plugins}"},
    {"navcook", "kzr-navcook", "{data} {esm} {out} {plugins}"},
    {"navpieces", "kzr-navpieces", "{data} {esm} {out} {plugins}"},
    {"dialogue", "kzr-dialogue", "{data} {esm} {out} {plugins}"},
    {"music", "kzr-music", "{data} {esm} {out} {plugins}"},
    {"radio", "kzr-radio", "{data} {esm} {out} {plugins}"},
    {"loading", "kzr-loading", "{data} {out} --menu {esm} {plugins}"},
    {"lockmat", "kzr-actors", "--lockpick-material {data} {out}"},
    {"achievements", "@achievements", "{out}"},
    {"voices", "kzr-voices", "{data} {out} {plugins}"},
    {"lips", "kzr-lips", "{data} {out} {plugins}"},
    {"voicepak", "kzr-voicepak", "{out}"},
    {"texpak", "kzr-texpak", "{out}"},
};

std::vector<std::string> built_in_list() {
  std::vector<std::string> lines;
  for (const auto& b : BUILT_IN) {
    std::string name = b.name;
    bool optional = name == "achievements";
    name.resize(std::max<size_t>(name.size(), 12), ' ');
    lines.push_back(std::string(optional ? "?" : " ") + name + " " + b.tool + " " + b.args);
  }
  return lines;
}

TEST(StepList, BuiltInListIsTheFortySixSteps) {
  std::vector<std::string> lines;
  for (const auto& s : parse_steps(STEPS)) lines.push_back(list_line(s));
  EXPECT_EQ(lines, built_in_list());
}

TEST(Fill, ReplacesPlaceholdersOncePerOccurrence) {
  Filler f("/g/Data", "/s/ziz", "/s/nif", "/c", "/c/_work/logic", {"FalloutNV.esm", "DeadMoney.esm", "M.esp"});
  struct Case {
    const char* arg;
    Args want;
  };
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
  EXPECT_EQ(f.fill_all({"{out}", "{plugins}", "-v"}), (Args{"/c", "FalloutNV.esm", "DeadMoney.esm", "M.esp", "-v"}));
}

TEST(Fill, FolderHoldingAPlaceholderIsNotRewrittenAgain) {
  // A Data folder whose path holds "{out}" and "{logic}" stays as it is.
  Filler f("/games/{out}/{logic}", "/s/ziz", "/s/nif", "/cooked", "/cooked/_work/logic", {"FalloutNV.esm"});
  EXPECT_EQ(f.fill("{data}|{out}"), Args{"/games/{out}/{logic}|/cooked"});
}

}  // namespace
}  // namespace kzr::cooker
