/*
 * Answers settings queries from two sources: INI texts, parsed once into a map, and the fields of
 * `game.tweaks`. For INI settings, `ini_key_argument` turns a script argument into a lowered
 * "key:section" text, and `ini_setting_text` looks that text up, building the map in
 * `game.ini_settings` on the first query that needs it. Tweaks queries bypass the map and compare
 * names without regard to ASCII case.
 */
#include "ziz/game/data/ini_settings.hpp"

#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// The section of a header line "[name]]]": what lies between the '[' and
// the ']' at its end, trimmed and lowered.
std::string section_of(std::string_view line) {
  // The line must not be empty; the caller has already seen its '['. For "[Display]]]" the result
  // is "display", and for a lone "[" it is the empty section.
  std::string_view inner = line.substr(1);
  while (!inner.empty() && inner.back() == ']') inner.remove_suffix(1);
  return ascii_lowercase(trim_white_space(inner));
}

struct TweakByte {
  std::string_view section;
  std::string_view name;
  bool TweaksSettings::*field;  // null: always 1
};

// Names are matched as spelled here, so correcting a spelling would make scripts that use the
// present one get none.
constexpr TweakByte TWEAK_BYTES[] = {
    {"Tweaks", "bHardcoreTweaks", &TweaksSettings::bHardcoreTweaks},
    {"Tweaks", "bIndividialItemStats", &TweaksSettings::bIndividialItemStats},
    {"Tweaks", "bDisableStealthEffectInPipboy", &TweaksSettings::bDisableStealthEffectInPipboy},
    {"Tweaks", "bKeepPipboyLightOnCellChange", nullptr},
    {"Tweaks", "bWeightlessWornArmor", &TweaksSettings::bWeightlessWornArmor},
    {"Tweaks", "bWeightlessWornPowerArmor", &TweaksSettings::bWeightlessWornPowerArmor},
    {"Tweaks", "bSynchronizeContainerCategories", &TweaksSettings::bSynchronizeContainerCategories},
    {"Tweaks", "bBarterCheckActorBuySellFlags", &TweaksSettings::bBarterCheckActorBuySellFlags},
    {"Tweaks", "bDontOpenDoorsAfterLockpick", &TweaksSettings::bDontOpenDoorsAfterLockpick},
    {"Tweaks", "bNoSkipDialog", &TweaksSettings::bNoSkipDialog},
    {"Tweaks", "bRestoreLockedDoorSound", nullptr},
    {"Tweaks", "bArmorConditionLabel", &TweaksSettings::bArmorConditionLabel},
    {"Tweaks", "bNoLockEncounterZoneLevels", &TweaksSettings::bNoLockEncounterZoneLevels},
    {"Tweaks", "bFasterSleepWait", &TweaksSettings::bFasterSleepWait},
    {"Tweaks", "bUseWASDAsArrowKeys", &TweaksSettings::bUseWASDAsArrowKeys},
    {"Synchronized Container Categories", "bPreventSwitchWhenEmptyingCategory",
     &TweaksSettings::bPreventSwitchWhenEmptyingCategory},
    {"Hardcore Tweaks", "bAmmoWeight", &TweaksSettings::bAmmoWeight},
};

}  // namespace

void ini_setting_index(std::optional<IniSettings>& slot, std::span<const std::string> texts) {
  // An index without entries also counts as built, so texts that hold no settings are not parsed
  // again.
  if (slot) return;
  IniSettings index;
  for (const std::string& text : texts) {
    // Declared per text, so a section does not run on into the next text; settings before the
    // first header get a key ending in ':'.
    std::string section;
    each_ini_line(text, [&](std::string_view raw) {
      const std::string_view line = trim_white_space(raw);
      if (line.empty() || line.front() == '#' || line.front() == ';') return;
      if (line.front() == '[') {
        section = section_of(line);
        return;
      }
      // Only the first '=' divides the line: "a=b=c" gives the key "a" and the value "b=c".
      const std::size_t eq = line.find('=');
      if (eq == std::string_view::npos) return;
      std::string key = ascii_lowercase(trim_white_space(line.substr(0, eq)));
      key.push_back(':');
      key += section;
      index.insert_or_assign(std::move(key), std::string(trim_white_space(line.substr(eq + 1))));
    });
  }
  slot = std::move(index);
}

std::optional<double> tweaks_setting(const Game& game, std::string_view name, std::string_view section) {
  if (game.tweaks_emulation == 0) return std::nullopt;
  // This setting returns its number, so it cannot be a row of the table, whose rows answer only 1
  // or 0.
  if (iequals(section, "Tweaks") && iequals(name, "fCraftedItemHealthPct"))
    return static_cast<double>(game.tweaks.fCraftedItemHealthPct);
  for (const TweakByte& t : TWEAK_BYTES)
    if (iequals(section, t.section) && iequals(name, t.name)) return t.field == nullptr ? 1.0 : (game.tweaks.*t.field ? 1.0 : 0.0);
  return std::nullopt;
}

std::optional<std::string> ini_key_argument(std::span<const script::ScriptValue> args) {
  if (args.empty()) return std::nullopt;
  const auto* s = args.front().as_str();
  if (s == nullptr || s->text.find(':') == std::string::npos) return std::nullopt;
  return ascii_lowercase(s->text);
}

// `key` must already be in lower case, as `ini_key_argument` returns it, because the comparisons
// here are exact.
std::optional<std::string> ini_setting_text(Game& game, std::string_view key) {
  // Both display names are 15 characters long, so the length rules out most other keys cheaply.
  // Both dimensions must be positive: with 1280 by 0 even the width comes from the INI texts.
  if (game.display_size && key.size() == 15 && game.display_size->first > 0 && game.display_size->second > 0) {
    if (key == "isize w:display") return number_setting_text(game.display_size->first);
    if (key == "isize h:display") return number_setting_text(game.display_size->second);
  }
  ini_setting_index(game.ini_settings, game.data.ini_texts);
  auto it = game.ini_settings->find(std::string(key));
  if (it == game.ini_settings->end()) return std::nullopt;
  return it->second;
}

std::string number_setting_text(double value) {
  // NaN and the infinities fail the first comparison and so never reach the integer cast.
  if (std::fabs(value) < 1e15 && std::trunc(value) == value)
    return std::to_string(saturate_cast<std::int64_t>(value));  // -0 gives "0"
  return shortest_text(value);
}

}  // namespace ziz::game
