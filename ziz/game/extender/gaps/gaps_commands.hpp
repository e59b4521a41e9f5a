#pragma once
// Table entry 82: the gap filler. JIP LN and JohnnyGuitar commands, the
// game's GetGlobalValue and a few names outside the opcode catalogue that
// no earlier entry answers: record flags and fields, magic effects and
// perks, actors, references and inventories, the world and its globals,
// the interface and scripts.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The families the commands are kept in, a file of handlers each.
enum class GapsFamily : std::uint8_t { RecordFlags, RecordLinks, MagicPerks, Actors, References, World, Interface };

// A name of the table with its opcode and family, family by family in list
// order.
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


script::CommandResult nvse_gaps_commands(Game& game, const DispatchCall& call);

// The module's commands, shortest name first, and every name of the table
// packed from them: the dispatcher registers them as this entry's.
std::span<const ModuleCommand> nvse_gaps_command_list();
extern const CommandNames NVSE_GAPS_ANSWERED_NAMES;

}  // namespace ziz::game
