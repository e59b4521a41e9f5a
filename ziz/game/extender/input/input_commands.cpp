/*
 * Carries out the script commands on keys, mouse buttons and controls, working on a KeyState and
 * the call's arguments alone. KEY_COMMANDS names the handlers; call_input_command runs them on a
 * bare key state, and on_game_keys wraps each one for the game's command table. Holding and
 * disabling change sets that the queries read back, while taps, control presses and binding
 * changes are also or only appended to lists in the order they were made. An argument out of range
 * changes nothing or gives a fixed answer, never an error.
 */
#include "ziz/game/extender/input/input_commands.hpp"

#include <array>
#include <cmath>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/core_command_tables.hpp"

namespace ziz::game {

// A reference to the game's own tables, so what a handler changes through it is seen by later
// commands.
CoreCommandTables& core_command_tables(Game& game) { return game.modules.get<CoreCommandTables>(); }

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// The codes have gaps, such as 84 and 85, and names repeat: 255 and 256 are both "Mouse1", 53 and
// 115 both "/". A name therefore can't be turned back into one code.
constexpr std::pair<std::uint16_t, std::string_view> KEY_NAMES[] = {
    {1, "Esc"}, {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"}, {10, "9"},
    {11, "0"}, {12, "-"}, {13, "="}, {14, "Backspace"}, {15, "Tab"}, {16, "Q"}, {17, "W"}, {18, "E"},
    {19, "R"}, {20, "T"}, {21, "Y"}, {22, "U"}, {23, "I"}, {24, "O"}, {25, "P"}, {26, "["}, {27, "]"},
    {28, "Enter"}, {29, "L-Ctrl"}, {30, "A"}, {31, "S"}, {32, "D"}, {33, "F"}, {34, "G"}, {35, "H"}, {36, "J"},
    {37, "K"}, {38, "L"}, {39, ";"}, {40, "'"}, {41, "~"}, {42, "L-Shift"}, {43, "\\"}, {44, "Z"}, {45, "X"},
    {46, "C"}, {47, "V"}, {48, "B"}, {49, "N"}, {50, "M"}, {51, ","}, {52, "."}, {53, "/"}, {54, "R-Shift"},
    {55, "Pad *"}, {56, "L-Alt"}, {57, "Space"}, {58, "Caps Lock"}, {59, "F1"}, {60, "F2"}, {61, "F3"},
    {62, "F4"}, {63, "F5"}, {64, "F6"}, {65, "F7"}, {66, "F8"}, {67, "F9"}, {68, "F10"}, {69, "Num"},
    {70, "Scroll"}, {71, "Pad 7"}, {72, "Pad 8"}, {73, "Pad 9"}, {74, "Pad -"}, {75, "Pad 4"}, {76, "Pad 5"},
    {77, "Pad 6"}, {78, "Pad +"}, {79, "Pad 1"}, {80, "Pad 2"}, {81, "Pad 3"}, {82, "Pad 0"}, {83, "Pad ."},
    {86, "<"}, {87, "F11"}, {88, "F12"}, {100, "F13"}, {101, "F14"}, {102, "F15"}, {115, "/"}, {126, "Pad ."},
    {141, "Pad ="}, {144, "Prev"}, {145, "@"}, {146, ":"}, {147, "_"}, {149, "Stop"}, {151, "Unlabeled"},
    {153, "Next"}, {156, "Pad Enter"}, {157, "R-Ctrl"}, {160, "Mute"}, {161, "Calc"}, {162, "Play"},
    {164, "Stop"}, {174, "Vol -"}, {176, "Vol +"}, {178, "Web"}, {179, "Pad ,"}, {181, "Pad /"},
    {183, "PrntScrn"}, {184, "R-Alt"}, {197, "Pause"}, {199, "Home"}, {200, "Up"}, {201, "PgUp"},
    {203, "Left"}, {205, "Right"}, {207, "End"}, {208, "Down"}, {209, "PgDn"}, {210, "Insert"},
    {211, "Delete"}, {219, "LWin"}, {220, "RWin"}, {255, "Mouse1"}, {256, "Mouse1"}, {257, "Mouse2"},
    {258, "Wheel"}, {259, "Button 3"}, {260, "Button 4"}, {261, "Button 5"}, {262, "Button 6"},
    {263, "Button 7"}, {264, "WheelUp"}, {265, "WheelDown"},
};
// A row added or removed has to be matched in the header's count.
static_assert(std::size(KEY_NAMES) == KEY_NAME_COUNT);

using readers::integer_arg;
// Takes only what fits a 16-bit code. The range is checked before the cast, so 70000 is refused
// and does not wrap round to 4464.
std::optional<std::uint16_t> code_arg(Args args, std::size_t i) {
  const std::optional<std::int64_t> x = integer_arg(args, i);
  if (!x || *x < 0 || *x > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(*x);
}
// Only the number 2 asks for disabled keys to be included. An absent argument is an empty
// optional, which is unequal to 2, so by default they are left out.
bool ignore_disabled(Args args, std::size_t i) { return integer_arg(args, i) == std::optional<std::int64_t>(2); }

// Being in either set is enough. Releasekey takes a code out of held_keys only, so a key that is
// also in pressed_keys stays down.
bool down(const KeyState& keys, std::uint16_t code) {
  return keys.pressed_keys.contains(code) || keys.held_keys.contains(code);
}
bool usable(const KeyState& keys, std::uint16_t code, bool ignore) { return ignore || !keys.disabled_keys.contains(code); }

// The usable codes that are down, of keys (below 256) or of the mouse.
std::vector<std::uint16_t> down_list(const KeyState& keys, bool mouse, bool ignore) {
  // Merging into a set counts a code that is both pressed and held once, and gives the ascending
  // order by which nth_down picks.
  std::set<std::uint16_t> all = keys.pressed_keys;
  all.insert(keys.held_keys.begin(), keys.held_keys.end());
  std::vector<std::uint16_t> out;
  for (std::uint16_t code : all)
    if ((code >= MOUSE_CODE_FIRST) == mouse && usable(keys, code, ignore)) out.push_back(code);
  return out;
}

ScriptValue num(double x) { return ScriptValue::num(x); }

// The index counts from 0: with 20, 30 and 40 down, index 1 gives 30 and index 3 gives -1. The
// list is built anew on each call, so a key going down or up between two calls can shift the
// indexes.
ScriptValue nth_down(const KeyState& keys, Args args, bool mouse) {
  const std::int64_t index = integer_arg(args, 0).value_or(-1);
  const std::vector<std::uint16_t> list = down_list(keys, mouse, ignore_disabled(args, 1));
  // The negative test comes first, as a negative index would turn into a huge unsigned one in the
  // comparison.
  if (index < 0 || static_cast<std::uint64_t>(index) >= list.size()) return num(-1);
  return num(list[static_cast<std::size_t>(index)]);
}

// The control's key code, else its alternate code.
std::optional<std::uint16_t> control_code(const KeyState& keys, Args args) {
  // Only negative numbers are stopped here. A number past the last control goes on to
  // control_binding, and a binding with neither code gives none.
  const std::optional<std::int64_t> c = integer_arg(args, 0);
  if (!c || *c < 0) return std::nullopt;
  const ControlBinding b = control_binding(keys, static_cast<std::uint64_t>(*c));
  if (b.has_key()) return b.key();
  if (b.has_alt()) return b.alt();
  return std::nullopt;
}

// Rebinds one half of a control, the key or the alternate, and logs the change. A control out of
// range does neither.
void set_control(KeyState& keys, Args args) {
  const std::int64_t c = integer_arg(args, 0).value_or(-1);
  const std::int64_t k = integer_arg(args, 1).value_or(-1);
  const bool alternate = integer_arg(args, 2) == std::optional<std::int64_t>(1);
  if (c < 0 || c >= static_cast<std::int64_t>(CONTROL_COUNT)) return;
  // While the list is empty the defaults are in force. The first change writes them all out, since
  // the binding is then indexed directly and the other controls must keep theirs.
  if (keys.bindings.empty())
    for (std::size_t i = 0; i < CONTROL_COUNT; ++i) keys.bindings.push_back(default_binding(i));
  // A key that is missing or out of range unbinds this half. Its low 16 bits are still kept as the
  // code, so a missing key, read as -1, is recorded as 0xFFFF.
  const bool present = k >= 0 && k <= 0xFFFF;
  std::uint16_t code = present ? static_cast<std::uint16_t>(k) : static_cast<std::uint16_t>(k & 0xFFFF);
  // Alternates are mouse codes, and a small number counts from the first of them: 5 becomes 261,
  // while 300 is already above and stays.
  if (alternate && present && code < MOUSE_CODE_FIRST) code |= MOUSE_CODE_FIRST;
  ControlBinding& b = keys.bindings[static_cast<std::size_t>(c)];
  // The half not being set is copied over from the old binding; make takes both halves, so leaving
  // it out would lose it.
  b = alternate ? ControlBinding::make(b.has_key(), b.key(), present, code)
                : ControlBinding::make(present, code, b.has_alt(), b.alt());
  // Logged after the code was adjusted, so an alternate given as 5 appears as 261. An unbinding is
  // logged too, with present false.
  keys.binding_changes.push_back(BindingChange{static_cast<std::uint64_t>(c), alternate, present, code});
}

// The limit is inclusive. Callers pass either the last control or 255, and both let the result fit
// the 8-bit set of disabled controls.
std::optional<std::int64_t> control_in(Args args, std::int64_t last) {
  const std::optional<std::int64_t> c = integer_arg(args, 0);
  if (!c || *c < 0 || *c > last) return std::nullopt;
  return c;
}

// Queues the tap and answers 0 even when the code was refused. Repeated taps are all kept, in
// order.
ScriptValue tap_key(KeyState& keys, Args args) {
  if (const std::optional<std::uint16_t> code = code_arg(args, 0)) keys.tapped_keys.push_back(*code);
  return num(0);
}
// A key put in or taken out of the held or the disabled keys.
template <std::set<std::uint16_t> KeyState::* Keys, bool In>
ScriptValue mark_key(KeyState& keys, Args args) {
  // The codes are in sets, so holding a key twice still takes one release, and taking out an
  // absent code does nothing.
  if (const std::optional<std::uint16_t> code = code_arg(args, 0)) {
    if (In) (keys.*Keys).insert(*code);
    else (keys.*Keys).erase(*code);
  }
  return num(0);
}
// Has a name of its own because on_game_keys compares its handler with it to find the command that
// needs an extra step.
constexpr auto enable_key = mark_key<&KeyState::disabled_keys, false>;
ScriptValue is_key_disabled(KeyState& keys, Args args) {
  const std::optional<std::uint16_t> code = code_arg(args, 0);
  return num(code && keys.disabled_keys.contains(*code) ? 1 : 0);
}
ScriptValue is_key_pressed(KeyState& keys, Args args) {
  const std::optional<std::uint16_t> code = code_arg(args, 0);
  return num(code && down(keys, *code) && usable(keys, *code, ignore_disabled(args, 1)) ? 1 : 0);
}
// Gives the three-argument overload the KeyHandler signature, so that keys and mouse buttons can
// be separate rows of the command table.
template <bool Mouse>
ScriptValue nth_down(KeyState& keys, Args args) {
  return nth_down(keys, args, Mouse);
}
template <bool Mouse>
ScriptValue count_down(KeyState& keys, Args args) {
  // The flag for disabled keys is the first argument here, not the second, as there is no index
  // before it.
  return num(static_cast<double>(down_list(keys, Mouse, ignore_disabled(args, 0)).size()));
}
ScriptValue get_key_name(KeyState&, Args args) {
  const std::optional<std::uint16_t> code = code_arg(args, 0);
  // 0x10000 is one past the highest code a row can have, so a refused argument gets the same "<no
  // key>" as an unlisted code.
  return ScriptValue::str(std::string(code ? key_name(*code) : key_name(0x10000)));
}
ScriptValue get_control(KeyState& keys, Args args) {
  const std::optional<std::int64_t> c = control_in(args, CONTROL_COUNT - 1);
  if (!c) return num(-1);
  const ControlBinding b = control_binding(keys, static_cast<std::uint64_t>(*c));
  const auto* device = args.size() > 1 ? args[1].as_num() : nullptr;
  // The device is the number as it is: 0.5 names no device, NaN counts as none given.
  const double d = device != nullptr && !std::isnan(device->value) ? device->value : 0;
  // Device 0 asks for the key and device 1 for the alternate. An unbound half and an unknown
  // device both give -1.
  if (d == 0) return num(b.has_key() ? b.key() : -1);
  if (d == 1) return num(b.has_alt() ? b.alt() : -1);
  return num(-1);
}
ScriptValue get_alt_control(KeyState& keys, Args args) {
  const std::optional<std::int64_t> c = control_in(args, CONTROL_COUNT - 1);
  if (!c) return num(-1);
  const ControlBinding b = control_binding(keys, static_cast<std::uint64_t>(*c));
  // Undoes the offset that set_control adds: an alternate of 256 answers 0 and one of 300 answers
  // 44.
  return num(b.has_alt() ? static_cast<std::uint16_t>(b.alt() - MOUSE_CODE_FIRST) : -1);
}
ScriptValue set_control_command(KeyState& keys, Args args) {
  set_control(keys, args);
  return num(0);
}
ScriptValue tap_control(KeyState& keys, Args args) {
  // A control without a key is tapped by its alternate code, so a mouse code can end up among the
  // tapped keys.
  if (const std::optional<std::uint16_t> c = control_code(keys, args)) keys.tapped_keys.push_back(*c);
  return num(0);
}
template <bool Hold>
ScriptValue press_control(KeyState& keys, Args args) {
  // The code is looked up now, so a later rebinding doesn't alter the recorded press. The held
  // keys are left alone: this by itself doesn't make iskeypressed answer 1.
  if (const std::optional<std::uint16_t> c = control_code(keys, args))
    keys.control_presses.push_back(ControlPress{*c, Hold});
  return num(0);
}
template <bool Disable>
ScriptValue disable_control(KeyState& keys, Args args) {
  // Takes numbers up to 255, beyond the last control. Such a number is kept in the set, though
  // iscontroldisabled answers 0 for it.
  if (const std::optional<std::int64_t> c = control_in(args, 255)) {
    if (Disable) keys.disabled_controls.insert(static_cast<std::uint8_t>(*c));
    else keys.disabled_controls.erase(static_cast<std::uint8_t>(*c));
  }
  return num(0);
}
ScriptValue is_control_disabled(KeyState& keys, Args args) {
  const std::optional<std::int64_t> c = control_in(args, CONTROL_COUNT - 1);
  if (!c) return num(0);
  const ControlBinding b = control_binding(keys, static_cast<std::uint64_t>(*c));
  // One reason is enough: the control itself, its key or its alternate. Disabling key 17 thus
  // makes control 0, which is bound to it by default, count as disabled.
  const bool off = keys.disabled_controls.contains(static_cast<std::uint8_t>(*c)) ||
                   (b.has_key() && keys.disabled_keys.contains(b.key())) ||
                   (b.has_alt() && keys.disabled_keys.contains(b.alt()));
  return num(off ? 1 : 0);
}
ScriptValue is_control_pressed(KeyState& keys, Args args) {
  const std::optional<std::int64_t> c = control_in(args, CONTROL_COUNT - 1);
  if (!c) return num(0);
  const ControlBinding b = control_binding(keys, static_cast<std::uint64_t>(*c));
  const bool ignore = ignore_disabled(args, 1);
  // Each half is judged with its own disabled state, so a disabled key doesn't hide a mouse button
  // that is down for the same control.
  const bool pressed = (b.has_key() && down(keys, b.key()) && usable(keys, b.key(), ignore)) ||
                       (b.has_alt() && down(keys, b.alt()) && usable(keys, b.alt(), ignore));
  return num(pressed ? 1 : 0);
}

// The commands over a key state alone, so that one can be driven without
// a game.
using KeyHandler = ScriptValue (*)(KeyState& keys, Args args);
struct KeyCommand {
  std::string_view name;
  KeyHandler run = nullptr;
};
// Names are compared exactly, so they must be in lower case. The handlers have to be constants,
// because game_key_commands passes them on as template arguments.
constexpr KeyCommand KEY_COMMANDS[] = {
    {"tapkey", tap_key},
    {"holdkey", mark_key<&KeyState::held_keys, true>},
    {"releasekey", mark_key<&KeyState::held_keys, false>},
    {"disablekey", mark_key<&KeyState::disabled_keys, true>},
    {"enablekey", enable_key},
    {"iskeydisabled", is_key_disabled},
    {"iskeypressed", is_key_pressed},
    {"getkeypress", nth_down<false>},
    {"getnumkeyspressed", count_down<false>},
    {"getmousebuttonpress", nth_down<true>},
    {"getnummousebuttonspressed", count_down<true>},
    {"getkeyname", get_key_name},
    {"getcontrol", get_control},
    {"getaltcontrol", get_alt_control},
    {"setcontrol", set_control_command},
    {"tapcontrol", tap_control},
    {"holdcontrol", press_control<true>},
    {"releasecontrol", press_control<false>},
    {"disablecontrol", disable_control<true>},
    {"enablecontrol", disable_control<false>},
    {"iscontroldisabled", is_control_disabled},
    {"iscontrolpressed", is_control_pressed},
};

// A key command on the game's key state.
template <KeyHandler F>
CommandResult on_game_keys(Game& game, const DispatchCall& call) {
  // The handler is a template argument, so each command becomes a plain function of its own that a
  // ModuleCommand can point to, with no handler to store.
  CoreCommandTables& core = core_command_tables(game);
  ScriptValue answer = F(core.keys, call.args);
  if constexpr (F == enable_key) {
    // EnableKey also lifts DisableKeyEx's disable of the key; a text names no key.
    if (!call.args.empty())
      if (const std::optional<double> x = value_as_number(call.args[0])) {
        // Converted to a wide integer and then range checked, so 70000 lifts nothing instead of
        // wrapping to another key. Erasing drops the key's whole entry, whatever it holds.
        const std::int64_t k = saturate_cast<std::int64_t>(*x);
        if (k >= 0 && k <= 0xFFFF) core.extended_key_disables.erase(static_cast<std::uint16_t>(k));
      }
  }
  return CommandResult{std::move(answer)};
}

// An index pack is needed because a template argument must be a constant expression, which an
// ordinary loop variable is not.
template <std::size_t... I>
constexpr std::array<ModuleCommand, sizeof...(I)> game_key_commands(std::index_sequence<I...>) {
  return {{ModuleCommand{KEY_COMMANDS[I].name, on_game_keys<KEY_COMMANDS[I].run>}...}};
}
constexpr auto COMMANDS = game_key_commands(std::make_index_sequence<std::size(KEY_COMMANDS)>{});
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);
// Fails the build when a command is added or dropped without this number being changed as well.
static_assert(PACKED.names().well_formed() && PACKED.names().size() == 22);

}  // namespace

constinit const CommandNames INPUT_COMMAND_NAMES = PACKED.names();

std::span<const ModuleCommand> input_forward_command_list() { return COMMANDS; }

std::string_view key_name(std::uint32_t code) {
  // The first row with the code wins. The parameter is wider than a code, which lets callers ask
  // for 0x10000 and get no match.
  for (const auto& [c, name] : KEY_NAMES)
    if (c == code) return name;
  return "<no key>";
}

// Runs the bare handler, so enablekey called this way clears only the disabled keys and does not
// touch the extended disables kept with the game.
std::optional<ScriptValue> call_input_command(KeyState& keys, std::string_view name, Args args) {
  for (const KeyCommand& c : KEY_COMMANDS)
    if (c.name == name) return c.run(keys, args);
  return std::nullopt;
}

CommandResult input_forward_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
