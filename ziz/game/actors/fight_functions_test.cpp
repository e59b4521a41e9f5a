/*
 * Checks the fight functions against small prepared games, mostly through console scripts and
 * otherwise by calling a handler directly. Set-up helpers return functions that edit an actor's
 * entry or its combat record before the script runs, and some cases add two or three answers with
 * different weights so that one number tests them together. The direct calls look at what a single
 * number cannot show: flight records, logged events, queued shots, argument mismatches and the
 * sign of a zero.
 */
#include "ziz/game/actors/fight_functions.hpp"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/actors/dialogue_menu_entries.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

constexpr FormId STYLE = 0x6700;         // a combat style of the game data
constexpr FormId UNKNOWN_STYLE = 0x6701;  // named, but no combat style
constexpr FormId MELEE_WEAPON = 0x6702;   // animation type 1
constexpr FormId THROWN_WEAPON = 0x6703;  // animation type 10
constexpr FormId ODD_WEAPON = 0x6704;     // animation type 20

constexpr std::uint16_t FORCE_FLEE = 0x10F5, FIRE_WEAPON = 0x11E2, GET_ARMOR_RATING = 0x1051;

class FightFunctions : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  FightFunctions() {
    parts.add_script_library();
    parts.name_sample_items();
    // STYLE gets data as well as a name, while UNKNOWN_STYLE gets only the name and the CSTY type.
    // That difference lets a test show that the record type alone does not make a combat style.
    parts.data.combat_styles.insert_or_assign(STYLE, snap::CombatStyleData{});
    parts.name(STYLE, "SampleStyle", "CSTY");
    parts.name(UNKNOWN_STYLE, "NoStyle", "CSTY");
    // One type from the range 1 to 2, one from 9 to 12, and one above 13 that no range takes in.
    parts.data.weapon_anim_types.insert_or_assign(MELEE_WEAPON, 1);
    parts.data.weapon_anim_types.insert_or_assign(THROWN_WEAPON, 10);
    parts.data.weapon_anim_types.insert_or_assign(ODD_WEAPON, 20);
    // The declared parameter types let the console sources below pass names such as DogRef and
    // SampleStyle as forms.
    for (const char* f : {"SetCombatStyle", "IsCombatTarget", "GetShouldAttack", "GetLineOfSight", "FireWeapon"})
      parts.declare(f, {"form"});
    parts.declare("PushActorAway", {"form", "Integer"});
    parts.declare("IsLimbGone", {"Integer", "Integer"});
    parts.declare("ForceFlee", {"form", "form"});
  }

  using Case = testing::ConsoleCase;
  void run(const Case& c) const { testing::run_console_case(parts, c); }
  void run_error(const char* source, const char* error) const { testing::run_console_error(parts, source, error); }
  static CallResult call(Game& g, std::uint16_t opcode, ScriptCall c, std::vector<script::CallArg> args) {
    return testing::call_handler(g, opcode, std::move(c), std::move(args));
  }
  // Returns a set-up step instead of editing at once, since the game it applies to is made later,
  // when the case runs. The edit is captured by value and so outlives this call.
  static std::function<void(Game&)> entry(std::function<void(ActorEntry&)> edit, FormId actor = SETTLER_REF) {
    return [edit, actor](Game& g) { edit(actor_entry_mut(g, actor)); };
  }
  // Builds the combat record with its targets detected, whatever the level. Passing Normal with
  // targets gives the leftover record that the functions have to ignore.
  static std::function<void(Game&)> fighting(AwarenessLevel level, std::vector<FormId> targets,
                                             FormId actor = SETTLER_REF) {
    return [=](Game& g) {
      CombatState& s = g.awareness[actor];
      s.state = level;
      for (FormId t : targets) s.targets[t].band = DetectionBand::Detected;
    };
  }
};

TEST_F(FightFunctions, KnockDownsLimbsAndConcussion) {
  const auto knocked = [](KnockOutCause cause, bool rising, bool pushed) {
    return entry([=](ActorEntry& e) {
      e.knocked_out = KnockOut{cause};
      // Having a value here is what marks the actor as getting up; the handler does not read the
      // 3.0.
      if (rising) e.knocked_out->rising = 3.0;
      e.knocked_out->pushed = pushed;
    });
  };
  // The same cause answers differently once the actor rises or was only pushed: Fatigue goes from
  // -1 to 0, KnockedDown from 2 to 0. For limbs, the range 1 to 4 takes in the lost limb 3, while
  // the reversed range 5 to 2 is empty.
  const Case cases[] = {
      {"set ActorsResult to SettlerRef.GetKnockedState", 0},
      {"set ActorsResult to SettlerRef.GetKnockedState", -1, knocked(KnockOutCause::Fatigue, false, false)},
      {"set ActorsResult to SettlerRef.GetKnockedState", 0, knocked(KnockOutCause::Fatigue, true, false)},
      {"set ActorsResult to SettlerRef.GetKnockedState", 2, knocked(KnockOutCause::KnockedDown, false, false)},
      {"set ActorsResult to SettlerRef.GetKnockedState", 0, knocked(KnockOutCause::KnockedDown, false, true)},
      {"set ActorsResult to SettlerRef.GetKnockedState", 1, knocked(KnockOutCause::Essential, false, false)},
      {"set ActorsResult to SettlerRef.GetKnockedState", 1, knocked(KnockOutCause::Paralyzed, false, false)},
      {"set ActorsResult to SettlerRef.IsLimbGone 3", 0},
      {"set ActorsResult to SettlerRef.IsLimbGone 3", 1, entry([](ActorEntry& e) { e.limbs_gone[3] = true; })},
      {"set ActorsResult to SettlerRef.IsLimbGone 2", 0, entry([](ActorEntry& e) { e.limbs_gone[3] = true; })},
      {"set ActorsResult to SettlerRef.IsLimbGone 1 4", 1, entry([](ActorEntry& e) { e.limbs_gone[3] = true; })},
      {"set ActorsResult to SettlerRef.IsLimbGone 5 2", 0, entry([](ActorEntry& e) { e.limbs_gone[3] = true; })},
      {"set ActorsResult to SettlerRef.GetConcussed", 1, entry([](ActorEntry& e) { e.concussed_until = 50; })},
      {"set ActorsResult to SettlerRef.GetConcussed", 0, [](Game& g) {
         // The time is set to the very end of the concussion, the first moment at which it no
         // longer counts.
         actor_entry_mut(g, SETTLER_REF).concussed_until = 50;
         g.time = 50;
       }},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(FightFunctions, CauseOfDeathAndKillingBlow) {
  // Without a cause argument death_cause stays empty, so the answer has to come from the hit.
  const auto dead = [](std::optional<HitRecord> hit, std::optional<std::int32_t> cause = std::nullopt) {
    return entry([=](ActorEntry& e) {
      e.dead = true;
      e.killing_hit = hit;
      e.death_cause = cause;
    });
  };
  const auto by = [](std::optional<FormId> weapon) {
    HitRecord h;
    h.weapon = weapon;
    // A location other than the -1 of a missing answer, so that it shows up in the sums: 74 is
    // cause 4 plus 10 times limb 7.
    h.location = 7;
    return h;
  };
  // The blast keeps a melee weapon, which alone would answer 3. The expected -1 therefore shows
  // that the explosion flag goes first.
  HitRecord blast = by(MELEE_WEAPON);
  blast.explosion = true;
  // The first two rows expect -11, which is -1 for the cause plus 10 times -1 for the limb: no
  // entry in the first, a living actor in the second.
  const Case cases[] = {
      {"set ActorsResult to SettlerRef.GetCauseofDeath + 10 * SettlerRef.GetKillingBlowLimb", -11},
      // A killing hit on a living actor counts for nothing.
      {"set ActorsResult to SettlerRef.GetCauseofDeath + 10 * SettlerRef.GetKillingBlowLimb", -11,
       entry([&](ActorEntry& e) { e.killing_hit = by(MELEE_WEAPON); })},
      {"set ActorsResult to SettlerRef.GetCauseofDeath", -1, dead(std::nullopt)},
      {"set ActorsResult to SettlerRef.GetCauseofDeath", 2, dead(std::nullopt, 2)},
      {"set ActorsResult to SettlerRef.GetCauseofDeath", -1, dead(blast)},
      {"set ActorsResult to SettlerRef.GetCauseofDeath + 10 * SettlerRef.GetKillingBlowLimb", 74,
       dead(by(std::nullopt))},
      {"set ActorsResult to SettlerRef.GetCauseofDeath", 3, dead(by(MELEE_WEAPON))},
      {"set ActorsResult to SettlerRef.GetCauseofDeath", 0, dead(by(THROWN_WEAPON))},
      {"set ActorsResult to SettlerRef.GetCauseofDeath", -1, dead(by(ODD_WEAPON))},
      {"set ActorsResult to SettlerRef.GetCauseofDeath", -1, dead(by(0x6705))},  // no type known
  };
  for (const Case& c : cases) run(c);
}

// The killing weapon may be a clone made in the running game, and a script
// may have changed a weapon's type: the cause follows the type the game holds.
TEST_F(FightFunctions, CauseOfDeathFollowsClonesAndTypeEdits) {
  // The second clone is made from the first, so finding its type takes two steps up through
  // instance_parents to MELEE_WEAPON.
  constexpr FormId CLONE = 0xFF000801, CLONE_OF_CLONE = 0xFF000802;
  const auto killed_by = [](FormId weapon, std::function<void(Game&)> edit) {
    return [=](Game& g) {
      HitRecord h;
      h.weapon = weapon;
      ActorEntry& e = actor_entry_mut(g, SETTLER_REF);
      e.dead = true;
      e.killing_hit = h;
      // Runs after the death is recorded. The order does not matter, because the type is looked up
      // when the script asks.
      edit(g);
    };
  };
  const auto cloned = [](Game& g) {
    g.instance_parents.insert_or_assign(CLONE, MELEE_WEAPON);
    g.instance_parents.insert_or_assign(CLONE_OF_CLONE, CLONE);
  };
  const auto retyped = [](Game& g) {
    // Moves the melee weapon from type 1 to type 10, which changes the cause from 3 to 0.
    set_form_field(g.field_edits, MELEE_WEAPON, "DNAM/animation_type", script::ScriptValue::num(10));
  };
  const Case cases[] = {
      {"set ActorsResult to SettlerRef.GetCauseofDeath", 3, killed_by(CLONE, cloned)},
      {"set ActorsResult to SettlerRef.GetCauseofDeath", 3, killed_by(CLONE_OF_CLONE, cloned)},
      {"set ActorsResult to SettlerRef.GetCauseofDeath", 0, killed_by(MELEE_WEAPON, retyped)},
      {"set ActorsResult to SettlerRef.GetCauseofDeath", 0,
       killed_by(CLONE, [&](Game& g) { cloned(g), retyped(g); })},  // a clone inherits its source's edit
  };
  for (const Case& c : cases) run(c);
}

TEST_F(FightFunctions, CombatGroupsAndTargets) {
  // The sums weigh members by 1 and targets by 10, so 11 means one member, the actor itself, and
  // one target. The lone fighter answers 0 to Exists, as nobody else is in its group.
  const Case cases[] = {
      {"set ActorsResult to SettlerRef.IsCombatTarget player", 1, fighting(AwarenessLevel::Combat, {PLAYER_REF})},
      {"set ActorsResult to SettlerRef.IsCombatTarget DogRef", 0, fighting(AwarenessLevel::Combat, {PLAYER_REF})},
      // A record back at Normal has no targets that count.
      {"set ActorsResult to SettlerRef.IsCombatTarget player", 0, fighting(AwarenessLevel::Normal, {PLAYER_REF})},
      {"set ActorsResult to SettlerRef.GetGroupMemberCount + 10 * SettlerRef.GetGroupTargetCount", 11,
       fighting(AwarenessLevel::Combat, {PLAYER_REF})},
      {"set ActorsResult to SettlerRef.GetGroupMemberCount + 10 * SettlerRef.GetGroupTargetCount", 0,
       fighting(AwarenessLevel::Normal, {PLAYER_REF})},
      {"set ActorsResult to SettlerRef.Exists", 0, fighting(AwarenessLevel::Combat, {PLAYER_REF})},
      // Normal falls back to the actor the game operation runs for.
      {"set ActorsResult to SettlerRef.Exists", 1, [](Game& g) {
         // The record exists but is at Normal, so Exists asks about context_actor instead: the dog
         // is another actor and gives 1, while the settler itself in the next case gives 0.
         fighting(AwarenessLevel::Normal, {PLAYER_REF})(g);
         g.context_actor = DOG_REF;
       }},
      {"set ActorsResult to SettlerRef.Exists", 0, [](Game& g) { g.context_actor = SETTLER_REF; }},
      // The player's teammate fights beside it: the dog they share counts once.
      {"set ActorsResult to player.GetGroupMemberCount + 10 * player.GetGroupTargetCount + 100 * player.Exists", 122,
       [](Game& g) {
         // 122 is two members, plus 10 times two targets, plus 100 for Exists. The targets are the
         // dog, which both fight, and the rock, which only the settler does.
         fighting(AwarenessLevel::Combat, {DOG_REF}, PLAYER_REF)(g);
         fighting(AwarenessLevel::Combat, {DOG_REF, sample::ROCK_REF})(g);
         // The teammate flag joins the settler to the player's group; it is the settler's record
         // that adds the rock.
         actor_entry_mut(g, SETTLER_REF).teammate = true;
       }},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(FightFunctions, LineOfSightAndShouldAttack) {
  const auto seen = [](unsigned char level) {
    // The pair is keyed from the settler to the dog, so this says nothing about what the dog or
    // the player sees.
    return [=](Game& g) { g.detections[FormPair{SETTLER_REF, DOG_REF}].level = level; };
  };
  const Case cases[] = {
      {"set ActorsResult to SettlerRef.GetLineOfSight DogRef", 0},
      {"set ActorsResult to SettlerRef.GetLineOfSight DogRef", 1, seen(2)},
      {"set ActorsResult to SettlerRef.GetLineOfSight DogRef", 0, seen(1)},
      // A dead target is seen only by the player, only just after it came in.
      {"set ActorsResult to SettlerRef.GetLineOfSight DogRef", 0, [&](Game& g) {
         // Full detection is set on purpose: the answer must still be 0, because the target is
         // dead.
         seen(2)(g);
         actor_entry_mut(g, DOG_REF).dead = true;
       }},
      {"set ActorsResult to player.GetLineOfSight DogRef", 0, [](Game& g) {
         actor_entry_mut(g, DOG_REF).dead = true;
         // Even for the player a detection does not help with a body. This dog has no entry in
         // timed_refs, so it did not just come in.
         g.detections[FormPair{PLAYER_REF, DOG_REF}].level = 2;
       }},
      {"set ActorsResult to player.GetLineOfSight DogRef", 1, [](Game& g) {
         actor_entry_mut(g, DOG_REF).dead = true;
         g.time = 10;
         // Half a unit of time before now still counts as recent, and the dog's cell is loaded, so
         // the player sees the body.
         g.timed_refs[DOG_REF] = 9.5;
         g.loaded_cells.insert(sample::CELL);
       }},
      {"set ActorsResult to player.GetLineOfSight DogRef", 0, [](Game& g) {
         actor_entry_mut(g, DOG_REF).dead = true;
         g.time = 10;
         // The same body one and a half units old is no longer recent. Beside this time nothing
         // differs from the case above.
         g.timed_refs[DOG_REF] = 8.5;
         g.loaded_cells.insert(sample::CELL);
       }},
      {"set ActorsResult to SettlerRef.GetShouldAttack DogRef", 0,
       entry([](ActorEntry& e) { e.ghost = true; }, DOG_REF)},
      {"set ActorsResult to SettlerRef.GetShouldAttack", 0, entry([](ActorEntry& e) { e.ghost = true; }, PLAYER_REF)},
  };
  for (const Case& c : cases) run(c);

  // A forced fight is a reason to attack: only ghosts are spared.
  testing::DataGame g(parts);
  // Both pairs are forced, so the answers below can turn only on the target and on its ghost
  // flags.
  g.game.forced_combat.insert(FormPair{SETTLER_REF, PLAYER_REF});
  g.game.forced_combat.insert(FormPair{SETTLER_REF, DOG_REF});
  EXPECT_EQ(call(g.game, 0x1042, testing::call_on(SETTLER_REF), {}), CallValue::num(1));
  // A text cannot be read as a form, so the question falls back to the player and gets the same
  // answer as with no argument.
  EXPECT_EQ(call(g.game, 0x1042, testing::call_on(SETTLER_REF), {testing::text_arg("x")}), CallValue::num(1));
  // Setting ghost_off does not by itself make a ghost of the dog, so the attack still stands.
  actor_entry_mut(g.game, DOG_REF).ghost_off = true;
  EXPECT_EQ(call(g.game, 0x1042, testing::call_on(SETTLER_REF), {testing::ref_arg(DOG_REF)}), CallValue::num(1));
  // With ghost set the answer turns to 0, although ghost_off is still set from the step before.
  actor_entry_mut(g.game, DOG_REF).ghost = true;
  EXPECT_EQ(call(g.game, 0x1042, testing::call_on(SETTLER_REF), {testing::ref_arg(DOG_REF)}), CallValue::num(0));
}

TEST_F(FightFunctions, CombatStyles) {
  run({"SettlerRef.SetCombatStyle SampleStyle\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(actor_entry(g, SETTLER_REF)->combat_style, STYLE); }});
  // A clone keeps its own id on the actor.
  testing::DataGame g(parts);
  g.game.instance_parents[0xFF000000] = STYLE;
  // 4278190080 is 0xFF000000 written as a number, the id of the clone registered above; the
  // handler reads it as a form id.
  ASSERT_TRUE(call(g.game, 0x10B1, testing::call_on(DOG_REF), {testing::num_arg(4278190080.0)}));
  EXPECT_EQ(actor_entry(g.game, DOG_REF)->combat_style, 0xFF000000u);
  run_error("SettlerRef.SetCombatStyle NoStyle", "0x00006701 is not a combat style");
}

TEST_F(FightFunctions, Errors) {
  // The messages count parameters from 1, while the handlers count arguments from 0. Zero, a
  // fraction and a negative number are all refused as forms, with the same words as a missing form
  // argument.
  const std::pair<const char*, const char*> cases[] = {
      {"SetCombatStyle SampleStyle", "no calling reference"},
      {"set ActorsResult to GetKnockedState", "no calling reference"},
      {"SettlerRef.FireWeapon 0", "parameter 1 is not a form"},
      {"SettlerRef.PushActorAway 1.5 3", "parameter 1 is not a form"},
      {"set ActorsResult to SettlerRef.IsCombatTarget", "parameter 1 is not a form"},
      {"set ActorsResult to SettlerRef.GetLineOfSight -2", "parameter 1 is not a form"},
      {"set ActorsResult to SettlerRef.IsLimbGone", "parameter 1 is missing"},
  };
  for (const auto& [source, error] : cases) run_error(source, error);
}

TEST_F(FightFunctions, ForceFleeChoosesItsThreat) {
  struct Flee {
    const char* what;
    std::function<void(Game&)> before;
    FormId threat;
  };
  // The cases go down the handler's order of choice, each with the higher choices ruled out, apart
  // from the first, which has no combat record at all and ends at the player.
  const Flee cases[] = {
      {"no combat and no foes: the player", {}, PLAYER_REF},
      {"engaged against the seen player", [](Game& g) {
         CombatState& s = g.awareness[SETTLER_REF];
         s.state = AwarenessLevel::Combat;
         // Both targets are detected, so it is the commitment that puts the player ahead of the
         // dog.
         s.committed = true;
         s.targets[PLAYER_REF].band = DetectionBand::Detected;
         s.targets[DOG_REF].band = DetectionBand::Detected;
       }, PLAYER_REF},
      {"nothing detected: its first foe", [](Game& g) {
         CombatState& s = g.awareness[SETTLER_REF];
         s.state = AwarenessLevel::Combat;
         // Noticed is short of Detected, so the record offers no preferred target and the choice
         // passes on to the known foes.
         s.targets[DOG_REF].band = DetectionBand::Noticed;
         (**sim::ref_mut(g.sim, SETTLER_REF)).pos = {0, 0, 0};
         (**sim::ref_mut(g.sim, DOG_REF)).pos = {10, 0, 0};
       }, DOG_REF},
      {"not engaged: the target it prefers, not the nearest", [](Game& g) {
         CombatState& s = g.awareness[SETTLER_REF];
         s.state = AwarenessLevel::Combat;
         // The dog stands 10 away but carries 10 against the raider's 100. The raider is expected,
         // so that second number outweighs nearness.
         s.targets[DOG_REF] = {DetectionBand::Detected, 10};
         s.targets[sample::RAIDER_REF] = {DetectionBand::Detected, 100};
         (**sim::ref_mut(g.sim, SETTLER_REF)).pos = {0, 0, 0};
         (**sim::ref_mut(g.sim, DOG_REF)).pos = {10, 0, 0};
       }, sample::RAIDER_REF},
  };
  for (const Flee& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DataGame g(parts);
    // The first case has no set-up, and calling an empty std::function would throw.
    if (c.before) c.before(g.game);
    ASSERT_EQ(call(g.game, FORCE_FLEE, testing::call_on(SETTLER_REF), {}), CallValue::num(0));
    ASSERT_TRUE(g.game.flee_states.contains(SETTLER_REF));
    EXPECT_EQ(g.game.flee_states.at(SETTLER_REF).threat, c.threat);
  }
}

TEST_F(FightFunctions, ForceFleeEndsTheTalkAndTakesADestination) {
  testing::DataGame g(parts);
  DialogueState talk;
  talk.actor = SETTLER_REF;
  talk.line = DialogueLine{0x10, 0x11};
  talk.lines = 3;
  g.game.dialogue = talk;
  // Read before the call from the placed reference, to compare with the destination stored in the
  // flight record.
  const Vec3 chest = g.game.sim.world_data->placed_ref(sample::CHEST_REF)->pos;
  // The first argument is a 0 that the handler does not read; the chest in second place is the
  // destination.
  ASSERT_TRUE(call(g.game, FORCE_FLEE, testing::call_on(SETTLER_REF),
                   {testing::num_arg(0), testing::ref_arg(sample::CHEST_REF)}));
  EXPECT_FALSE(g.game.dialogue);
  // Stops the test here if fewer than two events were logged, as the index size() - 2 would wrap
  // around on a shorter log.
  ASSERT_GE(g.game.event_log.size(), 2u);
  const auto& log = g.game.event_log;
  // The dropped line comes first and carries the second id of the DialogueLine, 0x11. The leaving
  // follows with the count of 3 lines.
  EXPECT_EQ(log[log.size() - 2].event, GameEvent(event::ConversationDropped{SETTLER_REF, 0x11, true}));
  EXPECT_EQ(log.back().event, GameEvent(event::ActorLeftConversation{"left", SETTLER_REF, 3}));
  const FleeState& flight = g.game.flee_states.at(SETTLER_REF);
  EXPECT_EQ(flight.destination_kind, 2u);
  EXPECT_EQ(flight.destination, chest);
  // The destination is kept beside the threat's position, not over it.
  const sim::RefState* live = g.game.sim.live_ref(flight.threat);
  const snap::PlacedRef* placed = g.game.sim.world_data->placed_ref(flight.threat);
  // Works out the threat's position by the handler's own rule, live before placed before a
  // default, so the test need not know which of them the fixture provides.
  EXPECT_EQ(flight.threat_position, live != nullptr ? live->pos : placed != nullptr ? placed->pos : Vec3{});
  EXPECT_NE(flight.threat_position, chest);

  // The player takes no flight and keeps talking; a text destination is
  // noted and passed over.
  talk.actor = PLAYER_REF;
  g.game.dialogue = talk;
  ASSERT_TRUE(call(g.game, FORCE_FLEE, testing::call_on(PLAYER_REF), {}));
  EXPECT_TRUE(g.game.dialogue);
  EXPECT_FALSE(g.game.flee_states.contains(PLAYER_REF));
  testing::DataGame h(parts);
  // Takes the mismatches already noted on this thread first, so that the count below covers this
  // call alone.
  const std::vector<ArgMismatch> before = take_thread_mismatches();
  ASSERT_TRUE(call(h.game, FORCE_FLEE, testing::call_on(DOG_REF), {testing::num_arg(0), testing::text_arg("x")}));
  EXPECT_EQ(take_arg_mismatches(before).size(), 1u);
  // The text gave no destination, so the kind is still the value a new flight starts with, not 2.
  // The flight itself did begin.
  EXPECT_EQ(h.game.flee_states.at(DOG_REF).destination_kind, 0xFFFFFFFFu);
}

// The topic entries and entry transparencies that scripts gave the dialogue
// menu belong to its conversation: once it ends, the next one starts clean.
TEST_F(FightFunctions, AnEndedTalkTakesItsMenuEntriesWithIt) {
  testing::DataGame g(parts);
  // Calls an extender function by name, with no script behind it, and hands back its answer for
  // comparison.
  const auto extender = [&](std::string_view name, std::vector<script::ScriptValue> args) {
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  };
  const auto answered = [](double x) { return script::CommandResult{script::ScriptValue::num(x)}; };
  const auto talk_to = [&](FormId actor) {
    DialogueState talk;
    talk.actor = actor;
    talk.line = DialogueLine{0x10, 0x11};
    talk.choices = {DialogueChoice{0x10, 0x11}};
    g.game.dialogue = talk;
  };
  const std::vector<script::ScriptValue> entry{script::ScriptValue::str("Trade"), script::ScriptValue::num(4)};
  talk_to(SETTLER_REF);
  // Sixteen entries fit. The next one answers 0 and is not added, which shows that the list really
  // was full before the talk ended.
  for (int k = 0; k < 16; ++k) ASSERT_EQ(extender("adddialoguetopicentry", entry), answered(1));
  EXPECT_EQ(extender("adddialoguetopicentry", entry), answered(0));  // full
  EXPECT_EQ(extender("setdialoguetopicentryalpha", {script::ScriptValue::num(0), script::ScriptValue::num(9)}),
            answered(1));
  // The flight ends the settler's talk, and with it go the sixteen entries and the transparency
  // set above.
  ASSERT_TRUE(call(g.game, FORCE_FLEE, testing::call_on(SETTLER_REF), {}));
  ASSERT_FALSE(g.game.dialogue);

  talk_to(DOG_REF);
  // Had the old entries survived, the list would still be full and this would answer 0.
  EXPECT_EQ(extender("adddialoguetopicentry", entry), answered(1));
  const DialogueMenuEntries& menu = dialogue_menu_entries(g.game);
  EXPECT_EQ(menu.extra_topic_entries.size(), 1u);
  EXPECT_TRUE(menu.entry_alphas.empty());
}

TEST_F(FightFunctions, FireWeaponQueuesTheShot) {
  testing::DataGame g(parts);
  ASSERT_TRUE(call(g.game, FIRE_WEAPON, testing::call_on(PLAYER_REF), {testing::ref_arg(sample::PISTOL)}));
  ASSERT_TRUE(call(g.game, FIRE_WEAPON, testing::call_on(sample::ROCK_REF), {testing::ref_arg(sample::PISTOL)}));
  // The shots wait in the order of the calls. The rock is no actor, so its model is asked for a
  // projectile node; none is found here, and its entry has the same false flag and default
  // position as the player's.
  EXPECT_EQ(g.game.pending_actions,
            (std::vector<PendingAction>{FireWeaponAction{PLAYER_REF, sample::PISTOL, false, {}},
                                        FireWeaponAction{sample::ROCK_REF, sample::PISTOL, false, {}}}));
}

TEST_F(FightFunctions, ArmorRatingSumsWornArmour) {
  testing::DataGame g(parts);
  const auto rating = [&](FormId who) { return call(g.game, GET_ARMOR_RATING, testing::call_on(who), {}); };
  const CallResult unknown = rating(GHOST_REF);
  ASSERT_TRUE(unknown);
  // Compared by sign bit, because -0.0 equals 0.0 in an ordinary comparison and a plain zero would
  // pass unnoticed.
  EXPECT_TRUE(std::signbit(unknown->number));
  // A reference into the live state, so the inventory changes below are seen by the later calls.
  sim::RefState& ref = **sim::ref_mut(g.game.sim, SETTLER_REF);
  // An inventory with nothing worn takes the way through the sum, unlike the ghost before it, and
  // has to end in the same negative zero.
  ref.inventory.emplace();
  const CallResult naked = rating(SETTLER_REF);
  ASSERT_TRUE(naked);
  EXPECT_TRUE(std::signbit(naked->number));
  ref.inventory->equipped_index = {sample::PISTOL, sample::PIP_BOY, sample::HAT};
  sim::BaseOverride hat;
  // The overrides supply ratings with fractions, chosen so that the sum, and not the single
  // ratings, has to be rounded down.
  hat.armour_rating = 2.75f;
  sim::set_base_override(g.game.sim, sample::HAT, hat);
  sim::BaseOverride pip;
  pip.armour_rating = 1.5f;
  sim::set_base_override(g.game.sim, sample::PIP_BOY, pip);
  EXPECT_EQ(rating(SETTLER_REF), CallValue::num(4));  // floor of 4.25; the pistol is no armour
}

}  // namespace
}  // namespace ziz::game
