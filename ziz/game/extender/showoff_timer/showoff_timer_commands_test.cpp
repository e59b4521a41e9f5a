/*
 * Tests the jam, explosion, added-item and stop-handler commands by calling them by name, and
 * weapon_can_jam and set_anim_action directly. The fixture builds a sample game and installs fake
 * runs that record the raised events, which the tests compare by name, order and values. Weapon
 * data is changed through field edits, while actor and animation state is written straight into
 * the game.
 */
#include "ziz/game/extender/showoff_timer/showoff_timer_commands.hpp"

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "testing/run_machinery_fake.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/showoff_timer/weapon_jam.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }

// The member order matters: game refers into g, and the fake runs are installed into game, so g
// has to be constructed first.
struct ShowOffTimerTest : ::testing::Test {
  testing::DataGame g{testing::ActorParts{}};
  Game& game = g.game;
  testing::FakeRuns& runs = testing::install_fake_runs(game);

  CommandResult call(std::string_view name, std::vector<ScriptValue> args = {},
                     std::optional<FormId> receiver = std::nullopt) {
    // The flag and the id are passed separately, so a call without a receiver differs from a call
    // on reference 0.
    return call_function_by_name(game, CommandContext{}, name, receiver.has_value(), receiver.value_or(0),
                                 std::span<const ScriptValue>(args));
  }
  // Sets the two pistol fields that decide whether it can jam, so a test can turn jamming on or
  // off between calls.
  void weapon(double animation_type, double jam_time) {
    set_form_field(game.field_edits, sample::PISTOL, "DNAM/animation_type", ScriptValue::num(animation_type));
    set_form_field(game.field_edits, sample::PISTOL, "DNAM/jam_time", ScriptValue::num(jam_time));
  }
  // The player holds the pistol out.
  void arm_player() {
    // force_jam wants both an equipped weapon and weapon_out on the actor's entry, so both are set
    // up here.
    ASSERT_TRUE(sim::add_item_plain(game.sim, PLAYER_REF, sample::PISTOL, 1, {}));
    ASSERT_TRUE(sim::equip_item(game.sim, PLAYER_REF, sample::PISTOL, {}, false));
    actor_entry_mut(game, PLAYER_REF).weapon_out = true;
  }
  // Pairs of name and values let a whole event list be compared at once, order included.
  std::vector<std::pair<std::string, std::vector<ScriptValue>>> jip_events() {
    std::vector<std::pair<std::string, std::vector<ScriptValue>>> out;
    for (const auto& e : runs.jip_events) out.emplace_back(e.name, e.values);
    return out;
  }
};

TEST_F(ShowOffTimerTest, AWeaponJamsWithAGunTypeAndAPositiveJamTime) {
  struct Case {
    double type, jam;
    bool jams;
  };
  // The cases stand on both sides of the range 3 to 9. Type 9.9 still jams because the animation
  // code is an integer and drops the fraction, and a jam time that is zero, NaN or infinite is
  // refused.
  for (const Case c : {Case{2, 1, false}, Case{3, 0.5, true}, Case{9, 0.5, true}, Case{10, 0.5, false},
                       Case{5, 0, false}, Case{5, NAN, false}, Case{5, INFINITY, false}, Case{9.9, 1, true}}) {
    weapon(c.type, c.jam);
    EXPECT_EQ(weapon_can_jam(game, sample::PISTOL), c.jams) << c.type << " " << c.jam;
  }
}

TEST_F(ShowOffTimerTest, TheJamAnimationRaisesReloadAndActionOnce) {
  // Type 5 with a jam time of 0.5 is able to jam, so the refusal that follows comes from the actor
  // and not from the weapon's data.
  weapon(5, 0.5);
  EXPECT_EQ(call("forcejamanim"), num(0));  // the player holds no weapon out
  arm_player();
  // A time other than 0 shows that the start time is taken from the game's clock.
  game.time = 42;
  EXPECT_EQ(call("forcejamanim"), num(1));
  // The order is part of the check: the reload event comes before the action event, and the jam,
  // action 10, is reported as 9.
  const std::vector<std::pair<std::string, std::vector<ScriptValue>>> first{
      {"reloadweapon", {ScriptValue::ref(PLAYER_REF), ScriptValue::ref(sample::PISTOL)}},
      {"animaction", {ScriptValue::ref(PLAYER_REF), ScriptValue::num(9)}}};
  EXPECT_EQ(jip_events(), first);
  EXPECT_EQ(game.animation_states.at(PLAYER_REF).action, 10);
  EXPECT_EQ(game.animation_states.at(PLAYER_REF).start_time, 42);
  // Already jamming: nothing is raised again, and the answer stays 1.
  EXPECT_EQ(call("forceweaponjamanim", {}, PLAYER_REF), num(1));
  EXPECT_EQ(jip_events(), first);
  // After a reload (9) the jam counts as a change again.
  game.animation_states.at(PLAYER_REF).action = 9;
  runs.jip_events.clear();
  EXPECT_EQ(call("forcejamanim"), num(1));
  EXPECT_EQ(jip_events(), first);
  // A weapon that cannot jam, or a dead actor, changes nothing.
  runs.jip_events.clear();
  // Action 3 serves as a marker that both refused calls must leave in place.
  game.animation_states.at(PLAYER_REF).action = 3;
  weapon(5, 0);
  EXPECT_EQ(call("forcejamanim"), num(0));
  // With a jam time of 1 the weapon can jam again, so the next refusal comes from the dead flag
  // alone.
  weapon(5, 1);
  actor_entry_mut(game, PLAYER_REF).dead = true;
  EXPECT_EQ(call("forcejamanim"), num(0));
  EXPECT_TRUE(runs.jip_events.empty());
  EXPECT_EQ(game.animation_states.at(PLAYER_REF).action, 3);
}

TEST_F(ShowOffTimerTest, ActionEventsTakeTheirNumbersFromTheTable) {
  // Action by action from none: the event number each change raises.
  const std::pair<std::int8_t, double> expected[] = {{2, 2}, {11, 12}, {12, 13}, {13, 17}, {4, 4}};
  std::vector<double> raised;
  // The order of the pairs matters, because each action must differ from the one before it to
  // raise an event.
  for (const auto& [action, event] : expected) {
    AnimationState s;
    s.action = action;
    set_anim_action(game, testing::actors_sample::SETTLER_REF, s);
    // raise_on puts the actor at index 0 and the number at index 1. Action 11 reports 12 and
    // action 13 reports 17, so the two numberings part after the jam.
    EXPECT_EQ(runs.jip_events.back().values.at(1), ScriptValue::num(event)) << int(action);
  }
  // A reload (13) with no weapon anywhere raises no reload event.
  for (const auto& e : runs.jip_events) EXPECT_EQ(e.name, "animaction");
  // The same action again raises nothing.
  const std::size_t n = runs.jip_events.size();
  AnimationState same;
  same.action = 4;
  set_anim_action(game, testing::actors_sample::SETTLER_REF, same);
  EXPECT_EQ(runs.jip_events.size(), n);
}

TEST_F(ShowOffTimerTest, ExplosionDamageChangesOnlyDuringAHit) {
  EXPECT_EQ(call("getexplosionhitdamage"), num(-1));
  // The answer is 0 whether or not the damage changes, so the stored value has to be checked as
  // well.
  EXPECT_EQ(call("setexplosionhitdamage", {ScriptValue::num(5)}), num(0));
  EXPECT_FALSE(game.explosion_hit_damage);
  // A present value is what marks a hit as under way, so assigning one is enough to start it.
  game.explosion_hit_damage = 40;
  EXPECT_EQ(call("getexplosionhitdamage"), num(40));
  EXPECT_EQ(call("setexplosionhitdamage", {ScriptValue::num(12.5)}), num(0));
  EXPECT_EQ(call("getexplosionhitdamage"), num(12.5));
  EXPECT_EQ(call("setexplosionhitdamage", {ScriptValue::str("9")}), num(0));  // no number: 0
  EXPECT_EQ(call("getexplosionhitdamage"), num(0));
  EXPECT_EQ(call("getaddeditemrefshowoff"), CommandResult{ScriptValue::ref(0)});
  game.added_item_ref = 0xFE400002u;
  EXPECT_EQ(call("getaddeditemrefshowoff"), CommandResult{ScriptValue::ref(0xFE400002u)});
}

TEST_F(ShowOffTimerTest, StopHandlersAreRegisteredWithTheirOwner) {
  const ScriptValue handler = ScriptValue::ref(0x7001);
  const FormId settler = testing::actors_sample::SETTLER_REF;
  struct Case {
    std::vector<ScriptValue> args;
    std::optional<FormId> receiver;
    TimerHandlerEntry entry;  // the one registered
  };
  // Builds the expected entry from the two parts that vary. The event and the handler are the same
  // in all cases.
  const auto entry = [&](std::string filter, FormId owner) {
    return TimerHandlerEntry{TIMER_STOPPED, handler, std::move(filter), owner};
  };
  // NaN and text in the first argument both register. The number 3 in the name's place leaves the
  // filter empty, and without a fourth argument the receiver owns the entry.
  const std::vector<Case> cases{
      {{ScriptValue::num(NAN), handler}, settler, entry("", settler)},
      {{ScriptValue::str("x"), handler, ScriptValue::num(3)}, settler, entry("", settler)},
      // A fourth argument that names no reference gives the player.
      {{ScriptValue::num(1), handler, ScriptValue::str("T"), ScriptValue::num(0)}, settler, entry("t", PLAYER_REF)},
      {{ScriptValue::num(1), handler, ScriptValue::str("T"), ScriptValue::ref(0x1003)}, settler, entry("t", 0x1003)},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so the front entry is the one just registered.
    game.timer_handlers.clear();
    EXPECT_EQ(call("setonauxtimerstophandler", c.args, c.receiver), num(1));
    ASSERT_EQ(game.timer_handlers.size(), 1u);
    EXPECT_EQ(game.timer_handlers.front(), c.entry);
  }
  // Too few arguments register nothing; the same handler twice is kept
  // once; a removal, in any case of the name, takes it out, and a second
  // one finds nothing.
  game.timer_handlers.clear();
  EXPECT_EQ(call("setontimerstophandler", {ScriptValue::num(1)}), num(0));
  call("setontimerstophandler", {ScriptValue::num(1), handler, ScriptValue::str("MyTimer")});
  call("setonauxtimerstophandler", {ScriptValue::num(1), handler, ScriptValue::str("mytimer")});
  // Neither call had a receiver, so the player owns both, and the lower-cased names make them
  // twins that share one entry.
  EXPECT_EQ(game.timer_handlers, std::vector{entry("mytimer", PLAYER_REF)});
  EXPECT_EQ(call("setonauxtimerstophandler", {ScriptValue::num(0), handler, ScriptValue::str("MYTIMER")}), num(1));
  EXPECT_TRUE(game.timer_handlers.empty());
  EXPECT_EQ(call("setontimerstophandler", {ScriptValue::num(0), handler, ScriptValue::str("MyTimer")}), num(0));
}

}  // namespace
}  // namespace ziz::game
