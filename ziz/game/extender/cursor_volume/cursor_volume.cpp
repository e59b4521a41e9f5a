#include "ziz/game/extender/cursor_volume/cursor_volume.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/menu_close.hpp"
#include "ziz/game/runs/game_state_lookups.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/files/host_path.hpp"
#include "ziz/game/json/shape.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

JipModuleState& jip_state(Game& game) { return game.modules.get<JipModuleState>(); }

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

constexpr std::uint16_t PIPBOY_MENU = 1013;
constexpr std::array<float, 6> DEFAULT_VOLUMES{100, 50, 60, 100, 60, 50};

using answers::number, answers::reference;

// A number counts only when it is finite; its integer part is taken toward
// zero, saturated to 64 bits.
using readers::finite_arg;
std::optional<std::int64_t> integer(Args args, std::size_t i) {
  const std::optional<double> x = finite_arg(args, i);
  if (!x) return std::nullopt;
  return saturate_cast<std::int64_t>(*x);
}
using readers::finite_nonzero;

bool menu_active(const Game& game, const JipModuleState& jip) {
  return game.menu.has_value() || jip.pending_menu == PIPBOY_MENU ||
         (game.menu_under == PIPBOY_MENU && !game.loading_menu && !game.vats_menu);
}

CommandResult pos_ex(Game& game, std::optional<FormId> receiver) {
  if (!receiver) return number(0);
  const sim::SimResult<sim::RefState*> state = sim::ref_mut(game.sim, *receiver);
  if (!state) return number(0);
  const sim::Vec3 pos = (*state)->pos;
  std::vector<script::ArrayElement> elements;
  elements.emplace_back(script::ArrayKey(0.0), ScriptValue::num(0));
  for (std::size_t i = 0; i < 3; ++i)
    elements.emplace_back(script::ArrayKey(static_cast<double>(i + 1)), ScriptValue::num(pos[i]));
  return CommandResult{
      ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::List, std::move(elements)))};
}

CommandResult set_cursor_pos(Game& game, const CommandContext& context, JipModuleState& jip, bool active,
                             Args args) {
  const std::optional<double> x = finite_arg(args, 0), y = finite_arg(args, 1);
  if (!x || !y || !(active || game.hud_cursor)) return number(0);
  const std::uint8_t units = finite_nonzero(args, 2) ? 1 : 0;
  jip.cursor_request = {*x, *y, units, game.menu_counter, context.self_ref, context.action_ref, context.quest};
  const double scale = units == 0 ? 1 : menu_scale(game);
  jip.screen_cursor = std::pair(*x * scale, *y * scale);
  return number(0);
}

CommandResult get_cursor_pos(Game& game, const JipModuleState& jip, bool active, Args args) {
  const ScriptValue::Str* axis = args.empty() ? nullptr : args[0].as_str();
  if (axis == nullptr) return number(0);
  const bool x_axis = axis->text == "x" || axis->text == "X";
  const auto pick = [&](const std::pair<double, double>& p) { return x_axis ? p.first : p.second; };
  const bool menu_units = finite_nonzero(args, 1);
  const double scale = menu_scale(game);
  if (!active && !game.hud_cursor) {
    std::pair<double, double> point;
    if (jip.screen_cursor) {
      point = *jip.screen_cursor;
    } else {
      const auto [w, h] = display_size(game);
      point = {w / 2, h / 2};
    }
    return number(menu_units ? pick(point) / scale : pick(point));
  }
  const CursorRequest& request = jip.cursor_request;
  if (request.menu_counter == game.menu_counter && request.units != 2) {
    double v = x_axis ? request.x : request.y;
    if (request.units == 1 && !menu_units) v *= scale;
    else if (request.units == 0 && menu_units) v /= scale;
    return number(v);
  }
  if (menu_units) {
    if (jip.ui_cursor) return number(pick(*jip.ui_cursor));
    if (jip.screen_cursor) return number(pick(*jip.screen_cursor) / scale);
    return number(0);
  }
  if (jip.screen_cursor) return number(pick(*jip.screen_cursor));
  if (jip.ui_cursor) return number(pick(*jip.ui_cursor) * scale);
  return number(0);
}

CommandResult toggle_hud_cursor(Game& game, Args args) {
  const bool old = game.hud_cursor;
  if (const std::optional<double> x = finite_arg(args, 0)) {
    const bool now = *x != 0 && !game.menu.has_value();
    if (now != old) {
      game.hud_cursor = now;
      game.menu_seconds = 0;
      ++game.menu_counter;
    }
  }
  return number(old ? 1 : 0);
}

CommandResult close_active_menu(Game& game, Args args) {
  if (!finite_nonzero(args, 0)) {
    (void)close_menu(game);
    return number(0);
  }
  for (int i = 0; i < 16 && close_menu(game); ++i) {
  }
  return number(0);
}

CommandResult set_font_file(JipModuleState& jip, Args args) {
  const std::optional<std::int64_t> font = integer(args, 0);
  const ScriptValue::Str* path = args.size() > 1 ? args[1].as_str() : nullptr;
  if (!font || !((*font >= 1 && *font <= 8) || (*font >= 10 && *font <= 89))) return number(0);
  if (path == nullptr || path->text.empty() || check_host_path(path->text)) return number(0);
  jip.font_files.insert_or_assign(*font, path->text);
  return number(1);
}

CommandResult set_system_color(JipModuleState& jip, Args args) {
  const std::optional<std::int64_t> index = integer(args, 0);
  if (!index || *index < 1 || *index > 5) return number(0);
  std::array<std::uint8_t, 3> rgb{};
  for (std::size_t i = 0; i < 3; ++i)
    rgb[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(integer(args, i + 1).value_or(0)) & 0xFF);
  jip.system_colors.insert_or_assign(*index, rgb);
  jip.pending_system_colors.push_back(static_cast<std::uint32_t>(*index) | std::uint32_t{rgb[0]} << 8 |
                                      std::uint32_t{rgb[1]} << 16 | std::uint32_t{rgb[2]} << 24);
  return number(0);
}

CommandResult set_game_volume(Game& game, JipModuleState& jip, Args args) {
  const std::optional<std::int64_t> channel = integer(args, 0);
  if (!channel || *channel < 0 || *channel > 5) return number(0);
  const auto c = static_cast<std::size_t>(*channel);
  const std::optional<double> given = finite_arg(args, 1);
  if (given && *given > 100) return number(0);
  const float volume = !given || *given < 0 ? DEFAULT_VOLUMES[c] : static_cast<float>(*given);
  game.game_volumes[c] = volume;
  jip.pending_volume_changes.emplace_back(c, volume);
  return number(0);
}

CommandResult get_hotkey_item_ref(Game& game, Args args) {
  const std::optional<std::int64_t> slot = integer(args, 0);
  if (!slot || *slot < 1 || *slot > 8) return reference(std::nullopt);
  const std::optional<FormId> item = module_state(game).hotkeys[static_cast<std::size_t>(*slot - 1)];
  if (!item) return reference(std::nullopt);
  const sim::SimResult<sim::Inventory*> inventory = sim::inventory_mut(game.sim, PLAYER_REF);
  if (!inventory || !(*inventory)->items.contains(*item)) return reference(std::nullopt);
  const Result<FormId> r = temp_inventory_ref(game, PLAYER_REF, *item);
  return reference(r ? std::optional<FormId>(*r) : std::nullopt);
}

CommandResult set_hotkey_item_ref(Game& game, std::optional<FormId> receiver, Args args) {
  const std::optional<std::int64_t> slot = integer(args, 0);
  if (!slot || *slot < 1 || *slot == 2 || *slot > 8 || !receiver) return number(0);
  const auto held = temp_inventory_pair(game, *receiver);
  if (!held || held->first != PLAYER_REF) return number(0);
  module_state(game).hotkeys[static_cast<std::size_t>(*slot - 1)] = held->second;
  return number(1);
}

enum Command : std::size_t {
  GET_POS_EX, GET_CURSOR_POS, SET_CURSOR_POS, TOGGLE_HUD_CURSOR, CLOSE_ACTIVE_MENU, SET_FONT_FILE,
  SET_SYSTEM_COLOR, GET_GAME_VOLUME, SET_GAME_VOLUME, GET_PIPBOY_RADIO, GET_ENEMY_HEALTH_TARGET,
  GET_HOTKEY_ITEM_REF, SET_HOTKEY_ITEM_REF, SET_INTERACTION_DISABLED_TYPE, GET_INTERACTION_DISABLED_TYPE,
  TOGGLE_VANITY_WHEEL, TOGGLE_CAMERA_COLLISION, TOGGLE_MOUSE_MOVEMENT, TOGGLE_IMMORTAL_MODE,
};

// A remembered toggle: answers the old value; a counting argument stores.
CommandResult toggle_flag(bool& field, Args args) {
  const bool old = field;
  if (const std::optional<double> x = finite_arg(args, 0)) field = *x != 0;
  return number(old ? 1 : 0);
}
// A byte or a mode kept in one: every byte stores and answers back.
template <class Byte>
CommandResult toggle_byte(Byte& field, std::uint8_t mask, Args args) {
  const auto old = static_cast<std::uint8_t>(field);
  if (const std::optional<std::int64_t> x = integer(args, 0))
    field = static_cast<Byte>(static_cast<std::uint64_t>(*x) & 0xFF & mask);
  return number(old);
}

}  // namespace

std::pair<double, double> display_size(Game& game) {
  if (game.display_size) return *game.display_size;
  const std::optional<double> w = name_value_lookup(game, "isize w:display");
  const std::optional<double> h = name_value_lookup(game, "isize h:display");
  if (w && h && *w > 0 && *h > 0) return {*w, *h};
  return {1280, 720};
}

double menu_scale(Game& game) { return std::max(1.0, display_size(game).second) / 960; }

CommandResult cursor_volume_commands(Game& game, const CommandContext& context, std::string_view name, bool,
                                     FormId, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<std::size_t> found = CURSOR_VOLUME_NAMES.find(name);
  if (!found) return CommandResult{CommandResult::NotMine{}};
  JipModuleState& jip = jip_state(game);
  const bool active = menu_active(game, jip);
  switch (static_cast<Command>(*found)) {
    case GET_POS_EX: return pos_ex(game, receiver);
    case GET_CURSOR_POS: return get_cursor_pos(game, jip, active, args);
    case SET_CURSOR_POS: return set_cursor_pos(game, context, jip, active, args);
    case TOGGLE_HUD_CURSOR: return toggle_hud_cursor(game, args);
    case CLOSE_ACTIVE_MENU: return close_active_menu(game, args);
    case SET_FONT_FILE: return set_font_file(jip, args);
    case SET_SYSTEM_COLOR: return set_system_color(jip, args);
    case GET_GAME_VOLUME: {
      const std::optional<std::int64_t> c = integer(args, 0);
      if (!c || *c < 0 || *c > 5) return number(0);
      return number(game.game_volumes[static_cast<std::size_t>(*c)]);
    }
    case SET_GAME_VOLUME: return set_game_volume(game, jip, args);
    case GET_PIPBOY_RADIO: return reference(game.pipboy_radio_on ? game.pipboy_station : std::nullopt);
    case GET_ENEMY_HEALTH_TARGET: return reference(jip.enemy_health_target);
    case GET_HOTKEY_ITEM_REF: return get_hotkey_item_ref(game, args);
    case SET_HOTKEY_ITEM_REF: return set_hotkey_item_ref(game, receiver, args);
    case SET_INTERACTION_DISABLED_TYPE: {
      const std::optional<double> on = finite_arg(args, 0);
      const std::optional<std::int64_t> type = integer(args, 1);
      if (!on || !type) return number(0);
      const auto t = static_cast<std::int32_t>(std::clamp<std::int64_t>(*type, INT32_MIN, INT32_MAX));
      if (*on != 0) jip.interaction_disabled_types.insert(t);
      else jip.interaction_disabled_types.erase(t);
      return number(0);
    }
    case GET_INTERACTION_DISABLED_TYPE: {
      const std::optional<std::int64_t> type = integer(args, 0);
      if (!type) return number(0);
      const auto t = static_cast<std::int32_t>(std::clamp<std::int64_t>(*type, INT32_MIN, INT32_MAX));
      return number(jip.interaction_disabled_types.contains(t) ? 1 : 0);
    }
    case TOGGLE_VANITY_WHEEL: return toggle_flag(game.vanity_wheel, args);
    case TOGGLE_CAMERA_COLLISION: return toggle_flag(game.camera_collision, args);
    case TOGGLE_MOUSE_MOVEMENT: return toggle_byte(game.mouse_movement, 0x3, args);
    case TOGGLE_IMMORTAL_MODE: return toggle_byte(game.immortal_mode, 0xFF, args);
  }
  return number(0);
}

}  // namespace ziz::game
