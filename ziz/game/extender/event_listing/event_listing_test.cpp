/*
 * Runs the listing commands against a handler list filled directly by the fixture, and reads the
 * resulting script arrays back into plain containers for comparison. Three OnHit handlers and one
 * LoadGame handler cover ties in priority, both filter key styles and an event with a single
 * handler. The last test replaces them with thousands of handlers to check that the cost grows in
 * step with their number.
 */
#include "ziz/game/extender/event_listing/event_listing.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>
#include <string>
#include <vector>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ArrayKey;
using script::ArrayKind;
using script::CommandResult;
using script::ScriptValue;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult no_array() { return CommandResult{ScriptValue::array(0)}; }

constexpr FormId HIT_A = 0x7001, HIT_B = 0x7002, HIT_C = 0x7003, LOAD = 0x7004;

// Holds a fresh game for each test. The helpers unpack nested arrays by id, so a test can state
// the callables it expects instead of array ids.
class EventListing : public ::testing::Test {
 protected:
  testing::DataGame g{testing::DataParts{}};
  Game& game = g.game;

  // The resulting order for OnHit is HIT_A (priority 5, serial 1), HIT_B (5, 2), HIT_C (1, 3).
  void SetUp() override {
    // Registered out of running order on purpose: the serials decide ties.
    add("OnHit", HIT_B, 2, 5, {{1, r(0x14)}, {2, n(3)}}, false);
    add("OnHit", HIT_A, 1, 5, {}, false);
    add("OnHit", HIT_C, 3, 1, {{0, n(7)}, {15, s("x")}}, true);
    add("LoadGame", LOAD, 4, 2, {}, false);
  }
  // Pushes straight into the game's list, so the key is merely lowercased. A name with an alias
  // must be given in the form its handlers are kept under.
  void add(std::string name, FormId callable, std::uint64_t serial, std::int32_t priority,
           std::vector<HandlerFilter> filters, bool numbered) {
    EventHandler h;
    h.key = name;
    for (char& c : h.key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    h.name = std::move(name);
    h.callable = r(callable);
    h.serial = serial;
    h.priority = priority;
    h.filters = std::move(filters);
    // A nonzero alt makes the listing use the filter indexes themselves as keys.
    h.alt = numbered ? 1 : 0;
    game.event_handlers.push_back(std::move(h));
  }
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}) {
    return event_listing_commands(game, DispatchCall{CommandContext{}, name, false, 0, std::nullopt, args});
  }
  const script::ArrayEntry& array(const ScriptValue& v) {
    EXPECT_TRUE(v.is_array());
    const script::ArrayEntry* a = v.is_array() ? script::array_get(game.arrays, v.as_array()->id) : nullptr;
    EXPECT_NE(a, nullptr);
    // A failed lookup is reported above and then reads as an empty array, so the test goes on
    // without following a null pointer.
    static const script::ArrayEntry none;
    return a == nullptr ? none : *a;
  }
  const script::ArrayEntry& array(const CommandResult& c) { return array(std::get<ScriptValue>(c.v)); }
  // The callables of a flat list, in its order.
  std::vector<ScriptValue> callables(const ScriptValue& list) {
    std::vector<ScriptValue> out;
    // Position 0 of each handler's entry is its callable; position 1 is the filter map.
    for (const auto& [key, entry] : array(list).entries) out.push_back(array(entry).entries.at(0).second);
    return out;
  }
  // Priority -> the callables under it.
  std::map<double, std::vector<ScriptValue>> by_priority(const CommandResult& c) {
    // std::map sorts the priorities itself, so comparisons check the order within each group but
    // not the order of the groups.
    std::map<double, std::vector<ScriptValue>> out;
    const script::ArrayEntry& m = array(c);
    EXPECT_EQ(m.kind, ArrayKind::Map);
    for (const auto& [key, list] : m.entries) out[*key.as_num()] = callables(list);
    return out;
  }
};

TEST_F(EventListing, GroupsByPriorityOrListsFlat) {
  EXPECT_EQ(by_priority(run("geteventhandlers", {s("OnHit")})),
            (std::map<double, std::vector<ScriptValue>>{{1, {r(HIT_C)}}, {5, {r(HIT_A), r(HIT_B)}}}));
  // The 0 accepts any callable, while the 5 both drops HIT_C and asks for the flat shape.
  const CommandResult flat = run("geteventhandlers", {s("onhit"), n(0), n(5)});
  EXPECT_EQ(callables(std::get<ScriptValue>(flat.v)), (std::vector<ScriptValue>{r(HIT_A), r(HIT_B)}));
  // Without a third argument the callable alone filters, and the answer stays grouped.
  EXPECT_EQ(by_priority(run("geteventhandlers", {s("onhit"), r(HIT_C)})),
            (std::map<double, std::vector<ScriptValue>>{{1, {r(HIT_C)}}}));
  // Unknown and unregistered: no array; known but empty: an empty map.
  EXPECT_EQ(run("geteventhandlers", {s("onnothing")}), no_array());
  // OnSell has no handler here but is among the known names.
  EXPECT_TRUE(by_priority(run("geteventhandlers", {s("OnSell")})).empty());
  // LoadGame has a handler, only not with this callable, so the map is empty rather than missing.
  EXPECT_TRUE(by_priority(run("geteventhandlers", {s("loadgame"), r(HIT_A)})).empty());
}

// OnEquip names the event its handlers are kept under, OnActorEquip.
TEST_F(EventListing, TheShortEquipNameListsTheActorEquipHandlers) {
  // Stored under "onactorequip", which is also what the query for "OnEquip" must be normalized to.
  add("OnActorEquip", HIT_A, 5, 1, {}, false);
  const std::map<double, std::vector<ScriptValue>> one{{1, {r(HIT_A)}}};
  EXPECT_EQ(by_priority(run("geteventhandlers", {s("OnEquip")})), one);
  EXPECT_EQ(by_priority(run("geteventhandlers", {s("onactorequip")})), one);
}

TEST_F(EventListing, WithoutAnEventNameMapsDisplayNames) {
  // With no arguments no filter applies, so all four handlers are found and split by event.
  const script::ArrayEntry& all = array(run("geteventhandlers"));
  EXPECT_EQ(all.kind, ArrayKind::StringMap);
  std::set<std::string> keys;
  for (const auto& [key, value] : all.entries) keys.insert(*key.as_str());
  EXPECT_EQ(keys, (std::set<std::string>{"OnHit", "LoadGame"}));
}

TEST_F(EventListing, FilterKeysFollowTheRegistrationForm) {
  // NaN selects the flat shape yet filters by no priority, so all three OnHit handlers are listed.
  const CommandResult flat = run("geteventhandlers", {s("onhit"), n(0), n(NAN)});
  const script::ArrayEntry& list = array(flat);
  ASSERT_EQ(list.entries.size(), 3u);
  const auto filter_keys = [&](std::size_t i) {
    std::vector<std::string> out;
    // Position 1 of the handler's entry leads to its filter map.
    for (const auto& [key, value] : array(array(list.entries[i].second).entries.at(1).second).entries)
      out.push_back(*key.as_str());
    // Sorted so that the check doesn't depend on the order of the map's entries.
    std::ranges::sort(out);
    return out;
  };
  // Entries follow running order: HIT_A has no filters, HIT_B uses the named keys and HIT_C the
  // numbered ones.
  EXPECT_TRUE(filter_keys(0).empty());
  EXPECT_EQ(filter_keys(1), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(filter_keys(2), (std::vector<std::string>{"0", "15"}));
}

TEST_F(EventListing, RunningOrderQueries) {
  struct Case {
    std::string_view name;
    std::vector<ScriptValue> args;
    CommandResult want;
  };
  // A missing or textual priority counts as no match, as does LOAD, which isn't registered for
  // OnHit. HIT_C is last because both others have a strictly higher priority.
  const std::vector<Case> cases = {
      {"iseventhandlerfirst", {s("OnHit"), r(HIT_A), n(5)}, num(0)},  // HIT_B shares its priority
      {"iseventhandlerlast", {s("OnHit"), r(HIT_C), n(1)}, num(1)},
      {"iseventhandlerfirst", {s("loadgame"), r(LOAD), n(2)}, num(1)},
      {"iseventhandlerlast", {s("loadgame"), r(LOAD), n(2)}, num(1)},
      {"iseventhandlerfirst", {s("onhit"), r(HIT_A), n(1)}, num(0)},  // wrong priority: no handler
      {"iseventhandlerfirst", {s("onhit"), r(HIT_A)}, num(0)},
      {"gethigherpriorityeventhandlers", {s("onhit"), r(HIT_A), s("5")}, no_array()},
      {"getlowerpriorityeventhandlers", {s("onhit"), r(LOAD), n(5)}, no_array()},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.name, c.args), c.want) << c.name;
  // HIT_C itself is left out, although its own priority passes the comparison.
  EXPECT_EQ(by_priority(run("gethigherpriorityeventhandlers", {s("onhit"), r(HIT_C), n(1)})),
            (std::map<double, std::vector<ScriptValue>>{{5, {r(HIT_A), r(HIT_B)}}}));
  // The same priority counts as higher and as lower.
  EXPECT_EQ(by_priority(run("gethigherpriorityeventhandlers", {s("onhit"), r(HIT_A), n(5)})),
            (std::map<double, std::vector<ScriptValue>>{{5, {r(HIT_B)}}}));
  EXPECT_EQ(by_priority(run("getlowerpriorityeventhandlers", {s("onhit"), r(HIT_A), n(5)})),
            (std::map<double, std::vector<ScriptValue>>{{1, {r(HIT_C)}}, {5, {r(HIT_B)}}}));
}

TEST_F(EventListing, DumpWritesConsoleLinesInRunningOrder) {
  // Cleared so that the comparison below sees only the lines of this dump.
  game.console_output.clear();
  EXPECT_EQ(run("dumpeventhandlers", {s("ONHIT")}), num(0));
  EXPECT_EQ(game.console_output, (std::vector<std::string>{"OnHit (priority 5): Ref(00007001)",
                                                           "OnHit (priority 5): Ref(00007002)",
                                                           "OnHit (priority 1): Ref(00007003)"}));
  // The copy shows that a listing sorts its own pointers and leaves the game's list as it was.
  const std::vector<EventHandler> before = game.event_handlers.copies();
  run("geteventhandlers");
  EXPECT_EQ(game.event_handlers, before);
  // One letter short of a listed command, so the module must decline it.
  EXPECT_TRUE(std::holds_alternative<CommandResult::NotMine>(run("geteventhandler").v));
}

// A game may hold a handler under each of thousands of priorities and
// events; grouping them for a listing takes one pass over the handlers.
TEST_F(EventListing, GroupingManyPrioritiesAndEventsTakesOnePass) {
  const auto listing_time = [&](int count) {
    // Drops the handlers of the fixture or of the previous size, so each measurement starts from
    // its own count.
    game.event_handlers.clear();
    for (int i = 0; i < count; ++i) {
      // Each round adds one OnHit handler with a priority of its own and one event of its own, the
      // worst case for both groupings. The serials 2i and 2i + 1 never collide.
      add("OnHit", 0x8000 + i, 2 * i, 9999 - i, {}, false);
      add(fmt::format("MyEvent{}", i), 0x8000 + i, 2 * i + 1, 1, {}, false);
    }
    // CPU time is measured, so time spent waiting for other processes doesn't count.
    const auto start = ziz::testing::process_cpu_time();
    const std::vector<ScriptValue> by_name{s("onhit")};
    const CommandResult grouped = call_function_by_name(game, CommandContext{}, "geteventhandlers", false, 0, by_name);
    const CommandResult all = call_function_by_name(game, CommandContext{}, "geteventhandlers", false, 0, {});
    const auto spent = ziz::testing::process_cpu_time() - start;
    EXPECT_EQ(array(grouped).entries.size(), static_cast<std::size_t>(count));
    // One entry for each MyEvent name plus one for OnHit.
    EXPECT_EQ(array(all).entries.size(), static_cast<std::size_t>(count) + 1);
    return spent;
  };
  const auto small = listing_time(500);
  // The larger run comes last, and its 20000 handlers stay in place for the queries below.
  const auto large = listing_time(10000);
  // 20 times the handlers: one pass costs about 20 times as much; a pass
  // per priority or per event, several times that.
  EXPECT_LT(large, 40 * ziz::testing::at_least_a_tick(small));
  // The handler from round 0 has priority 9999 and every other OnHit handler a lower one, so it
  // runs first.
  const std::vector<ScriptValue> highest{s("onhit"), r(0x8000), n(9999)};
  EXPECT_EQ(call_function_by_name(game, CommandContext{}, "iseventhandlerfirst", false, 0, highest), num(1));
  const script::ArrayEntry& all = array(call_function_by_name(game, CommandContext{}, "geteventhandlers", false, 0, {}));
  // 10000 MyEvent names and OnHit. A refused charge would have given array 0 and failed here, so
  // this also shows that the work budget covers repeated listings of this size.
  ASSERT_EQ(all.entries.size(), 10001u);
}

}  // namespace
}  // namespace ziz::game
