#pragma once
// Table entry 69: JIP LN's leveled-list commands and the two vanilla ones
// that add actors to the game data's actor lists. A list is read as the
// game sees it now, changed as a private copy and stored back: into the
// world's edited copy when the world resolves the list, else into the
// game's own rewritten lists. Only the actor additions are saved.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

// The table's entry.
script::CommandResult nvse_leveled_commands(Game& game, const CommandContext& context, std::string_view name,
                                            bool explicit_receiver, FormId explicit_ref,
                                            std::optional<FormId> receiver,
                                            std::span<const script::ScriptValue> args);

// Writes a changed copy of a list where its readers will find it; a list
// kept by the game re-resolves the placed leveled actors.
void store_leveled_list(Game& game, FormId list, const LeveledListView& copy);

inline constexpr CommandNames NVSE_LEVELED_NAMES{
    "\x0e" "getnumlevitems" "\x0d" "getnthlevitem" "\x12" "getnthlevitemcount" "\x12" "getnthlevitemlevel"
    "\x0d" "setnthlevitem" "\x12" "setnthlevitemcount" "\x12" "setnthlevitemlevel" "\x0d" "getchancenone"
    "\x0d" "setchancenone" "\x13" "setchancenoneglobal" "\x13" "getleveledlistflags"
    "\x13" "setleveledlistflags" "\x15" "getlevitemindexbyform" "\x16" "getlevitemindexbylevel"
    "\x12" "leveledlistaddform" "\x15" "leveledlistremoveform" "\x19" "removeformfromleveledlist"
    "\x16" "leveledlistreplaceform" "\x10" "leveledlistclear" "\x10" "removenthlevitem"
    "\x16" "leveledlisthasformdeep" "\x0b" "dumplevlist" "\x13" "addnpctoleveledlist"
    "\x18" "addcreaturetoleveledlist"};
static_assert(NVSE_LEVELED_NAMES.well_formed());

}  // namespace ziz::game
