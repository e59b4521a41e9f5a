#pragma once
// The "cui" commands of table entry 86: short number lists a mod keeps under
// numbers of its own.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames UI_QUEUE_NAMES{"\x0e" "cuicreatequeue" "\x0d" "cuiqueuefloat" "\x0d" "cuiqueuecycle"
                                             "\x0b" "cuigetqueue" "\x0f" "cuigetqueuesize"};
static_assert(UI_QUEUE_NAMES.well_formed());

// None for a name that is no queue command; the name is lower case.
std::optional<script::CommandResult> ui_queue_command(Game& game, std::string_view name,
                                                      std::span<const script::ScriptValue> args);

}  // namespace ziz::game
