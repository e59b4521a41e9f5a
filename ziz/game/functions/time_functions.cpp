// The game clock, the player's last sleep, a script's timer, game settings,
// globals and the load order, the time multiplier, random percentages, and
// the small arithmetic and platform queries of the script language.

#include <array>
#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

struct SettingDefault {
  std::string_view name;
  double value;
};
// What GetGameSetting answers for these when the world has no number of
// that name.
constexpr std::array<SettingDefault, 6> GAME_SETTING_DEFAULTS{{
    {"iLockLevelMaxVeryEasy", 0},
    {"iLockLevelMaxEasy", 25},
    {"iLockLevelMaxAverage", 50},
    {"iLockLevelMaxHard", 75},
    {"iLockLevelMaxVeryHard", 100},
    {"fAVDSkillLuckBonusMult", 0.5},
}};

CallResult get_pc_sleep_hours(Game& game, const ScriptCall&, CallArgs) {
  return CallValue::num(game.last_sleep_hours.value_or(0));
}

CallResult get_day_of_week(Game& game, const ScriptCall&, CallArgs) {
  auto clock = sim::clock_globals(game.sim);
  if (!clock) return world_error(clock.error());
  // A day count that is no number is the day the count started from, as the
  // clock counts it when it moves on.
  if (!std::isfinite(clock->days_passed)) return CallValue::num(0);
  const double days = static_cast<double>(std::floor(clock->days_passed));
  double day = std::fmod(days, 7.0);
  if (day < 0) day += 7;
  return CallValue::num(day);
}

CallResult get_current_time(Game& game, const ScriptCall&, CallArgs) {
  const std::optional<FormId> hour = sim::global_by_name(*game.sim.sim, "GameHour");
  if (!hour) return fail("no GameHour global");
  auto v = sim::global_value(game.sim, *hour);
  if (!v) return world_error(v.error());
  return CallValue::num(*v);
}

CallResult get_seconds_passed(Game& game, const ScriptCall& call, CallArgs) {
  if (!call.var_owner) return ZERO;
  const bool menu = game.base_menu.has_value();
  const double clock = menu ? game.menu_time : game.time;
  const double now = std::floor(clock * 64 + 1e-9) / 64;
  double latest = 0;
  std::optional<double> earlier;
  if (menu) {
    auto it = game.menu_timers.find(*call.var_owner);
    if (it == game.menu_timers.end()) return ZERO;
    latest = it->second.latest;
    earlier = it->second.earlier;
  } else {
    auto it = game.instances.find(*call.var_owner);
    if (it == game.instances.end() || !it->second.run_last) return ZERO;
    latest = *it->second.run_last;
    earlier = it->second.run_prev;
  }
  // Within the frame of the latest stamp, the frame before it counts.
  if (!(now == latest)) return CallValue::num(now - latest);
  return CallValue::num(earlier ? now - *earlier : 0.0);
}

CallResult set_global_time_multiplier(Game& game, const ScriptCall&, CallArgs args) {
  const double m = ZIZ_TRY(arg_number(args, 0));
  if (!(std::isfinite(m) && m > 0)) return fail("time multiplier {} refused (must be above 0)", shortest_text(m));
  game.time_multiplier = m;
  game.time_multiplier_flag = is_on(arg_number_or(args, 1, 0));
  return ZERO;
}

CallResult get_game_setting(Game& game, const ScriptCall&, CallArgs args) {
  const std::string_view name = ZIZ_TRY(arg_string(args, 0));
  if (const snap::Setting* s = sim::game_setting(game.sim, name)) {
    if (const float* f = std::get_if<float>(s)) return CallValue::num(*f);
    // Integer settings pass through a 32-bit float, as the game reads them.
    if (const std::int32_t* i = std::get_if<std::int32_t>(s)) return CallValue::num(static_cast<float>(*i));
  }
  for (const SettingDefault& d : GAME_SETTING_DEFAULTS)
    if (iequals(d.name, name)) return CallValue::num(d.value);
  return fail("game setting {} is not defined", name);
}

CallResult get_global_value(Game& game, const ScriptCall&, CallArgs args) {
  const FormId global = ZIZ_TRY(arg_form(args, 0));
  auto v = sim::global_value(game.sim, global);
  if (!v) return world_error(v.error());
  return CallValue::num(*v);
}

// Without white space, ASCII capitals lowered: how plugin names compare.
std::string plugin_name_key(std::string_view name) {
  std::string key;
  std::size_t pos = 0;
  while (pos < name.size()) {
    const std::size_t start = pos;
    const std::optional<char32_t> c = next_utf8(name, pos);
    if (!c) {  // a byte that starts no sequence is kept as it stands
      key.push_back(name[start]);
      pos = start + 1;
      continue;
    }
    if (is_white_space(*c)) continue;
    if (*c < 0x80) key.push_back(ascii_lower(static_cast<char>(*c)));
    else key.append(name.substr(start, pos - start));
  }
  return key;
}

CallResult is_dlc_installed(Game& game, const ScriptCall&, CallArgs args) {
  const std::string key = plugin_name_key(ZIZ_TRY(arg_string(args, 0)));
  if (key.empty()) return ZERO;
  for (const std::string& plugin : game.data.plugin_names) {
    const std::size_t dot = plugin.rfind('.');
    const std::string_view stem = dot == std::string::npos ? std::string_view(plugin) : std::string_view(plugin).substr(0, dot);
    if (plugin_name_key(stem) == key) return CallValue::num(1);
  }
  return ZERO;
}

CallResult get_random_percent(Game& game, const ScriptCall&, CallArgs) {
  if (game.forced_random_percent) return CallValue::num(std::min<std::uint32_t>(*game.forced_random_percent, 99));
  return CallValue::num(game.rng.next_u32() % 100);
}

CallResult abs_value(Game&, const ScriptCall&, CallArgs args) {
  return CallValue::num(std::fabs(ZIZ_TRY(arg_number(args, 0))));
}

CallResult square_root(Game&, const ScriptCall&, CallArgs args) {
  const double x = ZIZ_TRY(arg_number(args, 0));
  return CallValue::num(x >= 0 ? std::sqrt(x) : 0.0);
}

CallResult is_win32(Game&, const ScriptCall&, CallArgs) { return CallValue::num(1); }
CallResult not_this_platform(Game&, const ScriptCall&, CallArgs) { return ZERO; }

constexpr FunctionBinding TIME_FUNCTIONS[] = {
    {0x10BC, get_pc_sleep_hours},
    {0x10AA, get_day_of_week},
    {0x1012, get_current_time},
    {0x100C, get_seconds_passed},
    {0x1186, set_global_time_multiplier},
    {0x1100, get_game_setting},
    {0x104A, get_global_value},
    {0x126F, is_dlc_installed},
    {0x104D, get_random_percent},
    {0x1221, abs_value},
    {0x121F, square_root},
    {0x120C, is_win32},
    {0x1135, not_this_platform},  // IsXBox
    {0x120B, not_this_platform},  // IsPS3
    {0x1226, not_this_platform},  // IsGoreDisabled
};

}  // namespace

FunctionFamily time_functions() { return TIME_FUNCTIONS; }

}  // namespace ziz::game
