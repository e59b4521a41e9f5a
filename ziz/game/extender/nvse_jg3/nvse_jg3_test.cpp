/*
 * Calls the casino, quest, effect shader, media set and terminal commands by name on a small
 * hand-built game, and checks both their answers and the state they leave. parts() supplies the
 * records, the fixture turns them into a game, and steps() runs a list of calls in order, so a
 * later step sees what an earlier one changed. Many setters answer 0 whether or not they took, so
 * a getter usually follows to show the effect. Some tests also read the edit overlay, the player's
 * casino levels or the game data directly, since an answer alone does not show where a value is
 * kept.
 */
#include "ziz/game/extender/nvse_jg3/nvse_jg3.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/extender/nvse_jg9/jg_live_state.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

// STATIC serves throughout as the form of the wrong type: it is set up as a record but is no
// casino, quest, shader, media set or terminal.
constexpr FormId CASINO = 0x9D00, CHIP = 0x9D01, OTHER_CHIP = 0x9D02, QUEST = 0x9D10, TIMED_QUEST = 0x9D11,
                 SHADER = 0x9D20, MEDIA = 0x9D30, SOUND = 0x9D31, STATIC = 0x9D40, TERM = 0x9D50, SUBMENU = 0x9D51,
                 NOTE = 0x9D52, OTHER_NOTE = 0x9D53;

// The one-letter helpers build arguments and the longer ones build whole answers, so a step reads
// as a call followed by its result.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult str(std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; }
CommandResult failed(std::string t) { return CommandResult{CommandResult::Failed{std::move(t)}}; }

testing::DataParts parts() {
  testing::DataParts p;
  snap::CasinoData casino;
  // The winnings cases are measured against this 1000, so changing it shifts the expected levels.
  casino.max_winnings = 1000;
  casino.casino_form_1 = CHIP;
  p.data.casinos[CASINO] = casino;
  p.set_type(CASINO, "CSNO");
  p.set_type(CHIP, "CHIP");
  p.set_type(OTHER_CHIP, "CHIP");
  // This quest is given no delay, so it shows the answer for an unset one, while the next has 2.5,
  // which a float holds exactly and so compares equal as a double.
  p.data.quests[QUEST].form_id = QUEST;
  p.data.quests[TIMED_QUEST].form_id = TIMED_QUEST;
  p.data.quests[TIMED_QUEST].delay = 2.5f;
  // Field values are JSON text, which is why a string needs quotes inside the raw literal. Only
  // the fields a test reads are given; an absent one, such as the third texture, must read as
  // empty or 0.
  p.add_record(SHADER, "EFSH",
               {{"ICON", R"("fill.dds")"},
                {"DATA", R"({"flags":3,"fill_alpha_fade_in_time":0.5,"edge_color":{"red":1,"green":2,"blue":3}})"}});
  // HNAM names the sound by its form id written as a string, and this has to stay equal to SOUND
  // for the sound getter to find it.
  p.add_record(MEDIA, "MSET", {{"NAM2", R"("x.mp3")"}, {"NAM9", "4.5"}, {"HNAM", R"("0x00009D31")"}});
  p.add_record(SOUND, "SOUN", {});
  p.add_record(STATIC, "STAT", {});
  snap::TerminalData term;
  // The two items complement each other: the first has a result text, flags and a note but no
  // submenu, the second only a text and a submenu. Each getter can thus be tried on a filled and
  // on an empty field.
  term.items = {snap::TerminalMenuItem{"first", "first result", 4, NOTE, std::nullopt, {}, {}},
                snap::TerminalMenuItem{"second", "", 0, std::nullopt, SUBMENU, {}, {}}};
  p.data.terminals[TERM] = term;
  p.data.terminals[SUBMENU] = snap::TerminalData{};
  for (FormId id : {TERM, SUBMENU}) p.set_type(id, "TERM");
  for (FormId id : {NOTE, OTHER_NOTE}) p.set_type(id, "NOTE");
  return p;
}

struct Step {
  std::string_view name;
  std::vector<ScriptValue> args;
  CommandResult answer;
};

class Jg3Commands : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so edits made in one test do not reach the
  // next.
  testing::DataGame g{parts()};
  // Goes through the general lookup by name instead of calling the module's function, so a command
  // missing from the dispatcher fails here too.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  }
  // EXPECT_EQ lets the list run on after a mismatch, and the message gives the command and its
  // arguments. As the steps share one game, a setter that fails can make later steps fail as well,
  // so read the first failure first.
  void steps(const std::vector<Step>& list) {
    for (const Step& st : list) EXPECT_EQ(run(st.name, st.args), st.answer) << st.name << ::testing::PrintToString(st.args);
  }
  // Reads the overlay itself, giving null when the form has no edit under that key. Keys are a
  // subrecord and a field joined by a slash, with nothing after the slash when the subrecord is
  // the value, as in "NAM7/".
  const ScriptValue* edit(FormId form, std::string_view key) { return g.game.field_edits.find(form, key); }
  // Gives -1 when the player has no entry for the casino, to tell that apart from a stored level
  // of 0.
  std::int32_t level() {
    auto it = g.game.player.casino_levels.find(CASINO);
    return it == g.game.player.casino_levels.end() ? -1 : it->second;
  }
};

// The refused chips are each followed by a read that proves the old value stands. The casino is
// also passed once as a plain number, which must find the same form.
TEST_F(Jg3Commands, CasinoChipsAndWinningsRaiseTheLevelOnly) {
  steps({
      {"getcasinochip", {r(CASINO)}, ref(CHIP)},
      {"setcasinochip", {r(CASINO), r(STATIC)}, num(0)},  // no chip
      {"getcasinochip", {r(CASINO)}, ref(CHIP)},
      {"setcasinochip", {r(STATIC), r(OTHER_CHIP)}, num(0)},  // no casino
      {"getcasinochip", {r(STATIC)}, ref(0)},
      {"setcasinochip", {r(CASINO), r(OTHER_CHIP)}, num(0)},
      {"getcasinochip", {n(CASINO)}, ref(OTHER_CHIP)},
      {"getcasinowinnings", {r(CASINO)}, num(0)},
  });
  // Changing the chip and reading the winnings must not create a level entry; the first one comes
  // with setcasinowinnings.
  EXPECT_EQ(level(), -1);
  struct Case {
    double amount;
    double winnings;
    std::int32_t level;
  };
  // The order of the cases matters, because the level must not drop: 600 of 1000 gives 2, and
  // going back to 0 leaves 2. 999.9 is cut to 999 and so stays short of the maximum at 3, -50 is
  // stored but keeps 3, and 1000 reaches 4. 1e300 is clamped to the largest 64-bit integer, which
  // as a double is about 9.22e18.
  const Case cases[] = {{600, 600, 2}, {0, 0, 2}, {999.9, 999, 3}, {-50, -50, 3}, {1000, 1000, 4}, {1e300, 9.2233720368547758e18, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(run("setcasinowinnings", {r(CASINO), n(c.amount)}), num(0));
    EXPECT_EQ(run("getcasinowinnings", {r(CASINO)}), num(c.winnings)) << c.amount;
    EXPECT_EQ(level(), c.level) << c.amount;
  }
  // The answer would not show whether a form that is no casino was given earnings, so the player's
  // map is checked.
  run("setcasinowinnings", {r(STATIC), n(5)});
  EXPECT_FALSE(g.game.player.casino_earnings.contains(STATIC));
}

// The level is measured against the maximum as the running game has it: a
// script's SetCasinoMaxWinnings, not the record's 1000.
TEST_F(Jg3Commands, WinningsLevelFollowsTheEditedMaximum) {
  // Winnings of 100 are a tenth of the record's 1000 but all of the edited 100, so level 4 can
  // only come from the edited maximum.
  EXPECT_EQ(run("setcasinomaxwinnings", {r(CASINO), n(100)}), num(0));
  EXPECT_EQ(run("getcasinomaxwinnings", {r(CASINO)}), num(100));
  EXPECT_EQ(run("setcasinowinnings", {r(CASINO), n(100)}), num(0));
  EXPECT_EQ(level(), 4);
}

TEST_F(Jg3Commands, QuestDelayTakesTheOverrideThenTheRecord) {
  steps({{"getquestdelay", {r(QUEST)}, num(0)}, {"getquestdelay", {r(TIMED_QUEST)}, num(2.5)}, {"getquestdelay", {r(STATIC)}, num(0)}});
  // The override is written into the running state directly. STATIC gets one too and must still
  // read 0, because the form has to be a quest in the game data before its override counts.
  g.game.quests[QUEST].delay = 7.25;
  g.game.quests[STATIC].delay = 3;  // no quest of the game data
  steps({{"getquestdelay", {r(QUEST)}, num(7.25)}, {"getquestdelay", {r(STATIC)}, num(0)}});
}

// A texture index that is missing or above 2 makes the getter fail, while a form of another type
// gives an empty text. Trait 14 packs a colour as red, green, blue from the high byte down: 1, 2,
// 3 gives 65536 + 512 + 3 = 66051. On writing, trait 1 cuts 2.7 to 2, trait 5 keeps 2.7, and
// traits 4 and 47 keep the low 24 bits, so -1 reads back as 0xFFFFFF. The numeric setter answers 1
// when it took and 0 when it did not.
TEST_F(Jg3Commands, EffectShaderTexturesAndTraits) {
  steps({
      {"geteffectshadertexturepath", {r(SHADER), n(0)}, str("fill.dds")},
      {"geteffectshadertexturepath", {r(SHADER), n(2)}, str("")},
      {"geteffectshadertexturepath", {r(SHADER), n(3)}, failed("geteffectshadertexturepath called on no reference")},
      {"geteffectshadertexturepath", {r(SHADER)}, failed("geteffectshadertexturepath called on no reference")},
      {"geteffectshadertexturepath", {r(STATIC)}, str("")},
      {"seteffectshadertexturepath", {r(SHADER), n(2), s("n7.dds")}, num(0)},
      {"geteffectshadertexturepath", {r(SHADER), n(2)}, str("n7.dds")},
      {"geteffectshadertraitnumeric", {r(SHADER), n(0)}, num(3)},
      {"geteffectshadertraitnumeric", {r(SHADER), n(5)}, num(0.5)},
      {"geteffectshadertraitnumeric", {r(SHADER), n(14)}, num(65536 + 2 * 256 + 3)},
      {"geteffectshadertraitnumeric", {r(SHADER), n(61)}, num(0)},
      {"geteffectshadertraitnumeric", {r(SHADER), n(14.5)}, num(0)},
      {"seteffectshadertraitnumeric", {r(SHADER), n(1), n(2.7)}, num(1)},
      {"geteffectshadertraitnumeric", {r(SHADER), n(1)}, num(2)},
      {"seteffectshadertraitnumeric", {r(SHADER), n(5), n(2.7)}, num(1)},
      {"geteffectshadertraitnumeric", {r(SHADER), n(5)}, num(2.7)},
      {"seteffectshadertraitnumeric", {r(SHADER), n(4), n(0x1234567)}, num(1)},
      {"geteffectshadertraitnumeric", {r(SHADER), n(4)}, num(0x234567)},
      {"seteffectshadertraitnumeric", {r(SHADER), n(47), n(-1)}, num(1)},
      {"geteffectshadertraitnumeric", {r(SHADER), n(47)}, num(0xFFFFFF)},
      {"seteffectshadertraitnumeric", {r(SHADER), n(61), n(1)}, num(0)},
      {"seteffectshadertraitnumeric", {r(SHADER)}, num(0)},
      {"seteffectshadertraitnumeric", {r(STATIC), n(5), n(1)}, num(0)},
  });
  EXPECT_EQ(*edit(SHADER, "NAM7/"), s("n7.dds"));
  // The stored value is already 2, so the fraction is cut on writing and not on each read.
  EXPECT_EQ(*edit(SHADER, "DATA/membrane_source_blend"), n(2));
  EXPECT_EQ(edit(STATIC, "DATA/fill_alpha_fade_in_time"), nullptr);
}

// An authored file name comes back with the music folder in front, an edited one exactly as it was
// given. Number traits differ by kind: 2.9 is cut to 2 for trait 13 and kept for trait 2.
TEST_F(Jg3Commands, MediaSetTraits) {
  steps({
      {"getmediasettraitstring", {r(MEDIA), n(0)}, str("Data\\Music\\x.mp3")},
      {"getmediasettraitstring", {r(MEDIA), n(1)}, str("")},
      {"getmediasettraitstring", {r(MEDIA)}, failed("getmediasettraitstring called on no reference")},
      {"getmediasettraitstring", {r(MEDIA), n(6)}, failed("getmediasettraitstring called on no reference")},
      {"getmediasettraitstring", {r(STATIC)}, str("")},
      {"setmediasettraitstring", {r(MEDIA), n(0), s("y.mp3")}, num(0)},
      {"getmediasettraitstring", {r(MEDIA), n(0)}, str("y.mp3")},  // stored texts have no prefix
      {"getmediasettraitnumeric", {r(MEDIA), n(2)}, num(4.5)},
      {"getmediasettraitnumeric", {r(MEDIA), n(18)}, num(0)},
      {"setmediasettraitnumeric", {r(MEDIA), n(13), n(2.9)}, num(0)},
      {"setmediasettraitnumeric", {r(MEDIA), n(2), n(2.9)}, num(0)},
      {"getmediasettraitnumeric", {r(MEDIA), n(13)}, num(2)},
      {"getmediasettraitnumeric", {r(MEDIA), n(2)}, num(2.9)},
      {"getmediasettraitsound", {r(MEDIA), n(0)}, ref(SOUND)},
      {"getmediasettraitsound", {r(MEDIA), n(1)}, ref(0)},
      {"setmediasettraitsound", {r(MEDIA), n(1), r(STATIC)}, num(0)},  // no sound
      {"getmediasettraitsound", {r(MEDIA), n(1)}, ref(0)},
      {"setmediasettraitsound", {r(MEDIA), n(1), r(SOUND)}, num(0)},
      {"getmediasettraitsound", {r(MEDIA), n(1)}, ref(SOUND)},
      {"getmediasettraitsound", {r(MEDIA), n(2)}, ref(0)},
  });
  EXPECT_EQ(*edit(MEDIA, "PNAM/"), n(2));
  EXPECT_EQ(*edit(MEDIA, "NAM9/"), n(2.9));
  EXPECT_EQ(*edit(MEDIA, "NAM2/"), s("y.mp3"));
}

TEST_F(Jg3Commands, TerminalItemsShowTheirEdits) {
  const std::string no_reference = "getterminalmenuitemtext called on no reference";
  steps({
      {"getterminalmenuitemcount", {r(TERM)}, num(2)},
      {"getterminalmenuitemcount", {r(STATIC)}, num(0)},
      {"getterminalmenuitemtext", {r(TERM), n(1), n(0)}, str("first")},
      {"getterminalmenuitemtext", {r(TERM), n(2), n(0)}, str("first result")},
      {"getterminalmenuitemtext", {r(TERM), n(0), n(0)}, failed(no_reference)},
      {"getterminalmenuitemtext", {r(STATIC), n(0)}, failed(no_reference)},  // before anything else
      {"getterminalmenuitemtext", {r(TERM), n(3), n(0)}, str("")},
      {"getterminalmenuitemtext", {r(TERM), n(1), n(0.5)}, str("")},
      {"getterminalmenuitemtext", {r(TERM), n(1), n(2)}, str("")},
      {"setterminalmenuitemtext", {r(TERM), n(2), n(1), s("edited")}, num(0)},
      {"getterminalmenuitemtext", {r(TERM), n(2), n(1)}, str("edited")},
      {"setterminalmenuitemtext", {r(TERM), n(1), n(2), s("past the end")}, num(0)},
      {"getterminalmenuitemnote", {r(TERM), n(0)}, ref(NOTE)},
      {"setterminalmenuitemnote", {r(TERM), n(0), r(SUBMENU)}, num(0)},  // no note: nothing changes
      {"getterminalmenuitemnote", {r(TERM), n(0)}, ref(NOTE)},
      {"setterminalmenuitemnote", {r(TERM), n(0)}, num(0)},  // no form: no note
      {"getterminalmenuitemnote", {r(TERM), n(0)}, ref(0)},
      {"setterminalmenuitemnote", {r(TERM), n(1), r(OTHER_NOTE)}, num(0)},
      {"getterminalmenuitemnote", {r(TERM), n(1)}, ref(OTHER_NOTE)},
      {"getterminalmenuitemsubmenu", {r(TERM), n(1)}, ref(SUBMENU)},
      {"setterminalmenuitemsubmenu", {r(TERM), n(1), r(NOTE)}, num(0)},
      {"getterminalmenuitemsubmenu", {r(TERM), n(1)}, ref(SUBMENU)},
      {"setterminalmenuitemsubmenu", {r(TERM), n(0), r(TERM)}, num(0)},
      {"getterminalmenuitemsubmenu", {r(TERM), n(0)}, ref(TERM)},
      {"getterminalmenuitemflags", {r(TERM), n(0)}, num(4)},
      {"setterminalmenuitemflags", {r(TERM), n(0), n(257)}, num(0)},
      {"getterminalmenuitemflags", {r(TERM), n(0)}, num(1)},
      {"setterminalmenuitemflags", {r(TERM), n(0), n(-1)}, num(0)},
      {"getterminalmenuitemflags", {r(TERM), n(0)}, num(255)},
      {"setterminalmenuitemflags", {r(TERM), n(0), n(3.9)}, num(0)},
      {"getterminalmenuitemflags", {r(TERM), n(0)}, num(3)},
      {"setterminalmenuitemflags", {r(TERM), n(0)}, num(0)},
      {"getterminalmenuitemflags", {r(TERM), n(0)}, num(0)},
      {"getterminalmenuitemflags", {r(TERM), n(2)}, num(0)},
  });
  // An added item is blank and takes edits like any other; the edits of an
  // item do not raise the menu's refresh.
  run("addterminalmenuitem", {r(TERM)});
  // The new item sits at index 2, where a text was written while the list had two items. Its blank
  // text shows that the earlier write left nothing behind to surface now.
  steps({
      {"getterminalmenuitemcount", {r(TERM)}, num(3)},
      {"getterminalmenuitemtext", {r(TERM), n(1), n(2)}, str("")},
      {"getterminalmenuitemnote", {r(TERM), n(2)}, ref(0)},
      {"setterminalmenuitemtext", {r(TERM), n(1), n(2), s("added")}, num(0)},
      {"getterminalmenuitemtext", {r(TERM), n(1), n(2)}, str("added")},
  });
  EXPECT_FALSE(jg_live_state(g.game).jg9.terminal_menu_refresh);
  // The last flags edit made this item read 0, yet the game data still holds the authored 4: edits
  // are laid over the data and do not change it.
  EXPECT_EQ(g.game.data.terminals.at(TERM).items[0].flags, 4);
}

// Every command the module takes is listed, so the dispatcher finds it.
TEST_F(Jg3Commands, EveryListedNameIsAnswered) {
  // The fixed count makes adding or dropping a command a deliberate change here as well. Each name
  // is then run without arguments, so every handler has to cope with an empty list; a failure is
  // accepted as an answer, NotMine is not.
  EXPECT_EQ(NVSE_JG3_NAMES.size(), 24u);
  for (std::string_view name : NVSE_JG3_NAMES)
    EXPECT_FALSE(std::holds_alternative<CommandResult::NotMine>(run(name).v)) << name;
}

}  // namespace
}  // namespace ziz::game
