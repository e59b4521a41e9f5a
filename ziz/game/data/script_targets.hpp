#pragma once
// Script variables addressed from outside their script: the target a
// reference-list slot names, a variable's declared name, and writes into an
// owner's instance converted to the variable's declared type.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ziz/base/result.hpp"
#include "ziz/game/state/saved_records.hpp"

namespace ziz::snap {
struct CompiledScript;
}

namespace ziz::game {

struct Game;

// The owner and script a reference-list slot of `unit` names: a quest with
// its script, or a reference with the script it runs. A slot that names no
// form fails with "reference slot {} is empty", a form that runs no script
// with "{} runs no script" (the form's label).
struct SlotTarget {
  FormId form = 0;
  InstanceOwner owner;
  FormId script = 0;
};
Result<SlotTarget> script_slot_target(const Game& game, const snap::CompiledScript& unit, std::uint16_t slot,
                                      std::optional<FormId> local_form);

// The declared name of a script's variable; indices from 0x8000 name the
// variables added at run time.
std::optional<std::string> variable_name_of(const Game& game, FormId script, std::uint16_t index);

// Whether the script declares the index, or added a named variable of it.
bool script_has_variable(const Game& game, FormId script, std::uint16_t index);

// Stores into the owner's instance of the script's variables. With
// `type_check` a declared integer variable takes the number truncated and
// clamped to 32 bits, any other declared or added variable the value as it
// is; a variable the script lacks is reported as a warning of `label` and
// stored, truncated when `integer` is set.
void set_script_var(Game& game, const InstanceOwner& owner, bool type_check, FormId script, std::uint16_t index,
                    script::Value value, std::string_view label, bool integer);

}  // namespace ziz::game
