#pragma once
// Table entry 41: JIP LN's commands on body-part data and its body parts,
// texture sets, land textures and their grasses, and worldspaces. Fields go
// to the record-edit overlay; a body part's fields under "BPND#<part
// type>/<field>"; an edited grass list replaces the record's GNAM list.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jip5_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref,
                                         std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_JIP5_NAMES{
    "\x17" "getbodypartdataskeleton" "\x17" "setbodypartdataskeleton" "\x16" "getbodypartdataragdoll"
    "\x16" "setbodypartdataragdoll" "\x16" "getbodypartdatahaspart" "\x0f" "getbodypartflag"
    "\x0f" "setbodypartflag" "\x17" "getbodyparttraitnumeric" "\x17" "setbodyparttraitnumeric"
    "\x14" "getbodyparttraitform" "\x14" "setbodyparttraitform" "\x11" "gettexturesetflag"
    "\x11" "settexturesetflag" "\x19" "gettexturesettraitnumeric" "\x19" "settexturesettraitnumeric"
    "\x18" "getlandtexturetextureset" "\x18" "setlandtexturetextureset" "\x1a" "getlandtexturetraitnumeric"
    "\x1a" "setlandtexturetraitnumeric" "\x18" "getlandtexturenumgrasses" "\x16" "getlandtexturenthgrass"
    "\x13" "landtextureaddgrass" "\x16" "landtextureremovegrass" "\x16" "getworldspacewatertype"
    "\x16" "setworldspacewatertype" "\x19" "getworldspacenoisetexture" "\x19" "setworldspacenoisetexture"};
static_assert(NVSE_JIP5_NAMES.well_formed());

}  // namespace ziz::game
