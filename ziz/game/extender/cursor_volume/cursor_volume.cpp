/*
 * Answers a table of interface commands, from the cursor and menus to volumes, hotkeys and
 * remembered toggles. A call enters through cursor_volume_commands, is matched by name in
 * COMMANDS, and reaches its handler through with_jip, which supplies the JIP state. Handlers read
 * their arguments leniently: a missing or unusable one leads to a default or an unchanged state,
 * not to a script error. State is split between the game itself and JipModuleState, which also
 * queues colour and volume changes. The cursor commands depend on the game's menu counter, which
 * decides how long a requested position stays valid.
 */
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

// The reference is to the live state, so a change made through it is seen by later commands.
JipModuleState& jip_state(Game& game) { return game.modules.get<JipModuleState>(); }

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

constexpr std::uint16_t PIPBOY_MENU = 1013;
// Indexed by channel 0 to 5; a channel returns to its entry here when it is set with no volume or
// a negative one.
constexpr std::array<float, 6> DEFAULT_VOLUMES{100, 50, 60, 100, 60, 50};

using answers::number, answers::reference;

// A number counts only when it is finite; its integer part is taken toward
// zero, saturated to 64 bits.
using readers::finite_arg;
// The fraction is dropped before the callers check their ranges: 8.7 counts as 8, and -0.5 counts
// as 0.
std::optional<std::int64_t> integer(Args args, std::size_t i) {
  const std::optional<double> x = finite_arg(args, i);
  if (!x) return std::nullopt;
  return saturate_cast<std::int64_t>(*x);
}
using readers::finite_nonzero;

// An open menu or a pending Pip-Boy is enough alone. A Pip-Boy underneath counts only while
// neither the loading menu nor the VATS menu is up.
bool menu_active(const Game& game, const JipModuleState& jip) {
  return game.menu.has_value() || jip.pending_menu == PIPBOY_MENU ||
         (game.menu_under == PIPBOY_MENU && !game.loading_menu && !game.vats_menu);
}

// Without a receiver, or with one that has no state in the simulation, the answer is the number 0
// and not an array.
CommandResult pos_ex(Game& game, std::optional<FormId> receiver) {
  if (!receiver) return number(0);
  const sim::SimResult<sim::RefState*> state = sim::ref_mut(game.sim, *receiver);
  if (!state) return number(0);
  const sim::Vec3 pos = (*state)->pos;
  std::vector<script::ArrayElement> elements;
  // A filler at key 0 puts x, y and z at keys 1, 2 and 3.
  elements.emplace_back(script::ArrayKey(0.0), ScriptValue::num(0));
  for (std::size_t i = 0; i < 3; ++i)
    elements.emplace_back(script::ArrayKey(static_cast<double>(i + 1)), ScriptValue::num(pos[i]));
  return CommandResult{
      ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::List, std::move(elements)))};
}

// Answers 0 whether or not the position was taken. On success it keeps the position twice: as
// given, in the request, and converted to screen units, in screen_cursor, which outlives the
// request.
CommandResult set_cursor_pos(Game& game, const CommandContext& context, JipModuleState& jip, bool active,
                             Args args) {
  const std::optional<double> x = finite_arg(args, 0), y = finite_arg(args, 1);
  // Outside menus the position is taken only while the HUD cursor is on; otherwise nothing is
  // stored.
  if (!x || !y || !(active || game.hud_cursor)) return number(0);
  const std::uint8_t units = finite_nonzero(args, 2) ? 1 : 0;
  // The request keeps the caller's own units and the current menu counter. get_cursor_pos compares
  // that counter to tell whether a menu change has made the request stale.
  jip.cursor_request = {*x, *y, units, game.menu_counter, context.self_ref, context.action_ref, context.quest};
  // At a display height of 720 the scale is 0.75, so 480, 270 in menu units is stored as 360,
  // 202.5 on the screen.
  const double scale = units == 0 ? 1 : menu_scale(game);
  jip.screen_cursor = std::pair(*x * scale, *y * scale);
  return number(0);
}

// Looks for a position in order: the live request, then the cursor kept in the wanted units, then
// the one in the other units after conversion. Outside menus without a HUD cursor, only the screen
// cursor or the display's centre is used.
CommandResult get_cursor_pos(Game& game, const JipModuleState& jip, bool active, Args args) {
  const ScriptValue::Str* axis = args.empty() ? nullptr : args[0].as_str();
  if (axis == nullptr) return number(0);
  // A string other than x or X selects the y axis, so "xx" reads y. An argument that is no string
  // has already been answered with 0.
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
      // No cursor is known yet. At 1280 by 720 this gives 640, 360, and in menu units x becomes
      // 640 / 0.75.
      point = {w / 2, h / 2};
    }
    return number(menu_units ? pick(point) / scale : pick(point));
  }
  const CursorRequest& request = jip.cursor_request;
  // The request holds only until the menu counter moves. One whose units are 2 is passed over;
  // set_cursor_pos writes just 0 or 1.
  if (request.menu_counter == game.menu_counter && request.units != 2) {
    double v = x_axis ? request.x : request.y;
    // Converts only when the stored and wanted units differ, so a position read back in its own
    // units is exactly the number that was set.
    if (request.units == 1 && !menu_units) v *= scale;
    else if (request.units == 0 && menu_units) v /= scale;
    return number(v);
  }
  // From here on the request no longer applies. Menu units prefer ui_cursor and screen units
  // prefer screen_cursor, so a conversion is made only when the preferred one is absent.
  if (menu_units) {
    if (jip.ui_cursor) return number(pick(*jip.ui_cursor));
    if (jip.screen_cursor) return number(pick(*jip.screen_cursor) / scale);
    return number(0);
  }
  if (jip.screen_cursor) return number(pick(*jip.screen_cursor));
  if (jip.ui_cursor) return number(pick(*jip.ui_cursor) * scale);
  return number(0);
}

// Answers the value from before the call. Without a finite number it only reports.
CommandResult toggle_hud_cursor(Game& game, Args args) {
  const bool old = game.hud_cursor;
  if (const std::optional<double> x = finite_arg(args, 0)) {
    // An open menu forces the result to off, so asking for the cursor in a menu also switches off
    // one that was on.
    const bool now = *x != 0 && !game.menu.has_value();
    // Only a real change resets the menu time and moves the counter. Moving it ends the current
    // cursor request, so repeating the same toggle must not reach this.
    if (now != old) {
      game.hud_cursor = now;
      game.menu_seconds = 0;
      ++game.menu_counter;
    }
  }
  return number(old ? 1 : 0);
}

// Closes one menu, or with a non-zero argument keeps closing until close_menu reports false.
CommandResult close_active_menu(Game& game, Args args) {
  if (!finite_nonzero(args, 0)) {
    (void)close_menu(game);
    return number(0);
  }
  // The limit of 16 ends the loop even if close_menu keeps succeeding.
  for (int i = 0; i < 16 && close_menu(game); ++i) {
  }
  return number(0);
}

// Answers 1 only when the path was stored; a later call for the same font replaces it.
CommandResult set_font_file(JipModuleState& jip, Args args) {
  const std::optional<std::int64_t> font = integer(args, 0);
  const ScriptValue::Str* path = args.size() > 1 ? args[1].as_str() : nullptr;
  // Fonts 1 to 8 and 10 to 89 are accepted; 9 falls in the gap and is refused.
  if (!font || !((*font >= 1 && *font <= 8) || (*font >= 10 && *font <= 89))) return number(0);
  // check_host_path yields a true value for a path it refuses, hence no negation here.
  if (path == nullptr || path->text.empty() || check_host_path(path->text)) return number(0);
  jip.font_files.insert_or_assign(*font, path->text);
  return number(1);
}

// Index 1 to 5 is required, but the components are not range-checked: each keeps its low byte, so
// 300 becomes 44, -1 becomes 255, and a missing one is 0.
CommandResult set_system_color(JipModuleState& jip, Args args) {
  const std::optional<std::int64_t> index = integer(args, 0);
  if (!index || *index < 1 || *index > 5) return number(0);
  std::array<std::uint8_t, 3> rgb{};
  for (std::size_t i = 0; i < 3; ++i)
    rgb[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(integer(args, i + 1).value_or(0)) & 0xFF);
  // The map keeps the latest colour for an index, while the queue below keeps each accepted change
  // in call order.
  jip.system_colors.insert_or_assign(*index, rgb);
  // The index takes the lowest byte and the three components follow upwards: index 3 with 44, 0,
  // 255 packs to 0xFF002C03.
  jip.pending_system_colors.push_back(static_cast<std::uint32_t>(*index) | std::uint32_t{rgb[0]} << 8 |
                                      std::uint32_t{rgb[1]} << 16 | std::uint32_t{rgb[2]} << 24);
  return number(0);
}

// A volume above 100 is refused and leaves the channel alone, while a missing or negative one
// resets it. An accepted volume goes both to the game and to the pending queue, and the two must
// stay in step.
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

// Slots 1 to 8 are stored at indexes 0 to 7. The answer is an inventory reference made at the time
// of the call, since the slot itself holds only the item's form.
CommandResult get_hotkey_item_ref(Game& game, Args args) {
  const std::optional<std::int64_t> slot = integer(args, 0);
  if (!slot || *slot < 1 || *slot > 8) return reference(std::nullopt);
  const std::optional<FormId> item = module_state(game).hotkeys[static_cast<std::size_t>(*slot - 1)];
  if (!item) return reference(std::nullopt);
  const sim::SimResult<sim::Inventory*> inventory = sim::inventory_mut(game.sim, PLAYER_REF);
  // A slot may still name an item the player no longer carries; it then answers no reference, and
  // the slot is left as it is.
  if (!inventory || !(*inventory)->items.contains(*item)) return reference(std::nullopt);
  const Result<FormId> r = temp_inventory_ref(game, PLAYER_REF, *item);
  return reference(r ? std::optional<FormId>(*r) : std::nullopt);
}

CommandResult set_hotkey_item_ref(Game& game, std::optional<FormId> receiver, Args args) {
  const std::optional<std::int64_t> slot = integer(args, 0);
  // Slot 2 cannot be set, although get_hotkey_item_ref will read it.
  if (!slot || *slot < 1 || *slot == 2 || *slot > 8 || !receiver) return number(0);
  // The receiver must be a temporary inventory reference belonging to the player. Its second half,
  // the item form, is what gets stored, so the hotkey does not depend on that reference staying
  // valid.
  const auto held = temp_inventory_pair(game, *receiver);
  if (!held || held->first != PLAYER_REF) return number(0);
  module_state(game).hotkeys[static_cast<std::size_t>(*slot - 1)] = held->second;
  return number(1);
}

// A remembered toggle: answers the old value; a counting argument stores.
CommandResult toggle_flag(bool& field, Args args) {
  // Read before the store, because the answer is the value being replaced.
  const bool old = field;
  if (const std::optional<double> x = finite_arg(args, 0)) field = *x != 0;
  return number(old ? 1 : 0);
}
// A byte or a mode kept in one: every byte stores and answers back.
template <class Byte>
CommandResult toggle_byte(Byte& field, std::uint8_t mask, Args args) {
  // The store keeps the low byte and then applies the mask. With mask 0x3, 7 is stored as 3 and
  // 256 as 0; with 0xFF, -1 is stored as 255.
  const auto old = static_cast<std::uint8_t>(field);
  if (const std::optional<std::int64_t> x = integer(args, 0))
    field = static_cast<Byte>(static_cast<std::uint64_t>(*x) & 0xFF & mask);
  return number(old);
}

// Every command of the table reads the module's JIP state, made on first use.
using JipCommand = CommandResult (*)(Game& game, JipModuleState& jip, const DispatchCall& call);
// The handler is a template argument, so each one yields a plain function without the state
// parameter, which is the shape the command table holds.
template <JipCommand Run>
CommandResult with_jip(Game& game, const DispatchCall& call) {
  return Run(game, jip_state(game), call);
}

CommandResult get_pos_ex(Game& game, JipModuleState&, const DispatchCall& call) { return pos_ex(game, call.receiver); }
// Whether a menu is active is worked out at the time of the call, by the same test for reading and
// setting the cursor.
CommandResult get_cursor_pos_command(Game& game, JipModuleState& jip, const DispatchCall& call) {
  return get_cursor_pos(game, jip, menu_active(game, jip), call.args);
}
CommandResult set_cursor_pos_command(Game& game, JipModuleState& jip, const DispatchCall& call) {
  return set_cursor_pos(game, call.context, jip, menu_active(game, jip), call.args);
}
CommandResult toggle_hud_cursor_command(Game& game, JipModuleState&, const DispatchCall& call) {
  return toggle_hud_cursor(game, call.args);
}
CommandResult close_active_menu_command(Game& game, JipModuleState&, const DispatchCall& call) {
  return close_active_menu(game, call.args);
}
CommandResult set_font_file_command(Game&, JipModuleState& jip, const DispatchCall& call) {
  return set_font_file(jip, call.args);
}
CommandResult set_system_color_command(Game&, JipModuleState& jip, const DispatchCall& call) {
  return set_system_color(jip, call.args);
}
// A channel outside 0 to 5 answers 0, the same as a channel whose volume is 0.
CommandResult get_game_volume(Game& game, JipModuleState&, const DispatchCall& call) {
  const std::optional<std::int64_t> c = integer(call.args, 0);
  if (!c || *c < 0 || *c > 5) return number(0);
  return number(game.game_volumes[static_cast<std::size_t>(*c)]);
}
CommandResult set_game_volume_command(Game& game, JipModuleState& jip, const DispatchCall& call) {
  return set_game_volume(game, jip, call.args);
}
// The station may stay remembered while the radio is off, but it is answered only while the radio
// is on.
CommandResult get_pipboy_radio(Game& game, JipModuleState&, const DispatchCall&) {
  return reference(game.pipboy_radio_on ? game.pipboy_station : std::nullopt);
}
CommandResult get_enemy_health_target(Game&, JipModuleState& jip, const DispatchCall&) {
  return reference(jip.enemy_health_target);
}
CommandResult get_hotkey_item_ref_command(Game& game, JipModuleState&, const DispatchCall& call) {
  return get_hotkey_item_ref(game, call.args);
}
CommandResult set_hotkey_item_ref_command(Game& game, JipModuleState&, const DispatchCall& call) {
  return set_hotkey_item_ref(game, call.receiver, call.args);
}

// Large numbers stop at the 32-bit limits and do not wrap: 5e9 becomes 2147483647. Setter and
// getter share this, so the same argument always finds the same entry.
std::int32_t interaction_type(std::int64_t type) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(type, INT32_MIN, INT32_MAX));
}
// Both arguments must be numbers or nothing changes. Non-zero adds the type to the disabled set
// and zero removes it; repeating either is harmless.
CommandResult set_interaction_disabled_type(Game&, JipModuleState& jip, const DispatchCall& call) {
  const std::optional<double> on = finite_arg(call.args, 0);
  const std::optional<std::int64_t> type = integer(call.args, 1);
  if (!on || !type) return number(0);
  const std::int32_t t = interaction_type(*type);
  if (*on != 0) jip.interaction_disabled_types.insert(t);
  else jip.interaction_disabled_types.erase(t);
  return number(0);
}
CommandResult get_interaction_disabled_type(Game&, JipModuleState& jip, const DispatchCall& call) {
  const std::optional<std::int64_t> type = integer(call.args, 0);
  if (!type) return number(0);
  return number(jip.interaction_disabled_types.contains(interaction_type(*type)) ? 1 : 0);
}
CommandResult toggle_vanity_wheel(Game& game, JipModuleState&, const DispatchCall& call) {
  return toggle_flag(game.vanity_wheel, call.args);
}
CommandResult toggle_camera_collision(Game& game, JipModuleState&, const DispatchCall& call) {
  return toggle_flag(game.camera_collision, call.args);
}
// The mask keeps two bits, so the stored mode is 0 to 3.
CommandResult toggle_mouse_movement(Game& game, JipModuleState&, const DispatchCall& call) {
  return toggle_byte(game.mouse_movement, 0x3, call.args);
}
CommandResult toggle_immortal_mode(Game& game, JipModuleState&, const DispatchCall& call) {
  return toggle_byte(game.immortal_mode, 0xFF, call.args);
}

// The single source for dispatch, for the packed names and for the public list. Names are in lower
// case, and adding or removing a row also changes the count the test expects.
constexpr ModuleCommand COMMANDS[] = {
    {"getposex", with_jip<get_pos_ex>},
    {"getcursorpos", with_jip<get_cursor_pos_command>},
    {"setcursorpos", with_jip<set_cursor_pos_command>},
    {"togglehudcursor", with_jip<toggle_hud_cursor_command>},
    {"closeactivemenu", with_jip<close_active_menu_command>},
    {"setfontfile", with_jip<set_font_file_command>},
    {"setsystemcolor", with_jip<set_system_color_command>},
    {"getgamevolume", with_jip<get_game_volume>},
    {"setgamevolume", with_jip<set_game_volume_command>},
    {"getpipboyradio", with_jip<get_pipboy_radio>},
    {"getenemyhealthtarget", with_jip<get_enemy_health_target>},
    {"gethotkeyitemref", with_jip<get_hotkey_item_ref_command>},
    {"sethotkeyitemref", with_jip<set_hotkey_item_ref_command>},
    {"setinteractiondisabledtype", with_jip<set_interaction_disabled_type>},
    {"getinteractiondisabledtype", with_jip<get_interaction_disabled_type>},
    {"togglevanitywheel", with_jip<toggle_vanity_wheel>},
    {"togglecameracollision", with_jip<toggle_camera_collision>},
    {"togglemousemovement", with_jip<toggle_mouse_movement>},
    {"toggleimmortalmode", with_jip<toggle_immortal_mode>},
};
// Its buffer size is computed from the same table, so the packed names cannot fall out of step
// with the rows.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// Initialised at compile time, so code that runs during static initialisation elsewhere can
// already read it.
constinit const CommandNames CURSOR_VOLUME_NAMES = PACKED.names();

// The span views a constant with static lifetime, so callers may keep it.
std::span<const ModuleCommand> cursor_volume_command_list() { return COMMANDS; }

std::pair<double, double> display_size(Game& game) {
  if (game.display_size) return *game.display_size;
  // The two settings count only as a pair: a good width with a missing or zero height still gives
  // 1280 by 720.
  const std::optional<double> w = name_value_lookup(game, "isize w:display");
  const std::optional<double> h = name_value_lookup(game, "isize h:display");
  if (w && h && *w > 0 && *h > 0) return {*w, *h};
  return {1280, 720};
}

// The floor of 1 keeps the scale above zero, which matters because get_cursor_pos divides by it.
double menu_scale(Game& game) { return std::max(1.0, display_size(game).second) / 960; }

CommandResult cursor_volume_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
