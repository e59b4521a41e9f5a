#pragma once
// The argument rules every command of table entry 46 reads by, and its
// command groups.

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

// Each group answers its own names and none for any other.
std::optional<CommandResult> quest_commands(Call& call);
std::optional<CommandResult> perk_commands(Call& call);
std::optional<CommandResult> script_commands(Call& call);
std::optional<CommandResult> ref_data_commands(Call& call);
std::optional<CommandResult> file_commands(Call& call);

}  // namespace ziz::game::jip_quest_perk
