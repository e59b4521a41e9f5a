#pragma once
// The extender's reference commands: the references gathered around a
// cell as an array, a count, or the walk GetFirstRef starts and GetNextRef
// continues; and the owner, permanence and worldspace of one reference.
// The other-extender commands hand their permanence question of a
// reference to IsPersistent.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_refs_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref,
                                         std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_REFS_NAMES{
    "\x07" "getrefs"
    "\x0d" "getrefsincell"
    "\x0a" "getnumrefs"
    "\x10" "getnumrefsincell"
    "\x0b" "getfirstref"
    "\x11" "getfirstrefincell"
    "\x0a" "getnextref"
    "\x0c" "ispersistent"
    "\x08" "getowner"
    "\x13" "getparentworldspace"};
static_assert(NVSE_REFS_NAMES.well_formed());

}  // namespace ziz::game
