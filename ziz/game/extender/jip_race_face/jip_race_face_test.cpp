/*
 * Runs the commands of this table entry against small hand-built games and reads the results back
 * from game state, since most setters answer 0 whether or not they changed anything. Perk commands
 * go through the by-name dispatcher with a real script as event handler; most other fixtures call
 * the module's entry function directly. Record setters are read back through the field overlay,
 * and equip and cell commands through the inventory and the returned script arrays. Many tables
 * are sequences: their rows share one game, so a row's expected value can rest on the rows before
 * it, and reordering them changes the results.
 */
#include "ziz/game/extender/jip_race_face/jip_race_face.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/jip_race_face/saved_appearance.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using testing::runs_sample::RUNS_A;
using testing::runs_sample::RUNS_B;
namespace sample = testing::sample;

// NaN compares unequal even to itself, so code that uses it as a mark for "any" has to test with
// isnan.
const double NaN = std::numeric_limits<double>::quiet_NaN();
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
// True when the module declined the name, which is a different outcome from claiming the call and
// answering 0.
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }

// The ids only have to differ from one another and from the sample data; a form's kind comes from
// the tables filled in the fixture, not from its number.
constexpr FormId FN_PERK = 0x4601, PERK = 0x4610, ONE_RANK = 0x4611, QUEST = 0x4612, QUEST_B = 0x4613,
                 SPELL = 0x4614, SPELL_B = 0x4615;

snap::PerkEntry entry(std::uint8_t rank, std::uint8_t priority, snap::PerkEffect effect) {
  return snap::PerkEntry{rank, priority, std::move(effect), 0};
}

// A perk of three ranks whose entries tie on rank and priority in every
// way the entry order breaks.
snap::PerkData tied_perk() {
  snap::PerkData p;
  p.name = "Tied";
  p.ranks = 3;
  snap::PerkEntryPoint point;
  // Function 1 is the value the refused writes of 256 and -1 must leave behind on entry 2.
  point.entry_function = 1;
  point.text = "first";
  snap::PerkEntryPoint second_point = point;
  // Entries 2 and 6 tie on rank, priority and kind, so their place rests on list position alone;
  // the differing texts keep them distinguishable.
  second_point.text = "second";
  p.entries = {
      entry(1, 0, std::uint32_t{SPELL}),                   // 0: place 5
      entry(0, 5, point),                                  // 1: place 4
      entry(0, 1, second_point),                           // 2: place 3
      entry(0, 1, std::uint32_t{SPELL}),                   // 3: place 2 (ability before entry point)
      entry(0, 1, snap::PerkEffectIdByte{QUEST, 10}),      // 4: place 1 (quest before ability)
      entry(0, 0, snap::PerkEffectIdByte{QUEST, 20}),      // 5: place 0
      entry(0, 1, point),                                  // 6: after entry 2, its list order kept
  };
  return p;
}

// RunsA counts the perk handlers' runs; RunsB keeps the last ranks as old * 10 + new.
class Perks : public ::testing::Test {
 protected:
  // The handler packs its two rank arguments into one number, so a step from 1 to 3 reads as 1 *
  // 10 + 3 = 13, and a call that passes the perk alone leaves both at 0 and reads as 0.
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts(
      {{FN_PERK, "FnPerk",
        "scn FnPerk\nref p\nint a\nint b\nBegin Function {p, a, b}\n  set RunsA to RunsA + 1\n"
        "  set RunsB to a * 10 + b\nEnd\n"}},
      [](snap::GameData& d) {
        d.perks[PERK] = tied_perk();
        snap::PerkData one;
        // Zero ranks is the edge case for the cap: the perk can still be taken, at rank 1.
        one.ranks = 0;
        d.perks[ONE_RANK] = one;
        // The entry form setter compares the new form's kind with the entry's kind, so the quests
        // and spells need record types here.
        for (FormId q : {QUEST, QUEST_B}) d.record_types[q] = testing::sig("QUST");
        for (FormId sp : {SPELL, SPELL_B}) d.record_types[sp] = testing::sig("SPEL");
      });
  // Built from the cooked game, so it must stay declared after it: members are initialised in
  // declaration order and destroyed in reverse.
  Game g = cooked->new_game();

  void SetUp() override {
    // Both handlers name the same script and differ in the last field alone. A rank change is
    // expected to run one of them, which is why the run counter goes up by one per change and not
    // by two.
    g.jg_perk_handlers = {JgHandler{{}, ScriptValue::ref(FN_PERK), 0, 1}, JgHandler{{}, ScriptValue::ref(FN_PERK), 0, 0}};
  }
  float global(FormId id) { return sim::global_value(g.sim, id).value(); }
  // Goes through the by-name dispatcher, so name lookup is exercised along with the command.
  // Without a receiver the flag is false and the id passed is 0.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> on = {}) {
    return call_function_by_name(g, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // A perk the player does not have reads as rank 0, the same as the map holding no entry for it.
  std::uint8_t rank(FormId perk) { return g.player.perks.contains(perk) ? g.player.perks.at(perk) : 0; }
  // Throws when no edit of the perk exists, so call it after a command that is expected to have
  // made the copy.
  const snap::PerkData& edited() { return g.perk_edits.at(PERK); }
};

// The rows form one history of the same player: the rank, the run count and the last packed ranks
// carry over from row to row.
TEST_F(Perks, SetPerkRankStepsThePlayerUpAndRaisesOneEvent) {
  struct Step {
    const char* what;
    std::vector<ScriptValue> args;
    std::uint8_t rank;
    float runs;      // handler runs so far
    float last;      // RunsB as the last run left it
  };
  // Fractions are cut, so 1.9 asks for rank 1, and a request above the perk's ranks stops at the
  // top one: 5 becomes 3. From rank 1 that is again a step of 1 to 3, packed as 13, with the run
  // count going from 3 to 4 to show that a new event was raised.
  const Step steps[] = {
      {"rank 0 does nothing", {r(PERK), n(0)}, 0, 0, 0},
      {"NaN does nothing", {r(PERK), n(NaN)}, 0, 0, 0},
      {"no rank does nothing", {r(PERK)}, 0, 0, 0},
      {"up to 1", {r(PERK), n(1)}, 1, 1, 1},
      {"up from 1 to 3: one event", {r(PERK), n(3)}, 3, 2, 13},
      {"the same rank: no event", {r(PERK), n(3)}, 3, 2, 13},
      {"down to 1: a loss passes the perk alone", {r(PERK), n(1.9)}, 1, 3, 0},
      {"5 is capped at the perk's 3", {r(PERK), n(5)}, 3, 4, 13},
      {"the teammate flag only files the perk", {r(PERK), n(1), n(1)}, 3, 4, 13},
      {"not a perk", {r(QUEST), n(1)}, 3, 4, 13},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    // The answer is 0 for refused and accepted calls alike, so the checks below it carry the
    // outcome.
    EXPECT_EQ(run("setperkrank", st.args), num(0));
    EXPECT_EQ(rank(PERK), st.rank);
    EXPECT_EQ(global(RUNS_A), st.runs);
    EXPECT_EQ(global(RUNS_B), st.last);
  }
  // With the teammate flag set the perk is filed in a separate set, and the player's own rank of 3
  // stays although the call asked for 1.
  EXPECT_TRUE(g.player.teammate_perks.contains(PERK));
  // A perk of no ranks counts as one; the player as receiver is the player.
  run("setperkrank", {r(ONE_RANK), n(4)}, PLAYER_REF);
  EXPECT_EQ(rank(ONE_RANK), 1);
}

// The rank goes into the actor's own entry. Neither the player's perks nor the run counter may
// move, although the handlers are registered.
TEST_F(Perks, SetPerkRankOnAnotherActorRaisesNothing) {
  EXPECT_EQ(run("setperkrank", {r(PERK), n(2)}, sample::RAIDER_REF), num(0));
  EXPECT_EQ(actor_entry(g, sample::RAIDER_REF)->perks.at(PERK), 2);
  run("setperkrank", {r(PERK), n(0)}, sample::RAIDER_REF);
  // Rank 0 is ignored here as well; it does not take the perk away.
  EXPECT_EQ(actor_entry(g, sample::RAIDER_REF)->perks.at(PERK), 2);
  EXPECT_EQ(rank(PERK), 0);
  EXPECT_EQ(global(RUNS_A), 0);
}

TEST_F(Perks, PerkEntryCommandsNameEntriesInRankOrder) {
  // The order of places: rank, priority, kind, list position.
  const std::vector<std::size_t> order{5, 4, 3, 2, 6, 1, 0};
  // Place 0 is entry 5 (rank 0, priority 0). The four entries of priority 1 follow as quest,
  // ability, then the two entry points in list order; entry 1 with priority 5 comes next, and
  // entry 0 is last because its rank is 1.
  for (std::size_t place = 0; place < order.size(); ++place)
    EXPECT_EQ(perk_rank_index(tied_perk(), static_cast<double>(place)), order[place]) << place;

  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
  };
  // The second argument is a place in the sorted order, not an index into the entry list; the
  // notes give the entry each place leads to. Places are cut to whole numbers, so 1.9 means place
  // 1. Valid places run from 0 to 6 for these seven entries, so 7 and -1 change nothing.
  const Case cases[] = {
      {"setnthperkentryform", {r(PERK), n(0), r(QUEST_B)}},   // entry 5, a quest entry: set
      {"setnthperkentryform", {r(PERK), n(1.9), r(SPELL_B)}},  // entry 4, a quest entry: a spell does not fit
      {"setnthperkentryform", {r(PERK), n(2), r(SPELL_B)}},   // entry 3, an ability: set
      {"setnthperkentryform", {r(PERK), n(6), r(QUEST_B)}},   // entry 0, an ability: a quest does not fit
      {"setnthperkentrystring", {r(PERK), n(3), s("changed")}},  // entry 2
      {"setnthperkentrystring", {r(PERK), n(4), n(7)}},          // entry 6: a number stores the empty text
      {"setnthperkentrystring", {r(PERK), n(0), s("quest")}},    // entry 5 is no entry point
      {"setnthperkentryfunction", {r(PERK), n(5), n(3.9)}},      // entry 1
      {"setnthperkentryfunction", {r(PERK), n(3), n(256)}},
      {"setnthperkentryfunction", {r(PERK), n(3), n(-1)}},
      {"setnthperkentryfunction", {r(PERK), n(7), n(9)}},  // no such place
      {"setnthperkentryfunction", {r(PERK), n(-1), n(9)}},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.name, c.args), num(0)) << c.name;
  // Binds to the edited copy, which keeps the entries in their authored list order; the indexes
  // below are therefore list positions again.
  const auto& e = edited().entries;
  // The form is replaced and the byte beside it, 20, is kept.
  EXPECT_EQ(std::get<snap::PerkEffectIdByte>(e[5].effect), (snap::PerkEffectIdByte{QUEST_B, 20}));
  EXPECT_EQ(std::get<snap::PerkEffectIdByte>(e[4].effect), (snap::PerkEffectIdByte{QUEST, 10}));
  EXPECT_EQ(std::get<std::uint32_t>(e[3].effect), SPELL_B);
  EXPECT_EQ(std::get<std::uint32_t>(e[0].effect), SPELL);
  EXPECT_EQ(std::get<snap::PerkEntryPoint>(e[2].effect).text, "changed");
  EXPECT_EQ(std::get<snap::PerkEntryPoint>(e[6].effect).text, "");
  EXPECT_EQ(std::get<snap::PerkEntryPoint>(e[1].effect).entry_function, 3);
  // Entry 2 took a new text earlier, but its function is still the authored 1, because 256 and -1
  // were refused rather than wrapped or clamped.
  EXPECT_EQ(std::get<snap::PerkEntryPoint>(e[2].effect).entry_function, 1);
  // The game data's perk is as authored; later readers see the edit.
  EXPECT_EQ(g.data.perks.at(PERK), tied_perk());
  // Compares addresses: the reader must hand out the edited record itself, not an equal one.
  EXPECT_EQ(perk_record(g, PERK), &edited());
  // A perk unknown to both makes no copy.
  run("setnthperkentryfunction", {r(QUEST), n(0), n(1)});
  // A refused call must not leave an empty record behind, or later lookups would take the quest
  // for an edited perk.
  EXPECT_FALSE(g.perk_edits.contains(QUEST));
}

TEST(RaceFaceNames, TheTableIsAnsweredAndReachedByName) {
  // Pins the size of the table, so adding or removing a command means changing this number too.
  EXPECT_EQ(JIP_RACE_FACE_NAMES.size(), 26u);
  testing::DataGame g{testing::DataParts{}};
  for (std::string_view name : JIP_RACE_FACE_NAMES) {
    // Called with no receiver and no arguments, a command still has to claim its name and answer
    // something; declining is reserved for names outside the table.
    EXPECT_FALSE(not_mine(jip_race_face_commands(g.game, DispatchCall{{}, name})))
        << name;
    EXPECT_FALSE(not_mine(call_function_by_name(g.game, CommandContext{}, name, false, 0, {}))) << name;
  }
  // These are table names with a letter too many or an ending cut off, so matching on a prefix
  // would be caught.
  for (std::string_view other : {"setraces", "setperkrankx", "getanioidl", "copyfacegen"})
    EXPECT_TRUE(not_mine(jip_race_face_commands(g.game, DispatchCall{{}, other})));
  // These two names answer with fixed numbers even when called without arguments.
  EXPECT_EQ(jip_race_face_commands(g.game, DispatchCall{{}, "oncellenter"}), num(2));
  EXPECT_EQ(jip_race_face_commands(g.game, DispatchCall{{}, "oncellexit"}), num(3));
}

constexpr FormId RACE = 0x4701, RACE_B = 0x4702, NPC_B = 0x4703, CREATURE = 0x4704, LEVELED = 0x4705,
                 ACTIVATOR = 0x4706, SCREEN = 0x4707, SCREEN_TYPE = 0x4708, ANIM = 0x4709, IDLE = 0x470A,
                 BARE_TYPE = 0x470B;

// Game data for the record commands. The second NPC differs from the raider in race and is marked
// female, so a copied face shows in both, and one load screen type has no colour data so that the
// defaults can be read.
testing::DataParts record_parts() {
  testing::DataParts p;
  p.set_type(sample::RAIDER, "NPC_");
  p.set_type(PLAYER_BASE, "NPC_");
  p.set_type(NPC_B, "NPC_");
  p.set_type(RACE, "RACE");
  p.set_type(RACE_B, "RACE");
  p.set_type(CREATURE, "CREA");
  p.set_type(LEVELED, "LVLC");
  p.set_type(SCREEN, "LSCR");
  p.set_type(ANIM, "ANIO");
  p.set_type(IDLE, "IDLE");
  p.set_type(BARE_TYPE, "LSCT");
  // The raw string holds a JSON value, so the inner quotes belong to the JSON and the prompt
  // itself is the bare word.
  p.add_record(ACTIVATOR, "ACTI", {{"XATO", R"("Open")"}});
  p.add_record(SCREEN_TYPE, "LSCT", {{"DATA", R"({"font_1_red": 10, "font_1_green": 20, "font_1_blue": 30})"}});
  snap::ActorBaseData b;
  b.race = RACE_B;
  b.female = true;
  p.data.actor_bases[NPC_B] = b;
  p.data.actor_bases[sample::RAIDER].race = RACE;
  return p;
}

struct RecordFields : ::testing::Test {
  testing::DataGame g{record_parts()};
  // A reference into the fixture above, which must therefore be declared first.
  Game& game = g.game;
  // Calls the module directly, without the dispatcher. The receiver is passed both as the flag and
  // id pair and as the optional reference, and the two must agree.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> on = {}) {
    return jip_race_face_commands(game, DispatchCall{{}, name, on.has_value(), on.value_or(0), on, args});
  }
  // Null means that nothing was written for this form and key, which is different from a stored 0
  // or empty text.
  const ScriptValue* edit(FormId form, std::string_view key) { return game.field_edits.find(form, key); }
};

TEST_F(RecordFields, SettersWriteTheOverlay) {
  struct Case {
    const char* what;
    const char* name;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    FormId form;
    const char* key;
    std::optional<ScriptValue> want;  // none: nothing written
  };
  // Rows that name the same form build on one another. The creature's two refused masks must leave
  // no field at all before mask 3 is cleared and writes 0, and the last row expects the idle
  // written by the row before it. A placed reference is resolved to its base, so the edit is
  // looked up under the base's id.
  const Case cases[] = {
      {"race of a placed NPC's base", "setrace", {r(sample::RAIDER_REF), r(RACE)}, {}, sample::RAIDER, "RNAM/",
       r(RACE)},
      {"not the player", "setrace", {r(PLAYER_REF), r(RACE)}, {}, PLAYER_BASE, "RNAM/", std::nullopt},
      {"a race given as 0", "setrace", {r(NPC_B), n(0)}, {}, NPC_B, "RNAM/", std::nullopt},
      {"a race given as a fraction", "setrace", {r(NPC_B), n(RACE + 0.5)}, {}, NPC_B, "RNAM/", std::nullopt},
      {"template on the receiver's base", "lnsetactortemplate", {r(LEVELED)}, sample::RAIDER_REF, sample::RAIDER,
       "TPLT/", r(LEVELED)},
      {"a leveled list is no actor base", "lnsetactortemplate", {r(NPC_B), r(LEVELED)}, {}, LEVELED, "TPLT/",
       std::nullopt},
      {"template flags set", "setactortemplateflag", {n(5), n(1), r(NPC_B)}, {}, NPC_B, "ACBS/template_flags", n(5)},
      {"mask 1024", "setactortemplateflag", {n(1024), n(1), r(CREATURE)}, {}, CREATURE, "ACBS/template_flags",
       std::nullopt},
      {"mask 0", "setactortemplateflag", {n(0), n(1), r(CREATURE)}, {}, CREATURE, "ACBS/template_flags",
       std::nullopt},
      {"cleared without a field", "setactortemplateflag", {n(3), n(0), r(CREATURE)}, {}, CREATURE,
       "ACBS/template_flags", n(0)},
      {"prompt", "setactivatorprompt", {s("Push"), r(ACTIVATOR)}, {}, ACTIVATOR, "XATO/", s("Push")},
      {"prompt from a number", "setactivatorprompt", {n(3)}, ACTIVATOR, ACTIVATOR, "XATO/", s("")},
      {"load screen texture", "setloadscreentexture", {r(SCREEN), s("a.dds")}, {}, SCREEN, "ICON/", s("a.dds")},
      {"not a load screen", "setloadscreentexture", {r(ANIM), s("a.dds")}, {}, ANIM, "ICON/", std::nullopt},
      {"idle", "setanimobjectidle", {r(ANIM), r(IDLE)}, {}, ANIM, "DATA/", r(IDLE)},
      {"not an idle leaves the idle", "setanioidle", {r(ANIM), r(RACE)}, {}, ANIM, "DATA/", r(IDLE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.name, c.args, c.on), num(0));
    const ScriptValue* v = edit(c.form, c.key);
    // A missing edit becomes an empty optional, so "nothing written" and "wrong value" are told
    // apart in one comparison.
    EXPECT_EQ(v != nullptr ? std::optional<ScriptValue>(*v) : std::nullopt, c.want);
  }
  // Mask 1023 cleared keeps the bits above.
  set_form_field(game.field_edits, CREATURE, "ACBS/template_flags", n(0x5FF));
  run("setactortemplateflag", {n(1023), n(0), r(CREATURE)});
  // 0x5FF with the low ten bits (0x3FF, or 1023) cleared leaves 0x400. That bit cannot be reached
  // by a mask of its own, since 1024 is refused.
  EXPECT_EQ(*edit(CREATURE, "ACBS/template_flags"), n(0x400));
}

TEST_F(RecordFields, GettersReadTheOverlayFirst) {
  // With no edit yet the answer is the authored text; after the write below, the same command
  // answers from the overlay.
  EXPECT_EQ(run("getactivatorprompt", {r(ACTIVATOR)}), CommandResult{s("Open")});
  // With neither an argument nor a receiver there is no activator to read, and the answer is an
  // empty text rather than a declined call.
  EXPECT_EQ(run("getactivatorprompt", {}), CommandResult{s("")});
  run("setactivatorprompt", {s("Pull")}, ACTIVATOR);
  EXPECT_EQ(run("getactivatorprompt", {}, ACTIVATOR), CommandResult{s("Pull")});

  EXPECT_EQ(run("getanioidle", {r(ANIM)}), CommandResult{r(0)});
  run("setanioidle", {r(ANIM), r(IDLE)});
  // Written under one name and read under the other: the two spellings share one field.
  EXPECT_EQ(run("getanimobjectidle", {r(ANIM)}), CommandResult{r(IDLE)});

  // A load screen is not a load screen type, and the answer is then an array value with id 0, not
  // a new empty map.
  EXPECT_EQ(run("getloadscreentypetextrgb", {r(SCREEN)}), CommandResult{ScriptValue::array(0)});
  // Reads the string map back into a sorted map, so the comparison does not depend on entry order.
  // The array is used without a null check, so pass forms that are load screen types.
  const auto colours = [&](FormId type) {
    const CommandResult c = run("getloadscreentypetextrgb", {r(type)});
    const script::ArrayEntry* a = script::array_get(game.arrays, std::get<ScriptValue>(c.v).as_array()->id);
    EXPECT_EQ(a->kind, script::ArrayKind::StringMap);
    std::map<std::string, ScriptValue> out;
    for (const auto& [key, value] : a->entries) out.emplace(std::get<std::string>(key.v), value);
    return out;
  };
  using Rgb = std::map<std::string, ScriptValue>;
  // Without colour data all three keys are still present, each at 0.
  EXPECT_EQ(colours(BARE_TYPE), (Rgb{{"b", n(0)}, {"g", n(0)}, {"r", n(0)}}));
  EXPECT_EQ(colours(SCREEN_TYPE), (Rgb{{"b", n(30)}, {"g", n(20)}, {"r", n(10)}}));
  // Red alone; then a text green is skipped, and a missing value ends the list.
  run("setloadscreentypetextrgb", {r(SCREEN_TYPE), n(1.1)});
  run("setloadscreentypetextrgb", {r(BARE_TYPE), n(1), s("x"), n(3)});
  // The colour passes through a float, so 1.1 comes back as the nearest float and would not equal
  // the double; green and blue keep their authored values.
  EXPECT_EQ(colours(SCREEN_TYPE), (Rgb{{"b", n(30)}, {"g", n(20)}, {"r", n(static_cast<float>(1.1))}}));
  EXPECT_EQ(colours(BARE_TYPE), (Rgb{{"b", n(3)}, {"g", n(0)}, {"r", n(1)}}));
}

// Follows one actor through two copies and an undo. The look saved at the first copy has to
// survive the second, or undo would restore a borrowed face.
TEST_F(RecordFields, FaceCopiesAreUndoneToTheFirstLook) {
  const FormId raider = sample::RAIDER_REF;
  // Taken before any copy, because these values are what the undo at the end must bring back.
  const std::optional<FormId> race = actor_race(game, raider);
  const bool female = actor_is_female(game, raider);
  run("copyfacegenfrom", {r(NPC_B)});  // no calling reference
  EXPECT_TRUE(race_face_state(game).saved_appearances.empty());
  run("copyfacegenfrom", {}, raider);  // nothing to undo
  // An undo with no saved look must not record an appearance change.
  EXPECT_TRUE(game.appearance_changes.empty());

  run("copyfacegenfrom", {r(NPC_B)}, raider);
  EXPECT_EQ(actor_race(game, raider), RACE_B);
  EXPECT_TRUE(actor_is_female(game, raider));
  run("copyfacegenfrom", {r(sample::RAIDER)}, raider);
  // After two copies the entry still holds the look from before the first one, not the race and
  // sex taken from the second NPC.
  EXPECT_EQ(race_face_state(game).saved_appearances.at(raider), (SavedAppearance{race, female, 0}));
  run("copyfacegenfrom", {}, raider);
  EXPECT_EQ(actor_race(game, raider), race);
  EXPECT_EQ(actor_is_female(game, raider), female);
  // Undo uses up the saved look, so the next copy would save afresh.
  EXPECT_TRUE(race_face_state(game).saved_appearances.empty());
  EXPECT_EQ(actor_entry(game, raider)->face_matches.size(), 0u);
  // Must stop the test when empty, since taking the last element of an empty list is undefined.
  ASSERT_FALSE(game.appearance_changes.empty());
  EXPECT_EQ(game.appearance_changes.back(), (std::pair<FormId, std::uint8_t>{raider, 0}));
  const std::size_t changes = game.appearance_changes.size();
  run("copyfacegenfrom", {}, raider);
  // A second undo finds nothing saved and adds no further change.
  EXPECT_EQ(game.appearance_changes.size(), changes);
}

TEST_F(RecordFields, SetBaseForm) {
  run("setbaseform", {r(sample::CHEST)}, PLAYER_REF);
  // The id has no record type, so the reference keeps its base; the next call succeeds with a race
  // because any known record type will do.
  run("setbaseform", {r(0x7777)}, sample::ROCK_REF);  // unknown to the record types
  EXPECT_EQ((*sim::ref_mut(game.sim, sample::ROCK_REF))->base, sample::ROCK);
  run("setbaseform", {r(RACE)}, sample::ROCK_REF);  // not checked against the reference's kind
  EXPECT_EQ((*sim::ref_mut(game.sim, sample::ROCK_REF))->base, RACE);
}

TEST_F(RecordFields, PlayerRegionsIsAlwaysANewArray) {
  const CommandResult a = run("getplayerregions", {});
  const CommandResult b = run("getplayerregions", {});
  const auto* x = std::get<ScriptValue>(a.v).as_array();
  const auto* y = std::get<ScriptValue>(b.v).as_array();
  ASSERT_TRUE(x && y);
  // Id 0 stands for no array, so a real one must have another id; the ids also differ between
  // calls, so scripts never share the result.
  EXPECT_NE(x->id, 0u);
  EXPECT_NE(x->id, y->id);
}

// Arguments are item, count, health and the base to fill. Counts are cut to whole numbers and held
// between 1 and 2147483647, so 3.7 gives 3 and 1e12 gives the maximum. Health is held between 0
// and 1, and full health is stored as no condition at all.
TEST_F(RecordFields, BaseAddItemHealthAppendsToTheBaseList) {
  const auto entries = [&](FormId base) { return sim::base_contents(game.sim, base).value(); };
  const std::size_t chest = entries(sample::CHEST).size();
  struct Case {
    const char* what;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    std::int32_t count;
    std::optional<float> condition;
  };
  // A null base argument falls back to the calling reference, and a reference given in either way
  // is resolved to its base, so all rows grow the same chest list.
  const Case cases[] = {
      {"count 0 is 1, health 1.5 is full", {r(sample::STIMPAK), n(0), n(1.5), r(sample::CHEST)}, {}, 1, std::nullopt},
      {"count -5 is 1, health 0.25 is kept", {r(sample::STIMPAK), n(-5), n(0.25), r(sample::CHEST)}, {}, 1, 0.25f},
      {"the same item again: a second entry", {r(sample::STIMPAK), n(3.7)}, sample::CHEST, 3, std::nullopt},
      {"a placed reference stands for its base", {r(sample::PISTOL), n(NaN), n(-2), r(sample::CHEST_REF)}, {}, 1,
       0.0f},
      {"a NaN health is full health", {r(sample::STIMPAK), n(1), n(NaN), r(sample::CHEST)}, {}, 1, std::nullopt},
      {"a null fourth argument: the calling reference", {r(sample::HAT), n(1e12), n(0.5), r(0)}, sample::CHEST_REF,
       2147483647, 0.5f},
  };
  std::size_t want = chest;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run("baseadditemhealth", c.args, c.on), num(0));
    const std::vector<sim::ItemEntry> list = entries(sample::CHEST);
    // One call adds exactly one entry, even for an item already listed. The check must stop here
    // on failure because the lines below read the last entry.
    ASSERT_EQ(list.size(), ++want);
    EXPECT_EQ(list.back().count, c.count);
    EXPECT_EQ(list.back().extra.condition, c.condition);
  }
  // The first new entry sits right after the authored ones, so those were kept in front.
  EXPECT_EQ(entries(sample::CHEST)[chest].item, sample::STIMPAK);
  // Nothing to add to, or nothing to add.
  run("baseadditemhealth", {r(sample::STIMPAK), n(1), n(1), r(0)});
  run("baseadditemhealth", {n(0), n(1)}, sample::CHEST);
  run("baseadditemhealth", {r(sample::STIMPAK)}, sample::ROCK_REF);  // a static holds no items
  EXPECT_EQ(entries(sample::CHEST).size(), want);
  // A base that cannot hold items must not gain an override, not even an empty one.
  EXPECT_FALSE(game.sim.content_overrides.contains(sample::ROCK));
}

// A script that fills a base's list item by item pays for each item, not
// for the list it has grown so far.
TEST_F(RecordFields, BaseAddItemHealthCostsTheSameAtAnyLength) {
  const auto fill_time = [&](int items) {
    // Drops the list grown by the previous run, so both measurements start from the authored
    // contents.
    game.sim.content_overrides.clear();
    const std::vector<ScriptValue> args{r(sample::STIMPAK), n(1), n(0.5), r(sample::CHEST)};
    // Counts processor time of this process, so waiting for other programs does not add to it.
    const auto start = ziz::testing::process_cpu_time();
    for (int i = 0; i < items; ++i)
      call_function_by_name(game, CommandContext{}, "baseadditemhealth", false, 0, args);
    const auto spent = ziz::testing::process_cpu_time() - start;
    // Guards against a fast result from calls that added nothing.
    EXPECT_GE(sim::base_contents(game.sim, sample::CHEST)->size(), static_cast<std::size_t>(items));
    return spent;
  };
  const auto small = fill_time(2000);
  const auto large = fill_time(32000);
  // The large run has 16 times the items. Cost per item makes it about 16 times slower, while
  // copying the grown list on each call would make it about 256 times slower; 64 lies between the
  // two and leaves room for noise.
  EXPECT_LT(large, 64 * ziz::testing::at_least_a_tick(small));
}

// Reuses the sample pistol's id; the weapon record below gives it base health 100, so a stack at
// condition 0.75 stands for health 75.
constexpr FormId RIFLE = sample::PISTOL;

// The raider holds three rifles of base health 100 (halfway, three quarters,
// three quarters with mod 1) and three hats without a base health (worn
// down to 0.25 and 0.75, and whole).
testing::DataParts equip_parts() {
  testing::DataParts p = record_parts();
  p.add_record(RIFLE, "WEAP", {{"DATA", R"({"health": 100})"}});
  return p;
}

struct EquipData : ::testing::Test {
  testing::DataGame g{equip_parts()};
  Game& game = g.game;
  CommandResult run(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> on = {}) {
    return jip_race_face_commands(game, DispatchCall{{}, name, on.has_value(), on.value_or(0), on, args});
  }
  void SetUp() override {
    sim::Inventory& inv = *sim::inventory_mut(game.sim, sample::RAIDER_REF).value();
    // The stacks and the index of worn items are emptied together, since an index left over would
    // point at stacks that are gone.
    inv.items.clear();
    inv.equipped_index.clear();
    // The three rifles differ in condition or mods, which keeps them apart as separate stacks to
    // choose from.
    sim::insert_items(inv, RIFLE, 1, stack(0.5f, 0));
    sim::insert_items(inv, RIFLE, 1, stack(0.75f, 0));
    sim::insert_items(inv, RIFLE, 1, stack(0.75f, 1));
    sim::insert_items(inv, sample::HAT, 1, stack(0.25f, 0));
    sim::insert_items(inv, sample::HAT, 1, stack(0.75f, 0));
    sim::insert_items(inv, sample::HAT, 1, stack(std::nullopt, 0));
  }
  static sim::ItemExtra stack(std::optional<float> condition, std::uint8_t mods) {
    sim::ItemExtra e;
    e.condition = condition;
    e.mods = mods;
    return e;
  }
  // The stack the item is worn from: its condition (1 when whole) and mods.
  std::optional<std::pair<float, int>> worn(FormId item) {
    const sim::Inventory& inv = *sim::inventory_mut(game.sim, sample::RAIDER_REF).value();
    for (const sim::ItemStack& st : inv.items.at(item))
      if (st.extra.equipped) return std::pair(st.extra.condition.value_or(1.0f), int{st.extra.mods});
    return std::nullopt;
  }
  // Returns the raider to wearing neither item. The stacks are unequipped first and the index is
  // brought in line afterwards, and the locks are cleared so that one row's lock does not show up
  // in the next.
  void take_off() {
    sim::Inventory& inv = *sim::inventory_mut(game.sim, sample::RAIDER_REF).value();
    sim::unequip_all_units(inv, RIFLE);
    sim::unequip_all_units(inv, sample::HAT);
    sim::sync_equipped_index(inv, RIFLE);
    sim::sync_equipped_index(inv, sample::HAT);
    game.sim.live_refs.at(sample::RAIDER_REF).rare.edit().equip_locks.clear();
  }
};

TEST_F(EquipData, EquipItemDataChoosesTheStackByHealthAndMods) {
  // The stack worn after the call: none, or its condition and mods; a NaN
  // condition or mods of -1 stand for any (the equip itself picks among
  // the stacks that fit the choice).
  struct Want {
    bool worn = false;
    float condition = NaN;
    int mods = -1;
  };
  const Want none{};
  const auto at = [](float c, int m = -1) { return Want{true, c, m}; };
  const Want any_stack{true};
  struct Case {
    const char* what;
    const char* name;
    std::vector<ScriptValue> args;
    FormId item;
    Want want;
    bool locked = false;
  };
  // Builds a list array with keys 0, 1, 2 and so on, which the command reads as item, health and
  // mods in that order.
  const auto array_of = [&](std::vector<ScriptValue> values) {
    std::vector<script::ArrayElement> out;
    for (std::size_t i = 0; i < values.size(); ++i) out.emplace_back(script::ArrayKey(double(i)), values[i]);
    return script::new_array(game.arrays, script::ArrayKind::List, std::move(out));
  };
  const std::uint32_t rifle_mod1 = array_of({r(RIFLE), n(75), n(1)});
  // Leaving mods out means mod 0 here, whereas equipitemdata called without mods accepts any.
  const std::uint32_t rifle_only = array_of({r(RIFLE)});
  // The nearness limit is strict. The 0.75 stack counts as 75 of 100, so a wanted 74.6 is 0.4 away
  // and fits, while 74.5 is exactly 0.5 away and does not.
  const Case cases[] = {
      {"75 of 100: a three-quarter stack", "equipitemdata", {r(RIFLE), n(75)}, RIFLE, at(0.75f)},
      {"74.6 is near enough", "equipitemdata", {r(RIFLE), n(74.6)}, RIFLE, at(0.75f)},
      {"74.5 is not", "equipitemdata", {r(RIFLE), n(74.5)}, RIFLE, none},
      {"50 of 100: the half stack", "equipitemdata", {r(RIFLE), n(50)}, RIFLE, at(0.5f, 0)},
      {"mods matched", "equipitemdata", {r(RIFLE), n(75), n(1)}, RIFLE, at(0.75f, 1)},
      {"a text as mods matches mod 0", "equipitemdata", {r(RIFLE), n(75), s("x")}, RIFLE, at(0.75f, 0)},
      {"no condition wanted", "equipitemdata", {r(RIFLE), n(-1)}, RIFLE, any_stack},
      {"no health given", "equipitemdata", {r(RIFLE)}, RIFLE, any_stack},
      {"mod 1 at half health: none", "equipitemdata", {r(RIFLE), n(50), n(1)}, RIFLE, none},
      // The whole hat (no condition kept) stands first among the stacks.
      {"no base health: below 0.5 takes the first", "equipitemdata", {r(sample::HAT), n(0.4)}, sample::HAT,
       at(1.0f)},
      {"no base health: from 0.5 up, the fraction itself", "equipitemdata", {r(sample::HAT), n(0.75)},
       sample::HAT, at(0.75f)},
      {"no base health: a fraction no stack has", "equipitemdata", {r(sample::HAT), n(0.6)}, sample::HAT, none},
      {"locked against unequipping", "equipitemdata", {r(RIFLE), n(50), n(0), n(1)}, RIFLE, at(0.5f, 0), true},
      {"from an array", "setequippeddata", {ScriptValue::array(rifle_mod1), n(1)}, RIFLE, at(0.75f, 1), true},
      {"an array id as a number", "setequippeddata", {n(rifle_mod1)}, RIFLE, at(0.75f, 1)},
      {"an array of the item alone: mod 0, any health", "setequippeddata", {ScriptValue::array(rifle_only)}, RIFLE,
       Want{true, std::numeric_limits<float>::quiet_NaN(), 0}},
      {"no such array", "setequippeddata", {ScriptValue::array(0x7FFF)}, RIFLE, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this a row expecting nothing worn would find the previous row's rifle.
    take_off();
    EXPECT_EQ(run(c.name, c.args, sample::RAIDER_REF), num(0));
    const auto got = worn(c.item);
    ASSERT_EQ(got.has_value(), c.want.worn);
    // A NaN expectation would fail any equality check, so it is filtered out first.
    if (got && !std::isnan(c.want.condition)) { EXPECT_EQ(got->first, c.want.condition); }
    if (got && c.want.mods >= 0) { EXPECT_EQ(got->second, c.want.mods); }
    // Checked for every row, so a lock is expected where the flag was given and its absence
    // everywhere else.
    EXPECT_EQ(game.sim.live_refs.at(sample::RAIDER_REF).rare->equip_locks.contains(c.item), c.locked);
  }
  take_off();
  run("equipitemdata", {r(RIFLE), n(75)});  // no calling reference
  EXPECT_EQ(worn(RIFLE), std::nullopt);
}

// A 7 x 7 worldspace grid from (-3, -3) to (3, 3) with the player in (0, 0):
// an NPC and two guns there (one picked up), a gun next door, and two
// guns three cells off, one of them persistent.
constexpr FormId CELL_SPACE = 0x4800, CELL_GRID = 0x4900, GUN = 0x4A00, NPC_REF = 0x4B00, GUN_REF = 0x4B01,
                 TAKEN_GUN = 0x4B02, NEXT_GUN = 0x4B10, FAR_GUN = 0x4B20, FAR_KEPT = 0x4B21;
// Columns are 8 ids apart while a column uses 7, so no two cells collide: (-3, -3) is 0x4900, (0,
// 0) is 0x491B and (3, 3) is 0x4936. The formula holds for coordinates from -3 to 3.
constexpr FormId cell_at(int x, int y) { return CELL_GRID + static_cast<FormId>((x + 3) * 8 + (y + 3)); }

testing::DataParts cell_parts() {
  testing::DataParts p;
  for (int x = -3; x <= 3; ++x)
    for (int y = -3; y <= 3; ++y) {
      // The grid is recorded both ways, from cell to worldspace and from coordinates to cell, and
      // the two entries must name the same cell.
      p.world.cell_worldspaces.insert_or_assign(cell_at(x, y), CELL_SPACE);
      p.world.cell_grid[CELL_SPACE].insert_or_assign({x, y}, cell_at(x, y));
    }
  // The type filter needs to know what kind of base each placed reference has.
  p.sim.form_types.insert_or_assign(GUN, testing::sig("WEAP"));
  p.sim.form_types.insert_or_assign(sample::RAIDER, testing::sig("NPC_"));
  p.place(NPC_REF, sample::RAIDER, "ACHR", cell_at(0, 0));
  p.place(GUN_REF, GUN, "REFR", cell_at(0, 0));
  p.place(TAKEN_GUN, GUN, "REFR", cell_at(0, 0));
  p.place(NEXT_GUN, GUN, "REFR", cell_at(1, 0));
  p.place(FAR_GUN, GUN, "REFR", cell_at(3, 0));
  p.place(FAR_KEPT, GUN, "REFR", cell_at(3, 0)).set_persistent(true);
  return p;
}

struct CellRefs : ::testing::Test {
  testing::DataGame g{cell_parts()};
  Game& game = g.game;
  // The player is moved into the middle cell and one gun is marked deleted at run time, so it
  // counts as taken while its placement stays in the data.
  CellRefs() {
    (*sim::ref_mut(game.sim, PLAYER_REF))->cell = cell_at(0, 0);
    EXPECT_TRUE(sim::set_deleted(game.sim, TAKEN_GUN, true));
  }
  // getcellrefs' list array, keys 0, 1, 2 ... checked.
  std::vector<FormId> cell_refs(std::vector<ScriptValue> args) {
    const CommandResult c = jip_race_face_commands(game, DispatchCall{{}, "getcellrefs", false, 0, std::nullopt, args});
    const ScriptValue::Array* a = std::get<ScriptValue>(c.v).as_array();
    const script::ArrayEntry* e = a != nullptr ? script::array_get(game.arrays, a->id) : nullptr;
    // A missing array or one of the wrong kind becomes a list with an id that nothing here uses,
    // so the comparison fails with a readable result instead of a crash.
    if (e == nullptr || e->kind != script::ArrayKind::List) return {0xBAD};
    std::vector<FormId> out;
    for (std::size_t i = 0; i < e->entries.size(); ++i) {
      const ScriptValue::Ref* id = e->entries[i].second.as_ref();
      // The same marker replaces a single element whose key is out of sequence or whose value is
      // not a reference.
      out.push_back(e->entries[i].first == script::ArrayKey(double(i)) && id != nullptr ? id->id : 0xBAD);
    }
    return out;
  }
};

TEST_F(CellRefs, GathersByTypeDepthTakingAndCell) {
  const std::vector<FormId> guns_near{GUN_REF, NEXT_GUN};
  struct Case {
    const char* what;
    std::vector<ScriptValue> args;
    std::vector<FormId> refs;
  };
  // Arguments are type, depth, include taken, and cell. The middle cell's references come before
  // the neighbour's, and the player is left out although standing there. At depth 3 the cell three
  // steps away is reached, but just its persistent gun is listed; naming that cell directly gives
  // the same.
  const Case cases[] = {
      {"no arguments: the player's cell, any type, no depth, nothing taken", {}, {NPC_REF, GUN_REF}},
      {"items", {n(201)}, {GUN_REF}},
      {"actors", {n(200.9)}, {NPC_REF}},
      {"a negative type matches nothing", {n(-1)}, {}},
      {"depth 1 adds the neighbour", {n(201), n(1)}, guns_near},
      {"taken ones asked for", {n(201), n(1), n(1)}, {GUN_REF, TAKEN_GUN, NEXT_GUN}},
      {"an include flag of 0.5 is a number other than 0", {n(201), n(1), n(0.5)}, {GUN_REF, TAKEN_GUN, NEXT_GUN}},
      {"a NaN include flag too", {n(201), n(1), n(NaN)}, {GUN_REF, TAKEN_GUN, NEXT_GUN}},
      {"a text is no include flag", {n(201), n(1), s("1")}, guns_near},
      {"a NaN depth is 0", {n(201), n(NaN)}, {GUN_REF}},
      {"three cells off only the persistent", {n(201), n(3)}, {GUN_REF, NEXT_GUN, FAR_KEPT}},
      {"a given cell", {n(0), n(0), n(0), r(cell_at(3, 0))}, {FAR_KEPT}},
      {"a given cell as a number", {n(0), n(0), n(0), n(cell_at(1, 0))}, {NEXT_GUN}},
      {"a null cell is the player's", {n(201), n(0), n(0), r(0)}, {GUN_REF}},
      {"a text is no cell", {n(201), n(0), n(0), s("cell")}, {GUN_REF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cell_refs(c.args), c.refs);
  }
}

TEST_F(CellRefs, APlayerWithoutACell) {
  EXPECT_EQ(cell_or_player_cell(std::nullopt, game), cell_at(0, 0));
  // A weapon id comes back as given, so callers must cope with an id that is not a cell.
  EXPECT_EQ(cell_or_player_cell(GUN, game), GUN);  // a given id is not checked
  (*sim::ref_mut(game.sim, PLAYER_REF))->cell = std::nullopt;
  EXPECT_EQ(cell_or_player_cell(std::nullopt, game), std::nullopt);
  // Still a new list every time, empty without a cell to gather around.
  EXPECT_EQ(cell_refs({}), std::vector<FormId>{});
  // A cell given by the script is used without asking where the player is.
  EXPECT_EQ(cell_refs({n(0), n(0), n(0), r(cell_at(3, 0))}), std::vector<FormId>{FAR_KEPT});
}

}  // namespace
}  // namespace ziz::game
