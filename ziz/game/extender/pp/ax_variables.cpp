/*
 * Carries out nine script commands over named lists of optional script values, kept in a map keyed
 * by owner and name. The public functions go through the ax template into ax_command, which works
 * out the key and index from the arguments once and then switches on the command. An entry without
 * a value is a null place, which is not the same as an index past the end of the list. Entries can
 * hold script arrays, so storing one takes a hold on it, and overwriting, clearing or removing the
 * entry gives that hold back.
 */
#include "ziz/game/extender/pp/ax_variables.hpp"

#include <array>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/pp/pp_args.hpp"
#include "ziz/game/extender/pp/pp_state.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {

namespace {

using script::ScriptValue;

enum class Ax : std::uint8_t { Set, Get, GetType, Erase, Exists, Size, Find, Null, Dump };

// A set entry's index is capped so that one script cannot grow a variable
// without bound.
constexpr std::int64_t AX_MAX_INDEX = 65535;

struct Where {
  std::optional<std::int64_t> index;  // the first number after the name
  std::optional<FormId> owner;        // the first reference with an id
};

// Goes by the kind of each value, so position does not matter, and a second number or reference is
// ignored. The cast cuts off a fraction: 3.9 gives index 3.
Where where_of(std::span<const ScriptValue> rest) {
  Where w;
  for (const ScriptValue& v : rest) {
    if (const ScriptValue::Num* n = v.as_num(); n != nullptr && !w.index) w.index = saturate_cast<std::int64_t>(n->value);
    if (const ScriptValue::Ref* r = v.as_ref(); r != nullptr && r->id != 0 && !w.owner) w.owner = r->id;
  }
  return w;
}

void release_entry(Game& game, const std::optional<ScriptValue>& e) {
  if (e) script::release_value(game.arrays, *e);
}

void remove_variable(Game& game, std::map<AxKey, AxVariable>& vars, const AxKey& key) {
  auto it = vars.find(key);
  if (it == vars.end()) return;
  // The holds are given back while the entries can still be read; after the erase nothing here
  // would name their arrays.
  for (const std::optional<ScriptValue>& e : it->second.entries) release_entry(game, e);
  vars.erase(it);
}

std::string hex8(FormId id) { return fmt::format("{:08X}", id); }

std::string entry_text(const std::optional<ScriptValue>& e) {
  if (!e) return "null";
  if (const ScriptValue::Num* n = e->as_num()) return number_arg_text(n->value);
  if (const ScriptValue::Ref* r = e->as_ref()) return hex8(r->id);
  if (const ScriptValue::Str* s = e->as_str()) return "\"" + s->text + "\"";
  if (const ScriptValue::Array* a = e->as_array()) return "array #" + std::to_string(a->id);
  return "null";
}

// A null place answers -1. The code for no place at all, -2, is added by the caller, which is the
// one that knows whether the place exists.
double type_code(const std::optional<ScriptValue>& e) {
  if (!e) return -1;
  if (e->is_num()) return 0;
  if (e->as_ref() != nullptr) return 1;
  if (e->as_str() != nullptr) return 2;
  return 3;
}

ScriptValue ax_command(Game& game, const Ax cmd, std::span<const ScriptValue> args) {
  // Set and Find take the value first and the name second; the other commands start with the name.
  const bool value_first = cmd == Ax::Set || cmd == Ax::Find;
  const std::size_t name_at = value_first ? 1 : 0;
  const ScriptValue value = value_first && !args.empty() ? args[0] : ScriptValue::num(0);
  // The search for index and owner starts after the name, so a number used as the name is not also
  // read as the index.
  const std::span<const ScriptValue> rest = args.size() > name_at + 1 ? args.subspan(name_at + 1) : std::span<const ScriptValue>{};
  const Where w = where_of(rest);
  const AxKey key{w.owner, arg_text_or_empty(args, name_at)};
  std::map<AxKey, AxVariable>& vars = pp_state(game).ax_variables;
  const auto found = vars.find(key);
  AxVariable* var = found == vars.end() ? nullptr : &found->second;
  const std::int64_t index = w.index.value_or(0);
  // There are two kinds of absence: a null pointer means that the list has no such place, and an
  // empty optional behind a valid pointer means a null place. Get answers 0 for both, while
  // GetType tells them apart.
  const auto entry_at = [&]() -> const std::optional<ScriptValue>* {
    if (var == nullptr || index < 0 || static_cast<std::uint64_t>(index) >= var->entries.size()) return nullptr;
    return &var->entries[static_cast<std::size_t>(index)];
  };

  switch (cmd) {
    case Ax::Set: {
      // Tested before the variable is made, so a refused index does not leave an empty variable
      // behind.
      if (index < 0 || index > AX_MAX_INDEX) return ScriptValue::num(0);
      if (var == nullptr) var = &vars.emplace(key, AxVariable{key.name, {}}).first->second;
      const auto at = static_cast<std::size_t>(index);
      // Storing at index 3 of a new variable makes 4 places, with 0 to 2 null.
      if (at >= var->entries.size()) var->entries.resize(at + 1);
      // The new value is retained before the old one is released. When an array is stored over
      // itself, releasing first could end its last hold and free it.
      script::retain_array(game.arrays, value);
      std::optional<ScriptValue> old = std::exchange(var->entries[at], value);
      release_entry(game, old);
      return value;
    }
    case Ax::Get: {
      const std::optional<ScriptValue>* e = entry_at();
      return e != nullptr && *e ? **e : ScriptValue::num(0);
    }
    case Ax::GetType: {
      const std::optional<ScriptValue>* e = entry_at();
      return ScriptValue::num(e == nullptr ? -2 : type_code(*e));
    }
    case Ax::Size: return ScriptValue::num(var == nullptr ? 0 : static_cast<double>(var->entries.size()));
    case Ax::Exists: return ScriptValue::num(var != nullptr ? 1 : 0);
    case Ax::Find: {
      // Null places are skipped, so a search for 0 does not stop at one. An index among the
      // arguments does not limit the search.
      if (var != nullptr)
        for (std::size_t i = 0; i < var->entries.size(); ++i)
          if (var->entries[i] && same_callable(*var->entries[i], value)) return ScriptValue::num(static_cast<double>(i));
      return ScriptValue::num(-1);
    }
    case Ax::Null:
    case Ax::Erase: {
      // No index, or -1, means the whole variable; another index outside the list changes nothing.
      // On [b, c], Null at 0 leaves [null, c], while Erase at 0 leaves [c] and moves later entries
      // down by one.
      if (w.index && *w.index != -1) {
        if (entry_at() != nullptr) {
          const auto at = static_cast<std::size_t>(*w.index);
          release_entry(game, var->entries[at]);
          if (cmd == Ax::Null) var->entries[at].reset();
          else var->entries.erase(var->entries.begin() + static_cast<std::ptrdiff_t>(at));
        }
      } else {
        remove_variable(game, vars, key);
      }
      return ScriptValue::num(0);
    }
    case Ax::Dump: {
      if (var == nullptr) return ScriptValue::num(0);
      const std::string owner = key.owner ? hex8(*key.owner) : "global";
      game.console_output.push_back(
          fmt::format("AX \"{}\" ({}), {} entries", var->name, owner, var->entries.size()));
      for (std::size_t i = 0; i < var->entries.size(); ++i)
        game.console_output.push_back(fmt::format("  [{}] {}", i, entry_text(var->entries[i])));
      return ScriptValue::num(1);
    }
  }
  return ScriptValue::num(0);
}

template <Ax Cmd>
script::CommandResult ax(Game& game, const DispatchCall& call) {
  return script::CommandResult{ax_command(game, Cmd, call.args)};
}

}  // namespace

script::CommandResult ax_set(Game& game, const DispatchCall& call) { return ax<Ax::Set>(game, call); }
script::CommandResult ax_get(Game& game, const DispatchCall& call) { return ax<Ax::Get>(game, call); }
script::CommandResult ax_get_type(Game& game, const DispatchCall& call) { return ax<Ax::GetType>(game, call); }
script::CommandResult ax_erase(Game& game, const DispatchCall& call) { return ax<Ax::Erase>(game, call); }
script::CommandResult ax_exists(Game& game, const DispatchCall& call) { return ax<Ax::Exists>(game, call); }
script::CommandResult ax_size(Game& game, const DispatchCall& call) { return ax<Ax::Size>(game, call); }
script::CommandResult ax_find(Game& game, const DispatchCall& call) { return ax<Ax::Find>(game, call); }
script::CommandResult ax_null(Game& game, const DispatchCall& call) { return ax<Ax::Null>(game, call); }
script::CommandResult ax_dump(Game& game, const DispatchCall& call) { return ax<Ax::Dump>(game, call); }

}  // namespace ziz::game
