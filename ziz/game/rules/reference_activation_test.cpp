/*
 * Checks what using a reference does, from two sides. The first half cooks a few scripts, calls
 * activate_reference and reads from three global counters which of them ran and what they were
 * handed. The second half places records of its own, calls default_activation directly and reads
 * the traces left in the game state, the log and the event log. Outcomes are mostly compared as
 * JSON text through one helper, so the order of keys and the form of numbers are checked as well.
 */
#include "ziz/game/rules/reference_activation.hpp"

#include <string>

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using testing::runs_sample::RUNS_A;
using testing::runs_sample::RUNS_B;
using testing::runs_sample::RUNS_C;

// Folds failure into the same string as success, so one comparison covers both and a failed call
// shows its message in the test output instead of reading an outcome that is not there.
std::string text(const Result<JsonValue>& outcome) {
  if (!outcome) return "error: " + outcome.error().message;
  return to_json_text(*outcome).value();
}

// ---- activate_reference ------------------------------------------------------------

constexpr FormId PRE_FORBID = 0x4401, PRE_SILENT = 0x4402, ON_ACTIVATE_EVENT = 0x4403, ROCK_SCRIPT = 0x4404,
                 RESPEC = 0x4405;

// The pre-activation handlers note the verdict they were handed: RunsA
// (forbidding) and RunsB (setting nothing) each append (verdict + 1) as a
// digit. The "OnActivate" handler and the blocks count in RunsC.
std::unique_ptr<testing::CookedGame> cooked_activation() {
  return testing::cooked_game_with_scripts(
      {
          {PRE_FORBID, "PreForbid",
           "scn PreForbid\nref who\nfloat blocks\nfloat allowed\nBegin Function {who, blocks, allowed}\n"
           "  set RunsA to RunsA * 10 + allowed + 1\n  SetFunctionValue 0\nEnd\n"},
          {PRE_SILENT, "PreSilent",
           "scn PreSilent\nref who\nfloat blocks\nfloat allowed\nBegin Function {who, blocks, allowed}\n"
           "  set RunsB to RunsB * 10 + allowed + 1\nEnd\n"},
          {ON_ACTIVATE_EVENT, "OnActivateEvent",
           "scn OnActivateEvent\nref target\nref who\nBegin Function {target, who}\n  set RunsC to RunsC + 1000\nEnd\n"},
          {ROCK_SCRIPT, "RockScript", "scn RockScript\nBegin GameMode\n  set RunsC to RunsC + 1\nEnd\n"},
          {RESPEC, "VCG04ActivatorScript", "scn VCG04ActivatorScript\nBegin GameMode\n  set RunsC to RunsC + 1\nEnd\n"},
      },
      [](snap::GameData& data) {
        // Both sources are written with a GameMode block, whose event is changed here to
        // OnActivate. This relies on the wanted block being the first one in its script. Only
        // ROCK_SCRIPT is attached to the rock; RESPEC waits for the test that swaps it in.
        for (FormId s : {ROCK_SCRIPT, RESPEC}) data.scripts[data.script_index.at(s)].body.blocks[0].event = BLOCK_ON_ACTIVATE;
        data.base_scripts[sample::ROCK] = ROCK_SCRIPT;
        data.script_library.block_names[BLOCK_ON_ACTIVATE] = "OnActivate";
      });
}

// The cooked game must be declared before g, because g is made from it and members are built in
// declaration order. Some tests change cooked->data after g exists and expect the next activation
// to see the change.
class Activate : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = cooked_activation();
  Game g = cooked->new_game();

  float global(FormId id) { return sim::global_value(g.sim, id).value(); }
  // Puts a handler straight into the game's list. The lower-case key is taken before the name is
  // moved away; the other way round it would be made from a moved-from string. Each handler takes
  // the next serial of the game's own counter.
  void handler(std::string name, FormId callable, std::int32_t priority = 1) {
    EventHandler h;
    h.key = ascii_lowercase(name);
    h.name = std::move(name);
    h.callable = ScriptValue::ref(callable);
    h.serial = ++g.event_handler_serial;
    h.priority = priority;
    g.event_handlers.push_back(std::move(h));
  }
};

// The forbidding handler has priority 5 and is handed 1 (allowed), so RunsA becomes 0 * 10 + 1 + 1
// = 2. Its value 0 is the verdict handed on, so RunsB becomes 0 * 10 + 0 + 1 = 1. The silent
// handler sets no value, which leaves the verdict forbidden.
TEST_F(Activate, APreActivationHandlerForbidsOnlyWithAValueItSet) {
  handler("ShowOff:OnPreScriptedActivate", PRE_SILENT);
  handler("ShowOff:OnPreScriptedActivate", PRE_FORBID, 5);  // higher priority: runs first
  handler("ShowOff:OnPreScriptedActivate", 0x99);          // no function script: reported, no verdict
  handler("OnActivate", ON_ACTIVATE_EVENT);
  // A waiting activation of another pair: it is no repeat of the one below, and a prevented use
  // has to leave it untouched.
  const PendingActivation pending{sample::RAIDER_REF, sample::CHEST_REF, 0};
  g.pending_activation = pending;

  EXPECT_EQ(text(activate_reference(g, PLAYER_REF, sample::ROCK_REF, ActivateMode::RunBlocks)),
            R"({"result":"prevented"})");
  EXPECT_EQ(global(RUNS_A), 2.0f);  // handed "allowed"
  EXPECT_EQ(global(RUNS_B), 1.0f);  // still ran, handed "forbidden"
  EXPECT_EQ(global(RUNS_C), 0.0f);  // no event, no block
  EXPECT_EQ(g.pending_activation, pending);
  EXPECT_TRUE(g.current_event_names.empty());
  EXPECT_FALSE(g.last_activators.contains(sample::ROCK_REF));

  // Without the forbidding handler the activation goes on: the event, then the block.
  g.event_handlers.erase_if([](const EventHandler& h) { return h.callable == ScriptValue::ref(PRE_FORBID); });
  EXPECT_EQ(text(activate_reference(g, PLAYER_REF, sample::ROCK_REF, ActivateMode::RunBlocks)),
            R"({"result":"script","ran":true})");
  // The earlier digit 1 is still there and the handler is now handed 1, so 1 * 10 + 1 + 1 = 12.
  EXPECT_EQ(global(RUNS_B), 12.0f);
  // The event handler adds 1000 and the block adds 1, so 1001 means that each ran once.
  EXPECT_EQ(global(RUNS_C), 1001.0f);
  // The activator is noted only now: the prevented use above left no entry for the rock.
  EXPECT_EQ(g.last_activators.at(sample::ROCK_REF), PLAYER_REF);
}

TEST_F(Activate, TheBlocksRunOnlyWhenAskedAndTheDefaultOtherwise) {
  EXPECT_EQ(text(activate_reference(g, PLAYER_REF, sample::ROCK_REF, ActivateMode::Default)),
            R"({"result":"activated"})");
  EXPECT_EQ(global(RUNS_C), 0.0f);
  // The count comes from the default activation, so it shows that this path was really taken and
  // the block was not merely skipped.
  EXPECT_EQ(g.activation_counts.at(sample::ROCK_REF), 1u);
  // No script: the default activation, whatever the mode.
  EXPECT_EQ(text(activate_reference(g, PLAYER_REF, sample::CHEST_REF, ActivateMode::RunBlocks)),
            R"({"result":"locked","level":50})");
}

TEST_F(Activate, ADestroyedDoorRaisesTheEventThenRefuses) {
  handler("OnActivate", ON_ACTIVATE_EVENT);
  // Retyping the rock keeps its script, so there is still a block that could run; if it did, the
  // total below would be 1001.
  cooked->data.record_types[sample::ROCK] = testing::sig("DOOR");
  actor_entry_mut(g, sample::ROCK_REF).destroyed = true;
  EXPECT_TRUE(target_destroyed(g, sample::ROCK_REF));
  EXPECT_EQ(text(activate_reference(g, PLAYER_REF, sample::ROCK_REF, ActivateMode::RunBlocks)),
            R"({"result":"destroyed"})");
  EXPECT_EQ(global(RUNS_C), 1000.0f);  // the event, not the block

  // Destroyed only counts for activators, terminals and doors, and needs an entry.
  cooked->data.record_types[sample::ROCK] = testing::sig("STAT");
  // The rock's entry still says destroyed. Only the type has changed, so the answer comes from the
  // type.
  EXPECT_FALSE(target_destroyed(g, sample::ROCK_REF));
  EXPECT_FALSE(target_destroyed(g, sample::CHEST_REF));
}

TEST_F(Activate, TheRespecTweakSkipsTheOfferBeforeItsBlockRuns) {
  // Changing the base's script after the game was made is enough, since the script is looked up
  // when the rock is used.
  cooked->data.base_scripts[sample::ROCK] = RESPEC;
  g.tweaks.bDisableCharacterRespec = true;
  ziz::testing::CapturingSink sink;
  EXPECT_EQ(text(activate_reference(g, PLAYER_REF, sample::ROCK_REF, ActivateMode::RunBlocks)),
            R"({"result":"respec skipped"})");
  EXPECT_EQ(global(RUNS_C), 0.0f);
  const auto logged = sink.events("ziz_game::activation", log::Level::info);
  // The skip is logged once, and nothing else is logged at this level on the activation channel.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].message, "respec: 0x00001003's offer to remake the character skipped (tweak)");

  g.tweaks.bDisableCharacterRespec = false;
  EXPECT_EQ(text(activate_reference(g, PLAYER_REF, sample::ROCK_REF, ActivateMode::RunBlocks)),
            R"({"result":"script","ran":true})");
  // The skipped use added nothing, so the same call with the tweak off brings the counter from 0
  // to 1.
  EXPECT_EQ(global(RUNS_C), 1.0f);
}

TEST_F(Activate, AWaitingActivationOfTheSamePairIsRepeated) {
  handler("OnActivate", ON_ACTIVATE_EVENT);
  // The same actor and target as in the call below, with state 0; the repeat moves the state to 1.
  g.pending_activation = {PLAYER_REF, sample::ROCK_REF, 0};
  const std::size_t events = g.event_log.size();
  EXPECT_EQ(text(activate_reference(g, PLAYER_REF, sample::ROCK_REF, ActivateMode::Default)),
            R"({"result":"npc door"})");
  EXPECT_EQ(global(RUNS_C), 0.0f);  // neither the event nor the default activation
  EXPECT_EQ(g.pending_activation.state, 1);
  ASSERT_EQ(g.event_log.size(), events + 1);
  // The event's first field is the outcome text. It is empty here because the default activation
  // did not run and there is no outcome to record.
  EXPECT_EQ(g.event_log.back().event, GameEvent(event::ReferenceActivated{std::nullopt, sample::ROCK_REF, PLAYER_REF}));
  EXPECT_FALSE(g.activation_counts.contains(sample::ROCK_REF));

  // Another actor, or the block mode, is no repeat.
  EXPECT_EQ(text(activate_reference(g, sample::RAIDER_REF, sample::ROCK_REF, ActivateMode::Default)),
            R"({"result":"activated"})");
  // The raider's use raised the event once. The player's repeat had added nothing, so the total is
  // 1000.
  EXPECT_EQ(global(RUNS_C), 1000.0f);
}

// ---- default_activation -------------------------------------------------------------

using testing::DataGame;
using testing::DataParts;

// Numbers from 0xC100 are bases and forms, those from 0xC010 are placed references. Each lock is
// named after its level, and 101 lies one above the highest level that gives experience.
constexpr FormId WHEEL_BASE = 0xC100, PUMP_BASE = 0xC101, WATER = 0xC102;
constexpr FormId WHEEL = 0xC010, PUMP = 0xC011, PILE = 0xC012;
constexpr FormId LOCK_0 = 0xC020, LOCK_30 = 0xC021, LOCK_60 = 0xC022, LOCK_100 = 0xC023, LOCK_101 = 0xC024;

snap::BaseRecord activator(FormId id) {
  snap::BaseRecord r;
  r.form_id = id;
  r.signature = testing::sig("ACTI");
  r.data = snap::BaseActivator{};
  return r;
}

DataParts default_parts() {
  DataParts p;
  // The simulation and the game data keep their own type tables, so each base is entered in both.
  for (FormId base : {WHEEL_BASE, PUMP_BASE}) {
    p.sim.bases.insert_or_assign(base, activator(base));
    p.sim.form_types.insert_or_assign(base, testing::sig("ACTI"));
    p.set_type(base, "ACTI");
  }
  // Being in this set is what keeps the pump from toggling; the wheel is left out and toggles.
  p.data.unanimated_activators.insert(PUMP_BASE);
  p.set_type(sample::RAIDER, "NPC_");
  // The one pick-lock reward the game sets; the others take their defaults.
  p.sim.settings.insert_or_assign("ixprewardpicklockhard", snap::Setting(std::in_place_index<1>, 11));
  p.data.water_objects.insert_or_assign(PUMP_BASE, WATER);
  p.place(WHEEL, WHEEL_BASE, "REFR", sample::CELL);
  p.place(PUMP, PUMP_BASE, "REFR", sample::CELL);
  // An ordinary placed rock. It becomes an ash pile only when a test gives its entry a source.
  p.place(PILE, sample::ROCK, "REFR", sample::CELL);
  const std::pair<FormId, std::uint8_t> locks[] = {{LOCK_0, 0}, {LOCK_30, 30}, {LOCK_60, 60}, {LOCK_100, 100},
                                                   {LOCK_101, 101}};
  // Every lock takes the same key item, so a test can open them all by holding that one item.
  for (auto [ref, level] : locks) p.place(ref, sample::CHEST, "REFR", sample::CELL).set_lock(snap::RefLock{level, sample::STIMPAK, false});
  return p;
}

class DefaultActivation : public ::testing::Test {
 protected:
  // The parts are handed over complete, and g refers into d, which therefore has to be declared
  // first.
  DataGame d{default_parts()};
  Game& g = d.game;
};

TEST_F(DefaultActivation, TheFallenAndAshPilesOpenTheirInventories) {
  ActorEntry& raider = actor_entry_mut(g, sample::RAIDER_REF);
  EXPECT_EQ(text(default_activation(g, PLAYER_REF, sample::RAIDER_REF)),
            R"({"result":"talk","actor":"0x00001001"})");
  EXPECT_EQ(g.talk_requests, std::vector<FormId>{sample::RAIDER_REF});

  // The last two KnockOut values decide the outcome. The fifth is set when the actor is getting up
  // and the sixth says whether a push put him down. Only a pushed actor who is not getting up can
  // be looted.
  struct Case {
    bool dead;
    std::optional<KnockOut> knocked;
    const char* outcome;
  };
  const Case cases[] = {
      {true, std::nullopt, R"({"result":"opened_container","container":"0x00001001"})"},
      {false, KnockOut{KnockOutCause::Essential, 1, std::nullopt, false, std::nullopt, true},
       R"({"result":"opened_container","container":"0x00001001"})"},
      // Getting up, or down without a push, is no looting.
      {false, KnockOut{KnockOutCause::Essential, 1, std::nullopt, false, 5.0, true},
       R"({"result":"talk","actor":"0x00001001"})"},
      {false, KnockOut{KnockOutCause::Essential, 1, std::nullopt, false, std::nullopt, false},
       R"({"result":"talk","actor":"0x00001001"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    // Both fields are written in every round, because the same raider is reused and a leftover
    // death would hide the knock-out cases.
    raider.dead = c.dead;
    raider.knocked_out = c.knocked;
    EXPECT_EQ(text(default_activation(g, PLAYER_REF, sample::RAIDER_REF)), c.outcome);
  }
  EXPECT_EQ(g.activating_actors, std::vector<FormId>{PLAYER_REF});  // once however often

  // The pile opens its source's inventory even when the source is gone.
  actor_entry_mut(g, PILE).ash_pile_source = 0xDEAD;
  ziz::testing::CapturingSink sink;
  EXPECT_EQ(text(default_activation(g, sample::RAIDER_REF, PILE)),
            R"({"result":"opened_container","container":"0x0000DEAD"})");
  ASSERT_EQ(sink.events("ziz_game::activation", log::Level::info).size(), 1u);
  EXPECT_EQ(sink.events("ziz_game::activation", log::Level::info)[0].message,
            "activate: the pile 0x0000C012 opens the inventory of 0x0000DEAD");
  // One request from the first call and one from each of the two talk cases make three. Unlike the
  // list of activating actors, this one keeps repeats.
  EXPECT_EQ(g.talk_requests.size(), 3u);  // the raider's own activation asks for no talk
}

// The results are base reward times 1.5: 20 gives 30, 40 gives 60, the set 11 gives 16.5 and so
// 17, and 60 gives 90. Level 101 is above the last step and gives nothing, although the lock still
// opens.
TEST_F(DefaultActivation, PickedLocksGiveExperienceByLevel) {
  g.pick_lock_xp_mult = 1.5f;
  ASSERT_TRUE(sim::add_item_plain(g.sim, PLAYER_REF, sample::STIMPAK, 1, {}));  // the key
  struct Case {
    FormId lock;
    double xp;
  };
  const Case cases[] = {{LOCK_0, 30}, {LOCK_30, 60}, {LOCK_60, 17} /* 16.5 rounds away from zero */,
                        {LOCK_100, 90}, {LOCK_101, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.lock);
    // Experience adds up over the rounds, so each round compares with its own starting value.
    const double before = g.player.xp;
    const Result<JsonValue> outcome = default_activation(g, PLAYER_REF, c.lock);
    ASSERT_TRUE(outcome);
    EXPECT_NE(text(outcome).find(R"("unlocked_with":"0x00000103")"), std::string::npos) << text(outcome);
    EXPECT_EQ(g.player.xp - before, c.xp);
  }
  // An open lock gives nothing more.
  const double before = g.player.xp;
  // This lock was opened with the key in the loop above, so the outcome no longer names a key.
  EXPECT_EQ(text(default_activation(g, PLAYER_REF, LOCK_30)), R"({"result":"opened_container","container":"0x0000C021"})");
  EXPECT_EQ(g.player.xp, before);
}

TEST_F(DefaultActivation, AnActivatedActivatorTogglesUnlessListed) {
  ziz::testing::CapturingSink sink;
  EXPECT_EQ(text(default_activation(g, PLAYER_REF, WHEEL)), R"({"result":"activated"})");
  EXPECT_TRUE(g.sim.live_ref(WHEEL)->open);
  EXPECT_EQ(text(default_activation(g, PLAYER_REF, WHEEL)), R"({"result":"activated"})");
  EXPECT_FALSE(g.sim.live_ref(WHEEL)->open);
  // One request per toggle; this is read before the pump is used.
  ASSERT_EQ(g.group_request_history.size(), 2u);
  EXPECT_EQ(g.group_request_history[0].group, 0xFF00);  // no "Open" group in this game
  EXPECT_EQ(g.group_request_history[1].name, std::optional<std::string>("Close"));
  EXPECT_EQ(g.activation_counts.at(WHEEL), 2u);

  // The listed pump keeps its state but counts, and the player drinks from it.
  g.time = 42;
  EXPECT_EQ(text(default_activation(g, PLAYER_REF, PUMP)), R"({"result":"activated"})");
  EXPECT_FALSE(g.sim.live_ref(PUMP)->open);
  EXPECT_EQ(g.activation_counts.at(PUMP), 1u);
  // The drink time is noted even though the water turns out to have no effect to apply.
  EXPECT_EQ(g.last_drink_time, std::optional<double>(42));
  const auto logged = sink.events("ziz_game::game", log::Level::info);
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().message, "drink: 0x0000C011's water 0x0000C102 has no actor effect");

  // Each activation is in the event log with its outcome.
  const auto* last = g.event_log.back().event.as<event::ReferenceActivated>();
  // The lookup gives null when the last event is of another kind, so this has to stop the test
  // before the pointer is read.
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(*last, (event::ReferenceActivated{R"({"result":"activated"})", PUMP, PLAYER_REF}));
  // The target is stored as a signed number, hence the cast.
  EXPECT_EQ(g.last_activations.at(PLAYER_REF).first, static_cast<std::int32_t>(PUMP));
}

TEST_F(DefaultActivation, PickedUpItemsAreReportedAndWorldErrorsPassedOn) {
  EXPECT_EQ(text(default_activation(g, PLAYER_REF, sample::PISTOL_REF)),
            R"({"result":"picked_up","item":"0x00000100","count":5,"owner":"0x00000014"})");
  bool added = false;
  // The whole log is searched because picking up an item records more than this one event, and its
  // position is not what is being tested.
  for (const LoggedEvent& e : g.event_log)
    if (const auto* a = e.event.as<event::ItemsAdded>()) added = *a == event::ItemsAdded{PLAYER_REF, sample::PISTOL, 5, false};
  EXPECT_TRUE(added);

  const Result<JsonValue> missing = default_activation(g, PLAYER_REF, 0xDEAD);
  ASSERT_FALSE(missing);
  // Only the presence of a message is checked, so its wording can change freely.
  EXPECT_FALSE(missing.error().message.empty());
}

TEST(DefaultActivationDoors, OnlyThePlayersTravelAttachesCells) {
  constexpr FormId DOOR_BASE = 0xC200, FRONT = 0xC210, BACK = 0xC211;
  DataParts p;
  snap::BaseRecord door;
  door.form_id = DOOR_BASE;
  door.signature = testing::sig("DOOR");
  door.data = snap::BaseDoor{};
  p.sim.bases.insert_or_assign(DOOR_BASE, door);
  p.sim.form_types.insert_or_assign(DOOR_BASE, testing::sig("DOOR"));
  p.set_type(DOOR_BASE, "DOOR");
  // Only the front door leads anywhere: it is in the sample cell and its teleport names the back
  // door in the interior.
  p.place(FRONT, DOOR_BASE, "REFR", sample::CELL).extras.edit().teleport =
      snap::RefTeleport{BACK, {1, 2, 3}, {0, 0, 1}, true};
  p.place(BACK, DOOR_BASE, "REFR", sample::INTERIOR);
  DataGame d(p);
  Game& g = d.game;
  const char* trip =
      R"({"result":"teleported","to_door":"0x0000C211","cell":"0x00002002","pos":[1.0,2.0,3.0],"rot":[0.0,0.0,1.0]})";

  // The raider has to go first. The player's trip attaches the interior, after which the check
  // that the raider's did not would fail.
  EXPECT_EQ(text(default_activation(g, sample::RAIDER_REF, FRONT)), trip);
  EXPECT_TRUE(g.moved.contains(sample::RAIDER_REF));
  EXPECT_FALSE(g.attached_cells.contains(sample::INTERIOR));
  EXPECT_FALSE(g.entered_cell);

  EXPECT_EQ(text(default_activation(g, PLAYER_REF, FRONT)), trip);
  EXPECT_TRUE(g.attached_cells.contains(sample::INTERIOR));
  EXPECT_EQ(g.entered_cell, std::optional<FormId>(sample::INTERIOR));  // the door lets him in
  // The door noted is the one the player used, not the one he came out of.
  EXPECT_EQ(g.last_exterior_door, std::optional<FormId>(FRONT));
}

}  // namespace
}  // namespace ziz::game
