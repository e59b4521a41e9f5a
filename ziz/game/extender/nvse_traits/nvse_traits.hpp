#pragma once
// Table entry 73: JIP LN's numeric traits of sounds, weathers, image spaces
// and image-space modifiers, weather colours and image-space modifiers by
// time, and sound files. Values set are overrides under the form id the
// script gave; reads without one go to the record of the clone's source.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_traits_commands(Game& game, const CommandContext& context, std::string_view name,
                                           bool explicit_receiver, FormId explicit_ref,
                                           std::optional<FormId> receiver,
                                           std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_TRAITS_NAMES{
    "\x14" "getsoundtraitnumeric" "\x14" "setsoundtraitnumeric" "\x16" "getweathertraitnumeric"
    "\x16" "setweathertraitnumeric" "\x12" "getimagespacetrait" "\x12" "setimagespacetrait"
    "\x15" "getimagespacemodtrait" "\x15" "setimagespacemodtrait" "\x12" "getweatherrgbcolor"
    "\x12" "setweatherrgbcolor" "\x17" "getweatherimagespacemod" "\x17" "setweatherimagespacemod"
    "\x12" "getsoundsourcefile" "\x12" "setsoundsourcefile"};
static_assert(NVSE_TRAITS_NAMES.well_formed());

}  // namespace ziz::game
