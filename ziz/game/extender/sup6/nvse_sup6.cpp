/*
 * Answers script commands on cursor traits, screen and font values, debug texts, the mouse, the
 * lockpick menu, grenades and the HUD. A call enters at nvse_sup6_commands, which hands it with
 * the COMMANDS table to run_listed_command; the handlers then read their arguments through a few
 * small readers that turn missing or mistyped values into fixed defaults. Cursor traits and plugin
 * header texts live in the Game itself, while the other values live in the SUP state that
 * sup_state makes on first use. The handlers report bad input through their answer, such as 0, -1
 * or an empty text.
 */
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

// Upper bound of the slot numbers slot_arg lets through; the handlers index game.cursor_traits
// with its result and check nothing further.
constexpr std::size_t SLOTS = 6;

// Empty both for an argument that was not passed and for one that is not a number, so a caller can
// tell either from a real 0. A text such as "9" is not parsed.
std::optional<double> num(Args args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  const auto* n = args[i].as_num();
  return n == nullptr ? std::nullopt : std::optional<double>(n->value);
}
double num_or_zero(Args args, std::size_t i) { return num(args, i).value_or(0); }

// The range is tested on the double before the cast, so 0.9 gives slot 0 and 5.9 slot 5, while
// -0.5 is refused instead of being cut to 0. The negated test also refuses NaN, for which both
// comparisons are false.
std::optional<std::size_t> slot_arg(Args args) {
  const std::optional<double> x = num(args, 0);
  if (!x || !(*x >= 0 && *x < static_cast<double>(SLOTS))) return std::nullopt;
  return saturate_cast<std::size_t>(*x);
}

// A missing or non-number code becomes -1, which matches no case in screen_trait, lockpick_value
// or plugin_header_text, so it is not taken for code 0.
std::int32_t code_arg(Args args, std::size_t i) {
  const std::optional<double> x = num(args, i);
  return x ? saturate_cast<std::int32_t>(*x) : -1;
}

// A string as it stands, a number as its shortest decimal text.
std::optional<std::string> key_arg(Args args, std::size_t i) { return arg_text(args, i); }

// Menus and conversations show the cursor; loading screens too.
bool cursor_mode(const Game& game) { return game.menu.has_value() || game.dialogue.has_value() || game.loading; }

// The value the slot shows at this moment, worked out from the stored trait, the game time and the
// cursor mode; it can differ from the trait's value field while the slot is gradual.
double cursor_value(const Game& game, std::size_t slot) {
  return tween_channel_value(game, slot, game.time, cursor_mode(game));
}

// Puts a 0 at key 0 so that the pair sits at keys 1 and 2: the position 3, 4 comes back as [0, 3,
// 4].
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

// The number of arguments picks the form: the slot alone freezes it, slot and value set it, and
// three or more start a change from one value to another.
void set_gradual(Game& game, Args args) {
  const std::optional<std::size_t> slot = slot_arg(args);
  if (!slot) return;
  // Read before any field is written, because it is computed from the very trait changed below. A
  // slot half way from 0 to 10 gives 5 here, and that 5 is what a freeze or a NaN argument stores.
  const double current = cursor_value(game, *slot);
  CursorTrait& t = game.cursor_traits[*slot];
  // slot_arg has already refused an empty list, so the size is 1 or 2 here.
  if (args.size() <= 2) {
    t.mode = CursorTrait::Mode::Plain;
    t.value = args.size() == 1 ? current : gradual_end(args, 1, current);
    return;
  }
  // The value field is not touched in this form, so the slot keeps its last plain value beside the
  // new from and to.
  t.mode = CursorTrait::Mode::Gradual;
  t.from = gradual_end(args, 1, current);
  t.to = gradual_end(args, 2, current);
  const std::optional<double> duration = num(args, 3);
  // A missing, infinite, NaN, zero or negative duration is stored as 0, so a stored duration is
  // always finite and at least 0.
  t.duration = duration && std::isfinite(*duration) && *duration > 0 ? *duration : 0;
  const std::optional<double> shape = num(args, 4);
  // Shapes run from 0 to 3 and fall back to 0: 2.5 is stored as 2, while 3.5 and 4 lie above the
  // limit and become 0. NaN fails the comparisons and ends at 0 too.
  t.shape = shape && *shape >= 0 && *shape <= 3 ? saturate_cast<std::uint8_t>(*shape) : 0;
  t.start = game.time;
}

// Scales the screen to a height of 960 units. At 1920 by 1080 the scaled width is 1920 * 960 /
// 1080, about 1706.67, and the factor from pixels to units is 960 / 1080, about 0.889.
double screen_trait(const SupInterface& ui, std::int32_t code) {
  const double w = ui.screen_width;
  const double h = ui.screen_height;
  // Keeps the divisions by h from meeting zero, and turns away NaN as well. Until a size is known
  // every code answers 0, even code 1, whose value is otherwise constant.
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

// The first call reads the whole file list and keeps the results in the interface state; later
// calls on that state use the kept values and do not see a file that changed since.
double font_trait(SupInterface& ui, Args args) {
  if (ui.font_traits.empty()) {
    for (std::string_view file : FONT_TRAIT_FILES) {
      double value = 0;
      // The size is checked before the four bytes are indexed. A file that is missing or too short
      // leaves the value at 0.
      if (const std::optional<FileBytes> bytes = host_read_file(file); bytes && bytes->size() >= 4) {
        // Joins the bytes lowest first, whatever the byte order of the host. Each is widened
        // before its shift, so a high fourth byte does not run into the sign bit of an int.
        const std::uint32_t bits = static_cast<std::uint32_t>((*bytes)[0]) | static_cast<std::uint32_t>((*bytes)[1]) << 8 |
                                   static_cast<std::uint32_t>((*bytes)[2]) << 16 |
                                   static_cast<std::uint32_t>((*bytes)[3]) << 24;
        value = std::bit_cast<float>(bits);
      }
      // Pushed for unreadable files as well, so that entry n - 1 stays the value of font n.
      ui.font_traits.push_back(value);
    }
  }
  const double n = num_or_zero(args, 0);
  // Refuses NaN and anything below 1, which keeps the subtraction below from wrapping around. A
  // fraction is cut off: 2.7 reads entry 1.
  if (!(n >= 1 && n < 9)) return 0;
  return ui.font_traits[saturate_cast<std::size_t>(n) - 1];
}

// Tells two kinds of nothing apart: a code other than 0 and 1 gives an empty text, and a known
// code whose header text is absent gives "(null)".
std::string plugin_header_text(std::int32_t code, const snap::OptionalTextPair& texts) {
  const std::optional<std::string>* text = code == 0 ? &texts.first : code == 1 ? &texts.second : nullptr;
  if (text == nullptr) return {};
  return text->has_value() ? **text : std::string("(null)");
}

CommandResult mod_trait_text(const Game& game, Args args) {
  const std::optional<double> index = num(args, 0);
  const auto& headers = game.data.plugin_header_texts;
  // Compared as doubles before the cast, so a negative, NaN or too large index does not reach the
  // vector; 1.9 reads entry 1.
  if (!index || !(*index >= 0) || *index >= static_cast<double>(headers.size()))
    return CommandResult{ScriptValue::str({})};
  return CommandResult{
      ScriptValue::str(plugin_header_text(code_arg(args, 1), headers[saturate_cast<std::size_t>(*index)]))};
}

// The argument's text for a debug text: a string, or a number's digits.
std::string debug_string(Args args, std::size_t i) { return key_arg(args, i).value_or(std::string()); }

float float_or_zero(Args args, std::size_t i) { return static_cast<float>(num_or_zero(args, i)); }

CommandResult debug_text_create(Game& game, const DispatchCall& call) {
  // A first argument that has no text form ends the call before sup_state is reached, so it
  // creates no state. The number 1 and the text "1" name the same entry.
  std::optional<std::string> key = key_arg(call.args, 0);
  if (!key) return number(0);
  auto& texts = sup_state(game).ui.debug_texts;
  // An existing entry is kept and only its text and position are overwritten, so its zoom survives
  // a second create, which answers -1 instead of 1.
  const auto [it, made] = texts.try_emplace(std::move(*key));
  it->second.text = debug_string(call.args, 3);
  it->second.x = float_or_zero(call.args, 1);
  it->second.y = float_or_zero(call.args, 2);
  return number(made ? 1 : -1);
}

// The debug text the first argument names, edited by `edit`; 0 for one
// that does not exist, without making the SUP state where none is yet.
template <class Edit>
CommandResult edit_debug_text(Game& game, Args args, Edit edit) {
  std::optional<std::string> key = key_arg(args, 0);
  // Looked up without creating; sup_state is called only once the key is known to be there, which
  // also means the find below succeeds.
  const SupState* state = game.modules.find<SupState>();
  if (!key || state == nullptr || !state->ui.debug_texts.contains(*key)) return number(0);
  auto& texts = sup_state(game).ui.debug_texts;
  return edit(texts, texts.find(*key));
}

CommandResult debug_text_exists(Game& game, const DispatchCall& call) {
  return edit_debug_text(game, call.args, [](auto&, auto) { return number(1); });
}

CommandResult debug_text_destroy(Game& game, const DispatchCall& call) {
  // The map is passed along with the iterator so that this handler can erase the entry. The answer
  // is 0 whether or not the text existed.
  return edit_debug_text(game, call.args, [](auto& texts, auto it) {
    texts.erase(it);
    return number(0);
  });
}

CommandResult debug_text_set_pos(Game& game, const DispatchCall& call) {
  return edit_debug_text(game, call.args, [&](auto&, auto it) {
    DebugText& t = it->second;
    // Each coordinate is replaced only by a number, so a text in one place leaves that coordinate
    // as it was; debug_text_create stores 0 in that case.
    if (const std::optional<double> x = num(call.args, 1)) t.x = static_cast<float>(*x);
    if (const std::optional<double> y = num(call.args, 2)) t.y = static_cast<float>(*y);
    return number(0);
  });
}

CommandResult debug_text_set_zoom(Game& game, const DispatchCall& call) {
  return edit_debug_text(game, call.args, [&](auto&, auto it) {
    DebugText& t = it->second;
    if (const std::optional<double> z = num(call.args, 1)) t.zoom = static_cast<float>(*z);
    // At least 0: a NaN, which std::max would keep, too.
    t.zoom = t.zoom > 0.0f ? t.zoom : 0.0f;
    return number(0);
  });
}

CommandResult debug_text_set_string(Game& game, const DispatchCall& call) {
  return edit_debug_text(game, call.args, [&](auto&, auto it) {
    it->second.text = debug_string(call.args, 1);
    return number(0);
  });
}

// Bobby-pin wear classes of the lockpick menu's second value.
double lockpick_value(const SupInterface& ui, std::int32_t code) {
  if (code == 0) return ui.lockpick_values[0];
  if (code == 2) return ui.lockpick_values[2];
  if (code != 1) return 0;
  // Cuts the value to a whole number from 0 to 255, then groups it in steps of 25, rounding up: 1
  // to 25 give 1, 26 gives (26 + 24) / 25 = 2, 100 gives 4, and anything above 100 gives 5. A
  // value of 0.5 is cut to 0 and answers 0.
  const double v = ui.lockpick_values[1];
  // NaN is tested first because std::clamp would hand it through.
  const std::uint8_t x = std::isnan(v) ? 0 : saturate_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
  if (x == 0) return 0;
  return x > 100 ? 5 : (x + 24) / 25;
}

CommandResult get_cursor_trait(Game& game, const DispatchCall& call) {
  const std::optional<std::size_t> slot = slot_arg(call.args);
  return number(slot ? cursor_value(game, *slot) : 0);
}

CommandResult set_cursor_trait(Game& game, const DispatchCall& call) {
  const double value = num_or_zero(call.args, 1);
  // An infinite or NaN value changes nothing, whereas a missing or non-number value has already
  // become 0 and is written.
  if (const std::optional<std::size_t> slot = slot_arg(call.args); slot && std::isfinite(value)) {
    // Going back to Plain ends a gradual change still running in the slot.
    game.cursor_traits[*slot].mode = CursorTrait::Mode::Plain;
    game.cursor_traits[*slot].value = value;
  }
  return number(0);
}

CommandResult set_cursor_trait_gradual(Game& game, const DispatchCall& call) {
  set_gradual(game, call.args);
  return number(0);
}

CommandResult get_pc_trait(Game&, const DispatchCall&) { return number(0); }

CommandResult get_mod_trait_str(Game& game, const DispatchCall& call) { return mod_trait_text(game, call.args); }

// The commands below read or write the interface values, made on first use.
CommandResult get_screen_trait(Game& game, const DispatchCall& call) {
  return number(screen_trait(sup_state(game).ui, code_arg(call.args, 0)));
}

CommandResult get_font_trait(Game& game, const DispatchCall& call) {
  return number(font_trait(sup_state(game).ui, call.args));
}

CommandResult get_mouse_position(Game& game, const DispatchCall&) {
  const SupInterface& ui = sup_state(game).ui;
  return pair_array(game, ui.mouse_position[0], ui.mouse_position[1]);
}

CommandResult get_mouse_movement(Game& game, const DispatchCall& call) {
  const SupInterface& ui = sup_state(game).ui;
  // With no menu, conversation or loading screen the movement reads as zeros, still as a
  // three-element array, so scripts get the same shape either way.
  if (!cursor_mode(game)) return pair_array(game, 0, 0);
  // Only a whole part of 1 picks the second pair: 1.7 does, while 2, a text or no argument picks
  // the first.
  const auto& pair = ui.mouse_movement[saturate_cast<std::int64_t>(num_or_zero(call.args, 0)) == 1 ? 1 : 0];
  return pair_array(game, pair[0], pair[1]);
}

CommandResult get_mouse_wheel_movement(Game& game, const DispatchCall& call) {
  const SupInterface& ui = sup_state(game).ui;
  if (!cursor_mode(game)) return number(0);
  return number(ui.mouse_wheel[saturate_cast<std::int64_t>(num_or_zero(call.args, 0)) == 1 ? 1 : 0]);
}

CommandResult fake_mouse_movement(Game& game, const DispatchCall& call) {
  SupInterface& ui = sup_state(game).ui;
  const double x = num_or_zero(call.args, 0);
  const double y = num_or_zero(call.args, 1);
  // Both parts must be finite or nothing is queued. A missing part counts as 0, and successive
  // calls add entries in order rather than replacing one another.
  if (std::isfinite(x) && std::isfinite(y))
    ui.fake_mouse_movements.emplace_back(static_cast<float>(x), static_cast<float>(y));
  return number(0);
}

CommandResult get_lockpick_menu_value(Game& game, const DispatchCall& call) {
  const SupInterface& ui = sup_state(game).ui;
  // A closed menu answers -1 whatever the code; an unknown code with the menu open answers 0.
  return number(ui.lockpick_menu_open ? lockpick_value(ui, code_arg(call.args, 0)) : -1);
}

CommandResult set_bobby_pin_health(Game& game, const DispatchCall& call) {
  SupInterface& ui = sup_state(game).ui;
  if (!ui.lockpick_menu_open) return number(-1);
  const std::optional<double> h = num(call.args, 0);
  // A refused value leaves the health and the pending entry alone, and the answer is then the
  // present health. An accepted one is raised to at least 0 and written to both, so -5 answers 0.
  if (h && std::isfinite(*h)) {
    ui.bobby_pin_health = std::max(static_cast<float>(*h), 0.0f);
    ui.pending_bobby_pin_health = ui.bobby_pin_health;
  }
  return number(ui.bobby_pin_health);
}

CommandResult get_grenade_time_held(Game& game, const DispatchCall&) {
  return number(sup_state(game).ui.grenade_time_held);
}

CommandResult get_hud_visibility_flags(Game& game, const DispatchCall&) {
  return number(sup_state(game).ui.hud_visibility_flags);
}

// The low 32 bits of the whole number.
CommandResult set_hud_visibility_flags(Game& game, const DispatchCall& call) {
  // Going through a signed 64-bit number lets negative and large input wrap in a defined way: -1
  // sets all 32 bits, and 4294967298 leaves 2.
  sup_state(game).ui.hud_visibility_flags =
      static_cast<std::uint32_t>(saturate_cast<std::int64_t>(num_or_zero(call.args, 0)));
  return number(0);
}

// One row for each command, with the name in lower case. The packed name list and the public
// command list are both built from this table, so a new command needs only its row here and the
// new count in the assertion below.
constexpr ModuleCommand COMMANDS[] = {
    {"getcursortrait", get_cursor_trait},
    {"setcursortrait", set_cursor_trait},
    {"setcursortraitgradual", set_cursor_trait_gradual},
    {"getscreentrait", get_screen_trait},
    {"getfonttrait", get_font_trait},
    {"getpctrait", get_pc_trait},
    {"getmodtraitstr", get_mod_trait_str},
    {"debugtextcreate", debug_text_create},
    {"debugtextexists", debug_text_exists},
    {"debugtextdestroy", debug_text_destroy},
    {"debugtextsetpos", debug_text_set_pos},
    {"debugtextsetzoom", debug_text_set_zoom},
    {"debugtextsetstring", debug_text_set_string},
    {"getmouseposition", get_mouse_position},
    {"getmousemovement", get_mouse_movement},
    {"getmousewheelmovement", get_mouse_wheel_movement},
    {"fakemousemovement", fake_mouse_movement},
    {"getlockpickmenuvalue", get_lockpick_menu_value},
    {"setbobbypinhealth", set_bobby_pin_health},
    {"getgrenadetimeheld", get_grenade_time_held},
    {"gethudvisibilityflags", get_hud_visibility_flags},
    {"sethudvisibilityflags", set_hud_visibility_flags},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);
// Stops the build when the packed names are malformed or the number of rows changes without this
// count.
static_assert(PACKED.names().well_formed() && PACKED.names().size() == 22);

}  // namespace

// Set at compile time, so other static initialisers can read it without depending on the order in
// which they run.
constinit const CommandNames NVSE_SUP6_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_sup6_command_list() { return COMMANDS; }

CommandResult nvse_sup6_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
