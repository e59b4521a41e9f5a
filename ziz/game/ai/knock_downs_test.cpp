/*
 * Exercises the knock-down rules on a small game with one raider of known base. The tests put the
 * raider or the player in a state, call knock_down, push_actor_away, knock_down_by_command or
 * can_be_knocked_down, then read the results back from the actor's knocked_out record, the
 * push_impulses map, and the events and lines the fixture collects. In the table tests a new game
 * is built for each row, so one row's records and lines can't leak into the next.
 */
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/ai/knock_downs.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using C = KnockOutCause;
constexpr FormId PLAYER = 0x14;
constexpr FormId RAIDER = testing::sample::RAIDER_REF;
constexpr FormId RAIDER_BASE = testing::sample::RAIDER;
constexpr FormId THROWER = testing::game_sample::LEVELED_REF;
const PushImpulse NO_PUSH{};

constexpr FormId KOED = 0x9220, KNOCKED_BACK = 0x9221;

// The data hook gives the raider's base the NPC signature and files both topics under their editor
// ids. The topic_infos entries are set afterwards on the fake runs and pair each topic with an
// info, its id plus 0x100.
testing::RulesGame knock_game() {
  testing::RulesGame g = testing::rules_game({.data = [](snap::GameData& d) {
    snap::ActorBaseData raider;
    raider.signature = snap::NPC_SIGNATURE;
    d.actor_bases.insert_or_assign(RAIDER_BASE, raider);
    for (const auto& [id, name] : {std::pair{KOED, "koed"}, std::pair{KNOCKED_BACK, "knockedback"}}) {
      d.forms_by_editor_id.insert_or_assign(name, id);
      d.dialogue_records[id] = snap::TopicData{};
    }
  }});
  g.runs->topic_infos[KOED] = KOED + 0x100;
  g.runs->topic_infos[KNOCKED_BACK] = KNOCKED_BACK + 0x100;
  return g;
}

std::vector<std::string> knock_events(const testing::RulesGame& g) {
  std::vector<std::string> out;
  for (const auto& e : g.events_of<event::ReactionTopicSaid>()) out.push_back(e.reaction);
  return out;
}

TEST(KnockDown, CausesOutrankByPriorityAndRisingActorsFallAgain) {
  // Here recorded is the expected answer of knock_down: true when the call writes a new record. A
  // false row may still change the pushed mark, as a push onto fatigue does: the cause stays
  // Fatigue and pushed turns true.
  struct Case {
    const char* name;
    std::optional<KnockOut> before;
    C cause;
    bool recorded;
    C cause_after;
    bool pushed_after;
  };
  const KnockOut down_pushed{C::Pushed, 1, true, false, std::nullopt, true};
  const KnockOut down_fatigue{C::Fatigue, 1, true, false, std::nullopt, false};
  // The time in the rising field is what sets this record apart from a Down one. A new cause that
  // wins over it starts afresh, so its old pushed mark is dropped, while a winning cause over
  // down_pushed keeps the mark.
  const KnockOut rising{C::Essential, 1, true, false, 5.0, true};
  const Case cases[] = {
      {"fresh push", std::nullopt, C::Pushed, true, C::Pushed, true},
      {"essential over a push keeps pushed", down_pushed, C::Essential, true, C::Essential, true},
      {"push onto fatigue only marks pushed", down_fatigue, C::Pushed, false, C::Fatigue, true},
      {"paralysis under fatigue", down_fatigue, C::Paralyzed, false, C::Fatigue, false},
      {"rising: a push outranks", rising, C::KnockedDown, true, C::KnockedDown, false},
      {"rising: fatigue does not", rising, C::Fatigue, false, C::Essential, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RulesGame g = knock_game();
    // The records above carry the time 1, so finding 9 in the entry shows that this call rewrote
    // it.
    g->time = 9;
    if (c.before) actor_entry_mut(*g, RAIDER).knocked_out = c.before;
    EXPECT_EQ(knock_down(*g, RAIDER, c.cause, 0, 0, NO_PUSH), c.recorded);
    const KnockOut& k = *actor_entry(*g, RAIDER)->knocked_out;
    EXPECT_EQ(k.cause, c.cause_after);
    EXPECT_EQ(k.pushed, c.pushed_after);
    if (c.recorded) {
      EXPECT_EQ(k.at, 9);
      EXPECT_FALSE(k.rising);
      // A rewritten Down record keeps its facing; a fresh or risen one has none.
      EXPECT_EQ(k.facing_up, c.before && !c.before->rising ? std::optional(true) : std::nullopt);
      EXPECT_EQ(knock_events(g), std::vector<std::string>{std::string(knock_out_cause_name(c.cause))});
    } else {
      // Each row that expects no record starts from one, so c.before holds a value here.
      EXPECT_EQ(k.rising, c.before->rising);
      EXPECT_TRUE(knock_events(g).empty());
    }
  }
}

TEST(KnockDown, APushOntoADownActorReplacesItsPush) {
  testing::RulesGame g = knock_game();
  ASSERT_TRUE(knock_down(*g, RAIDER, C::Essential, 0, 0, NO_PUSH));
  // The call answers false because the actor is already down for a cause that outranks a push, yet
  // its impulse is still stored. The answer therefore can't be used to tell whether a push took
  // effect.
  EXPECT_FALSE(knock_down(*g, RAIDER, C::Pushed, 0, 0, PushImpulse{1, 2, 3, 4}));
  EXPECT_EQ(g->push_impulses.at(RAIDER), (PushImpulse{1, 2, 3, 4}));
  EXPECT_FALSE(knock_down(*g, RAIDER, C::Pushed, 0, 0, NO_PUSH));  // no push: the last one stays
  EXPECT_EQ(g->push_impulses.at(RAIDER), (PushImpulse{1, 2, 3, 4}));
  EXPECT_TRUE(actor_entry(*g, RAIDER)->knocked_out->pushed);
}

TEST(KnockDown, NeverThePlayerByEssentialOrFatigueNorTheDead) {
  testing::RulesGame g = knock_game();
  g->tweaks.bLethalHitsIncreaseLimbChallenges = true;
  EXPECT_FALSE(knock_down(*g, PLAYER, C::Essential, 0, 0, NO_PUSH));
  EXPECT_FALSE(knock_down(*g, PLAYER, C::Fatigue, 0, 0, NO_PUSH));
  actor_entry_mut(*g, RAIDER).dead = true;
  EXPECT_FALSE(knock_down(*g, RAIDER, C::Pushed, 1, PLAYER, NO_PUSH));
  EXPECT_FALSE(actor_entry(*g, RAIDER)->knocked_out);
  EXPECT_FALSE(actor_entry(*g, PLAYER) && actor_entry(*g, PLAYER)->knocked_out);
  // This check has to come before the last call, which does knock the player down. That call also
  // shows that the earlier refusals for the player come from the cause and not from the actor.
  EXPECT_TRUE(knock_events(g).empty());
  EXPECT_TRUE(knock_down(*g, PLAYER, C::Pushed, 0, 0, NO_PUSH));
}

TEST(KnockDown, TheFallenActorSaysItsLineToTheAttacker) {
  using Say = testing::FakeRuns::Say;
  // THROWER is passed in every row, and known alone decides whether it counts: with 0 the line is
  // expected to have no listener. An empty said list means that the actor falls without a word.
  struct Case {
    const char* name;
    C cause;
    std::uint32_t known;
    bool menu_open;
    std::vector<Say> said;
  };
  const Case cases[] = {
      {"knocked out", C::Essential, 1, false, {{RAIDER, THROWER, KOED, InfoMode::Plain}}},
      {"out of breath, attacker unknown", C::Fatigue, 0, false, {{RAIDER, std::nullopt, KOED, InfoMode::Plain}}},
      {"pushed", C::Pushed, 1, false, {{RAIDER, THROWER, KNOCKED_BACK, InfoMode::Plain}}},
      {"knocked down", C::KnockedDown, 1, false, {{RAIDER, THROWER, KNOCKED_BACK, InfoMode::Plain}}},
      {"paralysed: no line", C::Paralyzed, 1, false, {}},
      {"a menu holds the line back", C::Pushed, 1, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RulesGame g = knock_game();
    if (c.menu_open) g->menu = 1001;
    ASSERT_TRUE(knock_down(*g, RAIDER, c.cause, c.known, THROWER, NO_PUSH));
    EXPECT_EQ(g.runs->says, c.said);
    // A merged knock-down says nothing more.
    EXPECT_FALSE(knock_down(*g, RAIDER, c.cause, c.known, THROWER, NO_PUSH));
    EXPECT_EQ(g.runs->says, c.said);
  }
}

// The steps build on one game, so the order matters: each condition is undone or overwritten
// before the next is tried. Assigning bit 23 replaces bit 26, and god mode and the furniture are
// cleared so that a later refusal has a single cause.
TEST(KnockDown, WhoCanFall) {
  testing::RulesGame g = knock_game();
  EXPECT_TRUE(can_be_knocked_down(*g, RAIDER));
  EXPECT_TRUE(can_be_knocked_down(*g, PLAYER));
  EXPECT_FALSE(can_be_knocked_down(*g, testing::sample::ROCK_REF));  // no actor base
  g->base_flags_overrides[RAIDER_BASE] = 1u << 26;
  EXPECT_FALSE(can_be_knocked_down(*g, RAIDER));
  g->base_flags_overrides[RAIDER_BASE] = 1u << 23;  // counts for creatures only
  EXPECT_TRUE(can_be_knocked_down(*g, RAIDER));

  g->god_mode = true;
  EXPECT_TRUE(can_be_knocked_down(*g, PLAYER));
  // God mode alone does not keep the player up, as the line before shows; it takes the tweak as
  // well.
  g->tweaks.bNoKnockdownInGodmode = true;
  EXPECT_FALSE(can_be_knocked_down(*g, PLAYER));
  g->god_mode = false;
  actor_entry_mut(*g, PLAYER).furniture = FurnitureUse{};
  EXPECT_FALSE(can_be_knocked_down(*g, PLAYER));
  actor_entry_mut(*g, PLAYER).furniture.reset();
  g->dialogue = DialogueState{};
  EXPECT_FALSE(can_be_knocked_down(*g, PLAYER));
}

TEST(PushActorAway, ThrowsAwayFromTheAttackerWithACap) {
  // The raider stands at x 100. From an attacker at the origin, force 10 gives 300 along x and a
  // lift held to 220, while force -2 gives -60 along x and still lifts by 60. With no horizontal
  // direction, or an unknown attacker, the whole 300 goes upward, whatever the force's sign.
  struct Case {
    const char* name;
    Vec3 attacker_at;
    bool known;
    double force;
    PushImpulse want;
  };
  const Case cases[] = {
      {"away from the attacker, capped", {0, 0, 0}, true, 10, {1, 300, 0, 220}},
      {"a negative force pulls toward it", {0, 0, 0}, true, -2, {1, -60, 0, 60}},
      {"same place: no direction, no cap", {100, 0, 50}, true, 10, {1, 0, 0, 300}},
      {"unknown attacker", {0, 0, 0}, false, -10, {1, 0, 0, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RulesGame g = knock_game();
    (*sim::ref_mut(g->sim, RAIDER))->pos = {100, 0, 0};
    (*sim::ref_mut(g->sim, THROWER))->pos = c.attacker_at;
    ASSERT_TRUE(push_actor_away(*g, c.known, THROWER, RAIDER, c.force));
    EXPECT_EQ(g->push_impulses.at(RAIDER), c.want);
    EXPECT_EQ(actor_entry(*g, RAIDER)->knocked_out->cause, C::Pushed);
  }
  testing::RulesGame g = knock_game();
  // Death refuses both ways in, the direct push and the command.
  actor_entry_mut(*g, RAIDER).dead = true;
  EXPECT_FALSE(push_actor_away(*g, true, PLAYER, RAIDER, 1));
  EXPECT_FALSE(knock_down_by_command(*g, RAIDER, 1, PLAYER, 1, 0, 5));
}

}  // namespace
}  // namespace ziz::game
