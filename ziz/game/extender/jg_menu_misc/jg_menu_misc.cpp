/*
 * Answers a table of script commands for menus, HUD, icons, barter, yield timers, configuration
 * look-ups and colour conversion. The table at the end pairs a name with a handler, and the
 * handlers read their arguments through small helpers that turn a missing or wrong-typed value
 * into a default. Most setters carry out nothing themselves: they put a request or setting into
 * the JgMenuMiscState kept with the game. Getters look that state up without making it and answer
 * a default when there is none. The combat music switch is the exception, being one flag for the
 * whole process.
 */
#include "ziz/game/extender/jg_menu_misc/jg_menu_misc.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/actors/map_markers.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jg_world_zone/jg_world_menu_state.hpp"
#include "ziz/game/extender/menu_close.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"

namespace ziz::game {

namespace {

using answers::number;
using answers::text;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// Shared by all games in the process and not reset with any of them. It is atomic so that it can
// be read and set without a Game and from different threads.
std::atomic<bool> combat_music_off{false};

// The arguments are counted from 1, as the commands' tables count them.
const double* num_arg(Args args, std::size_t n) {
  // The test for 0 comes first because n - 1 would wrap around. The pointer returned leads into
  // `args` and lives no longer than those values.
  if (n == 0 || n > args.size()) return nullptr;
  const auto* v = args[n - 1].as_num();
  return v == nullptr ? nullptr : &v->value;
}
// A missing argument and one that is not a number look the same to the caller: both give the
// fallback.
double number_or(Args args, std::size_t n, double fallback) {
  const double* x = num_arg(args, n);
  return x == nullptr ? fallback : *x;
}
// Missing means false here. NaN counts as nonzero, since it compares unequal to 0.
bool nonzero(Args args, std::size_t n) { return number_or(args, n, 0) != 0; }
// "Is the number 0": a missing or non-number argument is not.
bool is_zero(Args args, std::size_t n) {
  const double* x = num_arg(args, n);
  return x != nullptr && *x == 0;
}
// Refuses fractions instead of rounding them: 2.5 gives nothing, and so does NaN, which never
// equals itself. Infinity equals its own truncation and gets through, so the cast has to hold it
// within range.
std::optional<std::int64_t> whole_arg(Args args, std::size_t n) {
  const double* x = num_arg(args, n);
  if (x == nullptr || *x != std::trunc(*x)) return std::nullopt;
  return saturate_cast<std::int64_t>(*x);
}
// An empty result can mean a missing argument, one that is not text, or text that is empty;
// callers treat the three alike.
std::string text_arg(Args args, std::size_t n) {
  if (n == 0 || n > args.size()) return {};
  const auto* s = args[n - 1].as_str();
  return s == nullptr ? std::string{} : s->text;
}
// Changes the count from 1 into the count from 0 that arg_form_id uses, so n must be at least 1.
std::optional<FormId> form_arg(Args args, std::size_t n) { return arg_form_id(args, n - 1); }

// Callers dereference the form once this is true, so an absent form has to come out false.
bool typed_form(const Game& game, std::optional<FormId> form, std::string_view type) {
  return form_has_type_resolved(game, form, type).is;
}

// The bytes of a configuration file below Data, as text; invalid UTF-8
// cannot change what the ASCII keys and numbers read.
std::optional<std::string> config_text(std::string_view path) {
  // No result means that the file was not found; an empty file gives an empty text.
  std::optional<FileBytes> bytes = find_mod_file_or_host(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// The state is one part of the JgWorldMenuState record, so it lives and goes with that record in
// the game.
JgMenuMiscState& own_state(Game& game) { return jg_world_menu_state(game).menu_misc; }
const JgMenuMiscState* own_state_if(const Game& game) {
  const JgWorldMenuState* s = game.modules.find<JgWorldMenuState>();
  return s == nullptr ? nullptr : &s->menu_misc;
}

// ---- colour conversions ---------------------------------------------------

double positive_fmod(double x, double m) {
  // std::fmod keeps the sign of x, so -30 with m = 360 gives -30 and is lifted to 330. m must be
  // positive.
  const double r = std::fmod(x, m);
  return r < 0 ? r + m : r;
}

// Takes hue in degrees and saturation and value from 0 to 1. Example: 210, 0.5, 0.8 gives h = 3.5,
// c = 0.4 and x = 0.2; sector 3 sets green 0.2 and blue 0.4, and adding m = 0.4 gives 0.4, 0.6,
// 0.8, which is 102, 153, 204.
CommandResult hsv_to_rgb(Game& game, Args args) {
  // Wraps the hue, so -90 and 270 both give 4.5; the whole part is the sector of the colour wheel.
  const double h = positive_fmod(number_or(args, 1, 0), 360) / 60;
  const double v = std::clamp(number_or(args, 3, 0), 0.0, 1.0);
  const double c = std::clamp(number_or(args, 2, 0), 0.0, 1.0) * v;
  const double x = c * (1 - std::abs(positive_fmod(h, 2) - 1));
  double r = 0, g = 0, b = 0;
  // The default also takes sector 5, and 6, which arises when a tiny negative hue is lifted and
  // rounds to exactly 360. There x is 0, so the result is the same red as for hue 0.
  switch (saturate_cast_or<int>(h, -1)) {  // NaN takes the last sector
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  const double m = v - c;
  // A 0 goes in front, so the three channels are the second to fourth values; rgb_to_hsv lays out
  // its answer the same way.
  std::vector<ScriptValue> values{ScriptValue::num(0)};
  for (double channel : {r, g, b}) values.push_back(ScriptValue::num(std::round((channel + m) * 255)));
  return CommandResult{new_array_from_values(game, std::move(values))};
}

CommandResult rgb_to_hsv(Game& game, Args args) {
  // Channels are scaled from 255 but not clamped. Example: 102, 153, 204 gives max 0.8 and delta
  // 0.4; blue is largest, so the hue is (-0.2 / 0.4 + 4) * 60 = 210, with saturation 0.5 and value
  // 0.8.
  const double r = number_or(args, 1, 0) / 255, g = number_or(args, 2, 0) / 255, b = number_or(args, 3, 0) / 255;
  const double max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
  double hue = 0;
  // A grey has no hue and keeps 0; the test also avoids dividing by a delta of 0.
  if (delta != 0) {
    // With red largest and blue above green the quotient is negative and must be wrapped: 255, 0,
    // 255 gives -1, then 5, then 300 degrees. On a tie red is tried first, then green.
    if (max == r) hue = positive_fmod((g - b) / delta, 6) * 60;
    else if (max == g) hue = ((b - r) / delta + 2) * 60;
    else hue = ((r - g) / delta + 4) * 60;
  }
  // Black has a max of 0, which would otherwise be divided by.
  const double saturation = max == 0 ? 0 : delta / max;
  return CommandResult{new_array_from_values(
      game, {ScriptValue::num(0), ScriptValue::num(hue), ScriptValue::num(saturation), ScriptValue::num(max)})};
}

// ---- queues and requests --------------------------------------------------

CommandResult queue_cinematic_text(Game& game, Args args) {
  CinematicText t;
  t.text1 = text_arg(args, 1);
  t.text2 = text_arg(args, 2);
  // An empty third text leaves the field at its default, so no text is stored as an empty one.
  if (std::string third = text_arg(args, 3); !third.empty()) t.text3 = std::move(third);
  t.mode = whole_arg(args, 4).value_or(0);
  t.number5 = whole_arg(args, 5).value_or(0);
  // The sixth and seventh numbers stay absent when they are not given, unlike the two before them,
  // which become 0.
  t.number6 = whole_arg(args, 6);
  t.number7 = whole_arg(args, 7);
  std::deque<CinematicText>& queue = own_state(game).cinematic_text_queue;
  // Mode 1 goes ahead of the waiting texts, mode 2 throws them away first, and any other mode, or
  // none, waits at the end.
  if (t.mode == 1) {
    queue.push_front(std::move(t));
  } else {
    if (t.mode == 2) queue.clear();
    queue.push_back(std::move(t));
  }
  return number(0);
}

CommandResult toggle_pip_boy(Game& game, Args args) {
  // An open menu is closed whatever the argument says; the code matters only when opening.
  if (menu_mode(game, 1)) {
    (void)close_menu(game);
    return number(0);
  }
  const std::optional<std::int64_t> code = whole_arg(args, 1);
  // 1003 and 1023 are passed on as they are. Anything else, such as 5, a fraction or no argument,
  // opens 1002, since an empty optional equals no number.
  open_menu(game, code == 1003 ? 1003 : code == 1023 ? 1023 : 1002);
  return number(0);
}

// ---- icons and barter -----------------------------------------------------

CommandResult set_custom_map_marker_icon(Game& game, Args args) {
  const std::optional<FormId> form = form_arg(args, 1);
  if (!form) return number(0);
  // The work for the list is charged before its members are gathered; if the charge is refused, no
  // icon changes.
  if (!charge_work(game, form_list_work(game, *form))) return number(0);
  std::vector<FormId> markers = form_list_members(game, *form);
  // A form with no list members is itself taken as the marker.
  if (markers.empty()) markers.push_back(*form);
  const std::string path = text_arg(args, 2);
  auto& icons = own_state(game).custom_map_marker_icons;
  for (FormId marker : markers) {
    // A blank path removes the entry, after which the getter goes back to the icon for the
    // marker's type.
    if (trim_ascii_space(path).empty()) icons.erase(marker);
    else icons[marker] = path;
  }
  return number(0);
}

CommandResult custom_map_marker_icon(const Game& game, bool explicit_receiver, FormId marker) {
  // The marker's type number is the index here, so the order is fixed. Both 0 and 2 are
  // settlements, and numbers past 14 fall back to settlement too.
  static constexpr std::string_view TYPES[] = {
      "settlement", "city",       "settlement",  "encampment",  "natural_landmark", "cave",  "factory", "monument",
      "military",   "office",     "ruins_town",  "ruins_urban", "ruins_sewer",      "metro", "vault"};
  if (!explicit_receiver) return text({});
  // A path set by script wins over the type's icon. Looking it up this way creates no state for a
  // mere question.
  if (const JgMenuMiscState* s = own_state_if(game))
    if (auto it = s->custom_map_marker_icons.find(marker); it != s->custom_map_marker_icons.end() &&
                                                          !trim_ascii_space(it->second).empty())
      return text(it->second);
  const std::optional<std::uint8_t> type = map_marker_type(game, marker);
  if (!type) return text({});
  // Type 5, for example, gives icon_map_cave.dds.
  const std::string_view type_name = *type < std::size(TYPES) ? TYPES[*type] : "settlement";
  return text(fmt::format("Interface\\Icons\\World Map\\icon_map_{}.dds", type_name));
}

CommandResult hide_item_barter(Game& game, Args args) {
  const std::optional<FormId> item = form_arg(args, 1);
  if (!item) return number(0);
  // The optional fourth argument is part of the key. An item hidden with a form there is a
  // separate entry from the same item hidden without one, so showing it again needs the same
  // fourth argument.
  const std::pair<std::uint32_t, std::optional<std::uint32_t>> key{*item, form_arg(args, 4)};
  auto& hidden = own_state(game).hidden_barter_items;
  // A missing second argument counts as 0 and shows the item again.
  if (!nonzero(args, 2)) {
    hidden.erase(key);
    return number(0);
  }
  const std::optional<std::int64_t> mode = whole_arg(args, 3);
  // Modes other than 1 and 2, a missing one included, are stored as 3.
  hidden[key] = mode == 1 ? 1 : mode == 2 ? 2 : 3;
  return number(0);
}

// The load-order index of the calling script's plugin: the top byte of the
// action reference, else of the script's own reference, else 255.
std::uint8_t calling_plugin_index(const CommandContext& context) {
  // The shift leaves the top byte: 0x0A001234 gives 10. A reference that begins with FF gives 255,
  // the same as having no reference at all.
  if (context.action_ref) return static_cast<std::uint8_t>(*context.action_ref >> 24);
  if (context.self_ref) return static_cast<std::uint8_t>(*context.self_ref >> 24);
  return 255;
}

// ---- configuration files --------------------------------------------------

CommandResult johnny_patch(Args args) {
  static constexpr std::string_view KEYS[] = {"bFixFleeing",           "bFixItemStackCount",   "bFixNPCShootingAngle",
                                              "bNoMuzzleFlashCooldown", "bReset3rdPersonCamera", "bJIPFixes"};
  const std::optional<std::int64_t> patch = whole_arg(args, 1);
  // Patch 1 is answered without reading the file. Patches 3 to 8 pick a key by patch - 3, so 5
  // reads KEYS[2]; the range test keeps that index inside the table, and any other number answers
  // 0.
  if (patch == 1) return number(1);
  if (!patch || *patch < 3 || *patch > 8) return number(0);
  const std::optional<std::string> ini = config_text("NVSE\\Plugins\\JohnnyGuitar.ini");
  if (!ini) return number(0);
  const std::optional<std::string> value = ini_main_value(*ini, KEYS[*patch - 3]);
  // A decimal number: the words are none, nor is a value past the largest
  // double.
  const std::optional<double> x = value ? parse_finite_decimal<double>(*value) : std::nullopt;
  return number(x && *x != 0 ? 1 : 0);
}

// The file is read again at each call. A missing file, a missing key and a value that is no number
// all answer 200.
CommandResult default_heap_size() {
  const std::optional<std::string> config = config_text("NVSE\\nvse_config.ini");
  if (!config) return number(200);
  std::string_view rest = *config;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // Cuts off the line just taken. The last line may have no newline, and then the rest must
    // become empty or the loop would not end.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    const std::size_t eq = line.find('=');
    // Section headings play no part here, unlike in ini_main_value: the first line with this key
    // decides, wherever it stands.
    if (eq == std::string_view::npos || !iequals(trim_ascii_space(line.substr(0, eq)), "DefaultHeapInitialAllocMB")) continue;
    return number(parse_finite_decimal<double>(trim_ascii_space(line.substr(eq + 1))).value_or(200));
  }
  return number(200);
}

}  // namespace

bool combat_music_disabled() { return combat_music_off.load(); }
void set_combat_music_disabled(bool disabled) { combat_music_off.store(disabled); }

// Finds the first line with the key inside the [Main] section, ignoring letter case. A key with
// nothing after its equals sign gives an empty text, while a key that is not there gives no
// result. For "bJIPFixes = 1 ; on" the value is "1".
std::optional<std::string> ini_main_value(std::string_view text, std::string_view key) {
  bool in_main = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim_ascii_space(line);
    if (line.starts_with('[')) {
      const std::size_t close = line.find(']');
      // For "[Main]" the bracket closes at 5, so 4 letters are taken from position 1. A heading
      // without its closing bracket is read to the end of the line.
      in_main = iequals(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1), "main");
      continue;
    }
    // Keys above the first heading are passed over, because in_main starts out false.
    if (line.starts_with('#') || line.starts_with(';') || !in_main) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || !iequals(trim_ascii_space(line.substr(0, eq)), key)) continue;
    std::string_view value = line.substr(eq + 1);
    // A semicolon ends the value. Without one, find gives npos and substr keeps the whole text.
    value = value.substr(0, value.find(';'));
    return std::string(trim_ascii_space(value));
  }
  return std::nullopt;
}

namespace {

// Shared by three names in the table; it does nothing but answer 0.
CommandResult ref_add_r(Game&, const DispatchCall&) { return number(0); }

CommandResult exit_game_alt(Game& game, const DispatchCall& call) {
  // The first number is the kind of request: 0, 1 and 2 for the three names sharing this handler,
  // while 3 and 4 are used by the two handlers below. Whatever reads the queue must keep to the
  // same numbers.
  own_state(game).ui_requests.push_back({call.name == "exitgamealt" ? 0u : call.name == "rollcredits" ? 1u : 2u, 0, 0});
  return number(0);
}

CommandResult set_camera_shake(Game& game, const DispatchCall& call) {
  const double seconds = number_or(call.args, 2, 0);
  // Strength is 1 when not given. A negative or NaN duration fails the comparison and is stored as
  // 0.
  own_state(game).ui_requests.push_back({3, number_or(call.args, 1, 1), seconds > 0 ? seconds : 0});
  return number(0);
}

CommandResult set_hud_shudder_power(Game& game, const DispatchCall& call) {
  own_state(game).ui_requests.push_back({4, number_or(call.args, 1, 0), 0});
  return number(0);
}

CommandResult queue_cinematic_text_command(Game& game, const DispatchCall& call) {
  return queue_cinematic_text(game, call.args);
}

CommandResult queue_objective_text(Game& game, const DispatchCall& call) {
  own_state(game).objective_text_queue.push_back({text_arg(call.args, 1), nonzero(call.args, 2), nonzero(call.args, 3)});
  return number(0);
}

CommandResult toggle_pipboy(Game& game, const DispatchCall& call) { return toggle_pip_boy(game, call.args); }

CommandResult is_menu_pause_d(Game& game, const DispatchCall& call) {
  // A nonzero whole number forces the answer 1. A fraction such as 0.5 is not whole, so it is
  // ignored and the game's real state decides.
  const std::optional<std::int64_t> forced = whole_arg(call.args, 1);
  if (forced && *forced != 0) return number(1);
  return number(game.dialogue.has_value() || game.menu.has_value() || game.loading ? 1 : 0);
}

CommandResult toggle_combat_music(Game&, const DispatchCall& call) {
  // Only a given number 0 turns the music off; a call with no argument, or with a text, turns it
  // on.
  set_combat_music_disabled(is_zero(call.args, 1));
  return number(0);
}

CommandResult is_combat_music_enabled(Game&, const DispatchCall&) { return number(combat_music_disabled() ? 0 : 1); }

CommandResult toggle_levelup_menu(Game& game, const DispatchCall& call) {
  own_state(game).level_up_menu_disabled = is_zero(call.args, 1);
  return number(0);
}

CommandResult is_levelup_menu_enabled(Game& game, const DispatchCall&) {
  const JgMenuMiscState* s = own_state_if(game);
  // Without state nobody has switched the menu off, so it counts as enabled.
  return number(s != nullptr && s->level_up_menu_disabled ? 0 : 1);
}

CommandResult disable_menu_arrow_keys(Game& game, const DispatchCall& call) {
  // Both names lead here, and the name itself tells which way to set the flag.
  own_state(game).menu_arrow_keys_disabled = call.name == "disablemenuarrowkeys";
  return number(0);
}

CommandResult toggle_nth_pipboy_light(Game& game, const DispatchCall& call) {
  const std::optional<std::int64_t> light = whole_arg(call.args, 1);
  // The bounds protect the array index below. The answer tells whether the light was accepted: 1
  // if so, otherwise 0.
  if (!light || *light < 0 || *light > 2) return number(0);
  own_state(game).pipboy_lights[static_cast<std::size_t>(*light)] = nonzero(call.args, 2);
  return number(1);
}

CommandResult set_viewmodel_clip_distance(Game& game, const DispatchCall& call) {
  // An infinite or NaN distance is dropped and the earlier one stays.
  if (const double distance = number_or(call.args, 1, 0); std::isfinite(distance))
    own_state(game).viewmodel_clip_distance = distance;
  return number(0);
}

CommandResult get_viewmodel_clip_distance(Game& game, const DispatchCall&) {
  const JgMenuMiscState* s = own_state_if(game);
  return number(s == nullptr ? 0 : s->viewmodel_clip_distance);
}

CommandResult set_yield_timer(Game& game, const DispatchCall& call) {
  // Keeps the length together with the time it was set. Nothing counts down; the getter works out
  // what is left.
  own_state(game).yield_timer = YieldTimer{number_or(call.args, 1, 0), game.time};
  return number(0);
}

CommandResult get_yield_timer(Game& game, const DispatchCall&) {
  const JgMenuMiscState* s = own_state_if(game);
  if (s == nullptr || !s->yield_timer) return number(0);
  const YieldTimer& t = *s->yield_timer;
  // A negative length is handed back as it was set and never runs out. Otherwise 10 set at time
  // 100 reads 6 at 104, and 0 from 110 on.
  if (t.seconds < 0) return number(t.seconds);
  const double left = t.seconds - (game.time - t.started);
  return number(left > 0 ? left : 0);
}

CommandResult set_nilod_level(Game& game, const DispatchCall& call) {
  const double* level = num_arg(call.args, 1);
  // A missing, infinite or NaN level clears the setting, and the getter then answers -1, the same
  // as for a level set to -1.
  own_state(game).nilod_level = level != nullptr && std::isfinite(*level)
                                    ? std::optional<std::int64_t>(saturate_cast<std::int64_t>(*level))
                                    : std::nullopt;
  return number(0);
}

CommandResult get_nilod_level(Game& game, const DispatchCall&) {
  const JgMenuMiscState* s = own_state_if(game);
  return number(s != nullptr && s->nilod_level ? static_cast<double>(*s->nilod_level) : -1);
}

CommandResult set_disable_player_controls_hud_visibility_flags(Game& game, const DispatchCall& call) {
  // The cast holds the number within the 32 bits of the field; a plain conversion of an
  // out-of-range double would be undefined.
  own_state(game).hud_visibility_flags = saturate_cast<std::uint32_t>(number_or(call.args, 1, 0));
  return number(0);
}

CommandResult get_location_specific_load_screens_only(Game& game, const DispatchCall&) {
  return number(game.player.location_load_screens_only ? 1 : 0);
}

CommandResult push_ui_quest_to_top(Game& game, const DispatchCall& call) {
  // A form that is no quest leaves the earlier choice in place, and the answer is 0 either way.
  if (const std::optional<FormId> quest = form_arg(call.args, 1); typed_form(game, quest, "QUST"))
    own_state(game).quest_pushed_to_top = *quest;
  return number(0);
}

CommandResult set_ui_update_sound(Game& game, const DispatchCall& call) {
  const std::optional<FormId> sound = form_arg(call.args, 1);
  const std::optional<std::int64_t> slot = whole_arg(call.args, 2);
  // The slot is checked before it is narrowed to a byte; otherwise 257 would turn into slot 1.
  if (typed_form(game, sound, "SOUN") && slot && *slot >= 1 && *slot <= 4)
    own_state(game).ui_update_sounds[static_cast<std::uint8_t>(*slot)] = *sound;
  return number(0);
}

CommandResult hide_item_barter_ex(Game& game, const DispatchCall& call) { return hide_item_barter(game, call.args); }

CommandResult set_custom_map_marker_icon_command(Game& game, const DispatchCall& call) {
  return set_custom_map_marker_icon(game, call.args);
}

CommandResult get_custom_map_marker_icon(Game& game, const DispatchCall& call) {
  return custom_map_marker_icon(game, call.explicit_receiver, call.explicit_ref);
}

CommandResult set_custom_reputation_change_icon(Game& game, const DispatchCall& call) {
  const std::optional<FormId> reputation = form_arg(call.args, 1);
  const std::optional<std::int64_t> slot = whole_arg(call.args, 2);
  if (!typed_form(game, reputation, "REPU") || !slot || *slot < 1 || *slot > 4) return number(0);
  // The key is the reputation with its slot, so the four slots of one reputation hold separate
  // icons. An empty path is stored like any other and does not remove the entry.
  own_state(game).reputation_change_icons[{*reputation, static_cast<std::uint8_t>(*slot)}] = text_arg(call.args, 3);
  return number(1);
}

CommandResult toggle_disable_saves(Game& game, const DispatchCall& call) {
  // Keeps the plugins that have saves disabled, so one plugin lifting its own ban leaves another's
  // in force. It is a set and not a count: a single call with 0 undoes any number of earlier calls
  // by that plugin.
  std::set<std::uint8_t>& plugins = own_state(game).save_disabling_plugins;
  if (nonzero(call.args, 1)) plugins.insert(calling_plugin_index(call.context));
  else plugins.erase(calling_plugin_index(call.context));
  return number(0);
}

CommandResult get_johnny_patch(Game&, const DispatchCall& call) { return johnny_patch(call.args); }

CommandResult get_default_heap_size(Game&, const DispatchCall&) { return default_heap_size(); }

CommandResult hsv_to_rgb_command(Game& game, const DispatchCall& call) { return hsv_to_rgb(game, call.args); }

CommandResult rgb_to_hsv_command(Game& game, const DispatchCall& call) { return rgb_to_hsv(game, call.args); }

// Names are written in lower case, and handlers shared by several names compare call.name with
// these spellings, so renaming an entry means changing its handler too.
constexpr ModuleCommand COMMANDS[] = {
    {"refaddr", ref_add_r},
    {"asmbreak", ref_add_r},
    {"isitembarterhiddenex", ref_add_r},
    {"exitgamealt", exit_game_alt},
    {"rollcredits", exit_game_alt},
    {"stopvatscam", exit_game_alt},
    {"setcamerashake", set_camera_shake},
    {"sethudshudderpower", set_hud_shudder_power},
    {"queuecinematictext", queue_cinematic_text_command},
    {"queueobjectivetext", queue_objective_text},
    {"togglepipboy", toggle_pipboy},
    {"ismenupaused", is_menu_pause_d},
    {"togglecombatmusic", toggle_combat_music},
    {"iscombatmusicenabled", is_combat_music_enabled},
    {"togglelevelupmenu", toggle_levelup_menu},
    {"islevelupmenuenabled", is_levelup_menu_enabled},
    {"disablemenuarrowkeys", disable_menu_arrow_keys},
    {"enablemenuarrowkeys", disable_menu_arrow_keys},
    {"togglenthpipboylight", toggle_nth_pipboy_light},
    {"setviewmodelclipdistance", set_viewmodel_clip_distance},
    {"getviewmodelclipdistance", get_viewmodel_clip_distance},
    {"setyieldtimer", set_yield_timer},
    {"getyieldtimer", get_yield_timer},
    {"setnilodlevel", set_nilod_level},
    {"getnilodlevel", get_nilod_level},
    {"setdisableplayercontrolshudvisibilityflags", set_disable_player_controls_hud_visibility_flags},
    {"getlocationspecificloadscreensonly", get_location_specific_load_screens_only},
    {"pushuiquesttotop", push_ui_quest_to_top},
    {"setuiupdatesound", set_ui_update_sound},
    {"hideitembarterex", hide_item_barter_ex},
    {"setcustommapmarkericon", set_custom_map_marker_icon_command},
    {"getcustommapmarkericon", get_custom_map_marker_icon},
    {"setcustomreputationchangeicon", set_custom_reputation_change_icon},
    {"toggledisablesaves", toggle_disable_saves},
    {"getjohnnypatch", get_johnny_patch},
    {"getdefaultheapsize", get_default_heap_size},
    {"hsvtorgb", hsv_to_rgb_command},
    {"rgbtohsv", rgb_to_hsv_command},
};
// The size is a template argument, so it is worked out at compile time and follows the table when
// an entry is added.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler refuse any start-up initialisation, so other static objects can
// read the names whatever the order in which files are initialised.
constinit const CommandNames JG_MENU_MISC_NAMES = PACKED.names();

// The span views a constant array with static lifetime, so callers may keep it.
std::span<const ModuleCommand> jg_menu_misc_command_list() { return COMMANDS; }

CommandResult jg_menu_misc_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
