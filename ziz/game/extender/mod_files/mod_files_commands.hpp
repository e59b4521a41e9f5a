#pragma once
// The extender commands that read and write the settings and data files mods
// keep in the game's folders: INI files (read afresh or through the INI
// cache), JSON files, line and tab-separated text files, folder listings and
// a form-list dump. Arguments of the wrong kind never raise an error; the
// only error text is that of "readfromjson" for a file that is not JSON.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The 42 names, grouped by length (9 to 18, 20, 21, 23, 26 to 28).
inline constexpr CommandNames MOD_FILE_COMMAND_NAMES{
    // 9
    "\x09" "preadfile" "\x09" "flistdump"
    // 10
    "\x0a" "pwritefile" "\x0a" "fileexists"
    // 11
    "\x0b" "getinifloat" "\x0b" "setinifloat" "\x0b" "writetojson"
    // 12
    "\x0c" "getinistring" "\x0c" "setinistring" "\x0c" "removeinikey" "\x0c" "readfromjson" "\x0c" "dumpformlist"
    "\x0c" "createfolder"
    // 13
    "\x0d" "getinisection" "\x0d" "setinisection" "\x0d" "savecachedini" "\x0d" "pwritefilealt"
    // 14
    "\x0e" "hasinisettingc" "\x0e" "reloadinicache"
    // 15
    "\x0f" "createdirectory"
    // 16
    "\x10" "removeinisection" "\x10" "getmodinisetting" "\x10" "setmodinisetting" "\x10" "writearraytofile"
    "\x10" "getfilesinfolder"
    // 17
    "\x11" "savecachedinifile" "\x11" "readarrayfromfile"
    // 18
    "\x12" "getinisectionnames" "\x12" "setinivalue_cached" "\x12" "getfoldersinfolder"
    // 20
    "\x14" "readinifloatfromfile" "\x14" "setiniinteger_cached" "\x14" "hasinisetting_cached"
    // 21
    "\x15" "readinistringfromfile" "\x15" "clearfilecacheshowoff"
    // 23
    "\x17" "readinifloatfromfilealt" "\x17" "readinisectionsfromfile"
    // 26
    "\x1a" "readinisectionkeysfromfile" "\x1a" "getinifloatorcreate_cached"
    // 27
    "\x1b" "getinifloatordefault_cached" "\x1b" "getinistringorcreate_cached"
    // 28
    "\x1c" "getinistringordefault_cached"};
static_assert(MOD_FILE_COMMAND_NAMES.well_formed());

script::CommandResult mod_files_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

}  // namespace ziz::game
