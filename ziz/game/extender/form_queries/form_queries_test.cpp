/*
 * Runs the query commands by name on a small built data set and compares each whole result, so a
 * number, a reference and a text cannot pass for one another. parts() supplies the records, run()
 * dispatches a command with or without a receiver, and array() fetches the values behind a
 * returned array id from game.arrays. Tests change the game's state directly between calls, so the
 * order of the steps in a test matters.
 */
#include "ziz/game/extender/form_queries/form_queries.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
CommandResult num(double x) { return CommandResult{n(x)}; }
CommandResult ref(FormId id) { return CommandResult{r(id)}; }

constexpr FormId FACTION_A = 0x5A01, FACTION_B = 0x5A02, CHAIN_FIRST = 0x5B00, RACE_X = 0x5C00, CLASS_X = 0x5C01;
constexpr std::size_t CHAIN_LENGTH = 18;

// RAIDER's factions are stored as A with rank 0, then B with rank 2. The tests expect the reverse
// order, so both the order and the two different ranks are needed to tell a reversed list from a
// plain one.
testing::DataParts parts() {
  testing::DataParts p;
  snap::ActorBaseData npc;
  npc.signature = testing::sig("NPC_");
  npc.factions = {{FACTION_A, 0}, {FACTION_B, 2}};
  npc.race = RACE_X;
  npc.class_id = CLASS_X;
  p.data.actor_bases.insert_or_assign(RAIDER, npc);
  // A chain of templates that each take their factions from the next.
  for (std::size_t i = 0; i < CHAIN_LENGTH; ++i) {
    // Each link carries a faction id of its own, 0x5D00 plus its index, so the id in an answer
    // tells at which link the walk ended.
    snap::ActorBaseData link;
    link.signature = testing::sig("NPC_");
    link.factions = {{static_cast<FormId>(0x5D00 + i), static_cast<std::uint8_t>(i)}};
    // The last link, index 17, names no template, so a walk that gets there stops and answers
    // 0x5D11.
    if (i + 1 < CHAIN_LENGTH) {
      link.template_id = static_cast<FormId>(CHAIN_FIRST + i + 1);
      link.template_factions = true;
    }
    p.data.actor_bases.insert_or_assign(static_cast<FormId>(CHAIN_FIRST + i), link);
  }
  for (FormId f : {FACTION_A, FACTION_B}) p.set_type(f, "FACT");
  p.set_type(RACE_X, "RACE");
  p.data.display_names.insert_or_assign(RACE_X, "Ghoul");
  p.data.display_names.insert_or_assign(CLASS_X, "Scavenger");
  return p;
}

struct FormQueryGame : ::testing::Test {
  testing::DataGame g{parts()};
  Game& game = g.game;
  // A missing receiver is passed as false with form 0, which keeps "no receiver" distinct from a
  // receiver whose id is 0.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // Array id 0 yields an empty list without a lookup, because at() throws for an id that is not in
  // the map. A result that is no array fails the test but still returns an empty list, so the
  // caller's own comparison runs too.
  std::vector<ScriptValue> array(const CommandResult& result) {
    const auto* v = std::get_if<ScriptValue>(&result.v);
    EXPECT_TRUE(v != nullptr && v->as_array() != nullptr);
    std::vector<ScriptValue> out;
    if (v != nullptr && v->as_array() != nullptr && v->as_array()->id != 0)
      for (const auto& [key, value] : game.arrays.arrays.at(v->as_array()->id).entries) out.push_back(value);
    return out;
  }
};

// The calls name RAIDER_REF as receiver, yet the perks are set on game.player: an answer of 2
// shows that the receiver is ignored. A whole number serves as a form id, so 0x7003 is a perk not
// held and gives 0, while a text or 1.5 names no form and gives -1.
TEST_F(FormQueryGame, PerkRanksAlwaysAskAboutThePlayer) {
  game.player.perks = {{0x7001, 2}};
  game.player.teammate_perks = {0x7002};
  struct Case {
    std::string_view name;
    ScriptValue perk;
    double answer;
  };
  for (const Case& c : {Case{"getperkrank", r(0x7001), 2}, Case{"getperkrank", n(0x7003), 0},
                        Case{"getperkrank", ScriptValue::str("x"), -1}, Case{"getaltperkrank", r(0x7002), 1},
                        Case{"getaltperkrank", r(0x7001), 0}, Case{"getaltperkrank", n(1.5), -1}})
    EXPECT_EQ(run(c.name, {c.perk}, RAIDER_REF), num(c.answer)) << c.name;
}

TEST_F(FormQueryGame, BaseFactionsAreListedLastFirstThroughTemplates) {
  EXPECT_EQ(array(run("getbasefactions", {r(RAIDER)})), (std::vector<ScriptValue>{r(FACTION_B), r(FACTION_A)}));
  EXPECT_EQ(array(run("getbaseranks", {}, RAIDER_REF)), (std::vector<ScriptValue>{n(2), n(0)}));
  // A chain past 16 links ends on the starting base itself.
  EXPECT_EQ(array(run("getbasefactions", {r(CHAIN_FIRST)})), std::vector<ScriptValue>{r(0x5D00)});
  // From index 2 the last link is 15 steps away, so the walk reaches it; from index 0 it would
  // take 17.
  EXPECT_EQ(array(run("getbasefactions", {r(CHAIN_FIRST + 2)})), std::vector<ScriptValue>{r(0x5D00 + CHAIN_LENGTH - 1)});
  EXPECT_TRUE(array(run("getbasefactions", {r(PISTOL)})).empty());
}

TEST_F(FormQueryGame, LiveFactionsAreListedLastFirst) {
  EXPECT_EQ(array(run("getactivefactions", {}, RAIDER_REF)), (std::vector<ScriptValue>{r(FACTION_B), r(FACTION_A)}));
  EXPECT_EQ(array(run("getactiveranks", {r(RAIDER_REF)})), (std::vector<ScriptValue>{n(2), n(0)}));
  game.extra[RAIDER_REF].factions[FACTION_A] = -1;  // left the faction
  EXPECT_EQ(array(run("getactivefactions", {}, RAIDER_REF)), std::vector<ScriptValue>{r(FACTION_B)});
  // The rank of -1 lives in the reference's own state, so the base record still lists both
  // factions.
  EXPECT_EQ(array(run("getbasefactions", {}, RAIDER_REF)), (std::vector<ScriptValue>{r(FACTION_B), r(FACTION_A)}));
}

TEST_F(FormQueryGame, RaceAndClassNamesAndRaceLists) {
  EXPECT_EQ(run("getracename", {}, RAIDER_REF), CommandResult{ScriptValue::str("Ghoul")});
  EXPECT_EQ(run("getnameofclass", {r(RAIDER)}), CommandResult{ScriptValue::str("Scavenger")});
  EXPECT_EQ(run("getnameofclass"), CommandResult{ScriptValue::str("")});
  // Names a script gave the race and the class (SetName) are the names asked for.
  run("setname", {ScriptValue::str("Feral"), r(RACE_X)});
  run("setname", {ScriptValue::str("Drifter"), r(CLASS_X)});
  EXPECT_EQ(run("getracename", {}, RAIDER_REF), CommandResult{ScriptValue::str("Feral")});
  EXPECT_EQ(run("getnameofclass", {r(RAIDER)}), CommandResult{ScriptValue::str("Drifter")});
  // The key pairs a list number with the race: 0 is read as hairs and 1 as eyes. The answer keeps
  // the stored order, unlike the faction lists.
  auto& edits = module_state(game).record_list_edits;
  edits[{0, RACE_X}] = {0x3302, 0x3303};
  edits[{1, RACE_X}] = {0x3309};
  EXPECT_EQ(array(run("getracehairs", {r(RACE_X)})), (std::vector<ScriptValue>{r(0x3302), r(0x3303)}));
  EXPECT_EQ(array(run("getraceeyes", {r(RACE_X)})), std::vector<ScriptValue>{r(0x3309)});
  EXPECT_TRUE(array(run("getraceeyes", {}, RACE_X)).empty());  // the receiver is not used
}

TEST_F(FormQueryGame, WeaponItemModsBySlot) {
  // Slot 2 is the only one filled. A slot of 2.7 is cut to 2 and finds it; 0 and 4 give the null
  // reference, as does the empty slot 1.
  set_form_field(game.field_edits, PISTOL, "WMI2/", r(0x4444));
  set_form_field(game.field_edits, PISTOL, "DNAM/value_a_mod2", n(0.25));
  struct Case {
    std::string_view name;
    ScriptValue slot;
    CommandResult answer;
  };
  for (const Case& c : {Case{"getweaponitemmod", n(2.7), ref(0x4444)}, Case{"getweaponitemmod", n(0), ref(0)},
                        Case{"getweaponitemmod", n(4), ref(0)}, Case{"getweaponitemmod", n(1), ref(0)},
                        Case{"getweaponitemmodvalue1", n(2), num(0.25)}, Case{"getweaponitemmodvalue1", n(3), num(0)},
                        Case{"getweaponitemmodvalue2", ScriptValue::str("2"), num(0)}})
    EXPECT_EQ(run(c.name, {c.slot, r(PISTOL)}), c.answer) << c.name;
}

TEST_F(FormQueryGame, FirstInventoryReferenceOfAnItem) {
  // The id is TEMP_INVENTORY_REF_FIRST plus the pair's position. With this pair at position 0, the
  // pistol's lands at 1.
  game.temp_inventory_refs.push_back({0, STIMPAK});  // a pair made elsewhere
  const CommandResult first = run("getfirstrefforitem", {r(PISTOL)}, RAIDER_REF);
  EXPECT_EQ(first, ref(TEMP_INVENTORY_REF_FIRST + 1));
  EXPECT_EQ(run("getfirstrefforitem", {r(PISTOL)}, RAIDER_REF), first);
  EXPECT_EQ(run("getfirstrefforitem", {r(HAT)}, RAIDER_REF), ref(0));  // not carried
  EXPECT_EQ(run("getfirstrefforitem", {r(PISTOL)}), ref(0));
  // The repeated query reused its pair and the two failed ones added none, so the list holds the
  // foreign pair and the pistol's.
  EXPECT_EQ(game.temp_inventory_refs.size(), 2u);
  EXPECT_EQ(run("getnextrefforitem", {r(PISTOL)}, RAIDER_REF), ref(0));
}

TEST_F(FormQueryGame, ConversationAndOwnership) {
  for (std::string_view name : {"getdialoguetarget", "getdialoguesubject", "getdialoguespeaker"})
    EXPECT_EQ(run(name), ref(0));
  game.dialogue = DialogueState{};
  game.dialogue->actor = RAIDER_REF;
  for (std::string_view name : {"getdialoguetarget", "getdialoguesubject", "getdialoguespeaker"})
    EXPECT_EQ(run(name), ref(RAIDER_REF));

  // The owner is a faction with a required rank. RAIDER has rank 2 in FACTION_B, which fails
  // against 3 and passes against 2, so an equal rank is enough.
  game.owner_overrides[ROCK_REF] = FACTION_B;
  game.owning_rank_overrides[ROCK_REF] = 3;
  EXPECT_EQ(run("isowned", {r(RAIDER_REF)}, ROCK_REF), num(0));  // rank 2 of 3
  game.owning_rank_overrides[ROCK_REF] = 2;
  EXPECT_EQ(run("isowned", {r(RAIDER_REF)}, ROCK_REF), num(1));
  // Here the roles are swapped: the actor is the receiver and the owned reference is the argument.
  EXPECT_EQ(run("hasownership", {r(ROCK_REF)}, RAIDER_REF), num(1));
  EXPECT_EQ(run("isowned", {}, ROCK_REF), num(0));
}

}  // namespace
}  // namespace ziz::game
