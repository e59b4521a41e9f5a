/*
 * Finds a script variable's name, and stores a value in one after any conversion its declaration
 * asks for. Both look at the compiled script's declarations first and at the names added at run
 * time second, so a declaration wins when both know an index.
 */
#include "ziz/game/runs/script_variables.hpp"

#include <string>
#include <utility>
#include <variant>

#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/script/vm/value.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t ADDED_VAR_BIT = 0x8000;

// The name added at run time for an index with bit 15 set, when it has one.
const std::string* added_var(const Game& game, FormId script, std::uint16_t index) {
  if ((index & ADDED_VAR_BIT) == 0) return nullptr;
  auto it = game.jip10.added_vars.find(script);
  if (it == game.jip10.added_vars.end()) return nullptr;
  // The low 15 bits are the place in the script's list: index 0x8002 reads entry 2. An empty entry
  // counts as no name.
  const std::size_t at = index & 0x7FFF;
  if (at >= it->second.size() || it->second[at].empty()) return nullptr;
  return &it->second[at];
}

}  // namespace

std::optional<std::string> script_var_name(const Game& game, FormId script, std::uint16_t index) {
  if (const snap::CompiledScript* s = compiled_script(game, script))
    if (const script::VarDecl* d = var_declaration(*s, index)) return d->name;
  if (const std::string* added = added_var(game, script, index)) return *added;
  return std::nullopt;
}

void set_script_var(Game& game, const InstanceOwner& owner, std::optional<FormId> script, std::uint16_t index,
                    ScriptVarValue value, std::string_view label, bool as_integer) {
  bool convert = as_integer;
  if (script) {
    const snap::CompiledScript* s = compiled_script(game, *script);
    const script::VarDecl* d = s != nullptr ? var_declaration(*s, index) : nullptr;
    if (d != nullptr) {
      // The declaration replaces `as_integer` either way: an integer variable truncates even with
      // the flag off, and a float one keeps its fraction with the flag on.
      convert = std::holds_alternative<script::VarType::Int>(d->kind.v);
    } else if (added_var(game, *script, index) != nullptr) {
      convert = false;
    } else {
      record_event(game, event::ScriptVariableNote{std::string(label), event_source_text(owner), index});
    }
  }
  if (convert) value = script::integer_value(value);
  // Without a script the store still takes place, with 0 as the script id.
  store_instance_var(game, owner, script.value_or(0), index, value);
}

}  // namespace ziz::game
