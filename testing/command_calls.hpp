#pragma once
// Calling an extender command by name as a script would, and reading the
// values of the array it answers.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::testing {

// The command with `on` as the script's own reference and no explicit one.
inline script::CommandResult call_command(game::Game& game, std::string_view name,
                                          std::vector<script::ScriptValue> args = {},
                                          std::optional<game::FormId> on = std::nullopt) {
  return game::call_function_by_name(game, game::CommandContext{on, std::nullopt, std::nullopt, std::nullopt}, name,
                                     false, 0, args);
}

// The values of an answered array in key order; none when the answer is no
// array.
inline std::optional<std::vector<script::ScriptValue>> answered_values(const game::Game& game,
                                                                       const script::CommandResult& c) {
  const script::ScriptValue* v = std::get_if<script::ScriptValue>(&c.v);
  if (v == nullptr || v->as_array() == nullptr) return std::nullopt;
  const script::ArrayEntry* a = script::array_get(game.arrays, v->as_array()->id);
  if (a == nullptr) return std::nullopt;
  std::vector<script::ScriptValue> out;
  for (const auto& e : a->entries) out.push_back(e.second);
  return out;
}

}  // namespace ziz::testing
