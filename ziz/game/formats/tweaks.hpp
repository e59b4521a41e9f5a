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

#include "ziz/game/state/tweaks_settings.hpp"
#include "ziz/snap/sim_data.hpp"

namespace ziz::sim {
struct World;
}

namespace ziz::game {

struct ModFileState;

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
