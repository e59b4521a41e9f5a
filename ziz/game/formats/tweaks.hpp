#pragma once
// The tweaks plugin's INI files: the settings that a game takes over each
// time it is built (never saved), and the game-setting overrides it writes
// into the world. Fields are named after their INI keys.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ziz/snap/sim_data.hpp"

namespace ziz::sim {
struct World;
}

namespace ziz::game {

struct ModFileState;

struct TweaksSettings {
  // Set from the INI keys of their names, section "Tweaks".
  std::uint64_t iPerksPerLevel = 1;
  double fCriticalDamageMult = 1.0;  // section "Critical Hits"
  std::uint32_t iMaxCharacterLevel = 0;  // 0: no cap of its own
  float fCraftedItemHealthPct = 0;
  // The flag keys of section "Tweaks", in the plugin's order; names as the
  // plugin spells them ("bNoUnconciousMessage", "bIndividialItemStats").
  bool bPowerArmorNeedsNoTraining = false;
  bool bSleepInOwnedBeds = false;
  bool bRemoveChemWarnOffIMOD = false;
  bool bNoSkillMessageIfIncreaseIsZero = false;
  bool bCapitalizeRecipeCategories = false;
  bool bShowWeaponAmmoUseInMenus = false;
  bool bShowBookEffects = false;
  bool bSkipSkillMenuIfNoPointsToAssign = false;
  bool bFasterHackingTransition = false;
  bool bMapRemembersPosition = false;
  bool bPickLocksWithoutSkill = false;
  bool bHackTerminalsWithoutSkill = false;
  bool bNoLockFailedTerminals = false;
  bool bNoCasinoBans = false;
  bool bLootUnconsciousVictims = false;
  bool bReviveUnconsciousCompanions = false;
  bool bPickpocketWornItems = false;
  bool bNoSneakAttacksCriticals = false;
  bool bDisableReloadingNonEmptyClip = false;
  bool bWeightlessWornArmor = false;
  bool bWeightlessWornPowerArmor = false;
  bool bHardcoreTweaks = false;
  // Section "Hardcore Tweaks".
  bool bAmmoWeight = true;
  bool bEssentialCompanions = false;
  bool bSleepingHeals = false;
  // The 'Tweaks' flags go on.
  bool bEquipBrokenItems = false;
  bool bKeepBrokenItemsEquipped = false;
  bool bHostilesPrioritizePlayer = false;
  bool bInteriorExteriorMapDoorIcon = false;
  bool bNoMinCompanionMapDistance = false;
  bool bMapShowUnconsciousCompanions = false;
  bool bCompanionsUseLocationFontOnMap = false;
  bool bMapSelectableCompanions = false;
  bool bNoPoisonConfirm = false;
  bool bShowWeaponPoisonEffects = false;
  bool bOnlyAllowWaitWhileSitting = false;
  bool bNoUnconciousMessage = false;
  bool bNoAudioDistortion = false;
  bool bNoSkipDialog = false;
  bool bLockpickAllowMouse = false;
  bool bNoMaxCasinoBet = false;
  bool bDontShowContainerAfterLockpick = false;
  bool bDontOpenDoorsAfterLockpick = false;
  bool bPatchUnseenCellName = false;
  bool bNoExitHacking = false;
  bool bNoGrabOwnedItems = false;
  bool bAutoUnlockTerminals = false;
  bool bHittingWeaponsDoesntDamageThem = false;
  bool bGodModePreventsJamAnims = false;
  bool bExplosionKnockdownAvoidanceUsesStrength = false;
  bool bDrowningDrainsAP = false;
  bool bAllowAidAtMaxHealth = false;
  bool bGrabbingItemsIsCrime = false;
  bool bLockNeedsKeyShowName = false;
  bool bNoSkillTags = false;
  bool bPreventNPCAddiction = false;
  bool bPickpocketFleeingActors = false;
  bool bReloadingWithFullClipSwitchesAmmoType = false;
  bool bPreventStealingCapsAfterRepair = false;
  bool bNoDamageMeleeWeaponIfTargetDead = false;
  bool bLightStepAffectsCompanions = false;
  bool bReloadJamsAffectedByAgility = false;
  bool bSleepOnChairs = false;
  bool bStealingSendsNoAlarm = false;
  bool bNoCompanionKillXP = false;
  bool bNoDisarmCompanions = false;
  bool bNoSelfExplosionDamage = false;
  bool bSneakCriticalsOnlyMeleeWeapons = false;
  bool bAllowTeammatesUseMeltdown = false;
  bool bSpeedMultScalesJumpHeight = false;
  bool bDisableTutorialMessages = false;
  bool bNoKnockdownInGodmode = false;
  bool bLockpickHackingMessageShowsCurrentSkill = false;
  bool bUnspokenNPCIndicator = false;
  bool bHideCapsAddedMessages = false;
  bool bSubtitlesShowActorNames = false;
  bool bDialogueKeepVoiceActingNotes = false;
  bool bHideCompletedQuests = false;
  bool bHideMapMarkerFactionReputation = false;
  bool bDisableShowQuestLocation = false;
  bool bHideRanksInTraitMenu = false;
  bool bHideQuestItemWeightAndValue = false;
  bool bIndividialItemStats = false;
  bool bShowAlternateAmmoTypesAvailableInMenus = false;
  bool bReputationShowsFameInfamy = false;
  bool bShowQuestAndNoDRDTItemsInRepairMenu = false;
  bool bSortMiscStats = false;
  bool bStatsMenuShowEffectTimeRemaining = false;
  bool bShowModNameInPerkDescriptions = false;
  bool b12HourPipboyClock = false;
  bool bShowActiveQuestNotesShowsAllStartedQuests = false;
  bool bAllowPickpocketIfAlreadyCaught = false;
  bool bSleepWaitAnywhere = false;
  bool bDetachedBeams = false;
  bool bDisableGodmodeOnLoad = false;
  bool bDisableStealthEffectInPipboy = false;
  bool bPreventTeammateFootstepSounds = false;
  bool bNoEnvironmentRadiationInFullPowerArmor = false;
  bool bSkipVeryEasyLocksAtMaxSkill = false;
  bool bDisarmingMinesPicksThemUp = false;
  bool bNoScaleNpcDamageByCondition = false;
  bool bLethalHitsIncreaseLimbChallenges = false;
  bool bCripplingDoesntDisarm = false;
  bool bAutoWeaponNoFiringDelay = false;
  bool bGodModeAllowsCraftingWithoutRequirements = false;
  bool bSneakCriticalsHeadshotsOnly = false;
  bool bCompareWeaponStats = false;
  bool bScaleAshpileSize = false;
  bool bReloadWhileFiring = false;
  bool bPerBulletLoopingReloads = false;
  bool bRepairScalesCraftingCondition = false;
  bool bNoHealingInCombat = false;
  bool bPickpocketCaughtCausesDetection = false;
  bool bIgnoreCompanionsVATS = false;
  bool bFrenzyGrantsPlayerXP = false;
  bool bFreeWildWasteland = false;
  bool bStatsMenuPercentageXP = false;
  bool bInvertPipboyRepairMenuSorting = false;
  bool bUseWeaponRepairKitsInRepairMenu = false;
  bool bRepairItemsPreview = false;
  bool bQuantityMenuRespectsCompanionCarryCap = false;
  bool bArmorPreventsBloodDecals = false;
  bool bEmboldenTagSkills = false;
  bool bPickpocketOverhaul = false;
  bool bHoldToActivate = false;
  bool bQuickUse = false;
  bool bVATSThrowablesUseVisibility = false;
  bool bRemoveFollowerTopics = false;
  bool bCriticalHitMessagesIncludeLimbName = false;
  bool bCustomPopupIcons = false;
  bool bPreventRepairIfNotAtWorkbench = false;
  bool bCharacterRadiation = false;
  bool bReallocateSkillPointsOnLevelup = false;
  bool bLocalMapRespawnedCellIndicator = false;
  bool bHoldAndReleaseThrowables = false;
  bool bNPCsCanDisarmPlayer = false;
  bool bNPCsDropLiveGrenades = false;
  bool bWaterSourcesShowH2O = false;
  bool bDisableCharacterRespec = false;
  bool bWeaponImpactEffects = false;
  bool bRobotCompanionsHealWithScrapMetal = false;
  bool bNoSkillBooksAbove100 = false;
  bool bPauseOnSaveLoad = false;
  bool bSwapAmmoWithWeaponHolstered = false;
  bool bNoAutoContinueDialog = false;
  bool bDontSetQuestWhenObjectivesAdded = false;
  bool bDontSetQuestWhenCompletingObjectives = false;
  bool bHideReadNotes = false;
  bool bVATSStopBurstIfTargetDead = false;
  bool bVATSDequeueWeaponShotsOnDisarm = false;
  bool bTargetProjectilesInVATS = false;
  bool bVATSTargetPlayerProjectiles = false;
  bool bVATSIgnoreNonExplosiveProjectiles = false;
  bool bVATSAutoTargetHead = false;
  bool bRepairRequiresWeaponSkill = false;
  bool bHideUnknownNPCNames = false;
  bool bShowUsePasswordOnTerminalsWithNote = false;
  bool bLockPickMenuKeyboardMovement = false;
  bool bMapRecenterHotkey = false;
  bool bMapLocationDisplayDistance = false;
  bool bBarterQuantityMenuShowsPrice = false;
  bool bContainerQuantityMenuShowsWeight = false;
  bool bHideReputationTabIfEmpty = false;
  bool bPreviewPerksOnLevelUp = false;
  bool bMarkNotesUnread = false;
  bool bShiftIgnoresFriendlyVATS = false;
  bool bRadiationCausesRadioStatic = false;
  bool bSelectUnavailableRadios = false;
  bool bNoSelfMeltdownDamage = false;
  bool bSneakAttackWithoutCrouching = false;
  bool bNoCompanionItemDamage = false;
  bool bWeaponModdingSkillRequirement = false;
  bool bPlantingLiveGrenadesRequiresWeaponSkill = false;
  bool bFastTravelCostsSpecialNukaBottles = false;
  bool bAllowUnsafeFastTravel = false;
  bool bArmorCausesSinking = false;
  bool bRememberBobbyPinHealth = false;
  bool bForceLockpickNoBreakLock = false;
  bool bNoWeaponConditionDamagePenalty = false;
  bool bRemoveWeaponDamageBuffer = false;
  bool bCritChanceIgnoresFireRate = false;
  bool bNoScaleNpcDamageResistanceByCondition = false;
  bool bNoScaleNpcDamageThresholdByCondition = false;
  bool bExplosionRadiusBuff = false;
  bool bNPCsCanSneakCritPlayer = false;
  bool bFatalNonSneakCritsAlwaysGib = false;
  bool bFallDeathsCauseDismemberment = false;
  bool bSplashDamageTorsoGibbing = false;
  bool bNPCsDropWeaponHolsteredWeapon = false;
  bool bNPCsEarnAmmoCasings = false;
  bool bNoAmmoCasings = false;
  bool bCompareArmorStats = false;
  bool bMoreDetailedStatsMenu = false;
  bool bTimescaleAffectsMinigames = false;
  bool bNoPlayerNameLimit = false;
  bool bRecurringChallengeIndicator = false;
  bool bBetterMapZoom = false;
  bool bModConsolePrintsIncludeName = false;
  bool bWeaponRequirementsMatter = false;
  bool bDisarmRequiresSkill = false;
  bool bCapSkillsBySPECIAL = false;
  bool bEnemyHealthbarShowBuffedHP = false;
  bool bNPCsDetectMineExplosions = false;
  bool bExplosionsDontPushTakeableItems = false;
  bool bColorRecentlyAddedMapMarkers = false;
  bool bNoPlaceMarkerPopup = false;
  bool bReloadingWithNoAmmoSwapsAmmoTypes = false;
  bool bMenuSearch = false;
  bool bArmorConditionLabel = false;
  bool bNoLockEncounterZoneLevels = false;
  bool bFasterSleepWait = false;
  bool bUseWASDAsArrowKeys = false;
  // No key sets these: the plugin holds them fixed.
  bool bSynchronizeContainerCategories = false;
  bool bBarterCheckActorBuySellFlags = false;
  bool bPreventSwitchWhenEmptyingCategory = true;  // section "Synchronized Container Categories"
  // Nothing in the INI sets these two; they silence the need notices.
  bool silence_dehydration_notice = false;
  bool silence_sleep_notice = false;
  friend bool operator==(const TweaksSettings&, const TweaksSettings&) = default;
};

// (section, key) -> value text; section and key trimmed and lower-cased.
using TweaksIni = std::map<std::pair<std::string, std::string>, std::string>;

// One flag key and the field it sets.
struct TweaksFlagKey {
  std::string_view key;
  bool TweaksSettings::*field = nullptr;
};
inline constexpr std::size_t TWEAKS_FLAG_KEY_COUNT = 209;
// The "Tweaks" flag keys in the plugin's order, then the "Hardcore Tweaks" ones.
extern const std::array<TweaksFlagKey, TWEAKS_FLAG_KEY_COUNT> TWEAKS_FLAG_KEYS;
extern const std::array<TweaksFlagKey, 3> TWEAKS_HARDCORE_FLAG_KEYS;

inline constexpr std::string_view TWEAKS_MAIN_INI = "NVSE\\Plugins\\nvse_stewie_tweaks.ini";
inline constexpr std::string_view TWEAKS_INI_FOLDER = "NVSE\\Plugins\\Tweaks\\INIs";
inline constexpr std::string_view TWEAKS_GAME_SETTINGS_FOLDER = "NVSE\\Plugins\\Tweaks\\GameSettings";

void parse_tweaks_ini(TweaksIni& ini, std::string_view text);
std::optional<std::string> tweaks_section_name(std::string_view line);
std::string tweaks_value_text(std::string_view after_equals);
std::optional<std::int32_t> parse_ini_int(std::string_view value);
std::optional<bool> parse_ini_flag(std::string_view value);
std::optional<double> parse_ini_real(std::string_view value);

// The INI folder's files, in the order of their lower-cased names.
TweaksIni read_tweaks_ini_values();
// One value of the main INI and the INI folder merged, read anew at each
// call: files the scripts wrote in this game stand in for those on disk.
// The key and section are lower-cased, not trimmed.
std::optional<std::string> tweaks_ini_value(const ModFileState& state, std::string_view key, std::string_view section);
// Copies every key's accepted value into the settings; the number set.
std::size_t apply_tweaks_settings(const TweaksIni& ini, TweaksSettings& settings);

using GameSettingOverrides = std::map<std::string, snap::Setting>;
void parse_game_setting_lines(std::string_view text, bool in_section_at_start, GameSettingOverrides& overrides);
// The INI folder's '[GameSettings]' lines, then the game-settings folder's.
GameSettingOverrides read_tweaks_game_settings();
void apply_tweaks_game_settings(sim::World& world, const GameSettingOverrides& overrides);

}  // namespace ziz::game
