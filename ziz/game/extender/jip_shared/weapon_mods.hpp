#pragma once
// Whether a weapon, or the weapon stack an actor holds, has a mod of an
// effect. A weapon names the mod item of slot n (1-3) in WMI<n> and its
// effect code in DNAM effect_mod<n>; a stack's installed mods are a byte,
// bit n-1 for slot n. Both fields are read through the edit overlay.

#include <cstdint>
#include <span>
#include <string_view>

#include "ziz/sim/world/errors.hpp"

namespace ziz::sim {
struct Inventory;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The slot has a mod item whose effect is the value cut toward zero.
bool weapon_slot_has_mod_type(const Game& game, FormId weapon, double effect, std::uint32_t slot);
struct ModSlot {
  bool found = false;
  std::uint32_t slot = 0;
  friend bool operator==(const ModSlot&, const ModSlot&) = default;
};
// The first of slots 1, 2, 3 that has such a mod.
ModSlot weapon_has_mod_type(const Game& game, double effect, FormId weapon);
// An installed mod of the slots first..last with the effect; the mod items
// are not looked at.
bool installed_mod_has_type(std::uint8_t installed, const Game& game, FormId weapon, double effect,
                            std::uint32_t first, std::uint32_t last);
// An installed mod of the slot whose effect name ("Silence", "Increase
// Zoom", "Suppressor", or a text stored in its place) is one of the names,
// byte for byte.
bool installed_mod_name_in(std::uint8_t installed, const Game& game, FormId weapon,
                           std::span<const std::string_view> names, std::uint32_t slot);
bool any_installed_mod_name_in(std::uint8_t installed, const Game& game, FormId weapon,
                               std::span<const std::string_view> names);
// The installed mods of the item's first equipped stack; 0 when the
// inventory could not be had, or no stack of the item is equipped.
std::uint8_t equipped_stack_mod_flags(const sim::SimResult<sim::Inventory*>& inventory, FormId item);

}  // namespace ziz::game
