/*
 * Runs small compiled script functions as handlers and reads what they did from two globals. RunsA
 * gathers decimal digits or a count, so one number shows which handlers ran and in what order;
 * RunsB keeps a reference that was handed over. The tests cover the weapon draw guard, the
 * pre-activation verdict, item use, image space modifiers and the timer handlers.
 */
#include "ziz/game/rules/action_events.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/effect_ops.hpp"
#include "ziz/game/runs/event_commands.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using script::EventRequest;
using testing::runs_sample::RUNS_A;
using testing::runs_sample::RUNS_B;

constexpr FormId FN_WEAPON = 0x4901, FN_ALLOW = 0x4902, FN_FORBID = 0x4903, FN_NO_VALUE = 0x4904,
                 FN_REMOVER = 0x4905, FN_COUNT = 0x4906, FN_TIMER_ONE = 0x4907, FN_TIMER_TWO = 0x4908;
constexpr FormId MODIFIER = 0x4A01, OTHER_MODIFIER = 0x4A02;
constexpr const char* ALT = "ShowOff:OnPreActivateInventoryItemAlt";

// Each pre-activation handler appends a digit to RunsA: its own, plus 1
// when it was told the use is still allowed; RunsB keeps the temporary
// reference it was handed.
std::string pre_activation(const char* name, int digit, const char* tail) {
  // The braces are doubled because this is a format string. If the digit 3 runs while the use is
  // allowed, RunsA becomes 0 * 10 + 3 + 1 = 4; the digit 1 after a refusal then makes it 4 * 10 +
  // 1 + 0 = 41.
  return fmt::format(
      "scn {}\nref item\nref temp\nint allowed\nint a\nint b\nBegin Function {{item, temp, allowed, a, b}}\n"
      "  set RunsA to RunsA * 10 + {} + allowed\n  set RunsB to temp\n{}End\n",
      name, digit, tail);
}

class ActionEvents : public ::testing::Test {
 protected:
  // Must stay declared before g, whose initialiser creates its game from it.
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({
      {FN_WEAPON, "FnWeapon",
       "scn FnWeapon\nref w\nBegin Function {w}\n  set RunsA to RunsA + 1\n  set RunsB to w\nEnd\n"},
      {FN_ALLOW, "FnAllow", pre_activation("FnAllow", 1, "")},
      {FN_FORBID, "FnForbid", pre_activation("FnForbid", 3, "  SetFunctionValue 0\n")},
      {FN_NO_VALUE, "FnNoValue", pre_activation("FnNoValue", 5, "")},
      {FN_REMOVER, "FnRemover",
       pre_activation("FnRemover", 7, "  RemoveEventHandler \"ShowOff:OnPreActivateInventoryItemAlt\" FnForbid\n")},
      {FN_COUNT, "FnCount", "scn FnCount\nref m\nBegin Function {m}\n  set RunsA to RunsA + 1\nEnd\n"},
      {FN_TIMER_ONE, "FnTimerOne",
       "scn FnTimerOne\nstring_var s\nref r\nBegin Function {s, r}\n  set RunsA to RunsA * 10 + 1\nEnd\n"},
      {FN_TIMER_TWO, "FnTimerTwo",
       "scn FnTimerTwo\nstring_var s\nref r\nBegin Function {s, r}\n  set RunsA to RunsA * 10 + 2\n"
       "  set RunsB to r\nEnd\n"},
  });
  Game g = [this] {
    Game game = cooked->new_game();
    // A low limit, so that a runaway script ends soon.
    game.config.step_limit = 1000;
    return game;
  }();

  float global(FormId id) { return sim::global_value(g.sim, id).value(); }
  void reset_globals() {
    ASSERT_TRUE(sim::set_global(g.sim, RUNS_A, 0));
    ASSERT_TRUE(sim::set_global(g.sim, RUNS_B, 0));
  }
  // Registers through the event command instead of writing to the handler list, so filters and
  // priority are read as they would be for a command.
  void handle(std::string event, FormId fn, EventRequest::Filters filters = {}) {
    ASSERT_TRUE(event_command(g, EventRequest{EventRequest::SetHandler{std::move(event), ScriptValue::ref(fn),
                                                                       std::move(filters), false}},
                              "Test", nullptr));
  }
  // Counts the logged events with this code, so a test can tell that something was recorded once
  // or not at all.
  std::size_t logged(std::uint32_t code) const {
    return static_cast<std::size_t>(
        std::ranges::count_if(g.event_log, [&](const LoggedEvent& e) { return e.event.code() == code; }));
  }
};

TEST_F(ActionEvents, WeaponDrawnOnceUntilHolstered) {
  const FormId actor = sample::ROCK_REF;  // no inventory: no equipped weapon
  fire_on_weapon_unholster(g, actor);     // no handler yet: the draw is still remembered
  EXPECT_TRUE(g.unholster_guard.contains(actor));
  handle("ShowOff:OnWeaponUnholster", FN_WEAPON);
  // The handler is there now, but the entry left by the first call still blocks the event.
  fire_on_weapon_unholster(g, actor);
  EXPECT_EQ(global(RUNS_A), 0);

  g.unholster_guard.clear();
  // Two draws with no holstering between them make one run.
  fire_on_weapon_unholster(g, actor);
  fire_on_weapon_unholster(g, actor);
  EXPECT_EQ(global(RUNS_A), 1);
  EXPECT_EQ(global(RUNS_B), 0);  // no weapon at all

  // An action other than holstering lets the entry last to the end of its tick.
  g.tick = 9;
  // The entry's tick equals the current one, so it has not expired and still blocks.
  g.unholster_guard[actor] = 9;
  fire_on_weapon_unholster(g, actor);
  EXPECT_EQ(global(RUNS_A), 1);
  g.tick = 10;
  // With nothing equipped, the remembered weapon is what the handler must receive. The tick is now
  // past the entry's 9, so the event is raised again.
  actor_entry_mut(g, actor).drawn_weapon = sample::PISTOL;
  fire_on_weapon_unholster(g, actor);
  EXPECT_EQ(global(RUNS_A), 2);
  EXPECT_EQ(global(RUNS_B), static_cast<float>(sample::PISTOL));  // the weapon remembered
  // The expired entry was replaced by one without a tick, which blocks until something removes it.
  EXPECT_FALSE(g.unholster_guard.at(actor).has_value());

  // A weapon already out raises nothing and leaves the guard alone.
  g.unholster_guard.clear();
  // The check for a weapon already out comes before the guard is touched, so no entry may appear.
  actor_entry_mut(g, actor).weapon_out = true;
  fire_on_weapon_unholster(g, actor);
  EXPECT_EQ(global(RUNS_A), 2);
  EXPECT_FALSE(g.unholster_guard.contains(actor));
}

// Each case starts with no handlers and zeroed globals, and checks the verdict, the digits and
// that the state set aside for the run is back in place.
TEST_F(ActionEvents, PreActivationHandlersDecideInTurn) {
  struct Handler {
    FormId fn;
    double priority = 1;
    std::optional<FormId> first;  // a filter on the item
  };
  struct Case {
    const char* what;
    std::vector<Handler> handlers;  // registered in this order
    bool allowed;
    float digits;  // RunsA
  };
  // The digits show order and verdict together. A body that sets no value gives 5 + 1 = 6, and the
  // next handler, still told the use is allowed, makes it 6 * 10 + 1 + 1 = 62. In the last case 7
  // + 1 = 8 stands alone, because the forbidding handler was removed before its turn.
  const Case cases[] = {
      {"one that allows", {{FN_ALLOW}}, true, 2},
      {"a body that sets no value does not forbid", {{FN_NO_VALUE}, {FN_ALLOW}}, true, 62},
      {"a forbidding one, and the next sees it", {{FN_FORBID}, {FN_ALLOW}}, false, 41},
      {"the larger priority first", {{FN_ALLOW}, {FN_FORBID, 5}}, false, 41},
      {"filtered out", {{FN_FORBID, 1, sample::PISTOL}, {FN_ALLOW}}, true, 2},
      {"filtered in", {{FN_FORBID, 1, sample::STIMPAK}}, false, 4},
      {"removed by an earlier handler", {{FN_REMOVER}, {FN_FORBID}}, true, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.event_handlers.clear();
    reset_globals();
    for (const Handler& h : c.handlers) {
      EventRequest::Filters filters;
      // Priority 1 is not passed on, so these cases also cover a registration that names no
      // priority.
      if (h.priority != 1) filters.emplace_back(ScriptValue::str("priority"), ScriptValue::num(h.priority));
      if (h.first) filters.emplace_back(ScriptValue::str("first"), ScriptValue::ref(*h.first));
      handle(ALT, h.fn, filters);
    }
    // A recognisable value, to show that the event puts back the pending activation it set aside.
    const PendingActivation pending{sample::RAIDER_REF, sample::DOOR_REF, 1};
    g.pending_activation = pending;
    EXPECT_EQ(fire_on_pre_activate_inventory_item(g, sample::RAIDER_REF, sample::STIMPAK), c.allowed);
    EXPECT_EQ(global(RUNS_A), c.digits);
    EXPECT_FALSE(g.pre_activation_guard);
    EXPECT_TRUE(g.current_event_names.empty());
    EXPECT_EQ(g.pending_activation, pending);
    // Asking again for the same actor and item must give the reference the handler received.
    EXPECT_EQ(global(RUNS_B), static_cast<float>(temp_inventory_ref(g, sample::RAIDER_REF, sample::STIMPAK).value()));
  }

  // While the event runs, a use inside a handler asks no one.
  reset_globals();
  // The last case left a handler registered, so the untouched RunsA is due to the guard and not to
  // an empty list.
  g.pre_activation_guard = true;
  EXPECT_TRUE(fire_on_pre_activate_inventory_item(g, sample::RAIDER_REF, sample::STIMPAK));
  EXPECT_EQ(global(RUNS_A), 0);
}

TEST_F(ActionEvents, UsingAnItem) {
  auto count = [&] { return sim::item_count(g.sim, PLAYER_REF, sample::STIMPAK).value(); };
  // Clears whatever the player carries at the start, so the counts below begin at exactly two.
  if (count() > 0) { ASSERT_TRUE(sim::remove_item(g.sim, PLAYER_REF, sample::STIMPAK, count())); }
  ASSERT_TRUE(sim::add_item(g.sim, PLAYER_REF, sample::STIMPAK, 2, sim::AddCondition::keep()));

  // No handler: taken and used without asking.
  ASSERT_TRUE(use_inventory_item(g, PLAYER_REF, sample::STIMPAK, 0));
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(logged(14), 1u);

  handle(ALT, FN_FORBID);
  // A refusal is a successful result with nothing in it; the item count and the log stay as they
  // were.
  const auto forbidden = use_inventory_item(g, PLAYER_REF, sample::STIMPAK, 0);
  ASSERT_TRUE(forbidden);
  EXPECT_FALSE(forbidden->has_value());
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(logged(14), 1u);

  g.event_handlers.clear();
  // This takes the last one, so the next call finds nothing to remove and must fail with the text
  // that names the actor and the item.
  ASSERT_TRUE(use_inventory_item(g, PLAYER_REF, sample::STIMPAK, 0));
  const auto none = use_inventory_item(g, PLAYER_REF, sample::STIMPAK, 0);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, fmt::format("{} carries no {}", form_label(g.data, PLAYER_REF),
                                              form_label(g.data, sample::STIMPAK)));
  EXPECT_EQ(logged(14), 2u);
  // An unknown actor fails in the removal itself, before the check for an empty inventory.
  EXPECT_FALSE(use_inventory_item(g, 0x999999, sample::STIMPAK, 0));  // the world's own error
}

// Instances are limited per modifier and the oldest is dropped first, while a removal takes out
// the instances of one modifier together.
TEST_F(ActionEvents, ImageSpaceModifiers) {
  handle("OnApplyIMOD", FN_COUNT);
  fire_on_apply_imod(g, MODIFIER);
  EXPECT_EQ(global(RUNS_A), 1);
  // Marks the first instance, so the test can see when it is the one dropped.
  g.image_modifiers[0].elapsed = 99;  // the oldest instance
  fire_on_apply_imod(g, OTHER_MODIFIER);
  // With the first one this makes 1 + 63 = 64 instances; the other modifier does not count towards
  // them, so the marked one is still there.
  for (int i = 0; i < 63; ++i) fire_on_apply_imod(g, MODIFIER);
  const auto instances = [&](FormId m) { return std::ranges::count(g.image_modifiers, m, &ImageModifierEntry::modifier); };
  EXPECT_EQ(instances(MODIFIER), 64);
  EXPECT_EQ(g.image_modifiers[0].elapsed, 99);
  fire_on_apply_imod(g, MODIFIER);  // the 65th: the oldest goes
  EXPECT_EQ(instances(MODIFIER), 64);
  EXPECT_EQ(instances(OTHER_MODIFIER), 1);
  // The marked instance stood first, so the other modifier moves to the front once it is gone.
  EXPECT_EQ(g.image_modifiers[0].modifier, OTHER_MODIFIER);
  // One for each application: 1 + 1 + 63 + 1 = 66. Dropping the oldest takes none back.
  EXPECT_EQ(logged(61), 66u);

  // Removing: one event per instance, one game event.
  g.event_handlers.clear();
  // Three instances, not all adjacent, so the removal has to search the whole list and leave the
  // other modifier in place.
  g.image_modifiers = {{MODIFIER, 0}, {OTHER_MODIFIER, 0}, {MODIFIER, 0}, {MODIFIER, 0}};
  handle("OnRemoveIMOD", FN_COUNT);
  reset_globals();
  EXPECT_TRUE(fire_on_remove_imod(g, MODIFIER));
  EXPECT_EQ(global(RUNS_A), 3);
  EXPECT_EQ(g.image_modifiers, (std::vector<ImageModifierEntry>{{OTHER_MODIFIER, 0}}));
  EXPECT_EQ(logged(62), 1u);
  // With no instance left it returns false, and neither a handler nor the log sees anything.
  EXPECT_FALSE(fire_on_remove_imod(g, MODIFIER));
  EXPECT_EQ(global(RUNS_A), 3);
  EXPECT_EQ(logged(62), 1u);
}

TEST_F(ActionEvents, AuxTimerStopHandlers) {
  const auto stop = [](const char* name, FormId fn, FormId owner) {
    return TimerHandlerEntry{TIMER_STOPPED, ScriptValue::ref(fn), name, owner};
  };
  // Only the first, third and last entries match the event, the owner and the name. The third
  // fails, so the digits are 1 and then 1 * 10 + 2 = 12, in registration order.
  g.timer_handlers = {
      stop("timer", FN_TIMER_ONE, sample::ROCK_REF),
      stop("timer2", FN_TIMER_ONE, sample::ROCK_REF),  // names compare whole
      stop("timer", 0x99, sample::ROCK_REF),           // no function: reported, the rest run
      stop("timer", FN_TIMER_ONE, sample::RAIDER_REF),
      TimerHandlerEntry{TIMER_STARTED, ScriptValue::ref(FN_TIMER_ONE), "timer", sample::ROCK_REF},
      stop("timer", FN_TIMER_TWO, sample::ROCK_REF),
  };
  run_aux_timer_stop_handlers(g, sample::ROCK_REF, "timer");
  EXPECT_EQ(global(RUNS_A), 12);
  // The second argument handed to a timer handler is the reference that owns the timer.
  EXPECT_EQ(global(RUNS_B), static_cast<float>(sample::ROCK_REF));
  const auto failure = std::ranges::find_if(g.event_log, [](const LoggedEvent& e) {
    const auto* f = e.event.as<event::ScriptFailure>();
    return f != nullptr && f->source == "aux timer stop handler";
  });
  EXPECT_NE(failure, g.event_log.end());
}

// The start handlers are their own list: the stop list does not run, a
// failing first handler is reported under its own label and the rest run.
TEST_F(ActionEvents, AuxTimerStartHandlers) {
  const auto start = [](const char* name, FormId fn, FormId owner) {
    return TimerHandlerEntry{TIMER_STARTED, ScriptValue::ref(fn), name, owner};
  };
  // The named entry and the one with the empty name match, giving 1 and then 1 * 10 + 1 = 11. The
  // raider's entry has another owner and adds no digit.
  g.timer_handlers = {
      TimerHandlerEntry{TIMER_STOPPED, ScriptValue::ref(FN_TIMER_TWO), "timer", sample::ROCK_REF},
      start("timer", 0x99, sample::ROCK_REF),
      start("timer", FN_TIMER_ONE, sample::ROCK_REF),
      start("timer", FN_TIMER_ONE, sample::RAIDER_REF),
      start("", FN_TIMER_ONE, sample::ROCK_REF),  // every timer of the rock
  };
  run_aux_timer_start_handlers(g, sample::ROCK_REF, "timer");
  EXPECT_EQ(global(RUNS_A), 11);  // each matching entry once
  // Only the second timer function writes RunsB, and it is registered for stopping, so 0 shows
  // that it was not called.
  EXPECT_EQ(global(RUNS_B), 0);  // the stop handler did not run
  const auto failures = std::ranges::count_if(g.event_log, [](const LoggedEvent& e) {
    const auto* f = e.event.as<event::ScriptFailure>();
    return f != nullptr && f->source == "aux timer start handler";
  });
  // One failure for the entry without a function, under the start label and not the stop one.
  EXPECT_EQ(failures, 1);
}

}  // namespace
}  // namespace ziz::game
