#pragma once
// The answers a command module gives most: a number, a text, a reference,
// a failure.
// Modules take them with a using-declaration in their own namespace, so a
// module that keeps a maker of its own under the same name is not disturbed.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "ziz/script/vm/host.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game::answers {

using script::CommandResult;
using script::ScriptValue;

inline CommandResult number(double x) { return CommandResult{ScriptValue::num(x)}; }
inline CommandResult text(std::string s) { return CommandResult{ScriptValue::str(std::move(s))}; }
inline CommandResult reference(std::uint32_t id) { return CommandResult{ScriptValue::ref(id)}; }
// No form answers the null reference.
inline CommandResult reference(std::optional<std::uint32_t> id) {
  return CommandResult{ScriptValue::ref(id.value_or(0))};
}
// The command ran and failed, with the game's message.
inline CommandResult failed(std::string message) { return CommandResult{CommandResult::Failed{std::move(message)}}; }

}  // namespace ziz::game::answers
