#pragma once
// Script-extender commands by name: the command modules of the extender and
// of its plugins, tried in the order of their table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/script/vm/host.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The references of the calling run.
struct CommandContext {
  std::optional<FormId> self_ref;
  std::optional<FormId> action_ref;
  std::optional<FormId> quest;
};

// Runs the command `name` (lower case) with the explicit receiver when the
// script named one. Not-mine when no module answers the name.
script::CommandResult call_function_by_name(Game& game, const CommandContext& context, std::string_view name,
                                            bool explicit_receiver, FormId receiver,
                                            std::vector<script::ScriptValue> args);

// The extender command names registered for an opcode, in their order; the
// table is built once from the command modules.
const std::vector<std::string>& global_table_lookup(std::uint16_t opcode);

}  // namespace ziz::game
