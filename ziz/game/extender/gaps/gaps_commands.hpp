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

// The names of the table that the opcode catalogue carries, spelled as the
// game spells them. GetGlobalValue is left to the game's function registry,
// which gives it the same opcode.
inline constexpr std::array<CommandOpcode, 154> NVSE_GAPS_OPCODES{{
    {"GetCellFlag", 0x22EC}, {"GetWorldspaceFlag", 0x26E7}, {"SetWorldspaceFlag", 0x26E8},
    {"GetProjectileFlag", 0x2617}, {"SetProjectileFlag", 0x2618}, {"SetExplosionFlag", 0x2620},
    {"GetPackageFlag", 0x2624}, {"SetPackageFlag", 0x2625}, {"SetValueAlt", 0x26AB}, {"SetFormDescription", 0x2747},
    {"SetFullNameAlt", 0x27A5}, {"GetCreatureType", 0x224D}, {"GetBodyPartData", 0x2333},
    {"GetSkeletonModel", 0x2845}, {"GetDestructionDataHealth", 0x26C1}, {"SetDestructionDataHealth", 0x26C2},
    {"GetDestructionDataNumStages", 0x26C5}, {"GetObjectDimensions", 0x262C}, {"GetIsItem", 0x262D},
    {"IsArmorAddon", 0x2835}, {"GetLoadedTypeArray", 0x224E}, {"GetKeywordForms", 0x293C},
    {"GetRecipeOutputForms", 0x2255}, {"GetFormRefs", 0x2251}, {"GetImpactDataModel", 0x2790},
    {"SetImpactDataModel", 0x2791}, {"GetWeaponShellCasingModel", 0x26F5}, {"SetWeaponShellCasingModel", 0x26F6},
    {"GetClimateSunTexture", 0x266B}, {"SetClimateSunTexture", 0x266C}, {"GetClimateSunGlareTexture", 0x266D},
    {"SetClimateSunGlareTexture", 0x266E}, {"GetClimateNightSkyModel", 0x266F}, {"SetClimateNightSkyModel", 0x2670},
    {"SetBipedModelPathAlt", 0x2808}, {"GetArmorAudioTemplate", 0x281F}, {"SetArmorAudioTemplate", 0x2820},
    {"GetProjectileExplosion", 0x2619}, {"SetProjectileExplosion", 0x261A}, {"SetExplosionTraitForm", 0x261E},
    {"GetImpactDataSetForm", 0x2886}, {"SetImpactDataSetForm", 0x2887}, {"GetWorldspaceClimate", 0x26D3},
    {"SetWorldspaceClimate", 0x26D4}, {"GetWorldspaceImagespace", 0x27DB}, {"SetWorldspaceImagespace", 0x27DC},
    {"GetPickupSound", 0x2301}, {"GetWeaponSound", 0x264E}, {"SetWeaponSound", 0x264F}, {"GetNumEffects", 0x267B},
    {"GetNthEffectBase", 0x267C}, {"SetNthEffectBase", 0x268B}, {"GetNumAmmoEffects", 0x260F},
    {"GetNthAmmoEffect", 0x2610}, {"GetAmmoEffectTraitNumeric", 0x2613}, {"GetBaseEffectAV", 0x3103},
    {"GetBaseEffectArchetype", 0x3104}, {"GetBaseEffectFlag", 0x2778}, {"GetEffectFlag", 0x2776},
    {"GetIsPoison", 0x2720}, {"SetObjectEffect", 0x26F9}, {"GetPerkFlag", 0x27BE}, {"SetPerkFlag", 0x27BF},
    {"GetPerkLevel", 0x230C}, {"SetPerkLevel", 0x28AE}, {"GetPerkEntryCount", 0x2267},
    {"GetNthPerkEntryType", 0x2268}, {"GetNthPerkEntryFunction", 0x2269}, {"GetNthPerkEntryString", 0x2271},
    {"GetPlayerPerks", 0x286B}, {"SetJohnnyOnAddPerkEventHandler", 0x318D},
    {"SetJohnnyOnRemovePerkEventHandler", 0x318E}, {"GetCalculatedWeaponDPS", 0x310A},
    {"GetCalculatedWeaponDamage", 0x27ED}, {"IsMobile", 0x2876}, {"IsAttacking", 0x2769}, {"IsInCombatWith", 0x2761},
    {"IsPCInCombat", 0x26FC}, {"GetCombatDisabled", 0x2754}, {"SetCombatDisabled", 0x2755}, {"GetTeammates", 0x26CE},
    {"GetFollowers", 0x2637}, {"GetDetectingActors", 0x2745}, {"GetLeveledActorBase", 0x2602},
    {"GetActorProcessingLevel", 0x2734}, {"GetActorsByProcessingLevel", 0x2735}, {"CrippleLimb", 0x2804},
    {"GetActorValueModifier", 0x27F5}, {"SetActorGravityMult", 0x28E8}, {"GetFallTimeElapsed", 0x276C},
    {"TogglePlayerSneaking", 0x2907}, {"ReloadModels", 0x280D}, {"ReloadEquippedModels", 0x280D},
    {"ToggleBipedSlotVisibility", 0x28C4}, {"SendStealingAlarm", 0x3199}, {"GetActorTiltAngle", 0x28DB},
    {"SetActorTiltAngle", 0x28DC}, {"SetPosEx", 0x27F0}, {"PushObject", 0x2844}, {"GetDistance2D", 0x22E0},
    {"SetPersistent", 0x2600}, {"SetRefName", 0x27F4}, {"GetMineArmed", 0x2774}, {"GetInteractionDisabled", 0x27C8},
    {"SetInteractionDisabled", 0x27C9}, {"GetDroppedRefs", 0x2780}, {"DropAlt", 0x2719}, {"BaseAddItem", 0x22F8},
    {"BaseRemoveItem", 0x22F9}, {"GetAllItems", 0x2766}, {"GetBaseItems", 0x28A7}, {"PickFromList", 0x26D9},
    {"GetInventoryWeight", 0x22C1}, {"GetEncumbranceRate", 0x2706}, {"GetEquippedItemRef", 0x2839},
    {"GetCurrentAmmoRounds", 0x27A2}, {"SetCurrentAmmoRounds", 0x283E}, {"SetItemRefCurrentHealth", 0x2710},
    {"SetWeaponRefModFlags", 0x270D}, {"GetContainerRespawns", 0x2721}, {"SetContainerRespawns", 0x2722},
    {"GetCurrentClimate", 0x26D0}, {"RefreshCurrentClimate", 0x26D2}, {"GetClimateNumWeatherTypes", 0x2673},
    {"GetClimateNthWeatherType", 0x2674}, {"GetClimateNthWeatherGlobal", 0x2676},
    {"GetClimateNthWeatherChance", 0x2675}, {"GetCellImageSpace", 0x22EA}, {"GetOwnerOfCell", 0x28AB},
    {"GetGlobalVariable", 0x2626}, {"SetGlobalValue", 0x221C}, {"SetGlobalVariable", 0x2627},
    {"GetGlobalTimeMultiplier", 0x22B0}, {"EnableNavMeshAlt", 0x26EE}, {"DisableNavMeshAlt", 0x26ED},
    {"GetTerrainHeight", 0x26EF}, {"GetP2PRayCastRange", 0x2923}, {"GetReticleRange", 0x27F2},
    {"GetCrosshairWater", 0x2813}, {"MessageExAlt", 0x2738}, {"TogglePipBoyLight", 0x28AC},
    {"ToggleFirstPerson", 0x2740}, {"GetActiveMenuMode", 0x2681}, {"GetHardcoreTracking", 0x28AD},
    {"IsMusicPlaying", 0x2862}, {"StopSoundAlt", 0x3132}, {"GetAvailableRadios", 0x31FB}, {"GetActiveQuest", 0x2279},
    {"RunScriptSnippet", 0x280F}, {"HasScriptBlock", 0x2828}, {"GetCustomMapMarker", 0x3136}, {"GetIsLAA", 0x2892},
    {"GetOptionalPatch", 0x27EE}, {"SetOptionalPatch", 0x27EF},
}};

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
