#include "ziz/game/extender/sup6/nvse_sup6.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/game_state_ops.hpp"
#include "ziz/game/extender/sup_files/sup_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using answers::number;

using script::ArrayElement;
using script::ArrayKind;
using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

constexpr std::size_t SLOTS = 6;

std::optional<double> num(Args args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  const auto* n = args[i].as_num();
  return n == nullptr ? std::nullopt : std::optional<double>(n->value);
}
double num_or_zero(Args args, std::size_t i) { return num(args, i).value_or(0); }

std::optional<std::size_t> slot_arg(Args args) {
  const std::optional<double> x = num(args, 0);
  if (!x || !(*x >= 0 && *x < static_cast<double>(SLOTS))) return std::nullopt;
  return saturate_cast<std::size_t>(*x);
}

std::int32_t code_arg(Args args, std::size_t i) {
  const std::optional<double> x = num(args, i);
  return x ? saturate_cast<std::int32_t>(*x) : -1;
}

// A string as it stands, a number as its shortest decimal text.
std::optional<std::string> key_arg(Args args, std::size_t i) { return arg_text(args, i); }

// Menus and conversations show the cursor; loading screens too.
bool cursor_mode(const Game& game) { return game.menu.has_value() || game.dialogue.has_value() || game.loading; }

double cursor_value(const Game& game, std::size_t slot) {
  return tween_channel_value(game, slot, game.time, cursor_mode(game));
}

CommandResult pair_array(Game& game, double a, double b) {
  std::vector<ArrayElement> elements;
  elements.emplace_back(script::ArrayKey(0.0), ScriptValue::num(0));
  elements.emplace_back(script::ArrayKey(1.0), ScriptValue::num(a));
  elements.emplace_back(script::ArrayKey(2.0), ScriptValue::num(b));
  return CommandResult{ScriptValue::array(script::new_array(game.arrays, ArrayKind::List, std::move(elements)))};
}

// A finite number, the current value for an infinite or NaN one, 0 for
// anything else.
double gradual_end(Args args, std::size_t i, double current) {
  const std::optional<double> x = num(args, i);
  if (!x) return 0;
  return std::isfinite(*x) ? *x : current;
}

void set_gradual(Game& game, Args args) {
  const std::optional<std::size_t> slot = slot_arg(args);
  if (!slot) return;
  const double current = cursor_value(game, *slot);
  CursorTrait& t = game.cursor_traits[*slot];
  if (args.size() <= 2) {
    t.mode = CursorTrait::Mode::Plain;
    t.value = args.size() == 1 ? current : gradual_end(args, 1, current);
    return;
  }
  t.mode = CursorTrait::Mode::Gradual;
  t.from = gradual_end(args, 1, current);
  t.to = gradual_end(args, 2, current);
  const std::optional<double> duration = num(args, 3);
  t.duration = duration && std::isfinite(*duration) && *duration > 0 ? *duration : 0;
  const std::optional<double> shape = num(args, 4);
  t.shape = shape && *shape >= 0 && *shape <= 3 ? saturate_cast<std::uint8_t>(*shape) : 0;
  t.start = game.time;
}

double screen_trait(const SupInterface& ui, std::int32_t code) {
  const double w = ui.screen_width;
  const double h = ui.screen_height;
  if (!(w > 0 && h > 0)) return 0;
  switch (code) {
    case 0: return w * 960 / h;
    case 1: return 960;
    case 2: return w;
    case 3: return h;
    case 4: return 960 / h;
    default: return 0;
  }
}

double font_trait(SupInterface& ui, Args args) {
  if (ui.font_traits.empty()) {
    for (std::string_view file : FONT_TRAIT_FILES) {
      double value = 0;
      if (const std::optional<FileBytes> bytes = host_read_file(file); bytes && bytes->size() >= 4) {
        const std::uint32_t bits = static_cast<std::uint32_t>((*bytes)[0]) | static_cast<std::uint32_t>((*bytes)[1]) << 8 |
                                   static_cast<std::uint32_t>((*bytes)[2]) << 16 |
                                   static_cast<std::uint32_t>((*bytes)[3]) << 24;
        value = std::bit_cast<float>(bits);
      }
      ui.font_traits.push_back(value);
    }
  }
  const double n = num_or_zero(args, 0);
  if (!(n >= 1 && n < 9)) return 0;
  return ui.font_traits[saturate_cast<std::size_t>(n) - 1];
}

std::string plugin_header_text(std::int32_t code, const snap::OptionalTextPair& texts) {
  const std::optional<std::string>* text = code == 0 ? &texts.first : code == 1 ? &texts.second : nullptr;
  if (text == nullptr) return {};
  return text->has_value() ? **text : std::string("(null)");
}

CommandResult mod_trait_text(const Game& game, Args args) {
  const std::optional<double> index = num(args, 0);
  const auto& headers = game.data.plugin_header_texts;
  if (!index || !(*index >= 0) || *index >= static_cast<double>(headers.size()))
    return CommandResult{ScriptValue::str({})};
  return CommandResult{
      ScriptValue::str(plugin_header_text(code_arg(args, 1), headers[saturate_cast<std::size_t>(*index)]))};
}

// The argument's text for a debug text: a string, or a number's digits.
std::string debug_string(Args args, std::size_t i) { return key_arg(args, i).value_or(std::string()); }

float float_or_zero(Args args, std::size_t i) { return static_cast<float>(num_or_zero(args, i)); }

CommandResult debug_text_command(Game& game, std::string_view name, Args args) {
  std::optional<std::string> key = key_arg(args, 0);
  if (name == "debugtextcreate") {
    if (!key) return number(0);
    auto& texts = sup_state(game).ui.debug_texts;
    const auto [it, made] = texts.try_emplace(std::move(*key));
    it->second.text = debug_string(args, 3);
    it->second.x = float_or_zero(args, 1);
    it->second.y = float_or_zero(args, 2);
    return number(made ? 1 : -1);
  }
  const SupState* state = game.modules.find<SupState>();
  if (!key || state == nullptr || !state->ui.debug_texts.contains(*key)) return number(0);
  auto& texts = sup_state(game).ui.debug_texts;
  const auto it = texts.find(*key);
  DebugText& t = it->second;
  if (name == "debugtextexists") return number(1);
  if (name == "debugtextdestroy") texts.erase(it);
  else if (name == "debugtextsetpos") {
    if (const std::optional<double> x = num(args, 1)) t.x = static_cast<float>(*x);
    if (const std::optional<double> y = num(args, 2)) t.y = static_cast<float>(*y);
  } else if (name == "debugtextsetzoom") {
    if (const std::optional<double> z = num(args, 1)) t.zoom = static_cast<float>(*z);
    // At least 0: a NaN, which std::max would keep, too.
    t.zoom = t.zoom > 0.0f ? t.zoom : 0.0f;
  } else {
    t.text = debug_string(args, 1);
  }
  return number(0);
}

// Bobby-pin wear classes of the lockpick menu's second value.
double lockpick_value(const SupInterface& ui, std::int32_t code) {
  if (code == 0) return ui.lockpick_values[0];
  if (code == 2) return ui.lockpick_values[2];
  if (code != 1) return 0;
  const double v = ui.lockpick_values[1];
  const std::uint8_t x = std::isnan(v) ? 0 : saturate_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
  if (x == 0) return 0;
  return x > 100 ? 5 : (x + 24) / 25;
}

}  // namespace

CommandResult nvse_sup6_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                 std::optional<FormId>, std::span<const ScriptValue> args) {
  if (!NVSE_SUP6_NAMES.find(name)) return CommandResult{CommandResult::NotMine{}};
  if (name.starts_with("debugtext")) return debug_text_command(game, name, args);
  if (name == "getcursortrait") {
    const std::optional<std::size_t> slot = slot_arg(args);
    return number(slot ? cursor_value(game, *slot) : 0);
  }
  if (name == "setcursortrait") {
    const double value = num_or_zero(args, 1);
    if (const std::optional<std::size_t> slot = slot_arg(args); slot && std::isfinite(value)) {
      game.cursor_traits[*slot].mode = CursorTrait::Mode::Plain;
      game.cursor_traits[*slot].value = value;
    }
    return number(0);
  }
  if (name == "setcursortraitgradual") {
    set_gradual(game, args);
    return number(0);
  }
  if (name == "getpctrait") return number(0);
  if (name == "getmodtraitstr") return mod_trait_text(game, args);
  // Every other command reads or writes the interface values.
  SupInterface& ui = sup_state(game).ui;
  if (name == "getscreentrait") return number(screen_trait(ui, code_arg(args, 0)));
  if (name == "getfonttrait") return number(font_trait(ui, args));
  if (name == "getmouseposition") return pair_array(game, ui.mouse_position[0], ui.mouse_position[1]);
  if (name == "getmousemovement") {
    if (!cursor_mode(game)) return pair_array(game, 0, 0);
    const auto& pair = ui.mouse_movement[saturate_cast<std::int64_t>(num_or_zero(args, 0)) == 1 ? 1 : 0];
    return pair_array(game, pair[0], pair[1]);
  }
  if (name == "getmousewheelmovement") {
    if (!cursor_mode(game)) return number(0);
    return number(ui.mouse_wheel[saturate_cast<std::int64_t>(num_or_zero(args, 0)) == 1 ? 1 : 0]);
  }
  if (name == "fakemousemovement") {
    const double x = num_or_zero(args, 0);
    const double y = num_or_zero(args, 1);
    if (std::isfinite(x) && std::isfinite(y)) ui.fake_mouse_movements.emplace_back(static_cast<float>(x), static_cast<float>(y));
    return number(0);
  }
  if (name == "getlockpickmenuvalue") return number(ui.lockpick_menu_open ? lockpick_value(ui, code_arg(args, 0)) : -1);
  if (name == "setbobbypinhealth") {
    if (!ui.lockpick_menu_open) return number(-1);
    const std::optional<double> h = num(args, 0);
    if (h && std::isfinite(*h)) {
      ui.bobby_pin_health = std::max(static_cast<float>(*h), 0.0f);
      ui.pending_bobby_pin_health = ui.bobby_pin_health;
    }
    return number(ui.bobby_pin_health);
  }
  if (name == "getgrenadetimeheld") return number(ui.grenade_time_held);
  if (name == "gethudvisibilityflags") return number(ui.hud_visibility_flags);
  // sethudvisibilityflags: the low 32 bits of the whole number.
  ui.hud_visibility_flags = static_cast<std::uint32_t>(saturate_cast<std::int64_t>(num_or_zero(args, 0)));
  return number(0);
}

}  // namespace ziz::game
