/*
 * Moves the game clock forward to an hour of the day and applies what the jump crosses.
 * clock_at_hour works out the new date and day count and refreshes the world's precise caches, but
 * leaves the globals alone; advance_clock_globals writes those, then refills respawning containers
 * if a restock weekday was passed. Months count from 0, and the calendar date and the running day
 * count are advanced separately. A cell the player left is handled apart from this, by comparing
 * its recorded day count with the present one.
 */
#include "ziz/sim/world/clock.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "ziz/base/numeric.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/outfits.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/state.hpp"
#include "ziz/sim/world/zones.hpp"

namespace ziz::sim {

namespace {

constexpr std::array<std::int64_t, 12> MONTH_DAYS{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Into [0, 24); NaN and what rounds up to 24 become 0.
double hour_of_day(double h) {
  double x = std::fmod(h, 24.0);
  if (x < 0) x += 24.0;
  // Written as a negation so that NaN, which fmod also gives for an infinite hour, fails the test
  // too.
  if (!(x < 24.0)) x = 0.0;
  return x;
}

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

std::int64_t month_length(std::int64_t month) {
  // The first and last months have 31 days as well, so the fallback is right for months 0 and 11
  // and keeps any other month from indexing outside the table.
  return month >= 1 && month <= 10 ? MONTH_DAYS[static_cast<std::size_t>(month)] : 31;
}

std::int64_t sat_add(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r))
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
  return r;
}

// The lowest 64-bit number has no positive counterpart, so its negation becomes the highest.
std::int64_t sat_neg(std::int64_t a) {
  return a == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max()
                                                       : -a;
}

struct Date {
  std::int64_t year, month, day;
};

// No leap years; out-of-range months and days walk back into range first.
void advance_days(Date& d, std::int64_t days) {
  while (days > 0) {
    // Without leap years, 365 days from a valid date land on the same month and day, so whole
    // years are taken in one jump. This does not hold for an invalid date, which the other
    // branches move first.
    if (days >= 365 && d.month >= 0 && d.month <= 11 && d.day >= 1 &&
        d.day <= month_length(d.month)) {
      d.year = sat_add(d.year, days / 365);
      days %= 365;
    } else if (d.day < 1) {
      // Jumps straight to day 1 if enough days remain: from day -4 that takes 1 + 4 = 5 days.
      const std::int64_t step = std::min(days, sat_add(1, sat_neg(d.day)));
      d.day = sat_add(d.day, step);
      days -= step;
    } else if (days >= 31 && d.month < 0 && d.day == 1) {
      // Each month below 0 counts as 31 days, so from month -2, day 1, 62 days reach month 0 in
      // one step.
      const std::int64_t months = std::min(days / 31, sat_neg(d.month));
      d.month = sat_add(d.month, months);
      days -= 31 * months;
    } else {
      // A day past the month's end becomes day 1 on the next single step, and a month past 11
      // becomes month 0 at the next month's end, after which whole years can be jumped again.
      d.day = sat_add(d.day, 1);
      days -= 1;
      if (d.day > month_length(d.month)) {
        d.day = 1;
        d.month = sat_add(d.month, 1);
        if (d.month > 11) {
          d.month = 0;
          d.year = sat_add(d.year, 1);
        }
      }
    }
  }
}

std::int64_t floor_day(float days) { return saturate_cast<std::int64_t>(std::floor(days)); }

// The last day in [first, last] that falls on a restock weekday (0 or 3 of 7).
std::optional<std::int64_t> restock_day(std::int64_t first, std::int64_t last) {
  // Seven days back cover every weekday, so a longer range needs no further search. From 4 to 6
  // there is none; from 3 to 7 the answer is 7, the later of two.
  for (std::int64_t d = last, n = 0; d >= first && n < 7; --d, ++n) {
    // The remainder of a negative day is negative, so 7 is added: day -4 gives -4, then 3, a
    // restock weekday.
    const std::int64_t r = ((d % 7) + 7) % 7;
    if (r == 0 || r == 3) return d;
    // Stepping below the lowest 64-bit number would overflow, so the loop ends before the
    // decrement.
    if (d == std::numeric_limits<std::int64_t>::min()) break;
  }
  return std::nullopt;
}

// A calendar global that reads NaN is unchanged when it still reads NaN.
bool same_clock(const Clock& a, const Clock& b) {
  const auto same = [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  return same(a.year, b.year) && same(a.month, b.month) && same(a.day, b.day) && same(a.hour, b.hour) &&
         same(a.days_passed, b.days_passed);
}

bool any_live(const Inventory& inv) {
  for (const auto& [item, stacks] : inv.items)
    for (const ItemStack& s : stacks)
      if (s.extra.live) return true;
  return false;
}

}  // namespace

std::pair<Clock, double> clock_at_hour(World& w, const Clock& now, double target) {
  const double x = hour_of_day(target);
  // An hour such as 23.9999999 would round to 24 as a float; the cap keeps the stored hour inside
  // the day.
  const float stored = std::min(static_cast<float>(x), LAST_HOUR);
  if (now.hour == stored) return {now, 0.0};

  double d = finite_or_zero(now.hour);
  // The cached double counts only while the global still holds the float stored with it. A
  // different float means the hour was set elsewhere, and the cached fraction no longer belongs to
  // it.
  if (w.clock_hour && w.clock_hour->second == now.hour) d = w.clock_hour->first;
  const double d_hour = hour_of_day(d);
  // An hour of 26 is hour 2 plus one whole day. That day goes to the calendar only, not to the
  // hours returned or the day count. A negative hour gives a negative count, which becomes 0.
  double whole = std::round((d - d_hour) / 24.0);
  if (!(whole >= 0)) whole = 0;
  double g = x - d_hour;
  // The clock never runs back: from 23 to 1 the difference is -22, so it becomes 2 hours and one
  // more calendar day.
  if (g < 0) {
    g += 24.0;
    whole += 1;
  }
  if (!std::isfinite(g) || g < 0) return {now, 0.0};

  double m = finite_or_zero(now.days_passed);
  if (w.clock_days_passed && w.clock_days_passed->second == now.days_passed)
    m = w.clock_days_passed->first;
  const double days_passed = m + g / 24.0;
  const float days_stored = narrow_to_f32(days_passed);
  w.clock_hour = ClockPair{x, stored};
  w.clock_days_passed = ClockPair{days_passed, days_stored};

  Date date{saturate_cast<std::int64_t>(now.year), saturate_cast<std::int64_t>(now.month),
            saturate_cast<std::int64_t>(now.day)};
  advance_days(date, saturate_cast<std::int64_t>(whole));
  Clock next{static_cast<float>(date.year), static_cast<float>(date.month),
             static_cast<float>(date.day), stored, days_stored};
  return {next, g};
}

SimResult<double> advance_clock_globals(World& w, double target) {
  // Reads all the globals before anything changes, so a missing one ends the call with the world
  // untouched.
  const Clock now = ZIZ_TRY(clock_globals(w));
  const auto [next, hours] = clock_at_hour(w, now, target);
  if (same_clock(next, now)) return hours;

  const std::pair<const char*, float> writes[] = {{"GameYear", next.year},
                                                  {"GameMonth", next.month},
                                                  {"GameDay", next.day},
                                                  {"GameHour", next.hour},
                                                  {"GameDaysPassed", next.days_passed}};
  // Straight into the globals, so that the fresh precise caches stay valid.
  for (const auto& [name, value] : writes)
    w.globals.insert_or_assign(ZIZ_TRY(global_value_by_name(w, name)).first, value);

  // Only days after the old one count. A day count past the 64-bit range
  // saturates, and the jump then crosses no day: the largest 64-bit number is
  // itself a restock weekday, so a saturated "old day + 1" would still find one.
  // An endless or NaN old count is the 0 the new count was reckoned from, so
  // minus infinity crosses no day either.
  const float old_days = std::isfinite(now.days_passed) ? now.days_passed : 0.0f;
  const std::int64_t old_day = floor_day(old_days), new_day = floor_day(next.days_passed);
  const auto day = old_day < new_day ? restock_day(old_day + 1, new_day) : std::nullopt;
  if (!day) return hours;

  // Gathered first, so the walk over live_ids is finished before ref_mut runs. The contents are
  // then rolled in the same order.
  std::vector<std::pair<FormId, FormId>> targets;
  for (FormId id : w.live_ids) {
    const RefState* s = w.live_ref(id);
    if (s == nullptr || s->deleted || !w.world_data->container_refs.contains(id)) continue;
    if (container_respawns(w, s->base)) targets.emplace_back(id, s->base);
  }
  for (const auto& [ref, base] : targets) {
    std::optional<Inventory> contents =
        ZIZ_TRY(container_contents(w, base, ref_level_now(w, ref).level));
    RefState* s = ZIZ_TRY(ref_mut(w, ref));
    // Stacks marked live survive the restock and everything else is replaced. If the roll gives no
    // inventory, an empty one is made to hold them.
    if (s->inventory && any_live(*s->inventory)) {
      if (!contents) contents.emplace();
      copy_live_stacks(*contents, *s->inventory);
    }
    s->inventory = std::move(contents);
    // Records the restock weekday itself, not the day the clock reached.
    s->rare.edit().last_restock = static_cast<float>(*day);
  }
  return hours;
}

bool container_respawns(const World& w, FormId base) {
  const snap::BaseRecord* r = base_record(*w.sim, base);
  const auto* c = r == nullptr ? nullptr : std::get_if<snap::BaseContainer>(&r->data);
  // A base that is not a container never respawns, even if an override names it.
  if (c == nullptr) return false;
  if (auto it = w.container_respawn_overrides.find(base); it != w.container_respawn_overrides.end())
    return it->second;
  return c->flag;
}

double respawn_hours(const World& w) {
  if (w.config.respawn_hours) return *w.config.respawn_hours;
  if (auto v = game_setting_f32(w, "iHoursToRespawnCell")) return *v;
  return DEFAULT_RESPAWN_HOURS;
}

SimResult<std::vector<FormId>> respawn_cell_if_due(World& w, FormId cell, bool never_resets) {
  auto it = w.detached_cells.find(cell);
  if (it == w.detached_cells.end()) return std::vector<FormId>{};
  const float left_at = it->second;
  // The record is used up whether or not the cell resets, so a second call finds nothing until the
  // cell is detached again.
  w.detached_cells.erase(it);
  const Clock now = ZIZ_TRY(clock_globals(w));
  // The added 0.001 hour lets an absence that rounding left a hair under the threshold still count
  // as long enough.
  const double hours =
      (static_cast<double>(now.days_passed) - static_cast<double>(left_at)) * 24.0 + 0.001;
  if (respawn_hours(w) > hours || never_resets) return std::vector<FormId>{};
  return reset_cell(w, cell);
}

}  // namespace ziz::sim
