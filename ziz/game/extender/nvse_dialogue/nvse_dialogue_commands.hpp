#pragma once
// The extender's dialogue commands: DIAL and INFO records edited through
// the game's dialogue overlay (flags, priorities, prompts, responses,
// choices and related topics), a topic's infos and the said-once state.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_dialogue_commands(Game& game, const CommandContext& context, std::string_view name,
                                             bool explicit_receiver, FormId explicit_ref,
                                             std::optional<FormId> receiver,
                                             std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_DIALOGUE_NAMES{
    "\x0b" "getsaidonce"
    "\x0b" "setsaidonce"
    "\x14" "topicinfosetsaidonce"
    "\x0c" "gettopicinfo"
    "\x0e" "getparenttopic"
    "\x1b" "dialogresponserelatedgetall"
    "\x1d" "dialogresponseaddrelatedtopic"
    "\x12" "topicinfoaddchoice"
    "\x16" "topicinforeplacechoice"
    "\x12" "topicinfosetprompt"
    "\x1d" "topicinfosetnthresponsestring"
    "\x1b" "topicinfosetresponsestrings"
    "\x14" "topicinfosetflagslow"
    "\x15" "topicinfosetflagshigh"
    "\x0d" "topicsetflags"
    "\x10" "topicsetpriority"};
static_assert(NVSE_DIALOGUE_NAMES.well_formed());

}  // namespace ziz::game
