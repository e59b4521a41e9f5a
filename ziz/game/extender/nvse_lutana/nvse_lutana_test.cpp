/*
 * Exercises the message-time, trait, perk-entry, crosshair, actor-effect, lock-out and
 * terminal-note commands by name against a small game built from hand-written records.
 * `lutana_parts` supplies the records, the `LutanaGame` fixture builds a game from them for each
 * test, and `run` sends a name with arguments and an optional calling reference through the
 * ordinary dispatcher. Most tests are tables of steps run in order on one game, so a later step
 * sees what earlier ones changed. After the table, the game's own containers are checked, since
 * the setters here answer 0 whether or not they changed something.
 */
#include "ziz/game/extender/nvse_lutana/nvse_lutana.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <variant>

#include "testing/data_fixture.hpp"
#include "ziz/game/actors/note_messages.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
// The answer for a name that no table entry takes; it is distinct from the number 0, which a known
// command gives for unusable input.
const CommandResult NOT_MINE{CommandResult::NotMine{}};

constexpr FormId TERM_BASE = 0x9500, TERM_REF = 0x9501, OPEN_TERM = 0x9502, OPEN_TERM_REF = 0x9503, NOTE = 0x9600, OTHER_NOTE = 0x9601;
constexpr FormId DOOR_BASE = 0x9400, FLAGGED_DOOR = 0x9401, PLAIN_DOOR = 0x9402;
constexpr FormId PERK = 0x9700, TRAIT = 0x9701, QUEST = 0x9702, SPELL = 0x9703;
constexpr FormId LIST = 0x9800, EFFECT = 0x9801;

// Builds two terminals, two doors and two perks, each pair differing in the one property a test
// reads. Ids ending in `_REF` are placed references and the others are base forms, a difference
// several commands depend on.
testing::DataParts lutana_parts() {
  testing::DataParts p;
  snap::TerminalData terminal;
  terminal.byte_a = 3;  // lock level
  terminal.number = NOTE;
  p.data.terminals.insert_or_assign(TERM_BASE, terminal);
  // The second terminal starts as a copy, then gets level 4, the 0x02 bit and no note. The bit is
  // what makes its lock read -1 later, so the level of 4 must not show through.
  snap::TerminalData open = terminal;
  open.byte_a = 4;
  open.byte_b = 0x02;
  open.number.reset();
  p.data.terminals.insert_or_assign(OPEN_TERM, open);
  p.set_type(TERM_BASE, "TERM");
  p.set_type(OPEN_TERM, "TERM");
  p.place(TERM_REF, TERM_BASE, "REFR", CELL);
  p.place(OPEN_TERM_REF, OPEN_TERM, "REFR", CELL);
  p.set_type(NOTE, "NOTE");
  p.set_type(OTHER_NOTE, "NOTE");

  p.set_type(DOOR_BASE, "DOOR");
  p.place(FLAGGED_DOOR, DOOR_BASE, "REFR", CELL);
  p.place(PLAIN_DOOR, DOOR_BASE, "REFR", CELL);
  // The flag is put on the placed reference, not on `DOOR_BASE`; otherwise `PLAIN_DOOR`, which
  // shares that base, could not serve as the contrast.
  p.data.record_flags.insert_or_assign(FLAGGED_DOOR, 0x100);

  // Stored out of order: rank, then priority, then quest before ability
  // before entry point.
  snap::PerkData perk;
  // Sorted, the list reads: the rank 0 quest, the rank 1 quest, the spell, the entry point. Index
  // 0 therefore comes from the third element written here, and index 3 has no form to give.
  perk.entries = {
      snap::PerkEntry{1, 0, snap::PerkEntryPoint{}, 0},
      snap::PerkEntry{1, 0, std::uint32_t{SPELL}, 0},
      snap::PerkEntry{0, 5, snap::PerkEffectIdByte{QUEST, 10}, 0},
      snap::PerkEntry{1, 0, snap::PerkEffectIdByte{QUEST, 20}, 0},
  };
  p.data.perks.insert_or_assign(PERK, perk);
  snap::PerkData trait;
  trait.is_trait = true;
  p.data.perks.insert_or_assign(TRAIT, trait);
  return p;
}

struct LutanaGame : ::testing::Test {
  testing::DataGame g{lutana_parts()};
  // An absent `on` becomes the pair false and 0, so a call without a calling reference stays
  // distinct from a call on some form.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
};

// Sets drop duplicates, so the count of 95 is of distinct names. Because the set of lengths is
// ordered, its first and last elements are the shortest and longest name, 6 and 29 bytes.
TEST(LutanaNames, NinetyFiveNamesNoneOfTheEmptyLengths) {
  std::set<std::string_view> names;
  std::set<std::size_t> lengths;
  for (std::string_view n : NVSE_LUTANA_NAMES) {
    names.insert(n);
    lengths.insert(n.size());
  }
  EXPECT_EQ(names.size(), 95u);
  EXPECT_EQ(*lengths.begin(), 6u);
  EXPECT_EQ(*lengths.rbegin(), 29u);
  // These lengths lie between the shortest and the longest name, yet no name has them; adding a
  // name of such a length makes this check fail.
  for (std::size_t empty : {8u, 10u, 26u, 28u}) EXPECT_FALSE(lengths.contains(empty)) << empty;
}

// The bad values between two reads (a string, NaN, infinity) must leave the time at 0.5, while -1
// is accepted and read back. Form arguments may come as a reference or as a whole number equal to
// the id, but `TRAIT + 0.5` names no form. The perk index is cut toward zero, so 1.9 reads entry
// 1.
TEST_F(LutanaGame, MessageTimeAndSmallQueries) {
  Game& game = g.game;
  game.crosshair_ref = CHEST_REF;
  game.form_lists[LIST] = {ROCK, CHEST};  // the crosshair reference's base only
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  const Step steps[] = {
      {"getmdt", {}, num(2)},
      {"setdmt", {ScriptValue::num(0.5)}, num(0)},
      {"getmessagedisplaytime", {}, num(0.5)},
      {"setdefaultmessagetime", {ScriptValue::str("3")}, num(0)},
      {"setdmt", {ScriptValue::num(NAN)}, num(0)},
      {"setdmt", {ScriptValue::num(INFINITY)}, num(0)},
      {"getmdt", {}, num(0.5)},
      {"setdmt", {ScriptValue::num(-1)}, num(0)},
      {"getmdt", {}, num(-1)},
      {"getdmt", {}, NOT_MINE},  // not among the entry's names
      {"getpccanusepowerarmor", {}, num(0)},
      {"istrait", {ScriptValue::ref(TRAIT)}, num(1)},
      {"istrait", {ScriptValue::num(TRAIT)}, num(1)},
      {"istrait", {ScriptValue::ref(PERK)}, num(0)},
      {"istrait", {ScriptValue::num(0)}, num(0)},
      {"istrait", {ScriptValue::num(TRAIT + 0.5)}, num(0)},
      {"istrait", {ScriptValue::ref(0)}, num(0)},
      {"getnthperkentryform", {ScriptValue::ref(PERK), ScriptValue::num(0)}, ref(QUEST)},   // rank 0
      {"getnthperkentryform", {ScriptValue::ref(PERK), ScriptValue::num(1.9)}, ref(QUEST)},  // rank 1's quest
      {"getnthperkentryform", {ScriptValue::ref(PERK), ScriptValue::num(2)}, ref(SPELL)},
      {"getnthperkentryform", {ScriptValue::ref(PERK), ScriptValue::num(3)}, ref(0)},  // an entry point
      {"getnthperkentryform", {ScriptValue::ref(PERK), ScriptValue::num(4)}, ref(0)},
      {"getnthperkentryform", {ScriptValue::ref(PERK), ScriptValue::num(-1)}, ref(0)},
      {"getnthperkentryform", {ScriptValue::ref(PERK), ScriptValue::str("0")}, ref(0)},
      {"crosshairrefinlist", {ScriptValue::ref(LIST)}, num(2)},
      {"crosshairrefinlist", {}, num(0)},
      {"isparentactivateonly", {ScriptValue::ref(ROCK_REF)}, num(0)},
      {"getchancenoneglobal", {ScriptValue::ref(LIST)}, ref(0)},
      {"actorhaseffect", {ScriptValue::ref(EFFECT)}, num(0)},  // no calling reference
  };
  for (const Step& s : steps)
    EXPECT_EQ(run(s.name, s.args), s.answer) << s.name << " " << ::testing::PrintToString(s.args);
  // The list now holds both the base and the reference itself. The answer changes from 2 to 1
  // although the base stands earlier, so a match on the reference takes precedence over one on its
  // base.
  game.form_lists[LIST].push_back(CHEST_REF);
  EXPECT_EQ(run("crosshairrefinlist", {ScriptValue::ref(LIST)}), num(1));
  // With no crosshair reference the answer is 0, even though the list still holds both forms.
  game.crosshair_ref.reset();
  EXPECT_EQ(run("crosshairrefinlist", {ScriptValue::ref(LIST)}), num(0));
  game.player.power_armor = true;
  EXPECT_EQ(run("getpccanusepowerarmor"), num(1));
}

TEST_F(LutanaGame, ActorEffectsAreMatchedByTargetAndBaseEffect) {
  Game& game = g.game;
  // One effect on `ROCK_REF` is enough for three cases: a wrong target, a wrong effect id, and the
  // one call where both agree.
  game.effects.push_back(ActiveEffect{.id = 1, .target = ROCK_REF, .effect = EFFECT, .permanent = true});
  EXPECT_EQ(run("actorhaseffect", {ScriptValue::ref(EFFECT)}, RAIDER_REF), num(0));
  EXPECT_EQ(run("actorhaseffect", {ScriptValue::ref(EFFECT + 1)}, ROCK_REF), num(0));
  EXPECT_EQ(run("actorhaseffect", {ScriptValue::ref(EFFECT)}, ROCK_REF), num(1));
}

TEST(LutanaTimeStamp, LocalClockAsHoursMinutesSeconds) {
  using namespace std::chrono;
  // 07:05:03 UTC becomes 09-05-03 two hours ahead. Eight hours behind it falls on the previous
  // day, and the text shows 23-05-03 with no trace of the date.
  const sys_seconds morning = sys_days{2026y / 3 / 14} + 7h + 5min + 3s;
  EXPECT_EQ(time_stamp_text(morning, TimeZone::fixed("plus two", hours{2})), "09-05-03");
  EXPECT_EQ(time_stamp_text(morning, TimeZone::utc()), "07-05-03");
  EXPECT_EQ(time_stamp_text(morning, TimeZone::fixed("minus eight", hours{-8})), "23-05-03");
}

// Lock-out levels 0 to 3 over terminals (by the id the script names) and
// locks (by the reference that holds the lock).
TEST_F(LutanaGame, LockOutsOfTerminalsAndLocks) {
  Game& game = g.game;
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  const ScriptValue term = ScriptValue::ref(TERM_REF), chest = ScriptValue::ref(CHEST_REF);
  auto level = [](double x) { return ScriptValue::num(x); };
  // Each target runs through its own sequence. Levels outside 0 to 2 and the string "0" are
  // ignored by the setter, so the terminal still reads 1 after three such calls, whereas 0.9 is
  // cut to 0 and clears it. Level 3 can be read but not set.
  const Step steps[] = {
      {"getlockedout", {term}, num(0)},
      {"setlockedout", {level(2), term}, num(0)},
      {"getlockedout", {term}, num(2)},
      {"setlockedout", {level(1), term}, num(0)},
      {"getlockedout", {term}, num(1)},  // no longer for good
      {"setlockedout", {level(3), term}, num(0)},
      {"setlockedout", {level(-1), term}, num(0)},
      {"setlockedout", {ScriptValue::str("0"), term}, num(0)},
      {"getlockedout", {term}, num(1)},
      {"setlockedout", {level(0.9), term}, num(0)},  // cut to 0
      {"getlockedout", {term}, num(0)},
      {"getlockedout", {chest}, num(0)},
      {"setlockedout", {level(1), chest}, num(0)},
      {"getlockedout", {chest}, num(1)},
      {"setlockedout", {level(2), chest}, num(0)},
      {"getlockedout", {chest}, num(2)},
      {"setlockedout", {level(0), chest}, num(0)},
      {"getlockedout", {chest}, num(0)},
      // A door whose record flags carry 0x100 reads 3 until locked out.
      {"getlockedout", {ScriptValue::ref(FLAGGED_DOOR)}, num(3)},
      {"getlockedout", {ScriptValue::ref(PLAIN_DOOR)}, num(0)},
      {"setlockedout", {level(1), ScriptValue::ref(FLAGGED_DOOR)}, num(0)},
      {"getlockedout", {ScriptValue::ref(FLAGGED_DOOR)}, num(1)},
      {"getlockedout", {}, num(0)},
      {"setlockedout", {level(1)}, num(0)},
  };
  for (const Step& s : steps)
    EXPECT_EQ(run(s.name, s.args), s.answer) << s.name << " " << ::testing::PrintToString(s.args);
  // Setting level 0 removes the entry instead of storing a zero, so the terminal and the chest
  // leave nothing behind. Only the flagged door, last set to 1, remains.
  EXPECT_EQ(game.terminal_lockouts.size(), 0u);
  EXPECT_EQ(game.ref_lockouts, (std::set<FormId>{FLAGGED_DOOR}));
  EXPECT_TRUE(game.ref_permanent_lockouts.empty());

  // The calling reference stands in for a missing target.
  EXPECT_EQ(run("setlockedout", {level(2)}, TERM_REF), num(0));
  EXPECT_EQ(run("getlockedout", {}, TERM_REF), num(2));
  // Level 2 is kept in two places: a count of 1 in the map and membership in the permanent set.
  // Both are keyed by the reference, unlike the password notes, which are keyed by the base.
  EXPECT_EQ(game.terminal_lockouts, (std::map<FormId, std::uint8_t>{{TERM_REF, 1}}));
  EXPECT_EQ(game.terminal_permanent_lockouts, (std::set<FormId>{TERM_REF}));
}

TEST_F(LutanaGame, TerminalLocksPasswordNotesAndKeys) {
  Game& game = g.game;
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    CommandResult answer;
  };
  const ScriptValue term = ScriptValue::ref(TERM_REF);
  // The steps follow one terminal's note through replacement, removal and restoration. Setting
  // form 0 stores "no note", which hides the record's `NOTE`, and a rock as target changes
  // nothing. `playerhaskey` turns to 1 only once the player holds the note the terminal names at
  // that moment.
  const Step steps[] = {
      {"getterminallock", {term}, {}, num(3)},
      {"getterminallock", {}, TERM_REF, num(3)},
      {"getterminallock", {ScriptValue::ref(OPEN_TERM_REF)}, {}, num(-1)},  // unlocked whatever its level
      {"getterminallock", {ScriptValue::ref(TERM_BASE)}, {}, num(0)},  // a base names no reference
      {"getterminallock", {ScriptValue::ref(ROCK_REF)}, {}, num(0)},
      {"getpasswordnote", {term}, {}, ref(NOTE)},
      {"getpasswordnote", {ScriptValue::ref(ROCK_REF)}, {}, ref(0)},
      {"playerhaskey", {}, TERM_REF, num(0)},
      {"setpasswordnote", {ScriptValue::ref(OTHER_NOTE), term}, {}, num(0)},
      {"getpasswordnote", {}, TERM_REF, ref(OTHER_NOTE)},
      {"setpasswordnote", {ScriptValue::num(0)}, TERM_REF, num(0)},
      {"getpasswordnote", {term}, {}, ref(0)},  // replaced by no note
      {"setpasswordnote", {ScriptValue::ref(NOTE), ScriptValue::ref(ROCK_REF)}, {}, num(0)},
      {"setpasswordnote", {ScriptValue::ref(NOTE), term}, {}, num(0)},
      {"playerhaskey", {}, TERM_REF, num(0)},
      {"addnotens", {ScriptValue::ref(NOTE)}, {}, num(0)},
      {"playerhaskey", {}, TERM_REF, num(1)},
      {"addnotens", {ScriptValue::ref(NOTE)}, {}, num(0)},
      {"playerhaskey", {}, CHEST_REF, num(0)},  // its lock names no key
      {"playerhaskey", {}, {}, num(0)},
  };
  for (const Step& s : steps)
    EXPECT_EQ(run(s.name, s.args, s.on), s.answer) << s.name << " " << ::testing::PrintToString(s.args);
  // The key is `TERM_BASE` although the commands were given `TERM_REF`, so a changed note applies
  // to the base. The single entry also shows that the attempt on the rock stored nothing.
  EXPECT_EQ(game.terminal_password_notes, (std::map<FormId, std::optional<FormId>>{{TERM_BASE, NOTE}}));
  // The note was added once, and quietly: no corner message waits for it.
  EXPECT_EQ(game.notes_added, std::vector<FormId>{NOTE});
  EXPECT_TRUE(note_messages(game).pending_note_messages.empty());
  EXPECT_TRUE(game.player.notes.contains(NOTE));
}

// Every name of the table gets a value, with no arguments and no calling
// reference alike; a name that is one byte off is left to later entries.
TEST_F(LutanaGame, EveryNameAnswersAValue) {
  // Calls this entry's handler directly, past the dispatcher, so a `NotMine` answer is this
  // handler's own and not the outcome of a search through other entries.
  const auto call = [&](std::string_view name) {
    return nvse_lutana_commands(g.game, DispatchCall{CommandContext{}, name, false, 0, std::nullopt, {}});
  };
  for (std::string_view name : NVSE_LUTANA_NAMES) {
    EXPECT_TRUE(std::holds_alternative<ScriptValue>(call(name).v)) << name;
    // One byte too many at the end and one too few at the front are both tried, so a match on a
    // mere prefix or suffix of a name would be caught.
    std::string longer(name);
    longer += 's';
    EXPECT_EQ(call(longer), NOT_MINE) << longer;
    EXPECT_EQ(call(name.substr(1)), NOT_MINE) << name;
  }
}

}  // namespace
}  // namespace ziz::game
