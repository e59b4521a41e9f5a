/*
 * Reads INI text into typed settings. Text is cut into lines, and the lines into a map keyed by
 * lower-cased section and key, in which a later assignment replaces an earlier one; the parse_ini
 * functions then turn stored text into a number or flag, or into nothing when it does not fit.
 * apply_tweaks_settings copies what fits into a TweaksSettings and leaves the rest as it was. Game
 * settings take a second path over the same line rules: they are typed while parsing, by the first
 * letter of the name, gathered as overrides and only then set in the world.
 */
#include "ziz/game/formats/tweaks.hpp"

#include <cmath>
#include <span>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/ini_settings.hpp"
#include "ziz/game/formats/tweaks_ini.hpp"
#include "ziz/game/state/mod_file_state.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/state.hpp"

namespace ziz::game {

// Pairs the key text of an INI line with the member it sets, so apply_tweaks_settings can handle
// the flags in one loop. The text is what the files must contain, so renaming a member must leave
// it alone. The array's length is fixed by TWEAKS_FLAG_KEY_COUNT, so a new flag needs the count
// raised too: more entries than that do not compile, and fewer leave entries without a listed key
// at the end.
const std::array<TweaksFlagKey, TWEAKS_FLAG_KEY_COUNT> TWEAKS_FLAG_KEYS{{
    {"bPowerArmorNeedsNoTraining", &TweaksSettings::bPowerArmorNeedsNoTraining},
    {"bSleepInOwnedBeds", &TweaksSettings::bSleepInOwnedBeds},
    {"bRemoveChemWarnOffIMOD", &TweaksSettings::bRemoveChemWarnOffIMOD},
    {"bNoSkillMessageIfIncreaseIsZero", &TweaksSettings::bNoSkillMessageIfIncreaseIsZero},
    {"bCapitalizeRecipeCategories", &TweaksSettings::bCapitalizeRecipeCategories},
    {"bShowWeaponAmmoUseInMenus", &TweaksSettings::bShowWeaponAmmoUseInMenus},
    {"bShowBookEffects", &TweaksSettings::bShowBookEffects},
    {"bSkipSkillMenuIfNoPointsToAssign", &TweaksSettings::bSkipSkillMenuIfNoPointsToAssign},
    {"bFasterHackingTransition", &TweaksSettings::bFasterHackingTransition},
    {"bMapRemembersPosition", &TweaksSettings::bMapRemembersPosition},
    {"bPickLocksWithoutSkill", &TweaksSettings::bPickLocksWithoutSkill},
    {"bHackTerminalsWithoutSkill", &TweaksSettings::bHackTerminalsWithoutSkill},
    {"bNoLockFailedTerminals", &TweaksSettings::bNoLockFailedTerminals},
    {"bNoCasinoBans", &TweaksSettings::bNoCasinoBans},
    {"bLootUnconsciousVictims", &TweaksSettings::bLootUnconsciousVictims},
    {"bReviveUnconsciousCompanions", &TweaksSettings::bReviveUnconsciousCompanions},
    {"bPickpocketWornItems", &TweaksSettings::bPickpocketWornItems},
    {"bNoSneakAttacksCriticals", &TweaksSettings::bNoSneakAttacksCriticals},
    {"bDisableReloadingNonEmptyClip", &TweaksSettings::bDisableReloadingNonEmptyClip},
    {"bWeightlessWornArmor", &TweaksSettings::bWeightlessWornArmor},
    {"bWeightlessWornPowerArmor", &TweaksSettings::bWeightlessWornPowerArmor},
    {"bHardcoreTweaks", &TweaksSettings::bHardcoreTweaks},
    {"bEquipBrokenItems", &TweaksSettings::bEquipBrokenItems},
    {"bKeepBrokenItemsEquipped", &TweaksSettings::bKeepBrokenItemsEquipped},
    {"bHostilesPrioritizePlayer", &TweaksSettings::bHostilesPrioritizePlayer},
    {"bInteriorExteriorMapDoorIcon", &TweaksSettings::bInteriorExteriorMapDoorIcon},
    {"bNoMinCompanionMapDistance", &TweaksSettings::bNoMinCompanionMapDistance},
    {"bMapShowUnconsciousCompanions", &TweaksSettings::bMapShowUnconsciousCompanions},
    {"bCompanionsUseLocationFontOnMap", &TweaksSettings::bCompanionsUseLocationFontOnMap},
    {"bMapSelectableCompanions", &TweaksSettings::bMapSelectableCompanions},
    {"bNoPoisonConfirm", &TweaksSettings::bNoPoisonConfirm},
    {"bShowWeaponPoisonEffects", &TweaksSettings::bShowWeaponPoisonEffects},
    {"bOnlyAllowWaitWhileSitting", &TweaksSettings::bOnlyAllowWaitWhileSitting},
    {"bNoUnconciousMessage", &TweaksSettings::bNoUnconciousMessage},
    {"bNoAudioDistortion", &TweaksSettings::bNoAudioDistortion},
    {"bNoSkipDialog", &TweaksSettings::bNoSkipDialog},
    {"bLockpickAllowMouse", &TweaksSettings::bLockpickAllowMouse},
    {"bNoMaxCasinoBet", &TweaksSettings::bNoMaxCasinoBet},
    {"bDontShowContainerAfterLockpick", &TweaksSettings::bDontShowContainerAfterLockpick},
    {"bDontOpenDoorsAfterLockpick", &TweaksSettings::bDontOpenDoorsAfterLockpick},
    {"bPatchUnseenCellName", &TweaksSettings::bPatchUnseenCellName},
    {"bNoExitHacking", &TweaksSettings::bNoExitHacking},
    {"bNoGrabOwnedItems", &TweaksSettings::bNoGrabOwnedItems},
    {"bAutoUnlockTerminals", &TweaksSettings::bAutoUnlockTerminals},
    {"bHittingWeaponsDoesntDamageThem", &TweaksSettings::bHittingWeaponsDoesntDamageThem},
    {"bGodModePreventsJamAnims", &TweaksSettings::bGodModePreventsJamAnims},
    {"bExplosionKnockdownAvoidanceUsesStrength", &TweaksSettings::bExplosionKnockdownAvoidanceUsesStrength},
    {"bDrowningDrainsAP", &TweaksSettings::bDrowningDrainsAP},
    {"bAllowAidAtMaxHealth", &TweaksSettings::bAllowAidAtMaxHealth},
    {"bGrabbingItemsIsCrime", &TweaksSettings::bGrabbingItemsIsCrime},
    {"bLockNeedsKeyShowName", &TweaksSettings::bLockNeedsKeyShowName},
    {"bNoSkillTags", &TweaksSettings::bNoSkillTags},
    {"bPreventNPCAddiction", &TweaksSettings::bPreventNPCAddiction},
    {"bPickpocketFleeingActors", &TweaksSettings::bPickpocketFleeingActors},
    {"bReloadingWithFullClipSwitchesAmmoType", &TweaksSettings::bReloadingWithFullClipSwitchesAmmoType},
    {"bPreventStealingCapsAfterRepair", &TweaksSettings::bPreventStealingCapsAfterRepair},
    {"bNoDamageMeleeWeaponIfTargetDead", &TweaksSettings::bNoDamageMeleeWeaponIfTargetDead},
    {"bLightStepAffectsCompanions", &TweaksSettings::bLightStepAffectsCompanions},
    {"bReloadJamsAffectedByAgility", &TweaksSettings::bReloadJamsAffectedByAgility},
    {"bSleepOnChairs", &TweaksSettings::bSleepOnChairs},
    {"bStealingSendsNoAlarm", &TweaksSettings::bStealingSendsNoAlarm},
    {"bNoCompanionKillXP", &TweaksSettings::bNoCompanionKillXP},
    {"bNoDisarmCompanions", &TweaksSettings::bNoDisarmCompanions},
    {"bNoSelfExplosionDamage", &TweaksSettings::bNoSelfExplosionDamage},
    {"bSneakCriticalsOnlyMeleeWeapons", &TweaksSettings::bSneakCriticalsOnlyMeleeWeapons},
    {"bAllowTeammatesUseMeltdown", &TweaksSettings::bAllowTeammatesUseMeltdown},
    {"bSpeedMultScalesJumpHeight", &TweaksSettings::bSpeedMultScalesJumpHeight},
    {"bDisableTutorialMessages", &TweaksSettings::bDisableTutorialMessages},
    {"bNoKnockdownInGodmode", &TweaksSettings::bNoKnockdownInGodmode},
    {"bLockpickHackingMessageShowsCurrentSkill", &TweaksSettings::bLockpickHackingMessageShowsCurrentSkill},
    {"bUnspokenNPCIndicator", &TweaksSettings::bUnspokenNPCIndicator},
    {"bHideCapsAddedMessages", &TweaksSettings::bHideCapsAddedMessages},
    {"bSubtitlesShowActorNames", &TweaksSettings::bSubtitlesShowActorNames},
    {"bDialogueKeepVoiceActingNotes", &TweaksSettings::bDialogueKeepVoiceActingNotes},
    {"bHideCompletedQuests", &TweaksSettings::bHideCompletedQuests},
    {"bHideMapMarkerFactionReputation", &TweaksSettings::bHideMapMarkerFactionReputation},
    {"bDisableShowQuestLocation", &TweaksSettings::bDisableShowQuestLocation},
    {"bHideRanksInTraitMenu", &TweaksSettings::bHideRanksInTraitMenu},
    {"bHideQuestItemWeightAndValue", &TweaksSettings::bHideQuestItemWeightAndValue},
    {"bIndividialItemStats", &TweaksSettings::bIndividialItemStats},
    {"bShowAlternateAmmoTypesAvailableInMenus", &TweaksSettings::bShowAlternateAmmoTypesAvailableInMenus},
    {"bReputationShowsFameInfamy", &TweaksSettings::bReputationShowsFameInfamy},
    {"bShowQuestAndNoDRDTItemsInRepairMenu", &TweaksSettings::bShowQuestAndNoDRDTItemsInRepairMenu},
    {"bSortMiscStats", &TweaksSettings::bSortMiscStats},
    {"bStatsMenuShowEffectTimeRemaining", &TweaksSettings::bStatsMenuShowEffectTimeRemaining},
    {"bShowModNameInPerkDescriptions", &TweaksSettings::bShowModNameInPerkDescriptions},
    {"b12HourPipboyClock", &TweaksSettings::b12HourPipboyClock},
    {"bShowActiveQuestNotesShowsAllStartedQuests", &TweaksSettings::bShowActiveQuestNotesShowsAllStartedQuests},
    {"bAllowPickpocketIfAlreadyCaught", &TweaksSettings::bAllowPickpocketIfAlreadyCaught},
    {"bSleepWaitAnywhere", &TweaksSettings::bSleepWaitAnywhere},
    {"bDetachedBeams", &TweaksSettings::bDetachedBeams},
    {"bDisableGodmodeOnLoad", &TweaksSettings::bDisableGodmodeOnLoad},
    {"bDisableStealthEffectInPipboy", &TweaksSettings::bDisableStealthEffectInPipboy},
    {"bPreventTeammateFootstepSounds", &TweaksSettings::bPreventTeammateFootstepSounds},
    {"bNoEnvironmentRadiationInFullPowerArmor", &TweaksSettings::bNoEnvironmentRadiationInFullPowerArmor},
    {"bSkipVeryEasyLocksAtMaxSkill", &TweaksSettings::bSkipVeryEasyLocksAtMaxSkill},
    {"bDisarmingMinesPicksThemUp", &TweaksSettings::bDisarmingMinesPicksThemUp},
    {"bNoScaleNpcDamageByCondition", &TweaksSettings::bNoScaleNpcDamageByCondition},
    {"bLethalHitsIncreaseLimbChallenges", &TweaksSettings::bLethalHitsIncreaseLimbChallenges},
    {"bCripplingDoesntDisarm", &TweaksSettings::bCripplingDoesntDisarm},
    {"bAutoWeaponNoFiringDelay", &TweaksSettings::bAutoWeaponNoFiringDelay},
    {"bGodModeAllowsCraftingWithoutRequirements", &TweaksSettings::bGodModeAllowsCraftingWithoutRequirements},
    {"bSneakCriticalsHeadshotsOnly", &TweaksSettings::bSneakCriticalsHeadshotsOnly},
    {"bCompareWeaponStats", &TweaksSettings::bCompareWeaponStats},
    {"bScaleAshpileSize", &TweaksSettings::bScaleAshpileSize},
    {"bReloadWhileFiring", &TweaksSettings::bReloadWhileFiring},
    {"bPerBulletLoopingReloads", &TweaksSettings::bPerBulletLoopingReloads},
    {"bRepairScalesCraftingCondition", &TweaksSettings::bRepairScalesCraftingCondition},
    {"bNoHealingInCombat", &TweaksSettings::bNoHealingInCombat},
    {"bPickpocketCaughtCausesDetection", &TweaksSettings::bPickpocketCaughtCausesDetection},
    {"bIgnoreCompanionsVATS", &TweaksSettings::bIgnoreCompanionsVATS},
    {"bFrenzyGrantsPlayerXP", &TweaksSettings::bFrenzyGrantsPlayerXP},
    {"bFreeWildWasteland", &TweaksSettings::bFreeWildWasteland},
    {"bStatsMenuPercentageXP", &TweaksSettings::bStatsMenuPercentageXP},
    {"bInvertPipboyRepairMenuSorting", &TweaksSettings::bInvertPipboyRepairMenuSorting},
    {"bUseWeaponRepairKitsInRepairMenu", &TweaksSettings::bUseWeaponRepairKitsInRepairMenu},
    {"bRepairItemsPreview", &TweaksSettings::bRepairItemsPreview},
    {"bQuantityMenuRespectsCompanionCarryCap", &TweaksSettings::bQuantityMenuRespectsCompanionCarryCap},
    {"bArmorPreventsBloodDecals", &TweaksSettings::bArmorPreventsBloodDecals},
    {"bEmboldenTagSkills", &TweaksSettings::bEmboldenTagSkills},
    {"bPickpocketOverhaul", &TweaksSettings::bPickpocketOverhaul},
    {"bHoldToActivate", &TweaksSettings::bHoldToActivate},
    {"bQuickUse", &TweaksSettings::bQuickUse},
    {"bVATSThrowablesUseVisibility", &TweaksSettings::bVATSThrowablesUseVisibility},
    {"bRemoveFollowerTopics", &TweaksSettings::bRemoveFollowerTopics},
    {"bCriticalHitMessagesIncludeLimbName", &TweaksSettings::bCriticalHitMessagesIncludeLimbName},
    {"bCustomPopupIcons", &TweaksSettings::bCustomPopupIcons},
    {"bPreventRepairIfNotAtWorkbench", &TweaksSettings::bPreventRepairIfNotAtWorkbench},
    {"bCharacterRadiation", &TweaksSettings::bCharacterRadiation},
    {"bReallocateSkillPointsOnLevelup", &TweaksSettings::bReallocateSkillPointsOnLevelup},
    {"bLocalMapRespawnedCellIndicator", &TweaksSettings::bLocalMapRespawnedCellIndicator},
    {"bHoldAndReleaseThrowables", &TweaksSettings::bHoldAndReleaseThrowables},
    {"bNPCsCanDisarmPlayer", &TweaksSettings::bNPCsCanDisarmPlayer},
    {"bNPCsDropLiveGrenades", &TweaksSettings::bNPCsDropLiveGrenades},
    {"bWaterSourcesShowH2O", &TweaksSettings::bWaterSourcesShowH2O},
    {"bDisableCharacterRespec", &TweaksSettings::bDisableCharacterRespec},
    {"bWeaponImpactEffects", &TweaksSettings::bWeaponImpactEffects},
    {"bRobotCompanionsHealWithScrapMetal", &TweaksSettings::bRobotCompanionsHealWithScrapMetal},
    {"bNoSkillBooksAbove100", &TweaksSettings::bNoSkillBooksAbove100},
    {"bPauseOnSaveLoad", &TweaksSettings::bPauseOnSaveLoad},
    {"bSwapAmmoWithWeaponHolstered", &TweaksSettings::bSwapAmmoWithWeaponHolstered},
    {"bNoAutoContinueDialog", &TweaksSettings::bNoAutoContinueDialog},
    {"bDontSetQuestWhenObjectivesAdded", &TweaksSettings::bDontSetQuestWhenObjectivesAdded},
    {"bDontSetQuestWhenCompletingObjectives", &TweaksSettings::bDontSetQuestWhenCompletingObjectives},
    {"bHideReadNotes", &TweaksSettings::bHideReadNotes},
    {"bVATSStopBurstIfTargetDead", &TweaksSettings::bVATSStopBurstIfTargetDead},
    {"bVATSDequeueWeaponShotsOnDisarm", &TweaksSettings::bVATSDequeueWeaponShotsOnDisarm},
    {"bTargetProjectilesInVATS", &TweaksSettings::bTargetProjectilesInVATS},
    {"bVATSTargetPlayerProjectiles", &TweaksSettings::bVATSTargetPlayerProjectiles},
    {"bVATSIgnoreNonExplosiveProjectiles", &TweaksSettings::bVATSIgnoreNonExplosiveProjectiles},
    {"bVATSAutoTargetHead", &TweaksSettings::bVATSAutoTargetHead},
    {"bRepairRequiresWeaponSkill", &TweaksSettings::bRepairRequiresWeaponSkill},
    {"bHideUnknownNPCNames", &TweaksSettings::bHideUnknownNPCNames},
    {"bShowUsePasswordOnTerminalsWithNote", &TweaksSettings::bShowUsePasswordOnTerminalsWithNote},
    {"bLockPickMenuKeyboardMovement", &TweaksSettings::bLockPickMenuKeyboardMovement},
    {"bMapRecenterHotkey", &TweaksSettings::bMapRecenterHotkey},
    {"bMapLocationDisplayDistance", &TweaksSettings::bMapLocationDisplayDistance},
    {"bBarterQuantityMenuShowsPrice", &TweaksSettings::bBarterQuantityMenuShowsPrice},
    {"bContainerQuantityMenuShowsWeight", &TweaksSettings::bContainerQuantityMenuShowsWeight},
    {"bHideReputationTabIfEmpty", &TweaksSettings::bHideReputationTabIfEmpty},
    {"bPreviewPerksOnLevelUp", &TweaksSettings::bPreviewPerksOnLevelUp},
    {"bMarkNotesUnread", &TweaksSettings::bMarkNotesUnread},
    {"bShiftIgnoresFriendlyVATS", &TweaksSettings::bShiftIgnoresFriendlyVATS},
    {"bRadiationCausesRadioStatic", &TweaksSettings::bRadiationCausesRadioStatic},
    {"bSelectUnavailableRadios", &TweaksSettings::bSelectUnavailableRadios},
    {"bNoSelfMeltdownDamage", &TweaksSettings::bNoSelfMeltdownDamage},
    {"bSneakAttackWithoutCrouching", &TweaksSettings::bSneakAttackWithoutCrouching},
    {"bNoCompanionItemDamage", &TweaksSettings::bNoCompanionItemDamage},
    {"bWeaponModdingSkillRequirement", &TweaksSettings::bWeaponModdingSkillRequirement},
    {"bPlantingLiveGrenadesRequiresWeaponSkill", &TweaksSettings::bPlantingLiveGrenadesRequiresWeaponSkill},
    {"bFastTravelCostsSpecialNukaBottles", &TweaksSettings::bFastTravelCostsSpecialNukaBottles},
    {"bAllowUnsafeFastTravel", &TweaksSettings::bAllowUnsafeFastTravel},
    {"bArmorCausesSinking", &TweaksSettings::bArmorCausesSinking},
    {"bRememberBobbyPinHealth", &TweaksSettings::bRememberBobbyPinHealth},
    {"bForceLockpickNoBreakLock", &TweaksSettings::bForceLockpickNoBreakLock},
    {"bNoWeaponConditionDamagePenalty", &TweaksSettings::bNoWeaponConditionDamagePenalty},
    {"bRemoveWeaponDamageBuffer", &TweaksSettings::bRemoveWeaponDamageBuffer},
    {"bCritChanceIgnoresFireRate", &TweaksSettings::bCritChanceIgnoresFireRate},
    {"bNoScaleNpcDamageResistanceByCondition", &TweaksSettings::bNoScaleNpcDamageResistanceByCondition},
    {"bNoScaleNpcDamageThresholdByCondition", &TweaksSettings::bNoScaleNpcDamageThresholdByCondition},
    {"bExplosionRadiusBuff", &TweaksSettings::bExplosionRadiusBuff},
    {"bNPCsCanSneakCritPlayer", &TweaksSettings::bNPCsCanSneakCritPlayer},
    {"bFatalNonSneakCritsAlwaysGib", &TweaksSettings::bFatalNonSneakCritsAlwaysGib},
    {"bFallDeathsCauseDismemberment", &TweaksSettings::bFallDeathsCauseDismemberment},
    {"bSplashDamageTorsoGibbing", &TweaksSettings::bSplashDamageTorsoGibbing},
    {"bNPCsDropWeaponHolsteredWeapon", &TweaksSettings::bNPCsDropWeaponHolsteredWeapon},
    {"bNPCsEarnAmmoCasings", &TweaksSettings::bNPCsEarnAmmoCasings},
    {"bNoAmmoCasings", &TweaksSettings::bNoAmmoCasings},
    {"bCompareArmorStats", &TweaksSettings::bCompareArmorStats},
    {"bMoreDetailedStatsMenu", &TweaksSettings::bMoreDetailedStatsMenu},
    {"bTimescaleAffectsMinigames", &TweaksSettings::bTimescaleAffectsMinigames},
    {"bNoPlayerNameLimit", &TweaksSettings::bNoPlayerNameLimit},
    {"bRecurringChallengeIndicator", &TweaksSettings::bRecurringChallengeIndicator},
    {"bBetterMapZoom", &TweaksSettings::bBetterMapZoom},
    {"bModConsolePrintsIncludeName", &TweaksSettings::bModConsolePrintsIncludeName},
    {"bWeaponRequirementsMatter", &TweaksSettings::bWeaponRequirementsMatter},
    {"bDisarmRequiresSkill", &TweaksSettings::bDisarmRequiresSkill},
    {"bCapSkillsBySPECIAL", &TweaksSettings::bCapSkillsBySPECIAL},
    {"bEnemyHealthbarShowBuffedHP", &TweaksSettings::bEnemyHealthbarShowBuffedHP},
    {"bNPCsDetectMineExplosions", &TweaksSettings::bNPCsDetectMineExplosions},
    {"bExplosionsDontPushTakeableItems", &TweaksSettings::bExplosionsDontPushTakeableItems},
    {"bColorRecentlyAddedMapMarkers", &TweaksSettings::bColorRecentlyAddedMapMarkers},
    {"bNoPlaceMarkerPopup", &TweaksSettings::bNoPlaceMarkerPopup},
    {"bReloadingWithNoAmmoSwapsAmmoTypes", &TweaksSettings::bReloadingWithNoAmmoSwapsAmmoTypes},
    {"bMenuSearch", &TweaksSettings::bMenuSearch},
    {"bArmorConditionLabel", &TweaksSettings::bArmorConditionLabel},
    {"bNoLockEncounterZoneLevels", &TweaksSettings::bNoLockEncounterZoneLevels},
    {"bFasterSleepWait", &TweaksSettings::bFasterSleepWait},
    {"bUseWASDAsArrowKeys", &TweaksSettings::bUseWASDAsArrowKeys},
}};

// Kept apart from the table above because these keys are looked up under another section,
// "hardcore tweaks".
const std::array<TweaksFlagKey, 3> TWEAKS_HARDCORE_FLAG_KEYS{{
    {"bAmmoWeight", &TweaksSettings::bAmmoWeight},
    {"bEssentialCompanions", &TweaksSettings::bEssentialCompanions},
    {"bSleepingHeals", &TweaksSettings::bSleepingHeals},
}};

namespace {

// Drops a UTF-8 byte order mark, either as its three bytes or as the six that result when each of
// them is taken for a Latin-1 character and encoded again: EF BB BF becomes C3 AF, C2 BB, C2 BF.
// Left in, the mark would stand before a '[' or ';' on the first line, where the parsers test the
// first byte.
std::string_view skip_bom(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  else if (text.starts_with("\xC3\xAF\xC2\xBB\xC2\xBF")) text.remove_prefix(6);
  return text;
}

// Each trimmed line of a text, with the bounds of the game's INI reader.
template <class F>
void each_line(std::string_view text, F&& f) {
  // Trimming here lets the parsers test the first byte of a line directly, even when the line was
  // indented.
  each_ini_line(text, [&](std::string_view line) { f(trim_white_space(line)); });
}

// Trimmed, without the double quotes at either end, trimmed again.
std::string_view unquoted(std::string_view v) {
  // Trimming first brings the quotes to the ends, and trimming again removes spaces that stood
  // inside them: " 5 " with its quotes becomes 5. The ends are stripped separately, so an unpaired
  // quote goes as well, and a value of quotes alone becomes empty.
  v = trim_white_space(v);
  while (!v.empty() && v.front() == '"') v.remove_prefix(1);
  while (!v.empty() && v.back() == '"') v.remove_suffix(1);
  return trim_white_space(v);
}

// Null means the key is not in the map, which the callers take as leaving the setting alone.
const std::string* find(const TweaksIni& ini, std::string_view section, std::string_view key) {
  return tweaks_ini_value(ini, section, key);
}

}  // namespace

// The section name of a bracketed line, lower-cased for comparison: "[ Critical Hits ] ; note"
// gives "critical hits", as text after the first ']' is ignored. "[]" gives an empty name, which
// is still a name; nothing is returned for a line without '[' in front or without ']'.
std::optional<std::string> tweaks_section_name(std::string_view line) {
  // Searching from 1 is allowed on an empty line too: find answers npos for a start past the end,
  // and the next test returns.
  const std::size_t close = line.find(']', 1);
  if (line.empty() || line.front() != '[' || close == std::string_view::npos) return std::nullopt;
  return ascii_lowercase(trim_white_space(line.substr(1, close - 1)));
}

// The value part of a line without its trailing comment. Each double quote toggles the quoted
// state, and a ';' outside quotes ends the value, so "a;b" ; note keeps "a;b". The quotes
// themselves stay for the later parsers to remove. After an unclosed quote the rest of the line is
// value, semicolons included.
std::string tweaks_value_text(std::string_view text) {
  bool quoted = false;
  std::size_t end = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    else if (text[i] == ';' && !quoted) {
      end = i;
      break;
    }
  }
  return std::string(trim_white_space(text.substr(0, end)));
}

// Adds one text to `ini`, which may already hold others: an assignment met later wins, within a
// text and across texts, so callers feed texts from lowest to highest precedence. Each text starts
// in the section with the empty name.
void parse_tweaks_ini(TweaksIni& ini, std::string_view text) {
  std::string section;
  each_line(skip_bom(text), [&](std::string_view line) {
    if (line.empty() || line.front() == '#' || line.front() == ';') return;
    if (line.front() == '[') {
      // A header without ']' changes nothing: the lines after it still belong to the section
      // before.
      if (auto name = tweaks_section_name(line)) section = std::move(*name);
      return;
    }
    // The first '=' divides, so "a=b=c" is key a with value b=c.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    std::string key = ascii_lowercase(trim_white_space(line.substr(0, eq)));
    if (key.empty()) return;
    // An empty value is stored as well and replaces an earlier one; parse_ini_flag then finds
    // nothing in it, so a flag keeps the value it had before the settings were applied.
    ini.insert_or_assign({section, std::move(key)}, tweaks_value_text(line.substr(eq + 1)));
  });
}

// Does not test for a finite value; the callers below do so themselves.
std::optional<double> parse_ini_real(std::string_view value) { return parse_f64(unquoted(value)); }

std::optional<std::int32_t> parse_ini_int(std::string_view value) {
  const std::string_view v = unquoted(value);
  if (const std::optional<std::int32_t> n = parse_signed<std::int32_t>(v)) return n;
  const std::optional<double> real = parse_f64(v);
  // NaN would pass both range tests below, since an ordered comparison with it is false, so it has
  // to be turned away here.
  if (!real || !std::isfinite(*real)) return std::nullopt;
  const double t = std::trunc(*real);
  // Tested after truncation, so 2147483647.5 still fits, while 3000000000 gives nothing instead of
  // being clamped.
  if (t < -2147483648.0 || t > 2147483647.0) return std::nullopt;
  return saturate_cast<std::int32_t>(t);
}

// The words are tried before numbers, and in lower case, so "TRUE" and "On" count. Any other
// finite number is on unless it is zero: 2 and -1 give true, 0.0 gives false. Empty or unreadable
// text gives nothing rather than false, which lets the caller keep the setting's present value.
std::optional<bool> parse_ini_flag(std::string_view value) {
  const std::string v = ascii_lowercase(unquoted(value));
  if (v.empty()) return std::nullopt;
  if (v == "1" || v == "on" || v == "yes" || v == "true") return true;
  if (v == "0" || v == "no" || v == "off" || v == "false") return false;
  const std::optional<double> real = parse_f64(v);
  if (!real || !std::isfinite(*real)) return std::nullopt;
  return *real != 0;
}

// One map over the files of the folder, in the order read_ini_files lists them; where two files
// set the same key, the later file decides.
TweaksIni read_tweaks_ini_values() {
  TweaksIni ini;
  for (const auto& [name, text] : read_ini_files(TWEAKS_INI_FOLDER)) parse_tweaks_ini(ini, text);
  return ini;
}

// Answers one key from the main INI and the folder's files together. The map is built anew on each
// call, so text added to written_texts since the last call is seen. Here `key` comes before
// `section`, the reverse of the overload that takes a TweaksIni; both are string views, so swapped
// arguments would compile.
std::optional<std::string> tweaks_ini_value(const ModFileState& state, std::string_view key, std::string_view section) {
  TweaksIni ini;
  // Text held in written_texts stands in for the main INI on disk, which is then not read at all,
  // even if the text is empty.
  if (auto it = state.written_texts.find(backslash_path(TWEAKS_MAIN_INI)); it != state.written_texts.end()) {
    parse_tweaks_ini(ini, strip_bom(it->second));
  } else if (const std::optional<FileBytes> bytes = read_mod_file(TWEAKS_MAIN_INI)) {
    parse_tweaks_ini(ini, strip_bom(latin1_to_string(*bytes)));
  }
  // Parsed last, so a folder file overrides the main INI.
  for (const IniFile& file : ini_files_with_written(state, TWEAKS_INI_FOLDER)) parse_tweaks_ini(ini, file.text);
  // The map's keys are lower-cased by parse_tweaks_ini, so the query has to be as well.
  const auto it = ini.find({ascii_lowercase(section), ascii_lowercase(key)});
  if (it == ini.end()) return std::nullopt;
  return it->second;
}

// Writes the readable values of the known keys into `s` and gives back how many were written,
// counting those that equal the present value too. A key that is absent, unreadable or refused
// leaves its member untouched, so `s` must hold usable values beforehand. For numbers, too small
// is refused, while too large is lowered to the maximum where there is one.
std::size_t apply_tweaks_settings(const TweaksIni& ini, TweaksSettings& s) {
  if (ini.empty()) return 0;
  std::size_t set = 0;
  // One pass over a key table for one section; k.field is a pointer to member, so s.*k.field is
  // the flag that the entry names.
  auto flags = [&](std::string_view section, std::span<const TweaksFlagKey> keys) {
    for (const TweaksFlagKey& k : keys)
      if (const std::string* v = find(ini, section, k.key))
        if (auto b = parse_ini_flag(*v)) {
          s.*k.field = *b;
          ++set;
        }
  };
  flags("tweaks", TWEAKS_FLAG_KEYS);
  if (const std::string* v = find(ini, "tweaks", "iPerksPerLevel"))
    if (auto n = parse_ini_int(*v); n && *n > 0) {
      // 9 is stored as 5; 0 does not get here, because the test above wants at least 1.
      s.iPerksPerLevel = static_cast<std::uint64_t>(std::min(*n, 5));
      ++set;
    }
  if (const std::string* v = find(ini, "tweaks", "iMaxCharacterLevel"))
    if (auto n = parse_ini_int(*v); n && *n >= 0) {
      // 0 is accepted here, unlike above, and 250 becomes 100. Negative numbers are refused first,
      // as the cast to unsigned would make them huge.
      s.iMaxCharacterLevel = static_cast<std::uint32_t>(std::min(*n, 100));
      ++set;
    }
  if (const std::string* v = find(ini, "tweaks", "fCraftedItemHealthPct"))
    if (auto r = parse_ini_real(*v); r && std::isfinite(*r) && *r >= 0) {
      s.fCraftedItemHealthPct = static_cast<float>(std::min(*r, 100.0));
      ++set;
    }
  if (const std::string* v = find(ini, "critical hits", "fCriticalDamageMult"))
    if (auto r = parse_ini_real(*v); r && std::isfinite(*r) && *r >= 0) {
      // No upper limit, and a section of its own: under "tweaks" this key is not looked up.
      s.fCriticalDamageMult = *r;
      ++set;
    }
  flags("hardcore tweaks", TWEAKS_HARDCORE_FLAG_KEYS);
  return set;
}

// Collects game settings from one text into `overrides`, where a later line for the same name
// wins. Lines count only while in the [GameSettings] section; `in_section_at_start` says whether
// those before the first header count as well. With true, a bare line such as fName=1.5 is taken
// at once; with false it is passed over until the header appears.
void parse_game_setting_lines(std::string_view text, bool in_section_at_start, GameSettingOverrides& overrides) {
  bool in_section = in_section_at_start;
  each_line(skip_bom(text), [&](std::string_view line) {
    if (line.empty() || line.front() == '#' || line.front() == ';') return;
    if (line.front() == '[') {
      // Any other section switches collecting off again, even when the text began inside; a header
      // without ']' leaves the state as it was.
      if (auto name = tweaks_section_name(line)) in_section = *name == "gamesettings";
      return;
    }
    if (!in_section) return;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    const std::string_view name = trim_white_space(line.substr(0, eq));
    if (name.empty()) return;
    const std::string value = tweaks_value_text(line.substr(eq + 1));
    std::optional<snap::Setting> setting;
    // The first letter of the name decides the type, in either case: s text, i whole number, f
    // float. The in_place_index numbers pick the matching alternative of snap::Setting outright,
    // with no conversion choosing between them. Names with another first letter are dropped.
    switch (ascii_lower(name.front())) {
      case 's': {
        std::string_view v = value;
        // Only one pair of quotes goes, and spaces within it stay, unlike in unquoted. The size
        // test keeps a lone quote from counting as both ends.
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        setting = snap::Setting(std::in_place_index<2>, std::string(v));
        break;
      }
      case 'i':
        if (auto n = parse_ini_int(value)) setting = snap::Setting(std::in_place_index<1>, *n);
        break;
      case 'f':
        if (auto r = parse_ini_real(value); r && std::isfinite(*r)) {
          // A double can be finite and still too large for a float, as 1e39 is, so the result is
          // tested again after narrowing.
          const float f = sim::narrow_to_f32(*r);
          if (std::isfinite(f)) setting = snap::Setting(std::in_place_index<0>, f);
        }
        break;
      default: break;
    }
    // A value that could not be read leaves an earlier override of the same name in force.
    // Lower-casing the name makes differently cased spellings one entry.
    if (setting) overrides.insert_or_assign(ascii_lowercase(name), std::move(*setting));
  });
}

// The second folder is read into the same map after the first, so its files win where both set a
// name. Its files may also do without a header, which the first folder's may not: there, lines
// before [GameSettings] are skipped.
GameSettingOverrides read_tweaks_game_settings() {
  GameSettingOverrides out;
  for (const auto& [name, text] : read_ini_files(TWEAKS_INI_FOLDER)) parse_game_setting_lines(text, false, out);
  for (const auto& [name, text] : read_ini_files(TWEAKS_GAME_SETTINGS_FOLDER)) parse_game_setting_lines(text, true, out);
  return out;
}

// Each setting is tried by itself, and a refused one does not keep the others from being set.
void apply_tweaks_game_settings(sim::World& world, const GameSettingOverrides& overrides) {
  for (const auto& [name, value] : overrides)
    ziz::ignore(sim::set_game_setting(world, name, value),
                "a setting no plugin defines, or one of another kind, stays as it is");
}

}  // namespace ziz::game
