#pragma once
// The keyboard, mouse and control state that scripts see. There is no
// device here: a key is down when a script holds it, and the control
// bindings are a table of 28 controls scripts read and rebind. Made empty
// with every game and never saved.

#include <array>
#include <cstdint>
#include <set>
#include <vector>

namespace ziz::game {

inline constexpr std::size_t CONTROL_COUNT = 28;
// A mouse button n has the key code 256 + n.
inline constexpr std::uint16_t MOUSE_CODE_FIRST = 256;

// Four 16-bit words packed low to high: key present, key code, alternate
// present, alternate code (a mouse code).
struct ControlBinding {
  std::uint64_t packed = 0;
  bool has_key() const { return (packed & 0xFFFF) != 0; }
  std::uint16_t key() const { return static_cast<std::uint16_t>(packed >> 16); }
  bool has_alt() const { return ((packed >> 32) & 0xFFFF) != 0; }
  std::uint16_t alt() const { return static_cast<std::uint16_t>(packed >> 48); }
  static ControlBinding make(bool has_key, std::uint16_t key, bool has_alt, std::uint16_t alt) {
    return {std::uint64_t{has_key} | std::uint64_t{key} << 16 | std::uint64_t{has_alt} << 32 |
            std::uint64_t{alt} << 48};
  }
  friend bool operator==(const ControlBinding&, const ControlBinding&) = default;
};

struct ControlPress {
  std::uint16_t code = 0;
  bool hold = false;
  friend bool operator==(const ControlPress&, const ControlPress&) = default;
};

struct BindingChange {
  std::uint64_t control = 0;
  bool alternate = false;
  bool present = false;
  std::uint16_t code = 0;
  friend bool operator==(const BindingChange&, const BindingChange&) = default;
};

struct KeyState {
  std::vector<ControlBinding> bindings;  // empty, or all 28 once one was changed
  std::vector<std::uint16_t> tapped_keys;
  std::vector<ControlPress> control_presses;
  std::vector<BindingChange> binding_changes;
  std::set<std::uint16_t> pressed_keys;  // what a device reports; nothing here fills it
  std::set<std::uint16_t> disabled_keys;
  std::set<std::uint8_t> disabled_controls;
  std::set<std::uint16_t> held_keys;
  friend bool operator==(const KeyState&, const KeyState&) = default;
};

// The game's own binding of each control: mouse button and key scan code,
// 0xFF for none. The pad buttons of the table are read by nothing here.
struct DefaultControl {
  std::uint8_t mouse = 0xFF;
  std::uint8_t key = 0xFF;
};
inline constexpr std::array<DefaultControl, CONTROL_COUNT> DEFAULT_CONTROLS{{
    {0xFF, 0x11}, {0xFF, 0x1F}, {0xFF, 0x1E}, {0xFF, 0x20}, {0, 0xFF},    {0xFF, 0x12}, {1, 0x38},
    {0xFF, 0x13}, {0xFF, 0x1D}, {0xFF, 0x2A}, {0xFF, 0x3A}, {0xFF, 0x10}, {0xFF, 0x39}, {2, 0x21},
    {0xFF, 0x0F}, {0xFF, 0x14}, {0xFF, 0x2F}, {0xFF, 0x02}, {0xFF, 0x03}, {0xFF, 0x04}, {0xFF, 0x05},
    {0xFF, 0x06}, {0xFF, 0x07}, {0xFF, 0x08}, {0xFF, 0x09}, {0xFF, 0x3F}, {0xFF, 0x43}, {0xFF, 0x2C},
}};

inline ControlBinding default_binding(std::size_t control) {
  const DefaultControl d = DEFAULT_CONTROLS[control];
  return ControlBinding::make(d.key != 0xFF, d.key, d.mouse != 0xFF,
                              static_cast<std::uint16_t>(MOUSE_CODE_FIRST + d.mouse));
}

// The binding of a control as the game reads it; nothing beyond 27.
inline ControlBinding control_binding(const KeyState& keys, std::uint64_t control) {
  if (control >= CONTROL_COUNT) return {};
  return keys.bindings.empty() ? default_binding(control) : keys.bindings[control];
}

}  // namespace ziz::game
