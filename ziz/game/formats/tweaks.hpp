#pragma once
// The tweaks plugin's INI files: the settings that a game takes over each
// time it is built (never saved), and the game-setting overrides it writes
// into the world. Fields are named after their INI keys. Of the flag keys
// only those that the game's rules read are held so far.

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

struct TweaksSettings {
  std::uint64_t iPerksPerLevel = 1;
  double fCriticalDamageMult = 1.0;
  std::uint32_t iMaxCharacterLevel = 0;  // 0: no cap of its own
  float fCraftedItemHealthPct = 0;
  bool bPowerArmorNeedsNoTraining = false;
  bool bRemoveChemWarnOffIMOD = false;
  bool bNoCasinoBans = false;
  bool bWeightlessWornArmor = false;
  bool bWeightlessWornPowerArmor = false;
  bool bHardcoreTweaks = false;
  bool bAmmoWeight = true;
  bool bEssentialCompanions = false;
  bool bSleepingHeals = false;
  bool bCustomPopupIcons = false;
  // Nothing in the INI sets these two; they silence the need notices.
  bool silence_dehydration_notice = false;
  bool silence_sleep_notice = false;
  bool bNoMaxCasinoBet = false;
  bool bPreventNPCAddiction = false;
  bool bStealingSendsNoAlarm = false;
  bool bNoCompanionKillXP = false;
  bool bNoKnockdownInGodmode = false;
  bool bLethalHitsIncreaseLimbChallenges = false;
  bool bRemoveFollowerTopics = false;
  bool bDisarmingMinesPicksThemUp = false;
  bool bFrenzyGrantsPlayerXP = false;
  bool bNoWeaponConditionDamagePenalty = false;
  bool bCritChanceIgnoresFireRate = false;
  bool bRemoveWeaponDamageBuffer = false;
  bool bIndividialItemStats = false;  // the plugin spells it so
  bool bDisableStealthEffectInPipboy = false;
  bool bSynchronizeContainerCategories = false;
  bool bBarterCheckActorBuySellFlags = false;
  bool bDontOpenDoorsAfterLockpick = false;
  bool bNoSkipDialog = false;
  bool bArmorConditionLabel = false;
  bool bNoLockEncounterZoneLevels = false;
  bool bFasterSleepWait = false;
  bool bUseWASDAsArrowKeys = false;
  bool bPreventSwitchWhenEmptyingCategory = false;  // section "Synchronized Container Categories"
  bool bDisableCharacterRespec = false;
  bool bScaleAshpileSize = false;  // an ash pile takes its actor's scale
  friend bool operator==(const TweaksSettings&, const TweaksSettings&) = default;
};

// (section, key) -> value text; section and key trimmed and lower-cased.
using TweaksIni = std::map<std::pair<std::string, std::string>, std::string>;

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
// Copies every known key's accepted value into the settings; the number set.
std::size_t apply_tweaks_settings(const TweaksIni& ini, TweaksSettings& settings);

using GameSettingOverrides = std::map<std::string, snap::Setting>;
void parse_game_setting_lines(std::string_view text, bool in_section_at_start, GameSettingOverrides& overrides);
// The INI folder's '[GameSettings]' lines, then the game-settings folder's.
GameSettingOverrides read_tweaks_game_settings();
void apply_tweaks_game_settings(sim::World& world, const GameSettingOverrides& overrides);

}  // namespace ziz::game
