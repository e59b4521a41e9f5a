#pragma once
// Table entry 82: the gap filler. JIP LN and JohnnyGuitar commands, the
// game's GetGlobalValue and a few names outside the opcode catalogue that
// no earlier entry answers: record flags and fields, magic effects and
// perks, actors, references and inventories, the world and its globals,
// the interface and scripts.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

enum class GapsFamily : std::uint8_t { RecordFlags, RecordLinks, MagicPerks, Actors, References, World, Interface };

struct GapsName {
  std::string_view name;  // lower case, as compared
  std::uint32_t opcode = 0;  // 0: outside the opcode catalogue
  GapsFamily family = GapsFamily::RecordFlags;
};

inline constexpr std::size_t GAPS_NAME_COUNT = 162;
extern const std::array<GapsName, GAPS_NAME_COUNT> NVSE_GAPS_NAMES;

// The entry of a name: length first, then the names of that length; none
// for a name the module does not take.
const GapsName* find_gaps_name(std::string_view name);

script::CommandResult nvse_gaps_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref,
                                         std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

// Every name of the table: the dispatcher registers them as this entry's.
inline constexpr CommandNames NVSE_GAPS_ANSWERED_NAMES{
    "\x07" "dropalt" "\x07" "isnight" "\x08" "getislaa" "\x08" "ismobile" "\x08" "setposex" "\x09" "getisitem"
    "\x0a" "pushobject" "\x0a" "setrefname" "\x0b" "baseadditem" "\x0b" "cripplelimb" "\x0b" "getallitems"
    "\x0b" "getcellflag" "\x0b" "getformrefs" "\x0b" "getispoison" "\x0b" "getperkflag" "\x0b" "isattacking"
    "\x0b" "setperkflag" "\x0b" "setvaluealt" "\x0c" "getbaseitems" "\x0c" "getfollowers" "\x0c" "getminearmed"
    "\x0c" "getperklevel" "\x0c" "getteammates" "\x0c" "isarmoraddon" "\x0c" "ispcincombat" "\x0c" "messageexalt"
    "\x0c" "pickfromlist" "\x0c" "reloadmodels" "\x0c" "setperklevel" "\x0c" "stopsoundalt" "\x0d" "getdistance2d"
    "\x0d" "geteffectflag" "\x0d" "getnumeffects" "\x0d" "setpersistent" "\x0d" "setweaponflag"
    "\x0d" "weaponhasflag" "\x0e" "baseremoveitem" "\x0e" "getactivequest" "\x0e" "getdroppedrefs"
    "\x0e" "getglobalvalue" "\x0e" "getownerofcell" "\x0e" "getpackageflag" "\x0e" "getpickupsound"
    "\x0e" "getplayerperks" "\x0e" "getweaponsound" "\x0e" "hasscriptblock" "\x0e" "isincombatwith"
    "\x0e" "ismusicplaying" "\x0e" "setfullnamealt" "\x0e" "setglobalvalue" "\x0e" "setpackageflag"
    "\x0e" "setweaponsound" "\x0f" "getbaseeffectav" "\x0f" "getbodypartdata" "\x0f" "getcreaturetype"
    "\x0f" "getkeywordforms" "\x0f" "getreticlerange" "\x0f" "setobjecteffect" "\x10" "enablenavmeshalt"
    "\x10" "getnthammoeffect" "\x10" "getntheffectbase" "\x10" "getoptionalpatch" "\x10" "getskeletonmodel"
    "\x10" "getterrainheight" "\x10" "getweaponhasflag" "\x10" "runscriptsnippet" "\x10" "setexplosionflag"
    "\x10" "setntheffectbase" "\x10" "setoptionalpatch" "\x10" "setweaponhasflag" "\x11" "disablenavmeshalt"
    "\x11" "getactivemenumode" "\x11" "getactortiltangle" "\x11" "getbaseeffectflag" "\x11" "getcellimagespace"
    "\x11" "getcombatdisabled" "\x11" "getcrosshairwater" "\x11" "getcurrentclimate" "\x11" "getglobalvariable"
    "\x11" "getnumammoeffects" "\x11" "getperkentrycount" "\x11" "getprojectileflag" "\x11" "getworldspaceflag"
    "\x11" "sendstealingalarm" "\x11" "setactortiltangle" "\x11" "setcombatdisabled" "\x11" "setglobalvariable"
    "\x11" "setprojectileflag" "\x11" "setworldspaceflag" "\x11" "togglefirstperson" "\x11" "togglepipboylight"
    "\x12" "getavailableradios" "\x12" "getcustommapmarker" "\x12" "getdetectingactors" "\x12" "getencumbrancerate"
    "\x12" "getequippeditemref" "\x12" "getfalltimeelapsed" "\x12" "getimpactdatamodel" "\x12" "getinventoryweight"
    "\x12" "getloadedtypearray" "\x12" "getp2praycastrange" "\x12" "setformdescription" "\x12" "setimpactdatamodel"
    "\x13" "gethardcoretracking" "\x13" "getleveledactorbase" "\x13" "getnthperkentrytype"
    "\x13" "getobjectdimensions" "\x13" "getvatsleftareafree" "\x13" "setactorgravitymult"
    "\x14" "getclimatesuntexture" "\x14" "getcontainerrespawns" "\x14" "getcurrentammorounds"
    "\x14" "getimpactdatasetform" "\x14" "getrecipeoutputforms" "\x14" "getvatsrightareafree"
    "\x14" "getworldspaceclimate" "\x14" "reloadequippedmodels" "\x14" "setbipedmodelpathalt"
    "\x14" "setclimatesuntexture" "\x14" "setcontainerrespawns" "\x14" "setcurrentammorounds"
    "\x14" "setimpactdatasetform" "\x14" "setweaponrefmodflags" "\x14" "setworldspaceclimate"
    "\x14" "toggleplayersneaking" "\x15" "getactorvaluemodifier" "\x15" "getarmoraudiotemplate"
    "\x15" "getnthperkentrystring" "\x15" "refreshcurrentclimate" "\x15" "setarmoraudiotemplate"
    "\x15" "setexplosiontraitform" "\x16" "getbaseeffectarchetype" "\x16" "getcalculatedweapondps"
    "\x16" "getinteractiondisabled" "\x16" "getprojectileexplosion" "\x16" "setinteractiondisabled"
    "\x16" "setprojectileexplosion" "\x17" "getactorprocessinglevel" "\x17" "getclimatenightskymodel"
    "\x17" "getglobaltimemultiplier" "\x17" "getnthperkentryfunction" "\x17" "getworldspaceimagespace"
    "\x17" "setclimatenightskymodel" "\x17" "setitemrefcurrenthealth" "\x17" "setworldspaceimagespace"
    "\x18" "getclimatenthweathertype" "\x18" "getdestructiondatahealth" "\x18" "setdestructiondatahealth"
    "\x19" "getammoeffecttraitnumeric" "\x19" "getcalculatedweapondamage" "\x19" "getclimatenumweathertypes"
    "\x19" "getclimatesunglaretexture" "\x19" "getweaponshellcasingmodel" "\x19" "setclimatesunglaretexture"
    "\x19" "setweaponshellcasingmodel" "\x19" "togglebipedslotvisibility" "\x1a" "getactorsbyprocessinglevel"
    "\x1a" "getclimatenthweatherchance" "\x1a" "getclimatenthweatherglobal" "\x1b" "getdestructiondatanumstages"
    "\x1e" "setjohnnyonaddperkeventhandler" "\x21" "setjohnnyonremoveperkeventhandler"};
static_assert(NVSE_GAPS_ANSWERED_NAMES.well_formed());

}  // namespace ziz::game
