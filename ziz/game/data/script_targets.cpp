/*
 * Finds the script behind a reference-list slot, names a script's variables and writes values into
 * an owner's instance. Variable indices split at 0x8000: lower ones can only come from the
 * compiled script's header, while the names added at run time start there. The slot lookup
 * supplies the owner and script that a write needs.
 */
#include "ziz/game/data/script_targets.hpp"

#include <variant>

#include <fmt/format.h>

#include "ziz/game/data/scripts.hpp"
#include "ziz/game/rules/events.hpp"
#include "ziz/game/state/dispatch.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

const script::VarDecl* declaration(const Game& game, FormId script, std::uint16_t index) {
  const snap::CompiledScript* unit = compiled_script(game, script);
  if (unit == nullptr) return nullptr;
  for (const script::VarDecl& d : unit->header.vars) {
    if (d.index == index) return &d;
  }
  return nullptr;
}

// The pointer leads into the game's own list, so it holds only while that list is unchanged. Index
// 0x8002 is position 2, and a position with an empty name counts as no variable.
const std::string* added_variable(const Game& game, FormId script, std::uint16_t index) {
  if (index < 0x8000) return nullptr;
  auto it = game.jip10.added_vars.find(script);
  if (it == game.jip10.added_vars.end()) return nullptr;
  const std::size_t pos = index - 0x8000u;
  if (pos >= it->second.size() || it->second[pos].empty()) return nullptr;
  return &it->second[pos];
}

// A quest whose script has no compiled form is treated like one without a script.
std::optional<FormId> quest_own_script(const Game& game, FormId quest) {
  auto it = game.data.quests.find(quest);
  if (it == game.data.quests.end() || !it->second.script) return std::nullopt;
  if (compiled_script(game, *it->second.script) == nullptr) return std::nullopt;
  return *it->second.script;
}

}  // namespace

Result<SlotTarget> script_slot_target(const Game& game, const snap::CompiledScript& unit, std::uint16_t slot,
                                      std::optional<FormId> local_form) {
  const auto& refs = unit.header.refs;
  std::optional<FormId> form = local_form;
  // A form given in local_form wins over the slot. Slots count from 1, so slot 1 reads refs[0];
  // slot 0 or one past the end leaves the form unset and fails below.
  if (!form && slot >= 1 && slot <= refs.size()) {
    if (const auto* f = std::get_if<script::RefSlot::Form>(&refs[slot - 1u].v)) form = f->form_id;
  }
  if (!form || *form == 0) return fail("reference slot {} is empty", slot);
  // A quest without a usable script fails here and is not tried as a reference.
  if (game.data.quests.contains(*form)) {
    if (auto script = quest_own_script(game, *form)) return SlotTarget{*form, InstanceOwner::quest(*form), *script};
  } else if (auto script = reference_script(game, *form)) {
    return SlotTarget{*form, InstanceOwner::ref(*form), *script};
  }
  return fail("{} runs no script", form_label(game.data, *form));
}

std::optional<std::string> variable_name_of(const Game& game, FormId script, std::uint16_t index) {
  if (const std::string* added = added_variable(game, script, index)) return *added;
  if (const script::VarDecl* d = declaration(game, script, index)) return d->name;
  return std::nullopt;
}

bool script_has_variable(const Game& game, FormId script, std::uint16_t index) {
  if (index >= 0x8000) return added_variable(game, script, index) != nullptr;
  return declaration(game, script, index) != nullptr;
}

void set_script_var(Game& game, const InstanceOwner& owner, bool type_check, FormId script, std::uint16_t index,
                    script::Value value, std::string_view label, bool integer) {
  // A reference becomes its form ID as a number, so the integer conversion works on both kinds of
  // value.
  const auto number = [&] { return value.is_ref() ? static_cast<double>(value.form_id) : value.number; };
  if (type_check) {
    // For a variable the script has, the declared type decides and the integer flag is ignored.
    // The flag matters only for an unknown variable or when type_check is off.
    const script::VarDecl* d = index < 0x8000 ? declaration(game, script, index) : nullptr;
    if (d != nullptr && std::holds_alternative<script::VarType::Int>(d->kind.v)) {
      value = script::Value::num(script::script_integer(number()));
    } else if (d == nullptr && added_variable(game, script, index) == nullptr) {
      record_event(game, event::ScriptWarning{std::string(label),
                                              fmt::format("variable {} is not declared by script 0x{:08X}", index,
                                                          script)});
      if (integer) value = script::Value::num(script::script_integer(number()));
    }
  } else if (integer) {
    value = script::Value::num(script::script_integer(number()));
  }
  store_instance_var(game, owner, script, index, value);
}

}  // namespace ziz::game
