#pragma once
// The call both halves of table entry 19 read.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::game::inventory_refs {

using script::CommandResult;
using Args = std::span<const ScriptValue>;

struct Call {
  Game& game;
  const CommandContext& context;
  std::string_view name;
  std::optional<FormId> receiver;
  Args args;
};

using answers::number;
inline CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }

std::optional<CommandResult> item_commands(Call& call);
std::optional<CommandResult> reference_commands(Call& call);

}  // namespace ziz::game::inventory_refs
