// The weather as scripts read it, and the weather override they set.

#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// These bits are tested one at a time against weather_class, so one weather can be several things
// at once: 0xA is both CLOUDY (0x2) and SNOW (0x8).
constexpr std::uint8_t PLEASANT = 0x1;
constexpr std::uint8_t CLOUDY = 0x2;
constexpr std::uint8_t SNOW = 0x8;

CallResult is_raining(Game& game, const ScriptCall&, CallArgs) { return CallValue::yes_no(game.raining); }

// The weather's precipitation is the game's raining state.
CallResult is_snowing(Game& game, const ScriptCall&, CallArgs) {
  return CallValue::yes_no(game.weather_class && (*game.weather_class & SNOW) && game.raining);
}

// The share of the weather itself, not 1: the more of a cloudy weather, the
// cloudier.
template <std::uint8_t BIT>
CallResult weather_share(Game& game, const ScriptCall&, CallArgs) {
  // An unset class, a missing bit or an unset percent falls through to zero. A class of 0x2 at 0.4
  // gives 0.4 for CLOUDY and 0 for PLEASANT.
  if (game.weather_class && (*game.weather_class & BIT) && game.weather_percent)
    return CallValue::num(*game.weather_percent);
  return ZERO;
}

CallResult get_current_weather_percent(Game& game, const ScriptCall&, CallArgs) {
  return CallValue::num(game.weather_percent.value_or(0.0f));
}

CallResult get_is_current_weather(Game& game, const ScriptCall&, CallArgs args) {
  const FormId weather = ZIZ_TRY(arg_form(args, 0));
  // While an override is held it alone answers, and weather_shown is not consulted.
  // release_weather_override does not empty weather_override, so a release by itself does not
  // change this answer.
  if (game.weather_override) return CallValue::yes_no(game.weather_override->weather == weather);
  return CallValue::yes_no(game.weather_shown == weather);
}

CallResult set_override(Game& game, CallArgs args, bool forced) {
  const FormId weather = ZIZ_TRY(arg_form(args, 0));
  // A form recorded under another type is refused, but one that record_types does not list passes.
  // The check comes before the writes, so a refused call keeps the earlier override.
  if (auto it = game.data.record_types.find(weather);
      it != game.data.record_types.end() && it->second != snap::Signature{'W', 'T', 'H', 'R'})
    return fail("{} is not a weather", form_label(game.data, weather));
  auto flag = arg_number(args, 1);
  // The number is optional: without it the override's flag is false. Only a number that is on
  // withdraws an earlier release; otherwise weather_override_released keeps its value.
  if (flag) {
    game.weather_override = WeatherOverride{weather, forced, is_on(*flag)};
    if (is_on(*flag)) game.weather_override_released = false;
  } else {
    game.weather_override = WeatherOverride{weather, forced, false};
  }
  return ZERO;
}

CallResult set_weather(Game& game, const ScriptCall&, CallArgs args) { return set_override(game, args, false); }
CallResult force_weather(Game& game, const ScriptCall&, CallArgs args) { return set_override(game, args, true); }

CallResult release_weather_override(Game& game, const ScriptCall&, CallArgs) {
  game.weather_override_released = true;
  return ZERO;
}

constexpr FunctionBinding WEATHER_FUNCTIONS[] = {
    {0x103E, is_raining},
    {0x104B, is_snowing},
    {0x110A, weather_share<PLEASANT>},  // IsPleasant
    {0x110B, weather_share<CLOUDY>},    // IsCloudy
    {0x1094, get_current_weather_percent},
    {0x1095, get_is_current_weather},
    {0x1104, set_weather},
    {0x112D, force_weather},
    {0x1158, release_weather_override},
};

}  // namespace

FunctionFamily weather_functions() { return WEATHER_FUNCTIONS; }

}  // namespace ziz::game
