#pragma once
// Table entry 49: the JIP LN commands on physics, placement and aiming.
// Velocities, collision objects, contacts and the ground are read from the
// physics facts a hosting program may supply (`physics_table`); changes go
// into request lists for a physics layer; rays go through this thread's
// ray-cast provider.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/runs/physics_state.hpp"

namespace ziz::game {

// The table's entry.
script::CommandResult nvse_jip13_commands(Game& game, const DispatchCall& call);
// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_jip13_command_list();
extern const CommandNames NVSE_JIP13_NAMES;

// The reference's physics facts; every look-up is noted in `physics_queried`.
const PhysicsRecord* physics_record_of(Game& game, FormId reference);
// The objects whose node name matches, with their positions in the full
// object list: "*" matches all, any other name equal under ASCII case
// folding, and an unnamed object only "*".
std::vector<std::pair<std::uint64_t, CollisionObject>> collision_objects_of(Game& game, FormId reference,
                                                                          std::string_view name);
std::optional<std::pair<std::uint64_t, CollisionObject>> rigid_body_of(Game& game, FormId reference,
                                                                       std::string_view name);
// An axis 0 to 2: a number in [0, 3), the codes of X, Y, Z or x, y, z, or a
// one-letter text.
std::optional<std::uint8_t> axis_arg(std::span<const script::ScriptValue> args, std::size_t index);
// The ground's sound class of a surface material.
std::uint32_t material_class(std::uint32_t kind, std::uint32_t code);
inline constexpr std::size_t MATERIAL_CLASS_COUNT = 30;
// A form list's members, paid from the running script's steps, else the
// form alone; none when the run cannot pay.
std::optional<std::vector<FormId>> forms_or_list(Game& game, FormId form);
// A new list array: the first value when given, then n components of v.
script::ScriptValue array_with_vector(Game& game, std::optional<double> first, const std::array<float, 3>& v,
                                      std::size_t n);
// Whether the reference's base is an NPC, a creature or a leveled list of
// them (the physics commands' own test, apart from the dialogue's).
namespace jip13 {
bool is_actor_reference(const Game& game, FormId reference);
}  // namespace jip13

// Gives the actor a travel package to the target (flags bit 0: 0x2000, bit 1:
// 0x20000), taking a run-time package id unless its current run-time
// package is the same.
Result<void> travel_to_ref(Game& game, FormId actor, FormId target, std::uint32_t flags);
// Whether a run-time package id can still be taken.
Result<void> travel_handle_available(const Game& game);
inline constexpr std::uint32_t TRAVEL_PACKAGE_FIRST = 0xFE800000;
inline constexpr std::uint32_t TRAVEL_PACKAGE_END = 0xFF000000;

}  // namespace ziz::game
