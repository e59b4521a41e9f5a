#pragma once
// What the JIP LN modules of the interface, actors, world, projectiles,
// companions, item references and the emulated pad keep between calls.
// None of it is saved: a new or loaded game starts with it empty.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ziz/game/extender/controller_input/pad_state.hpp"
#include "ziz/game/extender/jip_shared/shared_lookups.hpp"
#include "ziz/script/vm/host.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The last SetCursorPos: where, in which units (0 screen, 1 menu, 2 none),
// at which menu counter, and the references of the calling run.
struct CursorRequest {
  double x = 0, y = 0;
  std::uint8_t units = 2;
  std::uint64_t menu_counter = 0;
  std::optional<FormId> self_ref, action_ref, quest;
  friend bool operator==(const CursorRequest&, const CursorRequest&) = default;
};

// The text-input menu a script opened: its callback, texts, position and
// extended properties.
struct TextInputMenu {
  script::ScriptValue callback;
  std::string text;
  std::optional<std::string> previous;
  std::array<float, 2> position{};
  std::array<float, 2> values{};
  std::uint32_t third = 1;
  std::uint32_t max_length = 32767;
  std::uint8_t style = 0;  // bits 0 and 1
  friend bool operator==(const TextInputMenu&, const TextInputMenu&) = default;
};

struct QuantityMenu {
  script::ScriptValue callback;
  std::int32_t maximum = 1;
  std::int32_t initial = 1;
  friend bool operator==(const QuantityMenu&, const QuantityMenu&) = default;
};

// A menu's item list as the menus would fill it: whose items, whether it
// holds anything valid, and per entry the item, its count and whether it
// is shown.
struct MenuItemList {
  FormId owner = 0;
  bool invalid = false;
  struct Entry {
    FormId item = 0;
    std::int32_t count = 0;
    bool shown = false;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  std::vector<Entry> entries;
  friend bool operator==(const MenuItemList&, const MenuItemList&) = default;
};
struct MenuItemFilters {
  std::optional<std::array<std::uint8_t, 2>> filters;  // per list
  std::optional<std::array<MenuItemList, 2>> lists;
  friend bool operator==(const MenuItemFilters&, const MenuItemFilters&) = default;
};

// An open barter: the items each side offers, the default price factors
// (buy, sell), the gold and the other party.
struct BarterState {
  std::vector<FormId> player_items;
  std::vector<FormId> other_items;
  std::array<float, 2> default_mults{1, 1};
  std::int32_t gold = 0;
  FormId other = 0;
  friend bool operator==(const BarterState&, const BarterState&) = default;
};

struct RecipeMenuState {
  std::optional<FormId> category;
  std::optional<FormId> selected;
  friend bool operator==(const RecipeMenuState&, const RecipeMenuState&) = default;
};

struct RecipeCondition {
  std::int32_t comparison = 0;
  std::uint32_t function = 0;
  double value = 0;
  // What the function receives for its first parameter, by that
  // parameter's type.
  std::optional<script::CallArg> parameter;
  friend bool operator==(const RecipeCondition&, const RecipeCondition&) = default;
};

// What a live projectile carries beyond its weapon: what it hit (impact
// state 2 while it has hit nothing, bit 0 once the surface's material is
// known), who fired it, its damage, speed factor, age and distance flown.
struct ProjectileRefState {
  FormId impact_ref = 0;
  std::uint32_t impact_state = 2;
  std::int32_t impact_material = 0;
  FormId source = 0;
  float damage = 0;
  float speed_mult = 1;
  float lifetime = 0;
  float distance = 0;
  friend bool operator==(const ProjectileRefState&, const ProjectileRefState&) = default;
};

struct JipModuleState {
  PadState pad;

  // The interface commands: the menu a script asked to open next, the
  // cursor, fonts, system colours and volume changes queued for the
  // interface and the sound output, and switched-off interactions.
  std::optional<std::uint16_t> pending_menu;
  std::optional<std::pair<double, double>> screen_cursor;
  std::optional<std::pair<double, double>> ui_cursor;
  CursorRequest cursor_request;
  std::map<std::int64_t, std::string> font_files;
  std::map<std::int64_t, std::array<std::uint8_t, 3>> system_colors;
  std::vector<std::uint32_t> pending_system_colors;
  std::vector<std::pair<std::uint64_t, float>> pending_volume_changes;
  std::set<std::int32_t> interaction_disabled_types;
  std::optional<FormId> enemy_health_target;

  // The world, menu and sky commands.
  std::pair<std::uint32_t, FormId> forced_climate{0, 0};          // flag, climate
  std::optional<std::pair<FormId, FormId>> current_climate_override;  // climate, worldspace
  std::optional<float> wind_direction;
  std::map<std::uint8_t, std::string> moon_textures;
  bool lightning_requested = false;
  std::int8_t load_order_changed = 0;
  std::uint32_t fast_travel_count = 0;
  // By the caller's own reference, action reference and quest.
  std::map<std::tuple<std::optional<FormId>, std::optional<FormId>, std::optional<FormId>>, std::uint32_t>
      fast_travel_seen;
  std::optional<QuantityMenu> quantity_menu;
  std::optional<TextInputMenu> text_input_menu;
  std::map<std::uint16_t, MenuItemFilters> menu_item_filters;
  std::optional<BarterState> barter_state;
  std::optional<RecipeMenuState> recipe_menu_state;
  std::map<FormId, std::vector<RecipeCondition>> recipe_conditions;
  std::optional<LightState> light_probe;  // lights about a point, from a renderer

  // The companion commands: teammates told to spend no ammunition, and the
  // light block attached per (reference, lower-case node name).
  std::set<FormId> teammates_without_ammo;
  std::map<std::pair<FormId, std::string>, std::string> attached_lights;

  // The input module's queries: stage thresholds scripts set, and whether
  // hardcore tracking is off.
  std::map<FormId, std::uint32_t> hardcore_stage_thresholds;
  bool hardcore_tracking_off = false;

  // By live projectile; a projectile without an entry has the defaults.
  std::map<FormId, ProjectileRefState> projectile_refs;

  // The actor module's overrides and the values nothing here fills yet.
  std::map<FormId, std::pair<double, bool>> forced_detection_values;
  std::set<FormId> fall_time_resets;
  std::optional<float> condition_damage_penalty;
  std::optional<float> pending_dive_breath;
  std::optional<std::pair<float, bool>> dive_breath_state;  // breath, settable
  std::map<FormId, double> actor_light_amounts;
  std::map<FormId, bool> armour_penetrated;
  std::map<FormId, FormId> unarmed_effect_overrides;  // NPC base -> effect
  // What the physics and AI would keep, which nothing fills yet: actors'
  // gravity multipliers and fall times, and per actor the GameDaysPassed
  // time until which each target counts as unreachable.
  std::map<FormId, double> gravity_multipliers;
  std::map<FormId, double> fall_times;
  std::map<FormId, std::map<FormId, float>> unreachable_targets;
};

// The module's state in a game, made on first use.
JipModuleState& jip_state(Game& game);

}  // namespace ziz::game
