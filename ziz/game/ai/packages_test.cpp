/*
 * Tests how packages are chosen, changed and scheduled, on small games with made-up package
 * records. package_game builds the shared cast and packages, set_clock fixes the time, and
 * `g.runs->vanilla` supplies the guard condition's value, so each test controls all that a choice
 * depends on. The choice tests then read the result from choose_package, the actor's entry or the
 * recorded events. The schedule tests work on calendars written by hand or computed from the clock
 * globals.
 */
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/esm/schema.hpp"
#include "ziz/game/ai/packages.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/runs/condition_overrides.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/placed_ref.hpp"
#include "ziz/snap/world_data.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
// The raider is the actor whose package list each test passes to package_game.
constexpr FormId RAIDER = sample::RAIDER_REF;
constexpr FormId NIGHT = 0x6200, GUARDED = 0x6201, DAY = 0x6202, ONCE = 0x6203, SCRIPTED = 0x6204;
constexpr FormId HELD = 0x6205, SHOP = 0x6206, SLEEP = 0x6207, HEEL = 0x6208;
// Actors beside the raider: a trader with a list of its own, a hound whose
// packages come from its pack's template, and a molerat that names the same
// template without taking its packages.
constexpr FormId TRADER = 0x6600, HOUND = 0x6601, PACK = 0x6602, MOLERAT = 0x6603;
constexpr FormId TRADER_REF = 0x6610, HOUND_REF = 0x6611, MOLERAT_REF = 0x6612;
// Schedule bytes are read as signed, so this stands for any hour, weekday or month.
constexpr std::uint8_t ANY = 0xFF;  // -1

// The date defaults to 0 rather than ANY; both mean any date, as schedule_matches tests for 0 or
// below.
snap::PackageSchedule schedule(std::uint8_t hour, std::uint32_t duration, std::uint8_t day_of_week = ANY,
                               std::uint8_t month = ANY, std::uint8_t date = 0) {
  // The bytes go in the order schedule_matches reads them, month, weekday, date, hour, which is
  // not the order of the parameters.
  return snap::PackageSchedule{{month, day_of_week, date, hour}, duration};
}

snap::PackageData package(snap::PackageSchedule s, std::uint32_t flags = 0, snap::ConditionList conditions = {}) {
  snap::PackageData p;
  p.schedule = s;
  p.flags = flags;
  p.conditions = std::move(conditions);
  return p;
}

// Passes when the function returns 1. Tests set that value under key 0x1001 in `vanilla`: 1 lets
// GUARDED run, 0 blocks it.
snap::Condition guard_condition() {
  snap::Condition c;
  c.function = 1;  // answered by the fake runs
  c.cmp = snap::Cmp::Equal;
  c.operand = 1.0;
  return c;
}

snap::ActorBaseData actor_base(snap::Signature signature, std::vector<FormId> packages,
                               std::optional<FormId> template_id = std::nullopt, bool template_packages = false) {
  snap::ActorBaseData b;
  b.signature = signature;
  b.packages = std::move(packages);
  b.template_id = template_id;
  b.template_packages = template_packages;
  return b;
}

// The signature parameter takes a literal of exactly four letters plus the terminator.
void place_actor(snap::WorldData& w, FormId ref, const char (&signature)[5], FormId base,
                 std::optional<FormId> linked = std::nullopt) {
  snap::PlacedRef p;
  p.signature = esm::make_signature(signature);
  p.base = base;
  p.set_cell(sample::CELL);
  p.extras.edit().linked_ref = linked;
  // The actor goes into both the reference table and the cell's list, so a lookup by id and a walk
  // of the cell both find it.
  w.refs.insert_or_assign(ref, p);
  w.cell_refs.append(sample::CELL, ref);
}

// `list` becomes the raider's own package list; the other actors have fixed ones, so a test can
// vary the raider alone.
testing::RulesGame package_game(std::vector<FormId> list) {
  testing::RulesGame g = testing::rules_game({.data = [&](snap::GameData& d) {
    d.actor_bases.insert_or_assign(sample::RAIDER, actor_base(snap::NPC_SIGNATURE, list));
    d.actor_bases.insert_or_assign(TRADER, actor_base(snap::NPC_SIGNATURE, {HEEL, SHOP, SLEEP}));
    d.actor_bases.insert_or_assign(PACK, actor_base(snap::CREA_SIGNATURE, {GUARDED, HEEL}));
    // The hound's own DAY must be ignored, as its flag takes packages from PACK. The molerat names
    // the same template with the flag off and keeps NIGHT.
    d.actor_bases.insert_or_assign(HOUND, actor_base(snap::CREA_SIGNATURE, {DAY}, PACK, true));
    d.actor_bases.insert_or_assign(MOLERAT, actor_base(snap::CREA_SIGNATURE, {NIGHT}, PACK, false));
    // NIGHT runs from 22:00 to 06:00 and DAY from 08:00 to 18:00; the evening between them is
    // where nothing on the raider's list fits.
    d.packages.insert_or_assign(NIGHT, package(schedule(22, 8)));
    d.packages.insert_or_assign(GUARDED, package(schedule(ANY, 0), 0, {guard_condition()}));
    d.packages.insert_or_assign(DAY, package(schedule(8, 10)));
    d.packages.insert_or_assign(ONCE, package(schedule(ANY, 0), 0x400));
    d.packages.insert_or_assign(SCRIPTED, package(schedule(ANY, 0)));
    // With no start hour, the 48 hours are not a daily window but a hold of two days from the
    // moment the package is taken up.
    d.packages.insert_or_assign(HELD, package(schedule(ANY, 48)));
    d.packages.insert_or_assign(SHOP, package(schedule(9, 9)));
    d.packages.insert_or_assign(SLEEP, package(schedule(20, 12)));
    snap::PackageData heel = package(schedule(ANY, 0));
    // Index 3 has to agree with TARGET_LINKED_REF in the package code; it makes HEEL unavailable
    // to an actor without a linked reference.
    heel.target = snap::PackageTarget{snap::TargetKind{std::in_place_index<3>}};  // the linked reference
    d.packages.insert_or_assign(HEEL, heel);
  }, .world = [](snap::WorldData& w) {
    place_actor(w, TRADER_REF, "ACHR", TRADER);  // no linked reference: never heels
    place_actor(w, HOUND_REF, "ACRE", HOUND, RAIDER);
    place_actor(w, MOLERAT_REF, "ACRE", MOLERAT);
  }});
  return g;
}

// A failed ASSERT leaves only this helper, not the test that called it, so the test goes on with
// the clock partly set.
void set_clock(Game& g, float hour, float days = 10) {
  ASSERT_TRUE(sim::set_global(g.sim, sample::GAME_HOUR, hour));
  ASSERT_TRUE(sim::set_global(g.sim, sample::DAYS_PASSED, days));
}

// Each actor walks its own list: the raider its base's, the trader its
// base's past a package that needs a linked reference it lacks, the hound
// its pack template's instead of its own, the molerat its own, since its
// template link does not cover packages.
TEST(PackageChoice, TheFirstPackageOfTheListThatMayRunNow) {
  struct Case {
    const char* name;
    FormId actor;
    float hour;
    double guard;  // the guard condition's function value
    std::optional<FormId> chosen;
  };
  const Case cases[] = {
      {"raider, late evening", RAIDER, 23, 1, NIGHT},
      {"raider, after midnight: the night began the day before", RAIDER, 3, 1, NIGHT},
      {"raider, noon, guard condition holds", RAIDER, 12, 1, GUARDED},
      {"raider, noon, guard condition fails", RAIDER, 12, 0, DAY},
      {"raider, evening, nothing fits", RAIDER, 19, 0, std::nullopt},
      {"raider, the night's last hour", RAIDER, 5.9f, 0, NIGHT},
      {"raider, the night is over", RAIDER, 6, 0, std::nullopt},
      {"trader, noon: shop hours", TRADER_REF, 12, 1, SHOP},
      {"trader, the shop opens", TRADER_REF, 9, 0, SHOP},
      {"trader, evening: the guard package is not in its list", TRADER_REF, 19, 1, std::nullopt},
      {"trader, late evening", TRADER_REF, 23, 0, SLEEP},
      {"trader, early morning: asleep since the evening before", TRADER_REF, 7.5f, 0, SLEEP},
      {"trader, between waking and the shop", TRADER_REF, 8, 1, std::nullopt},
      {"hound, noon, guard condition holds", HOUND_REF, 12, 1, GUARDED},
      {"hound, noon: heels to its linked reference, not its own day package", HOUND_REF, 12, 0, HEEL},
      {"hound, night", HOUND_REF, 3, 0, HEEL},
      {"molerat, late evening: its own night package", MOLERAT_REF, 23, 1, NIGHT},
      {"molerat, noon: its template's packages are not its", MOLERAT_REF, 12, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new game, because current_package stores its choice and a stored package
    // would answer the next case.
    testing::RulesGame g = package_game({NIGHT, GUARDED, DAY});
    set_clock(*g, c.hour);
    // Must be set before the choice, as GUARDED's condition is evaluated during it.
    g.runs->vanilla = {{0x1001, c.guard}};
    EXPECT_EQ(choose_package(*g, c.actor), c.chosen);
    // choose_package stores nothing for these actors, so this call chooses a second time and must
    // agree with the first.
    EXPECT_EQ(current_package(*g, c.actor), c.chosen);
    // The choosers' stack must be empty again, also when no package was chosen; an actor left on
    // it could get no first package later.
    EXPECT_TRUE(g->package_choosers.empty());
  }
}

TEST(PackageChoice, BlockReasonsInTheirOrder) {
  testing::RulesGame g = package_game({ONCE});
  // Noon on day 10: inside DAY's hours and outside NIGHT's, with the guard failing, so each
  // package shows a different reason.
  set_clock(*g, 12, 10);
  g.runs->vanilla = {{0x1001, 0}};
  EXPECT_EQ(package_block_reason(*g, RAIDER, 0x6999), PackageBlock::NoRecord);
  EXPECT_EQ(package_block_reason(*g, RAIDER, DAY), PackageBlock::Runs);
  EXPECT_EQ(package_block_reason(*g, RAIDER, NIGHT), PackageBlock::Schedule);
  EXPECT_EQ(package_block_reason(*g, RAIDER, GUARDED), PackageBlock::Conditions);
  // Blocked until day 10.5, half a day ahead of the clock; DAY passed the same test just before.
  actor_entry_mut(*g, RAIDER).package_blocked[DAY] = 10.5f;
  EXPECT_EQ(package_block_reason(*g, RAIDER, DAY), PackageBlock::Blocked);

  // Once a day: started at day 10, it may start again from day 11.
  evaluate_package(*g, RAIDER, ONCE);
  EXPECT_EQ(actor_entry(*g, RAIDER)->package_chosen_at.at(ONCE), 10.0f);
  EXPECT_EQ(package_block_reason(*g, RAIDER, ONCE), PackageBlock::Runs);  // current and not finished
  // A met goal ends the exemption of the current package. ONCE has duration 0 and so no hold to
  // keep it exempt.
  actor_entry_mut(*g, RAIDER).package_goal_met = true;
  EXPECT_EQ(package_block_reason(*g, RAIDER, ONCE), PackageBlock::OncePerDay);
  // Exactly one day after day 10: the difference is 1.0, no longer below the limit.
  set_clock(*g, 12, 11);
  EXPECT_EQ(package_block_reason(*g, RAIDER, ONCE), PackageBlock::Runs);
}

TEST(PackageChoice, TheScriptPackageComesFirstUntilItIsDone) {
  testing::RulesGame g = package_game({DAY});
  set_clock(*g, 12);
  // SCRIPTED is not on the raider's list, so only the script setting can lead to it, although DAY
  // would fit at noon.
  actor_entry_mut(*g, RAIDER).script_package = SCRIPTED;
  // This call also makes SCRIPTED current, which the script package must be before a met goal can
  // clear it.
  EXPECT_EQ(current_package(*g, RAIDER), SCRIPTED);
  EXPECT_EQ(choose_package(*g, RAIDER), SCRIPTED);
  actor_entry_mut(*g, RAIDER).package_goal_met = true;
  // SCRIPTED has no duration, hence no hold, so the met goal is enough to clear it and hand over
  // to the list.
  EXPECT_EQ(choose_package(*g, RAIDER), DAY);
  EXPECT_FALSE(actor_entry(*g, RAIDER)->script_package);
}

TEST(PackageChoice, TheCurrentPackageGoesOnWhenNothingElseMayRun) {
  testing::RulesGame g = package_game({DAY, GUARDED});
  set_clock(*g, 12);
  g.runs->vanilla = {{0x1001, 1}};
  // Made current directly, without a choice; DAY comes first on the list, so GUARDED wins later
  // only because DAY is off schedule.
  evaluate_package(*g, RAIDER, DAY);
  set_clock(*g, 20);  // past the day's hours; the guard still holds
  EXPECT_EQ(choose_package(*g, RAIDER), GUARDED);
  g.runs->vanilla = {{0x1001, 0}};
  // DAY is off its schedule but its (empty) conditions hold: it goes on.
  EXPECT_EQ(choose_package(*g, RAIDER), DAY);
  evaluate_package(*g, RAIDER, GUARDED);
  // At 20:00 DAY is off schedule and GUARDED is now current. Its block reason is Conditions, the
  // one the fallback does not forgive.
  EXPECT_EQ(choose_package(*g, RAIDER), std::nullopt);  // its conditions fail
}

// A condition list a script edited is the package's list from then on.
TEST(PackageChoice, AnEditedConditionListIsTheOneTested) {
  // GUARDED is the only package on the list, so the answer turns on its conditions alone.
  testing::RulesGame g = package_game({GUARDED});
  set_clock(*g, 20);
  g.runs->vanilla = {{0x1001, 0}};  // the record's guard fails
  EXPECT_EQ(choose_package(*g, RAIDER), std::nullopt);
  // The edit is an empty list, which passes although the record's own guard still fails.
  condition_overrides(*g)[ConditionKey{0, GUARDED, 0, 0}] = {};
  EXPECT_EQ(choose_package(*g, RAIDER), GUARDED);
}

TEST(PackageChoice, AChangeIsRecordedAndADurationHoldsThePackage) {
  testing::RulesGame g = package_game({HELD});
  set_clock(*g, 12, 4);
  // Set beforehand to show that taking up a package clears it.
  actor_entry_mut(*g, RAIDER).package_relocated = true;
  evaluate_package(*g, RAIDER, HELD);
  const ActorEntry& e = *actor_entry(*g, RAIDER);
  EXPECT_EQ(e.current_package, HELD);
  EXPECT_FALSE(e.package_relocated);
  // Day 4 plus 48 hours is day 6.
  EXPECT_EQ(e.package_ends, (std::pair<FormId, double>{HELD, 6.0}));
  EXPECT_TRUE(e.package_ends_by_schedule);
  evaluate_package(*g, RAIDER, HELD);  // no change: no event
  evaluate_package(*g, RAIDER, std::nullopt);
  const auto events = g.events_of<event::PackageEvaluated>();
  // Three calls, two events: repeating HELD adds none, while dropping to no package is a change of
  // its own.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, 1u);
  EXPECT_EQ(events[0].second, HELD);
  // The second event's first field is 0 because the actor was left without a package.
  EXPECT_EQ(events[1].first, 0u);
}

// With package updates on, the package left runs its change procedure and
// the one taken up its begin procedure: result script, topic, blocks.
TEST(PackageChoice, TheChangeThenTheBeginProcedure) {
  constexpr FormId GREET = 0x6300, GRUMBLE = 0x6301;
  testing::RulesGame g = testing::rules_game({.data = [&](snap::GameData& d) {
    snap::PackageData day = package(schedule(8, 10));
    // Slot 0 holds the begin topic and slot 2 the change topic, as the expected order of lines
    // below shows.
    day.events[0].form_a = GREET;
    d.packages.insert_or_assign(DAY, day);
    snap::PackageData night = package(schedule(22, 8));
    night.events[2].form_a = GRUMBLE;
    // NIGHT's begin topic is there to be heard if its begin procedure runs when it should not.
    night.events[0].form_a = GREET;
    d.packages.insert_or_assign(NIGHT, night);
    // The triple follows the same slots: script 0 at the begin, none in the middle, and index 999
    // at the change, past the end of the list.
    d.package_event_scripts.insert_or_assign(DAY, snap::OptU32Triple{0u, std::nullopt, 999u});
  }});
  g.runs->topic_infos = {{GREET, 0x6400}, {GRUMBLE, 0x6401}};
  // NIGHT still becomes current with updates off, which gives the next call a package to leave.
  // evaluate_package does not check schedules, so the clock needs no setting.
  evaluate_package(*g, RAIDER, NIGHT);  // updates off: no procedure
  EXPECT_TRUE(g.runs->says.empty());
  g->config.package_updates = 1;
  evaluate_package(*g, RAIDER, DAY);
  using Say = testing::FakeRuns::Say;
  // The order matters: NIGHT's change line comes before DAY's begin line.
  EXPECT_EQ(g.runs->says, (std::vector<Say>{{RAIDER, std::nullopt, GRUMBLE}, {RAIDER, std::nullopt, GREET}}));
  ASSERT_EQ(g.runs->index_runs.size(), 1u);  // DAY's begin script
  EXPECT_EQ(g.runs->index_runs[0].script_index, 0u);
  // The script runs with the actor as its own reference.
  EXPECT_EQ(g.runs->index_runs[0].context.own_reference, RAIDER);
  ASSERT_EQ(g.events_of<event::ResultScriptRun>().size(), 1u);
  // The change script of DAY lies past the script list: nothing runs; a
  // dead actor says nothing.
  actor_entry_mut(*g, RAIDER).dead = true;
  evaluate_package(*g, RAIDER, NIGHT);
  // Both counts stay as they were: NIGHT's begin topic would have added a third line for a living
  // actor.
  EXPECT_EQ(g.runs->says.size(), 2u);
  EXPECT_EQ(g.runs->index_runs.size(), 1u);
}

TEST(PackageSchedule, DaysMonthsAndSeasons) {
  // The fields run hour, weekday, month, date, then the weekday, month and date of the day before.
  // Months count from 0, so 9 is October.
  PackageCalendar saturday{12, 6, 9, 19, 5, 9, 18};  // 12:00, October 19th
  PackageCalendar new_year{2, 3, 0, 1, 2, 11, 31};   // 02:00, January 1st
  struct Case {
    const char* name;
    snap::PackageSchedule s;
    // A reference is enough here, as both calendars outlive the table.
    const PackageCalendar& c;
    bool matches;
  };
  // The ANY-hour rows skip the time window, so their duration of 0 does not matter. Season 14
  // starts at month 8: October gives (9 + 12 - 8) % 12 = 1 and matches. For the 22:00 start, 02:00
  // is 2 - 22 + 24 = 4 hours in, within 6, so December 31st is compared and January 1st is not.
  const Case cases[] = {
      {"any day", schedule(ANY, 0), saturday, true},
      {"the weekend", schedule(ANY, 0, 8), saturday, true},
      {"weekdays", schedule(ANY, 0, 7), saturday, false},
      {"autumn", schedule(ANY, 0, ANY, 14), saturday, true},
      {"winter", schedule(ANY, 0, ANY, 15), new_year, true},
      {"the 19th", schedule(ANY, 0, ANY, ANY, 19), saturday, true},
      {"the 18th", schedule(ANY, 0, ANY, ANY, 18), saturday, false},
      // Started at 22:00 the evening before: the day before's fields count.
      {"new year's eve night", schedule(22, 6, ANY, 11, 31), new_year, true},
      {"new year's night is not it", schedule(22, 6, ANY, 0, 1), new_year, false},
      {"zero duration never runs", schedule(0, 0), new_year, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(schedule_matches(c.s, c.c), c.matches);
  }
}

TEST(PackageSchedule, TheCalendarOfTheClockGlobals) {
  testing::RulesGame g = package_game({});
  ASSERT_TRUE(sim::set_global(g->sim, sample::GAME_YEAR, 2281));
  ASSERT_TRUE(sim::set_global(g->sim, sample::GAME_MONTH, 9));
  ASSERT_TRUE(sim::set_global(g->sim, sample::GAME_DAY, 1));
  // An hour below 0 wraps to 23 while the date stays on the 1st.
  ASSERT_TRUE(sim::set_global(g->sim, sample::GAME_HOUR, -1));
  const auto c = package_calendar(*g);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->hour, 23);
  EXPECT_EQ(c->month, 9);
  EXPECT_EQ(c->date, 1);
  // -12 % 7 is -5 in C++, and adding 7 gives 2, a Tuesday.
  EXPECT_EQ(c->day_of_week, 2);  // 2281 * 365 + 273 + 1 - 832851 = -12
  EXPECT_EQ(c->prev_month, 8);
  // The 1st steps back into month 8, which has 30 days.
  EXPECT_EQ(c->prev_date, 30);   // September
  EXPECT_EQ(c->prev_day_of_week, 1);
  // Values outside the calendar are clamped, not carried over: month 40 becomes December and day 0
  // the 1st.
  ASSERT_TRUE(sim::set_global(g->sim, sample::GAME_MONTH, 40));
  ASSERT_TRUE(sim::set_global(g->sim, sample::GAME_DAY, 0));
  EXPECT_EQ(package_calendar(*g)->month, 11);
  EXPECT_EQ(package_calendar(*g)->date, 1);
}

}  // namespace
}  // namespace ziz::game
