#pragma once
// Whether the player could take a perk now, and what stands in the way:
// each requirement judged for the player, under optional what-if changes,
// with the reasons as script string maps. Also a perk's requirements row by
// row, entry-point filters judged against a weapon, and the perks in level
// order. Everything here reads the game; only the arrays it answers are new.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/script/vm/value.hpp"
#include "ziz/snap/gamedata/conditions.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;
using script::ScriptValue;

// Changes under which a perk's requirements are judged.
struct PerkWhatIf {
  std::optional<double> level;
  std::map<std::uint16_t, double> av_overrides;
  std::map<std::uint16_t, double> av_deltas;
  std::map<FormId, double> item_deltas;
  std::set<FormId> perks_added;
  std::set<FormId> perks_removed;
  // An options array was given: what the changes cannot settle is undecided.
  bool options_given = false;
};

// One reason a perk cannot be taken, or one requirement left undecided.
struct PerkBlocker {
  std::string function;
  std::string kind;
  std::string text;
  std::string comparison;
  double current = 0;
  double required = 0;
  std::optional<FormId> arg_form;
  std::optional<double> arg_value;
};

struct PerkStatus {
  std::vector<PerkBlocker> blockers;
  std::vector<PerkBlocker> indeterminate;
  std::string status;  // "owned_max", "blocked", "unknown", "takeable"
  bool static_blocker = false;  // a Trait, Hidden, NonPlayable or NonLevelUp blocker
  std::uint8_t owned_rank = 0;
  std::uint8_t max_rank = 1;
};

enum class PerkOutcome : std::uint8_t { Fail = 0, Pass = 1, Undecided = 2 };

// Skip bits of `perk_status`.
inline constexpr std::uint8_t PERK_SKIP_HIDDEN = 0x01;
inline constexpr std::uint8_t PERK_SKIP_NON_PLAYABLE = 0x02;
inline constexpr std::uint8_t PERK_SKIP_TRAIT = 0x04;
inline constexpr std::uint8_t PERK_SKIP_OWNED_MAX = 0x08;
inline constexpr std::uint8_t PERK_SKIP_NON_LEVEL_UP = 0x10;

PerkWhatIf perk_what_if(const Game& game, const ScriptValue* options);
std::uint8_t effective_perk_rank(const std::map<FormId, std::uint8_t>& ranks, FormId perk, const PerkWhatIf& what_if);
std::pair<PerkOutcome, PerkBlocker> evaluate_perk_condition(Game& game, const snap::Condition& condition,
                                                            const PerkWhatIf& what_if);
// None when the form is no perk.
std::optional<PerkStatus> perk_status(Game& game, FormId perk, const PerkWhatIf& what_if, std::uint8_t skip);

// A new string map of the pairs, in the store's key order.
ScriptValue entries_to_script_array(Game& game, std::vector<std::pair<std::string, ScriptValue>> entries);
ScriptValue perk_status_map(Game& game, FormId perk, const PerkStatus& status);
ScriptValue blockers_to_array(Game& game, const std::vector<PerkBlocker>& blockers);

// Every requirement of a perk as a row: the perk's own data, its
// requirement conditions, then its entry points' filter conditions.
std::vector<ScriptValue> perk_requirement_rows(Game& game, FormId perk);
ScriptValue perk_data_row(Game& game, FormId perk, std::string_view kind, std::string_view function,
                          std::string_view comparison, double value);

// An entry-point filter judged against a form (a weapon, as a rule).
PerkOutcome weapon_filter_result(const Game& game, const std::vector<snap::Condition>& conditions, FormId weapon);

// The game data's perks by minimum level, then name bytes, then id.
std::vector<FormId> perks_in_level_order(const Game& game);

}  // namespace ziz::game
