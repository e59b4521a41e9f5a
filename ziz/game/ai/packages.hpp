#pragma once
// AI packages: the package an actor runs, chosen from its list by the game
// clock, the schedule, the once-a-day and restart records and the
// conditions, and what a change of package does.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ziz/game/state/saved_records.hpp"

namespace ziz::snap {
struct PackageSchedule;
}

namespace ziz::game {

struct Game;

// Why a package may not run now; `Runs` when it may.
enum class PackageBlock : std::uint8_t {
  Runs = 0,
  NoRecord = 1,
  Schedule = 2,
  NoLinkedRef = 3,
  OncePerDay = 4,
  Blocked = 5,
  Conditions = 6,
};

// The game clock as calendar days, with the day before.
struct PackageCalendar {
  double hour = 0;  // [0, 24)
  std::uint8_t day_of_week = 0;
  std::uint8_t month = 0;
  std::uint8_t date = 1;
  std::uint8_t prev_day_of_week = 0;
  std::uint8_t prev_month = 0;
  std::uint8_t prev_date = 1;
  friend bool operator==(const PackageCalendar&, const PackageCalendar&) = default;
};

// None when a clock global is missing.
std::optional<PackageCalendar> package_calendar(const Game& game);

bool schedule_matches(const snap::PackageSchedule& schedule, const PackageCalendar& calendar);

// The extender's list for the actor's base, else the list of the base that
// supplies its packages.
std::vector<FormId> package_list_of(const Game& game, FormId actor);

PackageBlock package_block_reason(Game& game, FormId actor, FormId package);

// The script package, else the first package of the list that may run,
// else the current one while its conditions hold.
std::optional<FormId> choose_package(Game& game, FormId actor);

// Makes the package current, with its hold, its event and (when the game
// carries out package changes) its door locks and procedures.
void evaluate_package(Game& game, FormId actor, std::optional<FormId> package);

// The stored current package, choosing one first when there is none.
std::optional<FormId> current_package(Game& game, FormId actor);

// Why the current package goes on: "must complete", "must reach location"
// or "continue if PC near".
std::optional<std::string_view> package_flag_text(const Game& game, FormId actor);

// Why the package's "continue if PC near" holds for the actor, 0 when it
// does not: the player stands in the actor's cell.
inline constexpr std::uint8_t PC_NEAR_SAME_CELL = 1;
std::uint8_t package_condition_pc_near(const Game& game, FormId actor, FormId package);

// Locks (lock bit) or unlocks (unlock bit) the doors of the actor's cell
// as the package's flags ask; the lock bit wins.
void apply_package_door_locks(Game& game, FormId actor, FormId package, std::uint32_t lock_bit,
                              std::uint32_t unlock_bit);

// The references placed in the cell whose base is a door.
std::vector<FormId> doors_in_cell(const Game& game, FormId cell);

}  // namespace ziz::game
