#pragma once
// Entry 59 of the module table: the first module of the iteration plugin's
// commands. It records per-actor behaviour switches, key locks by owner,
// casino bans and challenge progress, the radio queue, the dialogue camera
// and view settings, menu tile watchers and texture overrides, and edits of
// race eyes, hair colour, creature combat skill, dialogue info flags and
// item mod flags. No command reports an error text: a failed one answers 0
// (or the null reference or the empty text for the radio track queries).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr std::size_t ITR1_NAME_COUNT = 59;
inline constexpr std::array<std::string_view, ITR1_NAME_COUNT> ITR1_NAMES{
    "setalertns", "getalertns", "addraceeye", "seteyemesh", "forcecrouch", "enablekeyex", "disablekeyex",
    "cleareyemesh", "getcasinoban", "setcasinoban", "modchallenge", "removeraceeye", "clearraceeyes",
    "playradiofile", "setuialphamap", "setcameraangle", "isradioplaying", "watchtilevalue", "setuitexoffset",
    "gethaircoloralt", "sethaircoloralt", "queueradiotrack", "clearradioqueue", "getitemmodflags",
    "setitemmodflags", "disablecrouching", "changeradiotrack", "unwatchtilevalue", "getfalldamagemult",
    "setfalldamagemult", "setnoweaponsearch", "getnoweaponsearch", "setoncontactwatch", "getoncontactwatch",
    "getradioqueuesize", "setradioqueueloop", "clearfalldamagemult", "getplayingradiotext",
    "getworldspaceoffsetx", "getworldspaceoffsety", "getdialogueinfoflags", "setdialogueinfoflags",
    "getplayingradiotrack", "setdialoguecameramode", "setpreventweaponswitch", "getpreventweaponswitch",
    "setdialoguecameraangle", "setdialoguecameradolly", "setdialoguecamerashake", "setcreaturecombatskill",
    "setweaponemissivecolor", "setdialoguecameraenabled", "getworldspaceoffsetscale",
    "clearweaponemissivecolor", "setaimzoomfirstpersononly", "getaimzoomfirstpersononly",
    "setdialoguecamerafixedangle", "getplayingradiotrackfilename", "setdialoguecameraangleenabled",
};
inline constexpr auto ITR1_PACKED_NAMES = pack_command_names<packed_names_size(ITR1_NAMES)>(ITR1_NAMES);

script::CommandResult nvse_itr1_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref,
                                         std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

// Whether a radio file path may be queued: a ".wav", ".ogg" or ".mp3" file
// below the game's folder (no leading separator, no drive, no ".." part),
// judged trimmed and without case.
bool radio_path_ok(std::string_view path);

}  // namespace ziz::game
