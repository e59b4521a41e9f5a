/*
 * Checks the rules that the game's handler lists share: distinct registrations cost linear time,
 * an event looks only at handlers waiting for it, and a full list refuses newcomers with a single
 * report. A table of registration routes drives the first and third tests, pairing the real script
 * command or event request with a direct fill of the same list. The direct fill gets a list near
 * its limit without going through the commands, so the answers under test come from the last few
 * calls. The timing tests compare a small and a large run instead of using a fixed time, and every
 * list lives in one game per test, so rows clear what they use.
 */
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/pp/pp_state.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/runs/event_commands.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/jip_events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handler_list.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::EventRequest;
using script::ScriptValue;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
// The i-th of many distinct callables; none needs to exist to be registered.
ScriptValue fn(std::size_t i) { return ScriptValue::ref(static_cast<FormId>(0x00A00000 + i)); }

// Gives -1 for an answer that is missing or not a number. The table expects 0 or 1, so such an
// answer fails the comparison and can't pass for a refusal.
double answer_of(const CommandResult& r) {
  const auto* v = std::get_if<ScriptValue>(&r.v);
  return v != nullptr && v->is_num() ? v->as_num()->value : -1;
}
// The arguments are taken by value because the call gets only a span over them; the vector has to
// live until the call returns.
double command(Game& game, std::string_view name, std::vector<ScriptValue> args) {
  return answer_of(call_function_by_name(game, CommandContext{}, name, false, 0, std::span<const ScriptValue>(args)));
}

// An event request of the extender's handler commands, answered as a number.
template <class Request>
double request(Game& game, Request r) {
  // An error result also becomes -1 and its text is dropped, so a failed request differs from both
  // 0 and 1.
  const std::expected<ScriptValue, std::string> answer = event_command(game, EventRequest{std::move(r)}, "", nullptr);
  return answer && answer->is_num() ? answer->as_num()->value : -1;
}

// Has no filters, option 0 and kind 1, so entries differ by callable alone. The event-walk test
// relies on the kind: it looks for kind 2 to find nothing and for kind 1 to find them all.
JgHandler jg_handler(std::size_t i) { return JgHandler{{}, fn(i), 0, 1}; }
HandlerList<FinishHandler>& finish_handlers(Game& g) { return menu_ui(g).hud_bar_extras.interpolation_finish_handlers; }

// Fills the list with `count` distinct entries, as registrations would.
template <class T, class Make>
void fill(HandlerList<T>& list, std::size_t count, Make make) {
  // ASSERT_TRUE returns from this helper only, and the calling test goes on. Callers therefore see
  // a short list through their own size checks.
  for (std::size_t i = 0; i < count; ++i) ASSERT_TRUE(list.push_back(make(i)));
}

// Shared by the main-loop and deferred-call rows, since both kinds of registration end in the same
// list. Fields other than the callable keep their defaults, so the callable is what tells the
// entries apart.
void fill_callbacks(Game& g, std::size_t count) {
  fill(g.main_loop_callbacks, count, [](std::size_t i) {
    MainLoopCallback c;
    c.callable = fn(i);
    return c;
  });
}

// One way a script registers a handler, the list the registrations go to,
// and what the command answers for a registration it takes and for one it
// refuses.
struct Registration {
  const char* what;
  std::function<double(Game&, std::size_t)> add;  // the i-th distinct registration
  // Indexes 0 to count - 1 are used here, so an add with index count or above is a new
  // registration and not a twin.
  std::function<void(Game&, std::size_t)> fill;   // the first `count` of them, put in directly
  std::function<std::size_t(const Game&)> held;
  std::function<void(Game&)> clear;
  // Many rows have 0 for both, where the answer can't tell a taken registration from a refused
  // one. The tests check the list's size as well for that reason.
  double taken = 0, refused = 0;
};

// Expands to two lambdas with a comma between them, filling `held` and `clear` in that order. It
// works for lists that are direct members of Game; the rows whose list lives elsewhere write both
// lambdas out.
#define ZIZ_LIST(field) \
  [](const Game& g) { return g.field.size(); }, [](Game& g) { g.field.clear(); }

// Rows are positional: label, add, fill, held, clear, then the taken and refused answers. A row's
// fill, held and clear must name the list its command writes to, or the size checks compare the
// wrong list.
std::vector<Registration> registrations() {
  return {
      {"timer start handlers",
       [](Game& g, std::size_t i) { return command(g, "setonauxtimerstarthandler", {n(1), fn(i), s("tick")}); },
       [](Game& g, std::size_t count) {
         fill(g.timer_handlers, count,
              [](std::size_t i) { return TimerHandlerEntry{TIMER_STARTED, fn(i), "tick", PLAYER_REF}; });
       },
       ZIZ_LIST(timer_handlers), 1, 0},
      {"timer stop handlers",
       [](Game& g, std::size_t i) { return command(g, "setonauxtimerstophandler", {n(1), fn(i), s("tick")}); },
       [](Game& g, std::size_t count) {
         // Start and stop handlers share one list and differ in the event kind, so these two rows
         // fill and clear the same storage.
         fill(g.timer_handlers, count,
              [](std::size_t i) { return TimerHandlerEntry{TIMER_STOPPED, fn(i), "tick", PLAYER_REF}; });
       },
       ZIZ_LIST(timer_handlers), 1, 0},
      {"JohnnyGuitar dying handlers",
       [](Game& g, std::size_t i) { return command(g, "setjohnnyondyingeventhandler", {n(1), fn(i)}); },
       [](Game& g, std::size_t count) {
         fill(g.form_event_handlers, count, [](std::size_t i) { return FormEventHandler{fn(i), 1, std::nullopt}; });
       },
       ZIZ_LIST(form_event_handlers), 0, 0},
      {"extender event handlers",
       [](Game& g, std::size_t i) { return request(g, EventRequest::SetHandler{"OnHit", fn(i), {}, false}); },
       [](Game& g, std::size_t count) {
         // The key is the lower-case form of the name that the request above passes, as events are
         // matched on the key.
         fill(g.event_handlers, count, [](std::size_t i) { return EventHandler{"onhit", "OnHit", {}, fn(i), i, 1, 0}; });
       },
       ZIZ_LIST(event_handlers), 1, 0},
      {"JIP LN event handlers",
       [](Game& g, std::size_t i) { return request(g, EventRequest::JipHandler{true, fn(i), "onhit", {}}); },
       [](Game& g, std::size_t count) {
         fill(g.jip_handlers, count, [](std::size_t i) { return JipHandler{"onhit", {}, fn(i), i}; });
       },
       ZIZ_LIST(jip_handlers), 1, 0},
      {"main-loop callbacks",
       [](Game& g, std::size_t i) { return request(g, EventRequest::MainLoopCallback{true, 3, 1, {}, fn(i)}); },
       [](Game& g, std::size_t count) { fill_callbacks(g, count); }, ZIZ_LIST(main_loop_callbacks), 0, 0},
      {"deferred calls",
       [](Game& g, std::size_t i) { return command(g, "callafterseconds", {n(1), fn(i)}); },
       [](Game& g, std::size_t count) { fill_callbacks(g, count); }, ZIZ_LIST(main_loop_callbacks), 0, 0},
      {"JohnnyGuitar event handlers",
       [](Game& g, std::size_t i) { return command(g, "setjohnnyonfailquesteventhandler", {n(1), fn(i)}); },
       [](Game& g, std::size_t count) { fill(g.jg_handlers, count, jg_handler); }, ZIZ_LIST(jg_handlers), 0, 0},
      {"JohnnyGuitar perk handlers",
       [](Game& g, std::size_t i) { return command(g, "setjohnnyonaddperkeventhandler", {n(1), fn(i)}); },
       [](Game& g, std::size_t count) { fill(g.jg_perk_handlers, count, jg_handler); }, ZIZ_LIST(jg_perk_handlers),
       0, 0},
      {"JohnnyGuitar quest handlers",
       [](Game& g, std::size_t i) { return command(g, "setjohnnyonstartquesteventhandler", {n(1), fn(i)}); },
       [](Game& g, std::size_t count) { fill(g.jg_quest_handlers, count, jg_handler); },
       ZIZ_LIST(jg_quest_handlers), 0, 0},
      {"JohnnyGuitar actor-value handlers",
       [](Game& g, std::size_t i) { return command(g, "setonactorvaluechangeeventhandler", {n(1), fn(i)}); },
       [](Game& g, std::size_t count) {
         fill(g.jg_actor_value_handlers, count,
              [](std::size_t i) { return JgActorValueHandler{fn(i), std::nullopt, false}; });
       },
       ZIZ_LIST(jg_actor_value_handlers), 0, 0},
      {"corner-message handlers",
       [](Game& g, std::size_t i) { return command(g, "setoncornermessageeventhandler", {n(1), fn(i)}); },
       [](Game& g, std::size_t count) {
         fill(g.corner_message_handlers, count, [](std::size_t i) { return CornerMessageHandler{fn(i)}; });
       },
       ZIZ_LIST(corner_message_handlers), 0, 0},
      {"item-mod handlers", [](Game& g, std::size_t i) { return command(g, "onattachitemmod", {n(1), fn(i)}); },
       [](Game& g, std::size_t count) {
         fill(pp_state(g).item_mod_handlers, count,
              [](std::size_t i) { return ItemModHandler{fn(i), std::nullopt, std::nullopt, 1, ItemModEvent::Attach}; });
       },
       [](const Game& g) { return pp_state(g).item_mod_handlers.size(); },
       [](Game& g) { pp_state(g).item_mod_handlers.clear(); }, 0, 0},
      {"instance handlers",
       [](Game& g, std::size_t i) { return command(g, "setoninstancedeconstruct", {n(1), fn(i)}); },
       [](Game& g, std::size_t count) {
         fill(pp_state(g).instance_handlers, count,
              [](std::size_t i) { return InstanceHandler{std::nullopt, fn(i), 1, InstanceEvent::Deconstruct}; });
       },
       [](const Game& g) { return pp_state(g).instance_handlers.size(); },
       [](Game& g) { pp_state(g).instance_handlers.clear(); }, 0, 0},
      {"interpolation finish handlers",
       [](Game& g, std::size_t i) { return command(g, "setsuponinterpolatefinishevent", {fn(i)}); },
       [](Game& g, std::size_t count) {
         fill(finish_handlers(g), count, [](std::size_t i) { return FinishHandler{fn(i), false}; });
       },
       [](const Game& g) { return finish_handlers(const_cast<Game&>(g)).size(); },
       [](Game& g) { finish_handlers(g).clear(); }, 0, 0},
  };
}

#undef ZIZ_LIST

// Each registration looks at its own twins only: registering eight times as
// many distinct handlers takes about eight times as long, for every list.
TEST(HandlerLists, DistinctRegistrationsTakeLinearTime) {
  testing::DataGame data{testing::DataParts{}};
  Game& g = data.game;
  // The large count is eight times the small one, and both stay below the list limit, so no
  // registration is refused for lack of room.
  constexpr std::size_t SMALL = 2500, LARGE = 20000;
  for (const Registration& r : registrations()) {
    SCOPED_TRACE(r.what);
    // Starts from an empty list each time, so the second measurement doesn't pay for entries of
    // the first. CPU time is read before the size check, which keeps the check out of the result.
    const auto registered = [&](std::size_t count) {
      r.clear(g);
      const auto started = ziz::testing::process_cpu_time();
      for (std::size_t i = 0; i < count; ++i) r.add(g, i);
      const auto spent = ziz::testing::process_cpu_time() - started;
      // A count that falls short would mean that some registrations were refused or replaced one
      // another, and the timing would then say nothing about distinct handlers.
      EXPECT_EQ(r.held(g), count);
      return spent;
    };
    const auto small = registered(SMALL);
    const auto large = registered(LARGE);
    // Linear growth gives about 8 times the small time and quadratic growth about 64 times, so 24
    // lies between with room for noise. With 10 ms for the small run the bound is 290 ms, against
    // about 80 ms linear and 640 ms quadratic. The fixed 50 ms keeps very short runs from failing
    // on jitter.
    EXPECT_LT(large, 24 * ziz::testing::at_least_a_tick(small) + std::chrono::milliseconds(50));
    r.clear(g);
  }
}

// An event looks up the handlers of its own name or kind: raising events
// that no handler waits for costs the same however many handlers wait for
// others, where each raise walked every handler registered.
TEST(HandlerLists, AnEventWalksOnlyItsOwnHandlers) {
  testing::DataGame data{testing::DataParts{}};
  Game& g = data.game;
  // Fills the three lists before the clock starts, so registration isn't measured. The returned
  // time covers the raises and the checks that follow them.
  const auto seconds = [&](std::size_t count) {
    g.event_handlers.clear();
    g.jip_handlers.clear();
    g.jg_handlers.clear();
    fill(g.event_handlers, count, [](std::size_t i) { return EventHandler{"onhit", "OnHit", {}, fn(i), i, 1, 0}; });
    fill(g.jip_handlers, count, [](std::size_t i) { return JipHandler{"onhit", {}, fn(i), i}; });
    fill(g.jg_handlers, count, jg_handler);
    const auto started = ziz::testing::process_cpu_time();
    std::size_t found = 0;
    // The number of raises grows with the number of handlers. The total is linear if a raise
    // ignores other events' handlers, and quadratic if it walks them all.
    for (std::size_t i = 0; i < count; ++i) {
      found += has_event_handler(g, "onload") ? 1 : 0;
      found += dispatch_jip_event(g, "onload", false, 0, {});
      found += has_johnny_handler(g, 2) ? 1 : 0;
    }
    // Nothing waits for "onload" or kind 2. The checks after this one show that the lists really
    // held `count` handlers for other events while the raises ran.
    EXPECT_EQ(found, 0u);
    EXPECT_TRUE(has_event_handler(g, "onhit"));
    EXPECT_EQ(jip_handlers_of(g, "onhit").size(), count);
    EXPECT_EQ(johnny_handlers_of(g, 1).size(), count);
    return ziz::testing::process_cpu_time() - started;
  };
  const auto small = seconds(2500);
  const auto large = seconds(10000);
  // Four times the handlers and raises should take about 4 times as long, while walking every
  // handler would take about 16 times. With 20 ms for the small run the bound is 210 ms, between
  // roughly 80 ms and 320 ms.
  EXPECT_LT(large, 8 * ziz::testing::at_least_a_tick(small) + std::chrono::milliseconds(50));
}

// A full list takes no new registration: the command answers as for a
// refused one and the game reports it once. A twin still replaces itself
// and a removal still removes.
TEST(HandlerLists, AFullListRefusesNewRegistrationsOnce) {
  testing::DataGame data{testing::DataParts{}};
  Game& g = data.game;
  // Collects the messages of script failures whose source is handler registration, so other events
  // in the log don't affect the counts.
  const auto reports = [&] {
    std::vector<std::string> out;
    for (const LoggedEvent& e : g.event_log)
      if (const auto* f = e.event.as<event::ScriptFailure>(); f != nullptr && f->source == "handler registration")
        out.push_back(f->message);
    return out;
  };
  for (const Registration& r : registrations()) {
    SCOPED_TRACE(r.what);
    // The list, the log and the record of reported errors all start empty for each row, so the one
    // report expected below has to come from this row.
    r.clear(g);
    g.event_log.clear();
    g.reported_errors.clear();
    // Leaves one free place. With the limit of 65536, the fill uses indexes 0 to 65534, index
    // 65535 takes the last place, and 65536 and 65537 are refused.
    r.fill(g, HANDLER_LIST_LIMIT - 1);
    EXPECT_EQ(r.add(g, HANDLER_LIST_LIMIT - 1), r.taken);
    EXPECT_EQ(r.held(g), HANDLER_LIST_LIMIT);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(r.add(g, HANDLER_LIST_LIMIT), r.refused);
    // A second refusal with another callable shows that the report is made once for the list and
    // not once per refused handler.
    EXPECT_EQ(r.add(g, HANDLER_LIST_LIMIT + 1), r.refused);
    EXPECT_EQ(r.held(g), HANDLER_LIST_LIMIT);
    const std::vector<std::string> said = reports();
    // Has to be an ASSERT, since the next check reads the first message and must not run on an
    // empty vector.
    ASSERT_EQ(said.size(), 1U);
    EXPECT_TRUE(said[0].starts_with("a game keeps at most 65536 ")) << said[0];
    r.clear(g);
  }
  // Twins and removals of a full list.
  g.event_log.clear();
  g.reported_errors.clear();
  // Needs an empty timer list to take all the entries; the clear at the end of each row above
  // provides that.
  fill(g.timer_handlers, HANDLER_LIST_LIMIT,
       [](std::size_t i) { return TimerHandlerEntry{TIMER_STARTED, fn(i), "tick", PLAYER_REF}; });
  // The callable with index 7 is already registered, so the full list accepts it: the old entry
  // goes, the new one is appended, and the size stays at the limit.
  EXPECT_EQ(command(g, "setonauxtimerstarthandler", {n(1), fn(7), s("tick")}), 1);
  EXPECT_EQ(g.timer_handlers.back().handler, fn(7));  // the twin went to the end
  // A first argument of 0 removes the handler. This frees one place, which the brand-new callable
  // in the last command then takes with answer 1.
  EXPECT_EQ(command(g, "setonauxtimerstarthandler", {n(0), fn(8), s("tick")}), 1);
  EXPECT_EQ(g.timer_handlers.size(), HANDLER_LIST_LIMIT - 1);
  EXPECT_EQ(command(g, "setonauxtimerstarthandler", {n(1), fn(HANDLER_LIST_LIMIT), s("tick")}), 1);
  // Replacing a twin, removing, and registering into the freed place must all pass without a
  // single refusal report.
  EXPECT_TRUE(reports().empty());
}

}  // namespace ZIZ_FILE_LOCAL
}  // namespace ziz::game
