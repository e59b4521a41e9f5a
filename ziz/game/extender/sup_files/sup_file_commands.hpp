#pragma once
// The SUP plugin's file commands: file sizes and times, spreadsheets, JSON
// files, QR-code images, screenshots and the load-order dump, beside the
// desktop and web commands, which have no desktop or network here and give
// fixed answers.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames SUP_FILE_NAMES{
    "\x0b" "getfilesize" "\x0b" "getfiletime" "\x0e" "getfiletimestr"
    "\x0e" "excelreadfloat" "\x0f" "excelreadstring" "\x15" "excelgetcellvaluetype"
    "\x0f" "excelwritefloat" "\x10" "excelwritestring" "\x0e" "excelerasecell"
    "\x0f" "excelerasesheet" "\x16" "excelgetworksheetcount" "\x10" "excelgetrowcount"
    "\x10" "excelgetcolcount" "\x11" "excelsetsheetname" "\x10" "excelarraytofile"
    "\x12" "excelarrayfromfile" "\x0f" "jsonisfilevalid" "\x0c" "jsongetvalue"
    "\x0c" "texttoqrcode" "\x11" "capturescreenshot" "\x14" "capturescreenshotalt"
    "\x10" "deletescreenshot" "\x0d" "dumploadorder" "\x11" "openfiledialogbox"
    "\x13" "openfolderdialogbox" "\x0a" "openfolder" "\x10" "opennexusmodpage"
    "\x11" "opennexususerpage" "\x10" "isprogramrunning" "\x11" "stringtoclipboard"
    "\x11" "clipboardtostring" "\x0f" "getwindowsfonts" "\x16" "getuserwindowslanguage"
    "\x14" "getnvseonlineversion" "\x12" "isnexusapikeyvalid" "\x12" "getnexusmodversion"
    "\x15" "getnexusmodversionapi" "\x17" "getnexusmodversionmulti" "\x17" "getpastebinrawtextarray"
    "\x18" "getpastebinrawtextstring" "\x19" "getgithublatestreleasetag" "\x1f" "drawgraphicstoddstextureandsave"};
static_assert(SUP_FILE_NAMES.well_formed() && SUP_FILE_NAMES.size() == 42);

script::CommandResult sup_file_commands(Game& game, const CommandContext& context, std::string_view name,
                                        bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                        std::span<const script::ScriptValue> args);

}  // namespace ziz::game
