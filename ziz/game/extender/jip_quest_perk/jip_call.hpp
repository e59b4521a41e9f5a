#pragma once
// The argument rules every command of table entry 46 reads by, and its
// commands.

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::game::jip_quest_perk {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number;
inline CommandResult no_array() { return CommandResult{ScriptValue::array(0)}; }
// A list of references as an array; no references give array 0.
inline CommandResult refs_array(Game& game, const std::vector<FormId>& ids) {
  std::vector<ScriptValue> values;
  values.reserve(ids.size());
  for (FormId id : ids) values.push_back(ScriptValue::ref(id));
  return CommandResult{new_array_from_values_alt(game, std::move(values))};
}

// A finite number at `i`; anything else is none.
inline std::optional<double> finite_num(Args args, std::size_t i) {
  const auto* n = i < args.size() ? args[i].as_num() : nullptr;
  if (n == nullptr || !std::isfinite(n->value)) return std::nullopt;
  return n->value;
}
// A flag is on only for a finite number other than 0.
inline bool truthy(Args args, std::size_t i) {
  const std::optional<double> x = finite_num(args, i);
  return x && *x != 0;
}
inline std::optional<std::int32_t> objective_arg(Args args, std::size_t i) {
  const std::optional<double> x = finite_num(args, i);
  if (!x) return std::nullopt;
  return saturate_cast<std::int32_t>(*x);
}
inline const std::string* text_arg(Args args, std::size_t i) {
  const auto* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr ? &s->text : nullptr;
}

struct Call {
  Game& game;
  std::string_view name;
  std::optional<FormId> receiver;
  Args args;
  // The key the host appends to the private names the calling unit writes;
  // none for the console, queries and runner scripts.
  const std::optional<std::string>& mod_key;
};

// The commands, each on the call as the module sees it.
// Quests, stages and objectives.
CommandResult get_quests(Call& call);
CommandResult set_stage_alt(Call& call);
CommandResult clear_active_quest(Call& call);
CommandResult active_objectives(Call& call);
CommandResult quest_objectives(Call& call);
CommandResult objective_targets(Call& call);
CommandResult add_objective_target(Call& call);
CommandResult remove_objective_target(Call& call);
CommandResult set_nth_target(Call& call);
CommandResult has_target(Call& call);
CommandResult set_objective_text(Call& call);
// Perks, factions and child references.
CommandResult all_perks(Call& call);
CommandResult remove_all_perks(Call& call);
CommandResult factions(Call& call);
CommandResult linked_children(Call& call);
CommandResult enable_children(Call& call);
// Added variables, disabled scripts and script events.
CommandResult variable_command(Call& call);
CommandResult remove_all_added(Call& call);
CommandResult set_script_disabled(Call& call);
CommandResult get_script_disabled(Call& call);
CommandResult set_event_disabled(Call& call);
CommandResult get_event_disabled(Call& call);
CommandResult fake_event(Call& call);
CommandResult clear_saved_data(Call& call);
// Per-plugin reference data and map markers.
CommandResult get_extra(Call& call);
CommandResult set_extra(Call& call);
CommandResult has_extra(Call& call);
CommandResult map_marker(Call& call);
// Mod logs, text files and batch scripts.
CommandResult mod_log_print(Call& call);
CommandResult write_string(Call& call);
CommandResult read_string(Call& call);
CommandResult run_batch(Call& call);

}  // namespace ziz::game::jip_quest_perk
