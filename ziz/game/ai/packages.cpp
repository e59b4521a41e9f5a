/*
 * Decides which package an actor runs and carries out the switch. choose_package walks the actor's
 * list and asks package_block_reason about each entry, which tests the schedule, links, time
 * records and conditions. evaluate_package stores the choice in the actor's entry, records an
 * event and, with package updates on, works the door locks and procedures. current_package ties
 * the two together on first demand. Conditions can lead back into this code, so `package_choosers`
 * holds the actors whose choice is under way and must be pushed and popped in pairs.
 */
#include "ziz/game/ai/packages.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/runs/condition_overrides.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/package_procedures.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/gamedata/actor_base.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

// These constants are bits of a package record's `flags`.
constexpr std::uint32_t ONCE_PER_DAY = 0x400;
constexpr std::uint32_t MUST_REACH_LOCATION = 0x2;
constexpr std::uint32_t MUST_COMPLETE = 0x4;
constexpr std::uint32_t CONTINUE_IF_PC_NEAR = 0x200;
// Locks and unlocks when a package starts, and when it stops being current.
constexpr std::uint32_t START_LOCK = 0x8, START_UNLOCK = 0x40, START_LOCK_B = 0x20, START_UNLOCK_B = 0x100;
constexpr std::uint32_t STOP_LOCK = 0x10, STOP_UNLOCK = 0x80;
// Positions of the alternatives in the target and location variants, compared with `kind.index()`;
// reordering those variants would change what these mean.
constexpr std::uint32_t TARGET_REFERENCE = 0, TARGET_LINKED_REF = 3, LOCATION_NEAR_LINKED_REF = 6;
// Day 0 of year 0 fell this many days before a Sunday.
constexpr std::int64_t WEEK_EPOCH = 832851;
// Indexed by a month counted from 0, for a year of 365 days.
constexpr std::int64_t DAYS_BEFORE_MONTH[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Months count from 0, so 1 is February. It has 28 days in any year, in step with the 365-day year
// of package_calendar.
std::uint8_t month_length(std::uint8_t month) {
  if (month == 1) return 28;
  if (month == 3 || month == 5 || month == 8 || month == 10) return 30;
  return 31;
}

double days_passed(const Game& game) {
  auto clock = sim::clock_globals(game.sim);
  return clock ? static_cast<double>(clock->days_passed) : 0.0;
}

// Days run from 0 for Sunday to 6 for Saturday. Codes 7 to 10 name groups of days, a negative code
// takes any day, and 0 to 6 ask for that one day.
bool day_of_week_matches(std::int8_t code, std::uint8_t day) {
  switch (code) {
    case 7: return day >= 1 && day <= 5;
    case 8: return day == 0 || day == 6;
    case 9: return day == 1 || day == 3 || day == 5;
    case 10: return day == 2 || day == 4;
    default: return code < 0 || code == day;
  }
}

bool month_matches(std::int8_t code, std::uint8_t month) {
  if (code >= 12 && code <= 15) {
    // Seasons from March to May, June to August, September to November, December to February.
    const int first = 2 + 3 * (code - 12);
    // Adding 12 keeps the remainder from going negative when a season crosses the year's end. Code
    // 15 starts at month 11: January gives (0 + 12 - 11) % 12 = 1 and matches, March gives 3 and
    // does not.
    return (month + 12 - first) % 12 < 3;
  }
  return code < 0 || code == month;
}

// The end time is kept with the package it belongs to, so one left over from an earlier package
// holds nothing here. At the exact end time the hold is already over.
bool holds(const ActorEntry& e, FormId package, double days) {
  return e.package_ends_by_schedule && e.package_ends && e.package_ends->first == package &&
         e.package_ends->second > days;
}

std::uint32_t target_kind(const snap::PackageTarget& t) { return static_cast<std::uint32_t>(t.kind.index()); }
std::uint32_t location_kind(const snap::PackageLocation& l) { return static_cast<std::uint32_t>(l.kind.index()); }

// The reference the conditions may test besides the actor: the target's linked or named reference,
// and none for other kinds of target.
std::optional<FormId> condition_target(const Game& game, FormId actor, const snap::PackageData& p) {
  if (!p.target) return std::nullopt;
  if (target_kind(*p.target) == TARGET_LINKED_REF) return linked_ref(game, actor);
  if (target_kind(*p.target) == TARGET_REFERENCE) return std::get<0>(p.target->kind);
  return std::nullopt;
}

bool package_conditions_hold(Game& game, FormId actor, FormId package, const snap::PackageData& p) {
  // An edited list replaces the record's list entirely; edited down to empty, it lets the package
  // pass.
  const snap::ConditionList* edited = edited_conditions(game, ConditionKey{0, package, 0, 0});
  const snap::ConditionList& conditions = edited != nullptr ? *edited : p.conditions;
  if (conditions.empty()) return true;
  const std::vector<ConditionResult> results = evaluate_conditions(
      game, conditions, actor, condition_target(game, actor, p), fmt::format("PACK {}", hex_id(package)));
  return conditions_pass(results);
}

// A live reference without a cell falls back to its placement record.
std::optional<FormId> cell_of(const Game& game, FormId ref) {
  if (const sim::RefState* live = game.sim.live_ref(ref)) {
    if (live->cell) return live->cell;
  }
  if (game.sim.world_data != nullptr)
    if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(ref)) return placed->cell();
  return std::nullopt;
}

}  // namespace

std::optional<PackageCalendar> package_calendar(const Game& game) {
  auto clock = sim::clock_globals(game.sim);
  if (!clock) return std::nullopt;
  const std::int64_t year = saturate_cast<std::int64_t>(clock->year);
  const std::int64_t month = saturate_cast<std::int64_t>(clock->month);
  const std::int64_t day = saturate_cast<std::int64_t>(clock->day);
  PackageCalendar c;
  // Out-of-range globals are pulled into the calendar: day 0 becomes 1 and month 40 becomes 11,
  // which also keeps the month a valid index into DAYS_BEFORE_MONTH.
  c.date = static_cast<std::uint8_t>(std::clamp<std::int64_t>(day, 1, 255));
  c.month = static_cast<std::uint8_t>(std::clamp<std::int64_t>(month, 0, 11));
  // The year counts in 64 bits and saturates, so a wild year keeps the week going.
  const std::int64_t count = [&] {
    // The bounds are tested before multiplying and before adding, since signed overflow is
    // undefined in C++.
    const std::int64_t years = year > INT64_MAX / 365 ? INT64_MAX : year < INT64_MIN / 365 ? INT64_MIN : year * 365;
    const std::int64_t rest = DAYS_BEFORE_MONTH[c.month] + c.date - WEEK_EPOCH;
    if (rest > 0 && years > INT64_MAX - rest) return INT64_MAX;
    if (rest < 0 && years < INT64_MIN - rest) return INT64_MIN;
    return years + rest;
  }();
  // The remainder of a negative count is negative in C++, hence the shift by 7: a count of -12
  // gives -5, then 2, a Tuesday.
  c.day_of_week = static_cast<std::uint8_t>(((count % 7) + 7) % 7);
  // This tests the raw day, so a day of 0 or less, already raised to the 1st, also steps back into
  // the month before.
  if (day > 1) {
    c.prev_month = c.month;
    c.prev_date = static_cast<std::uint8_t>(c.date - 1);
  } else if (c.month == 0) {
    c.prev_month = 11;
    c.prev_date = 31;
  } else {
    c.prev_month = static_cast<std::uint8_t>(c.month - 1);
    c.prev_date = month_length(c.prev_month);
  }
  c.prev_day_of_week = static_cast<std::uint8_t>((c.day_of_week + 6) % 7);
  // std::fmod keeps the sign of its argument, so an hour of -1 needs the added day to become 23.
  // The date does not move with it.
  double hour = std::fmod(static_cast<double>(clock->hour), 24.0);
  if (hour < 0) hour += 24.0;
  c.hour = hour;
  return c;
}

bool schedule_matches(const snap::PackageSchedule& s, const PackageCalendar& c) {
  // The bytes are read as signed, which turns 0xFF into -1, the value for "any".
  const auto month = static_cast<std::int8_t>(s.bytes[0]);
  const auto day_of_week = static_cast<std::int8_t>(s.bytes[1]);
  const auto date = static_cast<std::int8_t>(s.bytes[2]);
  const auto hour = static_cast<std::int8_t>(s.bytes[3]);
  bool previous = false;
  if (hour >= 0) {
    // Hours since the latest start, wrapped over midnight. For a start at 22 lasting 8 hours,
    // 03:00 gives 3 - 22 = -19, then 5, which is below 8 and matches. A duration of 0 matches at
    // no hour.
    double since = std::fmod(c.hour - hour, 24.0);
    if (since < 0) since += 24.0;
    if (!(since < static_cast<double>(s.duration))) return false;
    // Before the start hour the running window must have opened yesterday, so the day, month and
    // date are those of the day before.
    previous = c.hour < hour;
  }
  const std::uint8_t d = previous ? c.prev_day_of_week : c.day_of_week;
  const std::uint8_t m = previous ? c.prev_month : c.month;
  const std::uint8_t dt = previous ? c.prev_date : c.date;
  // Unlike the month and weekday, a date of 0 also means any.
  return month_matches(month, m) && day_of_week_matches(day_of_week, d) && (date <= 0 || date == dt);
}

std::vector<FormId> package_list_of(const Game& game, FormId actor) {
  // An actor base given as itself is its own base, so that a package-list
  // command on the base reads the list it then writes back.
  const FormId base = resolve_form_id(game, actor).value_or(actor);
  // An override counts even when its list is empty; the actor then has no packages to choose from.
  if (auto it = game.package_list_overrides.find(base); it != game.package_list_overrides.end()) return it->second;
  // A cloned base that no script gave its own list has its source's.
  const TemplateAnswer source = template_source(game, clone_source(game, base), actor, TemplateAspect::AiPackages);
  return source.record != nullptr ? source.record->packages : std::vector<FormId>{};
}

// Returns the first obstacle found, so the order of the tests decides which reason a caller sees.
// Conditions come last and are evaluated only when the other tests pass.
PackageBlock package_block_reason(Game& game, FormId actor, FormId package) {
  const snap::PackageData* p = package_record(game, package);
  if (p == nullptr) return PackageBlock::NoRecord;
  // With a clock global missing there is no calendar, and the schedule does not block.
  if (auto calendar = package_calendar(game); calendar && !schedule_matches(p->schedule, *calendar))
    return PackageBlock::Schedule;
  const bool needs_link = (p->location && location_kind(*p->location) == LOCATION_NEAR_LINKED_REF) ||
                          (p->location_b && location_kind(*p->location_b) == LOCATION_NEAR_LINKED_REF) ||
                          (p->target && target_kind(*p->target) == TARGET_LINKED_REF) ||
                          (p->target_b && target_kind(*p->target_b) == TARGET_LINKED_REF);
  if (needs_link && !linked_ref(game, actor)) return PackageBlock::NoLinkedRef;
  const double days = days_passed(game);
  const ActorEntry* e = actor_entry(game, actor);
  if (e != nullptr) {
    if (auto it = e->package_blocked.find(package); it != e->package_blocked.end() && it->second > days)
      return PackageBlock::Blocked;
    if ((p->flags & ONCE_PER_DAY) != 0)
      if (auto it = e->package_chosen_at.find(package); it != e->package_chosen_at.end()) {
        // The current package may go on during its day while its goal is unmet or its scheduled
        // hold lasts. Otherwise a full day must pass: chosen at 10.0, it is blocked at 10.9 and
        // free at 11.0.
        const bool exempt = e->current_package == package && (!e->package_goal_met || holds(*e, package, days));
        if (!exempt && days - it->second < 1.0) return PackageBlock::OncePerDay;
      }
  }
  return package_conditions_hold(game, actor, package, *p) ? PackageBlock::Runs : PackageBlock::Conditions;
}

std::optional<FormId> choose_package(Game& game, FormId actor) {
  const double days = days_passed(game);
  if (const ActorEntry* e = actor_entry(game, actor); e != nullptr && e->script_package) {
    const FormId s = *e->script_package;
    // A script package is dropped only once it has become current, met its goal and outlived its
    // hold. Until then it is returned without testing its schedule or conditions.
    if (e->current_package == s && e->package_goal_met && !holds(*e, s, days))
      actor_entry_mut(game, actor).script_package.reset();
    else
      return s;
  }
  const std::vector<FormId> list = package_list_of(game, actor);
  // Marks the choice as under way, so that a condition asking for this actor's package makes
  // current_package answer none instead of choosing again without end.
  game.package_choosers.push_back(actor);
  std::optional<FormId> chosen;
  for (FormId p : list)
    if (package_block_reason(game, actor, p) == PackageBlock::Runs) {
      chosen = p;
      break;
    }
  if (!chosen) {
    const ActorEntry* e = actor_entry(game, actor);
    const std::optional<FormId> c = e != nullptr ? e->current_package : std::nullopt;
    // The fallback forgives a current package its schedule, link, block or daily limit, but not
    // its conditions. It must still be on the list, so a finished script package from outside the
    // list does not linger.
    if (c && std::ranges::find(list, *c) != list.end() &&
        package_block_reason(game, actor, *c) != PackageBlock::Conditions) {
      // An earlier obstacle hides the state of the conditions in the block reason, so they are
      // tested here.
      if (const snap::PackageData* p = package_record(game, *c); p != nullptr && package_conditions_hold(game, actor, *c, *p))
        chosen = c;
    }
  }
  if (!game.package_choosers.empty()) game.package_choosers.pop_back();
  return chosen;
}

void evaluate_package(Game& game, FormId actor, std::optional<FormId> package) {
  ActorEntry& e = actor_entry_mut(game, actor);
  const std::optional<FormId> old = e.current_package;
  // Repeating the current package does nothing: its goal, hold and event records stay untouched.
  if (old == package) return;
  const double days = days_passed(game);
  // The new state is stored before the event, locks and procedures, so code reached from them
  // already sees the new package.
  e.current_package = package;
  e.package_goal_met = false;
  e.package_relocated = false;
  const bool started = package.has_value();
  const snap::PackageData* record = started ? package_record(game, *package) : nullptr;
  if (record != nullptr && (record->flags & ONCE_PER_DAY) != 0)
    e.package_chosen_at.insert_or_assign(*package, static_cast<float>(days));
  // Only a package without a start hour gets an end time, counted from now: 48 hours taken up on
  // day 4 end at 4 + 48 / 24 = 6.
  if (record != nullptr && static_cast<std::int8_t>(record->schedule.bytes[3]) < 0 && record->schedule.duration != 0) {
    e.package_ends = std::pair(*package, days + record->schedule.duration / 24.0);
    e.package_ends_by_schedule = true;
  }
  record_event(game, event::PackageEvaluated{package ? 1u : 0u, package.value_or(0), actor});
  if (!game.config.package_updates) return;
  // The old package's locks are applied before the new one's. Both act on the actor's cell, so on
  // a shared door the starting package has the last word.
  if (old) apply_package_door_locks(game, actor, *old, STOP_LOCK, STOP_UNLOCK);
  if (started) {
    apply_package_door_locks(game, actor, *package, START_LOCK, START_UNLOCK);
    apply_package_door_locks(game, actor, *package, START_LOCK_B, START_UNLOCK_B);
  }
  if (old) run_package_procedure(game, actor, *old, PackageProcedure::Change);
  // The change procedure may have moved the actor on to another package.
  if (started) {
    const ActorEntry* now = actor_entry(game, actor);
    // The entry is looked up again because the procedure may have changed it; beginning a package
    // no longer current would act for the wrong one.
    if (now != nullptr && now->current_package == package)
      run_package_procedure(game, actor, *package, PackageProcedure::Begin);
  }
}

std::optional<FormId> current_package(Game& game, FormId actor) {
  if (const ActorEntry* e = actor_entry(game, actor); e != nullptr && e->current_package) return e->current_package;
  if (std::ranges::find(game.package_choosers, actor) != game.package_choosers.end()) {
    record_event(game, event::ScriptWarning{"packages", fmt::format("current package of {} asked by a package condition while "
                                                           "it chooses its first one",
                                                           hex_id(actor))});
    return std::nullopt;
  }
  // When nothing may run, the choice is none and equals the stored state, so evaluate_package
  // returns early and a later call chooses afresh.
  evaluate_package(game, actor, choose_package(game, actor));
  const ActorEntry* e = actor_entry(game, actor);
  return e != nullptr ? e->current_package : std::nullopt;
}

std::optional<std::string_view> package_flag_text(const Game& game, FormId actor) {
  const ActorEntry* e = actor_entry(game, actor);
  if (e == nullptr || !e->current_package) return std::nullopt;
  const snap::PackageData* p = package_record(game, *e->current_package);
  if (p == nullptr) return std::nullopt;
  // Either flag counts only until the goal is met or the actor is relocated; with both set, "must
  // complete" is the answer.
  if ((p->flags & (MUST_REACH_LOCATION | MUST_COMPLETE)) != 0 && !e->package_goal_met && !e->package_relocated)
    return (p->flags & MUST_COMPLETE) != 0 ? "must complete" : "must reach location";
  if (package_condition_pc_near(game, actor, *e->current_package) != 0) return "continue if PC near";
  return std::nullopt;
}

std::uint8_t package_condition_pc_near(const Game& game, FormId actor, FormId package) {
  const snap::PackageData* p = package_record(game, package);
  if (p == nullptr || (p->flags & CONTINUE_IF_PC_NEAR) == 0) return 0;
  const std::optional<FormId> here = cell_of(game, actor);
  // An unknown cell for the actor counts as not near, even when the player's cell is unknown too.
  return here && here == cell_of(game, PLAYER_REF) ? PC_NEAR_SAME_CELL : 0;
}

std::vector<FormId> doors_in_cell(const Game& game, FormId cell) {
  std::vector<FormId> doors;
  if (game.sim.world_data == nullptr) return doors;
  auto it = game.sim.world_data->cell_refs.find(cell);
  if (it == game.sim.world_data->cell_refs.end()) return doors;
  // Follows the world data's cell list and placed bases, not the live position of each reference.
  for (FormId r : it->second) {
    const snap::PlacedRef* p = game.sim.world_data->placed_ref(r);
    if (p == nullptr) continue;
    if (sim::form_signature(*game.sim.sim, p->base) == snap::Signature{'D', 'O', 'O', 'R'}) doors.push_back(r);
  }
  return doors;
}

void apply_package_door_locks(Game& game, FormId actor, FormId package, std::uint32_t lock_bit,
                              std::uint32_t unlock_bit) {
  const snap::PackageData* p = package_record(game, package);
  if (p == nullptr || (p->flags & (lock_bit | unlock_bit)) == 0) return;
  const bool lock = (p->flags & lock_bit) != 0;
  const std::optional<FormId> cell = cell_of(game, actor);
  if (!cell) return;
  for (FormId door : doors_in_cell(game, *cell)) {
    const std::optional<sim::RefLock> current = sim::ref_lock(game.sim, door);
    // Doors without a lock or already in the wanted state are skipped, so `lock_changes` rises
    // only for real changes.
    if (!current || current->locked == lock) continue;
    auto state = sim::ref_mut(game.sim, door);
    if (!state || !(*state)->lock) continue;
    (*state)->lock->locked = lock;
    game.sim.lock_changes += 1;
  }
}

}  // namespace ziz::game
