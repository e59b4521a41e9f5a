#include "ziz/game/formats/tweaks.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "ziz/base/ascii.hpp"
#include "ziz/game/convert/tweaks_ini.hpp"
#include "ziz/game/data/ini_settings.hpp"
#include "ziz/game/files/file_access.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/state.hpp"

namespace ziz::game {

namespace {

std::string_view skip_bom(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  else if (text.starts_with("\xC3\xAF\xC2\xBB\xC2\xBF")) text.remove_prefix(6);
  return text;
}

// Each trimmed line of a text, with the bounds of the game's INI reader.
template <class F>
void each_line(std::string_view text, F&& f) {
  each_ini_line(text, [&](std::string_view line) { f(trim_white_space(line)); });
}

// Trimmed, without the double quotes at either end, trimmed again.
std::string_view unquoted(std::string_view v) {
  v = trim_white_space(v);
  while (!v.empty() && v.front() == '"') v.remove_prefix(1);
  while (!v.empty() && v.back() == '"') v.remove_suffix(1);
  return trim_white_space(v);
}

std::optional<double> read_real(std::string_view v) {
  if (v.empty()) return std::nullopt;
  std::string_view digits = v;
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+' || digits.front() == '-') {
    if (v.front() == '+') return std::nullopt;
  }
  double out = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  if (end != digits.data() + digits.size()) return std::nullopt;
  // A number beyond the range is infinite, as the text reads.
  if (ec == std::errc::result_out_of_range)
    return (digits.front() == '-' ? -1 : 1) * std::numeric_limits<double>::infinity();
  if (ec != std::errc()) return std::nullopt;
  return out;
}

const std::string* find(const TweaksIni& ini, std::string_view section, std::string_view key) {
  return tweaks_ini_value(ini, section, key);
}

}  // namespace

std::optional<std::string> tweaks_section_name(std::string_view line) {
  const std::size_t close = line.find(']', 1);
  if (line.empty() || line.front() != '[' || close == std::string_view::npos) return std::nullopt;
  return ascii_lowercase(trim_white_space(line.substr(1, close - 1)));
}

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

void parse_tweaks_ini(TweaksIni& ini, std::string_view text) {
  std::string section;
  each_line(skip_bom(text), [&](std::string_view line) {
    if (line.empty() || line.front() == '#' || line.front() == ';') return;
    if (line.front() == '[') {
      if (auto name = tweaks_section_name(line)) section = std::move(*name);
      return;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    std::string key = ascii_lowercase(trim_white_space(line.substr(0, eq)));
    if (key.empty()) return;
    ini.insert_or_assign({section, std::move(key)}, tweaks_value_text(line.substr(eq + 1)));
  });
}

std::optional<double> parse_ini_real(std::string_view value) { return read_real(unquoted(value)); }

std::optional<std::int32_t> parse_ini_int(std::string_view value) {
  const std::string_view v = unquoted(value);
  if (v.empty()) return std::nullopt;
  std::string_view digits = v;
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  if (std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(v.data() + (v.front() == '+' ? 1 : 0), v.data() + v.size(), n);
    if (ec == std::errc() && n >= std::numeric_limits<std::int32_t>::min() &&
        n <= std::numeric_limits<std::int32_t>::max())
      return static_cast<std::int32_t>(n);
  }
  const std::optional<double> real = read_real(v);
  if (!real || !std::isfinite(*real)) return std::nullopt;
  const double t = std::trunc(*real);
  if (t < -2147483648.0 || t > 2147483647.0) return std::nullopt;
  return static_cast<std::int32_t>(t);
}

std::optional<bool> parse_ini_flag(std::string_view value) {
  const std::string v = ascii_lowercase(unquoted(value));
  if (v.empty()) return std::nullopt;
  if (v == "1" || v == "on" || v == "yes" || v == "true") return true;
  if (v == "0" || v == "no" || v == "off" || v == "false") return false;
  const std::optional<double> real = read_real(v);
  if (!real || !std::isfinite(*real)) return std::nullopt;
  return *real != 0;
}

TweaksIni read_tweaks_ini_values() {
  TweaksIni ini;
  for (const auto& [name, text] : read_ini_files(TWEAKS_INI_FOLDER)) parse_tweaks_ini(ini, text);
  return ini;
}

std::size_t apply_tweaks_settings(const TweaksIni& ini, TweaksSettings& s) {
  std::size_t set = 0;
  if (const std::string* v = find(ini, "tweaks", "iPerksPerLevel"))
    if (auto n = parse_ini_int(*v); n && *n > 0) {
      s.iPerksPerLevel = static_cast<std::uint64_t>(std::min(*n, 5));
      ++set;
    }
  if (const std::string* v = find(ini, "tweaks", "iMaxCharacterLevel"))
    if (auto n = parse_ini_int(*v); n && *n >= 0) {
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
      s.fCriticalDamageMult = *r;
      ++set;
    }
  auto flag = [&](std::string_view section, std::string_view key, bool& field) {
    if (const std::string* v = find(ini, section, key))
      if (auto b = parse_ini_flag(*v)) {
        field = *b;
        ++set;
      }
  };
  flag("hardcore tweaks", "bAmmoWeight", s.bAmmoWeight);
  flag("hardcore tweaks", "bEssentialCompanions", s.bEssentialCompanions);
  flag("hardcore tweaks", "bSleepingHeals", s.bSleepingHeals);
  flag("tweaks", "bPowerArmorNeedsNoTraining", s.bPowerArmorNeedsNoTraining);
  flag("tweaks", "bRemoveChemWarnOffIMOD", s.bRemoveChemWarnOffIMOD);
  flag("tweaks", "bNoCasinoBans", s.bNoCasinoBans);
  flag("tweaks", "bWeightlessWornArmor", s.bWeightlessWornArmor);
  flag("tweaks", "bWeightlessWornPowerArmor", s.bWeightlessWornPowerArmor);
  flag("tweaks", "bHardcoreTweaks", s.bHardcoreTweaks);
  flag("tweaks", "bCustomPopupIcons", s.bCustomPopupIcons);
  flag("tweaks", "bNoMaxCasinoBet", s.bNoMaxCasinoBet);
  flag("tweaks", "bPreventNPCAddiction", s.bPreventNPCAddiction);
  flag("tweaks", "bStealingSendsNoAlarm", s.bStealingSendsNoAlarm);
  flag("tweaks", "bNoCompanionKillXP", s.bNoCompanionKillXP);
  flag("tweaks", "bNoKnockdownInGodmode", s.bNoKnockdownInGodmode);
  flag("tweaks", "bLethalHitsIncreaseLimbChallenges", s.bLethalHitsIncreaseLimbChallenges);
  flag("tweaks", "bRemoveFollowerTopics", s.bRemoveFollowerTopics);
  flag("tweaks", "bDisarmingMinesPicksThemUp", s.bDisarmingMinesPicksThemUp);
  flag("tweaks", "bFrenzyGrantsPlayerXP", s.bFrenzyGrantsPlayerXP);
  flag("tweaks", "bNoWeaponConditionDamagePenalty", s.bNoWeaponConditionDamagePenalty);
  flag("tweaks", "bCritChanceIgnoresFireRate", s.bCritChanceIgnoresFireRate);
  flag("tweaks", "bRemoveWeaponDamageBuffer", s.bRemoveWeaponDamageBuffer);
  flag("tweaks", "bIndividialItemStats", s.bIndividialItemStats);
  flag("tweaks", "bDisableStealthEffectInPipboy", s.bDisableStealthEffectInPipboy);
  flag("tweaks", "bSynchronizeContainerCategories", s.bSynchronizeContainerCategories);
  flag("tweaks", "bBarterCheckActorBuySellFlags", s.bBarterCheckActorBuySellFlags);
  flag("tweaks", "bDontOpenDoorsAfterLockpick", s.bDontOpenDoorsAfterLockpick);
  flag("tweaks", "bNoSkipDialog", s.bNoSkipDialog);
  flag("tweaks", "bArmorConditionLabel", s.bArmorConditionLabel);
  flag("tweaks", "bNoLockEncounterZoneLevels", s.bNoLockEncounterZoneLevels);
  flag("tweaks", "bFasterSleepWait", s.bFasterSleepWait);
  flag("tweaks", "bUseWASDAsArrowKeys", s.bUseWASDAsArrowKeys);
  flag("synchronized container categories", "bPreventSwitchWhenEmptyingCategory",
       s.bPreventSwitchWhenEmptyingCategory);
  flag("tweaks", "bDisableCharacterRespec", s.bDisableCharacterRespec);
  flag("tweaks", "bScaleAshpileSize", s.bScaleAshpileSize);
  return set;
}

void parse_game_setting_lines(std::string_view text, bool in_section_at_start, GameSettingOverrides& overrides) {
  bool in_section = in_section_at_start;
  each_line(skip_bom(text), [&](std::string_view line) {
    if (line.empty() || line.front() == '#' || line.front() == ';') return;
    if (line.front() == '[') {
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
    switch (ascii_lower(name.front())) {
      case 's': {
        std::string_view v = value;
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        setting = snap::Setting(std::in_place_index<2>, std::string(v));
        break;
      }
      case 'i':
        if (auto n = parse_ini_int(value)) setting = snap::Setting(std::in_place_index<1>, *n);
        break;
      case 'f':
        if (auto r = parse_ini_real(value); r && std::isfinite(*r)) {
          const float f = sim::narrow_to_f32(*r);
          if (std::isfinite(f)) setting = snap::Setting(std::in_place_index<0>, f);
        }
        break;
      default: break;
    }
    if (setting) overrides.insert_or_assign(ascii_lowercase(name), std::move(*setting));
  });
}

GameSettingOverrides read_tweaks_game_settings() {
  GameSettingOverrides out;
  for (const auto& [name, text] : read_ini_files(TWEAKS_INI_FOLDER)) parse_game_setting_lines(text, false, out);
  for (const auto& [name, text] : read_ini_files(TWEAKS_GAME_SETTINGS_FOLDER)) parse_game_setting_lines(text, true, out);
  return out;
}

void apply_tweaks_game_settings(sim::World& world, const GameSettingOverrides& overrides) {
  // A setting no plugin defines, or one of another kind, stays as it is.
  for (const auto& [name, value] : overrides) (void)sim::set_game_setting(world, name, value);
}

}  // namespace ziz::game
