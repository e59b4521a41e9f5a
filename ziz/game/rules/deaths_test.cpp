/*
 * Checks the consequences of a kill one at a time: credit, murder, challenges, handlers,
 * witnesses, effects and death items. The tests build a game with testing::combat_game, often
 * altering its records first, call kill_actor and then inspect the game state, the recorded runs
 * or the log. The usual victim is VICTIM, whose base is RAIDER, so per-base results are looked up
 * under RAIDER. The deferral test sets handler_depth by hand and therefore has to drain the queue
 * itself.
 */
#include "ziz/game/rules/deaths.hpp"

#include <variant>

#include <gtest/gtest.h>

#include "testing/combat_fixture.hpp"
#include "testing/log_capture.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/runs/handler_run.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::combat::BYSTANDER;
using testing::combat::VICTIM;
constexpr FormId RAIDER = testing::sample::RAIDER;
// Counts as a co-op guest only in the tests that add it to coop_players.
constexpr FormId GUEST = 0x9300;
// Effect forms. Only STAYS is given the flag that keeps an effect through death.
constexpr FormId PLAIN = 0x9500, STAYS = 0x9501;
constexpr FormId RESPONSE = 0x8180;  // "DeathResponse"

// The block types of the reference's own script that ran, as the
// block-run events name them.
std::vector<std::uint16_t> blocks_on(const testing::RulesGame& g, FormId ref) {
  // The events name a block while the tests compare codes, so each name is looked up in the script
  // library. A block that ran twice appears twice, which lets a test see a repeated run.
  std::vector<std::uint16_t> out;
  for (const event::ScriptBlockRun& run : g.events_of<event::ScriptBlockRun>())
    if (run.reference == ref)
      for (const auto& [code, name] : g.game->data.script_library.block_names)
        if (name == run.block) out.push_back(code);
  return out;
}

TEST(Deaths, AnActorDiesOnce) {
  auto g = testing::combat_game();
  EXPECT_TRUE(kill_actor(*g, VICTIM, PLAYER_REF));
  // A copy of the whole entry, so the second kill can be shown to change no field at all,
  // including the killer and the day.
  const ActorEntry dead = g->extra.at(VICTIM);
  EXPECT_TRUE(dead.dead);
  EXPECT_EQ(dead.killer, PLAYER_REF);
  EXPECT_TRUE(dead.died_day.has_value());
  // The count is kept under the base, not under the reference that died.
  EXPECT_EQ(g->player.dead_count, (std::map<FormId, std::uint32_t>{{RAIDER, 1}}));

  EXPECT_FALSE(kill_actor(*g, VICTIM, BYSTANDER));
  EXPECT_EQ(g->extra.at(VICTIM), dead);
  EXPECT_EQ(g->player.dead_count[RAIDER], 1u);
  // One entry after two calls: the second kill must not run the death block again.
  EXPECT_EQ(blocks_on(g, VICTIM), (std::vector<std::uint16_t>{10}));
  EXPECT_EQ(g->player.misc_stats[2], 1);
}

TEST(Deaths, WhoseKillCounts) {
  struct Case {
    const char* name;
    FormId victim;
    std::optional<FormId> killer;
    // Turns the victim's base into a creature; the signature alone decides between statistic 2 for
    // people and 3 for creatures.
    bool creature;
    std::map<std::uint16_t, double> stats;
    std::optional<FormId> killed_by;
  };
  // Statistic 35 rises with either kind of player kill. The guest's kill raises none of them,
  // although the player is stored as the killer.
  const Case cases[] = {
      {"the player kills an NPC", VICTIM, PLAYER_REF, false, {{2, 1}, {35, 1}}, PLAYER_REF},
      {"the player kills a creature", VICTIM, PLAYER_REF, true, {{3, 1}, {35, 1}}, PLAYER_REF},
      {"an NPC kills", VICTIM, BYSTANDER, false, {}, BYSTANDER},
      {"the player kills itself", PLAYER_REF, PLAYER_REF, false, {}, PLAYER_REF},
      {"a co-op guest kills", VICTIM, GUEST, false, {}, PLAYER_REF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = testing::combat_game({.data = [&](snap::GameData& d) {
      if (c.creature) d.actor_bases[RAIDER].signature = snap::CREA_SIGNATURE;
    }});
    // Registered in every case, which also shows that the mere presence of a guest changes nothing
    // for other killers.
    g->coop_players.emplace(GUEST, 0);
    EXPECT_TRUE(kill_actor(*g, c.victim, c.killer));
    std::map<std::uint16_t, double> stats;
    // Zero entries are dropped, so that a statistic that exists but never moved compares equal to
    // a missing one.
    for (const auto& [k, v] : g->player.misc_stats)
      if (v != 0) stats[k] = v;
    EXPECT_EQ(stats, c.stats);
    EXPECT_EQ(g->extra.at(c.victim).killer, c.killed_by);
    const bool guest = c.killer == GUEST;
    // One record for the guest: no reputation moved, the victim's base, a karma change of -25,
    // then the guest, the victim and the mark of an NPC. The other killers leave no record.
    const std::vector<CoopRewardRecord> owed =
        guest ? std::vector<CoopRewardRecord>{{{}, RAIDER, 0, -25, GUEST, VICTIM, true, true}}
              : std::vector<CoopRewardRecord>{};
    EXPECT_EQ(g->coop_reward_records, owed);
  }
}

// The player's kill of a Neutral NPC at peace with him is murder; a
// guest's murder costs the guest's karma, not the player's.
TEST(Deaths, APlayersKillIsJudgedAsMurder) {
  for (const FormId killer : {PLAYER_REF, GUEST}) {
    SCOPED_TRACE(killer);
    auto g = testing::combat_game();
    g->coop_players.emplace(GUEST, 0);
    EXPECT_TRUE(kill_actor(*g, VICTIM, killer));
    EXPECT_TRUE(g->player.murderer);
    // Both kills mark the player a murderer, but only his own puts a karma change in the crime
    // log; the guest's change travels in the reward record instead.
    std::size_t karma_changes = 0;
    for (const CrimeLogEntry& e : g->crime_log) karma_changes += std::holds_alternative<KarmaChange>(e) ? 1 : 0;
    EXPECT_EQ(karma_changes, killer == PLAYER_REF ? 1u : 0u);
  }
  // A kill by a third party is the control: nothing is judged and the log stays empty.
  auto g = testing::combat_game();
  EXPECT_TRUE(kill_actor(*g, VICTIM, BYSTANDER));
  EXPECT_FALSE(g->player.murderer);
  EXPECT_TRUE(g->crime_log.empty());
}

TEST(Deaths, KillChallenges) {
  constexpr FormId BY_REF = 0x9600, BY_BASE = 0x9601, FORMLESS_1 = 0x9602, ANY = 0x9603, LISTED = 0x9604,
                   NOT_A_LIST = 0x9605, ANY_TYPE = 0x9606, TYPE_MATCH = 0x9607, TYPE_OTHER = 0x9608, LIST = 0x9700;
  auto g = testing::combat_game({.data = [&](snap::GameData& d) {
    auto c = [](std::int64_t kind, std::optional<FormId> form, std::uint32_t value2 = 0) {
      snap::ChallengeData x;
      x.kind = kind;
      // Far above the single step of 1.0 that one kill gives, so the threshold is not reached and
      // the progress can be read afterwards.
      x.threshold = 100;
      x.form_a = form;
      x.data_b = value2;
      return x;
    };
    d.actor_bases[RAIDER].signature = snap::CREA_SIGNATURE;
    // Type 4 is stored in a challenge as 5, so TYPE_MATCH with 5 advances and TYPE_OTHER with 4
    // does not.
    d.actor_bases[RAIDER].creature_type = 4;
    // Holds the victim's base but not its reference, so LISTED can match only through the base.
    d.form_lists[LIST] = {0x1, RAIDER};
    d.challenges[BY_REF] = c(CHALLENGE_KILL_FORM, VICTIM);
    d.challenges[BY_BASE] = c(CHALLENGE_KILL_FORM, RAIDER);
    // A challenge to kill a particular form that names none must match nobody, unlike the actor
    // kind below, where no form means any victim.
    d.challenges[FORMLESS_1] = c(CHALLENGE_KILL_FORM, std::nullopt);
    d.challenges[ANY] = c(CHALLENGE_KILL_ACTOR, std::nullopt);
    d.challenges[LISTED] = c(CHALLENGE_KILL_ACTOR, LIST);
    // RAIDER is the victim's base but not a form list, and this kind reads its form only as a
    // list, so it does not advance.
    d.challenges[NOT_A_LIST] = c(CHALLENGE_KILL_ACTOR, RAIDER);
    d.challenges[ANY_TYPE] = c(CHALLENGE_KILL_TYPE, std::nullopt, 0);
    d.challenges[TYPE_MATCH] = c(CHALLENGE_KILL_TYPE, std::nullopt, 5);
    d.challenges[TYPE_OTHER] = c(CHALLENGE_KILL_TYPE, std::nullopt, 4);
  }});
  kill_actor(*g, VICTIM, PLAYER_REF);
  std::set<FormId> advanced;
  for (const auto& [id, p] : g->player.challenges)
    if (p.progress > 0) advanced.insert(id);
  // Left out are FORMLESS_1, NOT_A_LIST and TYPE_OTHER, one refusal for each of the three kinds.
  EXPECT_EQ(advanced, (std::set<FormId>{BY_REF, BY_BASE, ANY, LISTED, ANY_TYPE, TYPE_MATCH}));
}

// `begin OnDeath player`: runs only when the killer is passed as the
// block's argument.
void on_death_by_player(snap::GameData& d) {
  // Gives the block one integer parameter, the player's reference, for the killer to be compared
  // with.
  d.scripts[1].body.blocks[2].params = std::vector<script::Arg>{script::Arg::Int{static_cast<std::int32_t>(PLAYER_REF)}};
}

TEST(Deaths, WithoutAKiller) {
  auto g = testing::combat_game({.data = on_death_by_player});
  kill_actor(*g, VICTIM, std::nullopt);
  EXPECT_TRUE(blocks_on(g, VICTIM).empty());  // no argument: a block with a parameter stays
  // The last line does not depend on a killer; it is said once and to nobody.
  ASSERT_EQ(g.runs->says.size(), 1u);
  EXPECT_EQ(g.runs->says[0].topic, 0x8104u);  // "Death"
  EXPECT_EQ(g.runs->says[0].target, std::nullopt);
}

// The dead actor sees no one any more, while what others saw of it stays;
// those that see it react once its last line was said.
TEST(Deaths, WitnessesReactToTheLastLine) {
  // The second pass removes the victim's line, to show that the response depends on it.
  for (const bool last_line : {true, false}) {
    SCOPED_TRACE(last_line);
    auto g = testing::combat_game({.data = [](snap::GameData& d) {
      d.forms_by_editor_id["deathresponse"] = RESPONSE;
      d.dialogue_records[RESPONSE] = snap::TopicData{};
      d.record_types[RAIDER] = snap::NPC_SIGNATURE;  // only actors are seen
    }});
    g.runs->topic_infos[RESPONSE] = RESPONSE + 0x100;
    if (!last_line) g.runs->topic_infos.erase(0x8104);  // "Death" says nothing
    // The first of each pair sees the second. The two pairs in which the victim sees are forgotten
    // at its death; the two in which it is seen stay.
    for (const FormPair& seen : {FormPair{VICTIM, BYSTANDER}, FormPair{VICTIM, PLAYER_REF}, FormPair{BYSTANDER, VICTIM},
                                FormPair{PLAYER_REF, VICTIM}})
      g->detections[seen].level = 2;
    kill_actor(*g, VICTIM, PLAYER_REF);
    std::vector<FormPair> left;
    for (const auto& [pair, record] : g->detections) left.push_back(pair);
    EXPECT_EQ(left, (std::vector<FormPair>{{PLAYER_REF, VICTIM}, {BYSTANDER, VICTIM}}));
    // The request for the last line is recorded in both passes, even when there is nothing to say;
    // only the response goes missing.
    std::vector<testing::FakeRuns::Say> said{{VICTIM, PLAYER_REF, 0x8104}};
    if (last_line) said.push_back({BYSTANDER, VICTIM, RESPONSE});  // the player says nothing
    EXPECT_EQ(g.runs->says, said);
  }
}

TEST(Deaths, HandlersWaitForTheOutermostRun) {
  auto g = testing::combat_game({.data = on_death_by_player});
  // Set so that the test can see when the teammate is forgotten: together with the handlers, not
  // at the kill.
  g->extra[VICTIM].teammate = true;
  g->effects = {ActiveEffect{.id = 1, .target = VICTIM, .effect = PLAIN}};
  // Stands for a handler run under way; any depth other than 0 makes the kill queue its handlers.
  g->handler_depth = 1;
  kill_actor(*g, VICTIM, PLAYER_REF);
  EXPECT_TRUE(blocks_on(g, VICTIM).empty());
  EXPECT_TRUE(g->extra.at(VICTIM).teammate);
  EXPECT_TRUE(g->effects.empty());  // effects end at once
  EXPECT_EQ(g->deferred_deaths, (std::vector<DeferredDeath>{{VICTIM, PLAYER_REF}}));

  // The end of the outermost run drains the death, once: the OnDeath run
  // is itself an outermost run and must not find the death still pending.
  g->handler_depth = 0;
  drain_deferred_deaths(*g);
  EXPECT_TRUE(g->deferred_deaths.empty());
  EXPECT_FALSE(g->extra.at(VICTIM).teammate);
  EXPECT_EQ(blocks_on(g, VICTIM), (std::vector<std::uint16_t>{10}));  // with the killer as its argument
}

TEST(Deaths, PermanentAndUndispellableEffectsOutliveTheDeath) {
  // The same bit that end_effects_of tests in value_a.
  auto g = testing::combat_game({.data = [](snap::GameData& d) { d.item_records[STAYS].value_a = 0x10000000; }});
  g->effects = {
      ActiveEffect{.id = 1, .target = VICTIM, .effect = PLAIN, .permanent = true},
      ActiveEffect{.id = 2, .target = VICTIM, .effect = STAYS},
      ActiveEffect{.id = 3, .target = VICTIM, .effect = PLAIN},
      ActiveEffect{.id = 4, .target = BYSTANDER, .effect = PLAIN},
  };
  kill_actor(*g, VICTIM, PLAYER_REF);
  std::vector<std::uint32_t> left;
  for (const ActiveEffect& e : g->effects) left.push_back(e.id);
  // Effect 1 is permanent, 2 carries the flag and 4 belongs to someone else, so only 3 ends.
  EXPECT_EQ(left, (std::vector<std::uint32_t>{1, 2, 4}));
  EXPECT_FALSE(g->extra.at(VICTIM).teammate);
}

TEST(Deaths, NoLastLineInMenus) {
  // Mode 0 is an open menu, 1 a load and 2 a dialogue; each one alone must be enough to keep the
  // victim silent.
  for (const int mode : {0, 1, 2}) {
    auto g = testing::combat_game();
    if (mode == 0) g->menu = 1;
    if (mode == 1) g->loading = true;
    if (mode == 2) g->dialogue = DialogueState{};
    kill_actor(*g, VICTIM, PLAYER_REF);
    EXPECT_TRUE(g.runs->says.empty()) << mode;
  }
}

TEST(Deaths, DeathItemsAreReported) {
  auto g = testing::combat_game(
      {.data = [](snap::GameData& d) { d.actor_bases[RAIDER].death_item = testing::sample::LOOT_LIST; }});
  // Has to exist before the kill, since the death items are logged during it.
  ziz::testing::CapturingSink sink;
  kill_actor(*g, VICTIM, PLAYER_REF);
  const auto logged = sink.events("ziz_game::death_items", log::Level::info);
  // One list gives one info line whether its items were handed over or are still owed, so the test
  // holds in both cases.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].message.starts_with("death item: 0x00001001 (")) << logged[0].message;
}

// The world owes an actor one death item list until it reads the actor's
// inventory; a second list must not take the first one's place.
constexpr FormId HAT_LIST = 0x9700, SCAVENGER = 0x9701;

TEST(Deaths, EveryDeathItemListReachesAVictimNotYetInTheWorld) {
  auto g = testing::combat_game({.data =
                                     [](snap::GameData& d) {
                                       d.actor_bases[RAIDER].death_item = testing::sample::LOOT_LIST;
                                       snap::PerkEntryPoint ep;
                                       // The death item entry point, whose number names the list
                                       // to add.
                                       ep.entry_point = 21;
                                       ep.number = HAT_LIST;
                                       // No condition tabs, so nothing about the victim can rule
                                       // the perk out.
                                       ep.condition_tabs = std::vector<snap::PerkConditionTab>{};
                                       d.perks[SCAVENGER].entries.push_back(snap::PerkEntry{0, 0, ep, 0});
                                     },
                                 .sim =
                                     [](snap::SimData& s) {
                                       // The world rolls the list from its own records, so the hat
                                       // list is added there as well as being named by the perk.
                                       snap::BaseRecord list;
                                       list.form_id = HAT_LIST;
                                       list.signature = testing::sig("LVLI");
                                       snap::BaseLeveled hat;
                                       hat.entries = {snap::BaseLeveledEntry{1, testing::sample::HAT, 1, std::nullopt}};
                                       list.data = hat;
                                       s.bases.insert_or_assign(HAT_LIST, list);
                                       s.form_types.insert_or_assign(HAT_LIST, testing::sig("LVLI"));
                                     }});
  g->player.perks[SCAVENGER] = 1;
  // The case depends on this: only a victim the world has not yet made live can have its first
  // list owed when the second arrives.
  ASSERT_FALSE(g->sim.is_live(VICTIM));
  kill_actor(*g, VICTIM, PLAYER_REF);
  // The base's list at the victim's level gives two stimpaks, the perk's a hat.
  EXPECT_EQ(sim::item_count(g->sim, VICTIM, testing::sample::STIMPAK), 2);
  // Both counts are needed: if the perk's list had replaced the owed one, the hat would be there
  // and the stimpaks would not.
  EXPECT_EQ(sim::item_count(g->sim, VICTIM, testing::sample::HAT), 1);
}

}  // namespace
}  // namespace ziz::game
