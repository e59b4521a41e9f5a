#pragma once
// Table entry 33: the SUP plugin's rounding and number words, distances
// and headings between points, the random or closest actor near a point,
// topic and topic-info queries, a Cyrillic test of a text and the player's
// over-encumbrance.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames NVSE_SUP1_NAMES{
    "\x05" "round" "\x08" "roundalt" "\x0b" "isnumbernan" "\x0d" "numbertowords" "\x0d" "getsupversion"
    "\x18" "getdistancebetweenpoints" "\x1c" "getheadinganglebetweenpoints" "\x12" "getheadinganglealt"
    "\x0f" "findrandomactor" "\x10" "findclosestactor" "\x16" "findrandomactorfromref"
    "\x17" "findclosestactorfromref" "\x16" "stringcontainscyrillic" "\x16" "isplayeroverencumbered"
    "\x0c" "topicgettype" "\x15" "topicgetalltopicinfos" "\x12" "topicinfohaschoice"
    "\x16" "topicinfogetallchoices" "\x17" "topicinfogetchoicecount"};
static_assert(NVSE_SUP1_NAMES.well_formed() && NVSE_SUP1_NAMES.size() == 19);

script::CommandResult nvse_sup1_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

}  // namespace ziz::game
