#pragma once
// What the files of the other-extender commands share: one call, its
// argument readers, and the groups that answer its names.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game::other {

using script::CommandResult;
using script::ScriptValue;

struct Call {
  Game& game;
  const CommandContext& context;
  std::string_view name;
  std::optional<FormId> receiver;
  std::span<const ScriptValue> args;

  std::optional<FormId> form(std::size_t i) const;
  // The form argument, else the receiver, else 0.
  FormId subject(std::size_t i) const;
  // A number argument as a whole number, saturating, NaN 0.
  std::optional<std::int64_t> integer(std::size_t i) const;
  // A number argument other than 0 (NaN counts).
  bool flag(std::size_t i) const;
  const ScriptValue* arg(std::size_t i) const { return i < args.size() ? &args[i] : nullptr; }
  const std::string* text(std::size_t i) const;
  // The form a reference stands for, else the id itself.
  FormId base_of(FormId id) const;
};

inline CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
inline CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
inline CommandResult str(std::string s) { return CommandResult{ScriptValue::str(std::move(s))}; }

// Each answers the names of its group and none for the others.
std::optional<CommandResult> script_and_form_commands(const Call& call);
std::optional<CommandResult> path_and_package_commands(const Call& call);
std::optional<CommandResult> control_and_reference_commands(const Call& call);
std::optional<CommandResult> objective_commands(const Call& call);

}  // namespace ziz::game::other
