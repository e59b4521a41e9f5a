#pragma once
// Entry 11 of the module table: animation, HUD and menu commands of several
// extender plugins, race, casino and world-map commands, and a few command
// name, array and folder utilities. Most of the HUD and menu names touch
// state this game keeps none of and answer fixed values.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The names by what they answer, packed as length byte and name.
#define ZIZ_AUM_ZERO \
    "\x0b" "ejectweapon" "\x0b" "initminimap" "\x0b" "resetclouds" \
    "\x0c" "isanimqueued" "\x0c" "addperkentry" "\x0c" "hudbargetpos" \
    "\x0d" "queuenextanim" "\x0d" "setitemfilter" "\x0d" "swapobjectlod" \
    "\x0d" "updateminimap" "\x0d" "executescript" "\x0e" "getniftypebyid" \
    "\x0e" "isattackqueued" "\x0e" "inititemfilter" "\x10" "showingoffenable" \
    "\x10" "toggledepthclear" "\x10" "setwindspeedmult" "\x10" "scrollmousewheel" \
    "\x10" "gettranslatedpos" "\x11" "removeanimtextkey" "\x11" "spawntempparticle" \
    "\x11" "getnoequipshowoff" "\x11" "setnoequipshowoff" "\x11" "showingoffdisable" \
    "\x11" "setblocktransform" "\x11" "togglenozposreset" "\x11" "showlevelupmenuex" \
    "\x12" "copyanimpriorities" "\x12" "getcurrentdialogue" "\x12" "getswitchnodeindex" \
    "\x12" "getpackedplayerfov" "\x12" "initrockitlauncher" "\x13" "setondamagecalcflag" \
    "\x13" "togglenodecollision" "\x13" "reloadcloudtextures" "\x13" "ccctaskpackageflags" \
    "\x14" "istemporaryreference" "\x14" "setlevelupmenupoints" "\x14" "calculateshotspersec" \
    "\x14" "reloadcharcontroller" "\x15" "setaniminterppriority" "\x15" "setweapadditionalflag" \
    "\x15" "getcalculatedposframe" "\x15" "topicreplacetopicinfo" "\x15" "suppressquestmessages" \
    "\x15" "clearmodelalttextures" "\x15" "transformworldtolocal" "\x16" "setweapadditionalfloat" \
    "\x16" "getliveeffectbasetrait" "\x16" "getscriptblockdisabled" "\x16" "setscriptblockdisabled" \
    "\x16" "togglenomovementcombat" "\x16" "settexturetransformkey" "\x17" "registercustomanimgroup" \
    "\x17" "supgetconditionvarfloat" "\x18" "unlockrecipemenuquantity" "\x18" "enableimprovedrecipemenu" \
    "\x1a" "setdismemberedlimbvelocity" "\x1b" "getlevelupmenuunspentpoints" "\x1c" "setfactioncombatreactiontemp" \
    "\x1c" "getnifblocktranslationtovars" "\x1d" "getrecipemenunumsubcategories" "\x1e" "setliveeffectmagnitudemodifier" \
    "\x1f" "setdialogresponseoverridevalues" "\x20" "setanimadditiveinterpsweightmult"
#define ZIZ_AUM_ONE \
    "\x10" "setmusictypepath" "\x11" "getcamerashotpath" "\x11" "setcamerashotpath" \
    "\x16" "erasecurrentanimaction" "\x16" "getquesttargetschanged" "\x1b" "getextraaccuracypenaltymult" \
    "\x1b" "setextraaccuracypenaltymult" "\x1e" "removeextraaccuracypenaltymult" "\x22" "setmedialocationcontrolleroverride" \
    "\x24" "clearmedialocationcontrolleroverride"
#define ZIZ_AUM_MINUS_ONE \
    "\x0f" "getanimhandtype" "\x12" "getanimtextkeytime" "\x12" "getactorcoverstate" \
    "\x12" "hudbarsetforcehide" "\x15" "getaniminterppriority" "\x16" "getweapadditionalfloat"
#define ZIZ_AUM_EMPTY_TEXT \
    "\x08" "thisanim" "\x0b" "thisanimdir" "\x10" "getnifstringbyid" \
    "\x15" "getbodypartvatstarget"
#define ZIZ_AUM_NULL_REF \
    "\x0e" "sayto_getquest" "\x16" "sayto_getspeakingactor" "\x12" "createidleanimform"
#define ZIZ_AUM_NO_ARRAY \
    "\x15" "getnifchildrenidsbyid" "\x19" "getobjectiveteleportlinks"
#define ZIZ_AUM_NEW_LIST \
    "\x10" "comparenifblocks" "\x11" "getcollisionnodes" "\x12" "geteligibleperksex" \
    "\x17" "getnifchildrenidsbyname" "\x1c" "getpipboyradiovoiceentrydata"
#define ZIZ_AUM_NEW_STRING_MAP \
    "\x11" "getactorcoverinfo"
#define ZIZ_AUM_CAMERA \
    "\x11" "getcameramovement"
#define ZIZ_AUM_REDISPATCH \
    "\x10" "isjumping_broken" "\x15" "setcontaineropensound" "\x16" "setcontainerclosesound"
#define ZIZ_AUM_ANIM \
    "\x0c" "playgroupalt" "\x0d" "getanimweight" "\x0e" "isanimadditive" \
    "\x19" "getanimpathbysequencetype" "\x10" "setanimcycletype" "\x10" "setanimdestframe"
#define ZIZ_AUM_WORLD \
    "\x09" "isnewgame" "\x10" "togglehiteffects" "\x13" "messageexaltshowoff" \
    "\x0c" "getracevoice" "\x0c" "setracevoice" "\x0e" "getraceagerace" \
    "\x0e" "setraceagerace" "\x13" "basecopyfacegenfrom" "\x14" "getcasinodecktexture" \
    "\x14" "setcasinodecktexture" "\x0c" "hasactionref" "\x14" "getequippedarmorrefs" \
    "\x16" "topicgettopicinfoquest" "\x13" "getworldmapposmults" "\x16" "getworldoffsetposarray"
#define ZIZ_AUM_UTILITY \
    "\x11" "getfunccodebyname" "\x11" "getfuncnamebycode" "\x0d" "getarrayvalue" \
    "\x17" "stringcontainsonlyascii" "\x11" "getdirectoryfiles"
#define ZIZ_AUM_NOOP \
    "\x0d" "bbpostmessage" "\x20" "bbreturnallmessagestodefaultcell" "\x0e" "bboncellchange" \
    "\x15" "bbgetinfoforreference" "\x11" "bbisreferencenote" "\x12" "bbnexusapikeyexist" \
    "\x0d" "bbapikeyexist" "\x0a" "bbgetbbkey" "\x0c" "bbisbbloaded" \
    "\x14" "bbaremessagesfetched" "\x11" "bbgetusermessages" "\x13" "bbdeleteusermessage" \
    "\x0d" "bblikemessage" "\x16" "bbistexteditmenuactive" "\x13" "bbgettextmenustring" \
    "\x0d" "bbgetuserinfo" "\x12" "bbsettextmenutitle" "\x0f" "bbreportmessage" \
    "\x0d" "bbhidemessage" "\x17" "bbgetcurrentnotesincell" "\x1c" "updatecheckercheckforupdates" \
    "\x18" "updatecheckerreturnarray" "\x1d" "getsupdatecheckercurrentstage" "\x1a" "getsupdatecheckerdonestage" \
    "\x1a" "getpastebinreaderdonestage" "\x1d" "getpastebinreadercurrentstage" "\x07" "suptest" \
    "\x0b" "erdtestfunc" "\x0a" "lunettecmd" "\x0c" "refaddrxdata" \
    "\x08" "nullargs" "\x0a" "knvsereset" "\x12" "dumptileinfochilds" \
    "\x0d" "supwritetolog"

inline constexpr CommandNames AUM_ZERO_NAMES{ZIZ_AUM_ZERO};
inline constexpr CommandNames AUM_ONE_NAMES{ZIZ_AUM_ONE};
inline constexpr CommandNames AUM_MINUS_ONE_NAMES{ZIZ_AUM_MINUS_ONE};
inline constexpr CommandNames AUM_EMPTY_TEXT_NAMES{ZIZ_AUM_EMPTY_TEXT};
inline constexpr CommandNames AUM_NULL_REF_NAMES{ZIZ_AUM_NULL_REF};
inline constexpr CommandNames AUM_NO_ARRAY_NAMES{ZIZ_AUM_NO_ARRAY};
inline constexpr CommandNames AUM_NEW_LIST_NAMES{ZIZ_AUM_NEW_LIST};
inline constexpr CommandNames AUM_NEW_STRING_MAP_NAMES{ZIZ_AUM_NEW_STRING_MAP};
inline constexpr CommandNames AUM_OWN_NAMES{ZIZ_AUM_CAMERA ZIZ_AUM_REDISPATCH ZIZ_AUM_ANIM ZIZ_AUM_WORLD
                                                ZIZ_AUM_UTILITY};
// Names of the bulletin-board, update-checker and debugging plugins: they
// would reach the network or a log, so each answers 0 and does nothing.
inline constexpr CommandNames NOOP_COMMAND_NAMES{ZIZ_AUM_NOOP};
// Every name the module takes but the "_old" forms.
inline constexpr CommandNames ANIM_UI_MISC_NAMES{
    ZIZ_AUM_ZERO ZIZ_AUM_ONE ZIZ_AUM_MINUS_ONE ZIZ_AUM_EMPTY_TEXT ZIZ_AUM_NULL_REF ZIZ_AUM_NO_ARRAY ZIZ_AUM_NEW_LIST
        ZIZ_AUM_NEW_STRING_MAP ZIZ_AUM_CAMERA ZIZ_AUM_REDISPATCH ZIZ_AUM_ANIM ZIZ_AUM_WORLD ZIZ_AUM_UTILITY};
static_assert(ANIM_UI_MISC_NAMES.well_formed() && NOOP_COMMAND_NAMES.well_formed());

#undef ZIZ_AUM_ZERO
#undef ZIZ_AUM_ONE
#undef ZIZ_AUM_MINUS_ONE
#undef ZIZ_AUM_EMPTY_TEXT
#undef ZIZ_AUM_NULL_REF
#undef ZIZ_AUM_NO_ARRAY
#undef ZIZ_AUM_NEW_LIST
#undef ZIZ_AUM_NEW_STRING_MAP
#undef ZIZ_AUM_CAMERA
#undef ZIZ_AUM_REDISPATCH
#undef ZIZ_AUM_ANIM
#undef ZIZ_AUM_WORLD
#undef ZIZ_AUM_UTILITY
#undef ZIZ_AUM_NOOP

script::CommandResult anim_ui_misc_commands(Game& game, const CommandContext& context, std::string_view name,
                                            bool explicit_receiver, FormId explicit_ref,
                                            std::optional<FormId> receiver,
                                            std::span<const script::ScriptValue> args);

// The run-time casino and face edits of the module and the HUD flags
// it reports. A write replaces the value under the same key.
// The race edits (SetRaceVoice, SetRaceAgeRace) are kept with the game
// data's races, where AgeRace reads them (`race_form_edits`).
struct AnimUiMiscState {
  std::map<std::pair<FormId, std::uint64_t>, std::string> casino_deck_textures;
  std::int8_t new_game_flag = 0;
  std::uint8_t hit_effects_disabled = 0;
  // The corner-message queue: queued count, the end time of the message on
  // show (game clock seconds) and the hold byte.
  std::uint64_t queued_corner_messages = 0;
  double corner_message_end = 0;
  std::uint8_t corner_message_hold = 0;
  friend bool operator==(const AnimUiMiscState&, const AnimUiMiscState&) = default;
};

// The module's state in a game, made on first use.
AnimUiMiscState& anim_ui_misc_state(Game& game);

// A race's voice type (voice) or age race, the script's edit first, then the
// record's VTCK male/female or ONAM/YNAM field; none for 0 or nothing.
std::optional<FormId> race_default_form(const Game& game, FormId race, bool voice, bool second);

}  // namespace ziz::game
