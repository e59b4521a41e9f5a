#pragma once
// The mods' HUD bars in the game: found by name for the calling mod, hidden
// by the player's situation, written into their tiles, and the services the
// "hudbar" commands share.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ziz/game/ai/hud_status.hpp"
#include "ziz/game/menus/hud_bar.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;

// The plugin whose script issued the running command; empty for the console.
std::string current_mod(const Game& game);

std::optional<std::size_t> find_hud_bar(Game& game, std::string_view name);
// (condition_hidden, mode_hidden)
std::pair<bool, bool> hud_bar_visibility(Game& game, std::size_t index);
bool hud_bar_item_check(const Game& game, const HudBar& bar, std::span<const FormId> player_forms);
std::pair<bool, bool> hud_bar_rules(const HudBar& bar, const PlayerHudStatus& status, bool item_check);
std::pair<double, double> hud_bar_offset(const HudBar& bar);
HudBarElement meter_with_value(const HudBar& bar);
std::string hud_bar_text(const HudBar& bar);
std::string hud_bar_tile_path(std::uint32_t id);
// Creates the bar's tiles on first use; false when they cannot be made.
bool refresh_hud_bar(Game& game, std::size_t index);
std::vector<std::string> hud_bar_debug_line(const HudBar& bar);

// Trait-code values and element codes as integers: truncated, saturated, NaN 0.
std::int64_t code_integer(double v);

using ElementSetter = void (*)(HudBarElement& element, std::span<const script::ScriptValue> args);
// 1 when the setter ran on the elements argument 1 selects, -1 otherwise.
double apply_to_bar_elements(Game& game, std::optional<std::size_t> bar, std::span<const script::ScriptValue> args,
                             std::span<const std::int64_t> allowed, ElementSetter setter);
double bar_code_value(Game& game, std::optional<std::size_t> bar, std::span<const script::ScriptValue> args);
bool bar_owned_by(std::span<const HudBar> bars, std::size_t index, std::string_view owner);
std::pair<std::vector<HudBar>, std::vector<HudBar>> partition_bars_by_owner(std::vector<HudBar> bars,
                                                                            std::string_view owner);
std::vector<HudBar> bars_of_owner(std::span<const HudBar> bars, std::string_view owner, bool all);
std::vector<HudBarElement> visible_elements(const HudBar& bar, std::span<const std::int64_t> codes);
std::vector<std::string> all_bar_debug_lines(std::span<const HudBar> bars);
std::vector<std::string> bar_names(std::span<const HudBar> bars);
std::vector<std::string> bar_owners(std::span<const HudBar> bars);
std::vector<script::ScriptValue> bar_owner_indexes(std::span<const HudBar> bars,
                                                   std::span<const std::string> plugin_names);

// The plugin at a load-order index, lower-cased.
std::optional<std::string> plugin_name_at(std::span<const std::string> plugin_names, double index);

}  // namespace ziz::game
