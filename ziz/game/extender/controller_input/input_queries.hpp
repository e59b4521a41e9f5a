#pragma once
// The further commands of table entry 76: form keywords, moving
// references, actor and world queries, karma and voice-type edits,
// reference flags, linked-reference overrides, perk entry values,
// hardcore-stage thresholds and a few single commands.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// `explicit_ref` counts only with `explicit_receiver`.
script::CommandResult input_query_command(Game& game, std::size_t index, bool explicit_receiver, FormId explicit_ref,
                                          std::span<const script::ScriptValue> args);

// The player, or a form that stands for an actor base: one a template
// supplies, or an NPC or creature record after clones.
bool is_actor_form(const Game& game, FormId form);

inline constexpr CommandNames INPUT_QUERY_NAMES{
    "\x04" "lerp" "\x07" "isinair" "\x09" "isinwater" "\x15" "getwaterimmersionperc" "\x09" "getkiller"
    "\x0f" "isidleplayingex" "\x0f" "getperkmodifier" "\x0b" "isinchargen" "\x0d" "getpipboymode"
    "\x11" "getcurrentweather" "\x10" "getextramiscstat" "\x10" "getactorvelocity" "\x0a" "haskeyword"
    "\x0d" "assignkeyword" "\x0d" "removekeyword" "\x09" "lnsetname" "\x0c" "getbasekarma" "\x0c" "setbasekarma"
    "\x11" "getactorvoicetype" "\x11" "setactorvoicetype" "\x10" "getreferenceflag" "\x10" "setreferenceflag"
    "\x12" "setlinkedreference" "\x0a" "movetocell" "\x14" "movetoeditorposition" "\x0d" "castimmediate"
    "\x0e" "unequipitemalt" "\x0c" "setspeedmult" "\x15" "getnthperkentryvalue1" "\x15" "setnthperkentryvalue1"
    "\x16" "togglehardcoretracking" "\x19" "gethardcorestagethreshold" "\x19" "sethardcorestagethreshold"
    "\x1a" "setcamerashakenohudshudder"};
static_assert(INPUT_QUERY_NAMES.well_formed());

}  // namespace ziz::game
