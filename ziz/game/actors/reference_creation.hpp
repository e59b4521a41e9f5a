#pragma once
// References made during play on behalf of scripts: placing a base next to
// a reference or under the crosshair, and dropping items out of an
// inventory; and the registration every new reference goes through.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "ziz/base/result.hpp"
#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// One call places at most this many references of a base that does not
// stack; a saved world keeps every one of them.
inline constexpr std::int32_t MAX_REFS_PER_PLACE = 65536;
// The bound of one call on references that hold one unit each: a count past
// MAX_REFS_PER_PLACE fails with the text that names `function`.
Result<void> within_refs_per_place(const Game& game, FormId base, std::uint64_t count, std::string_view function);
// How one call places `count` of `base`: (references, count in each). An
// inventory item is one reference holding the whole count; anything else
// one reference per unit, so a count past the bound is refused whole.
Result<std::pair<std::int32_t, std::int32_t>> creations(const Game& game, FormId base, std::int32_t count,
                                                        std::string_view function);

// Each reference a call makes costs the running script one step of its
// budget, as a statement does: false, with nothing charged and the run
// ending at its next step, when the references would pass what is left.
bool pay_for_references(Game& game, std::uint64_t references);

// One new reference of `base` (a temporary clone through its source); the
// caller registers it with `on_reference_created`.
Result<FormId> place_at_me(Game& game, FormId base, std::optional<FormId> cell, std::array<float, 3> pos,
                           std::array<float, 3> rot, std::int32_t count);

// The inventory of the base that supplies it, the creation event, and the
// reference's script and OnLoad. Nothing for an id that is not live.
void on_reference_created(Game& game, FormId reference);

FunctionFamily reference_creation_functions();

}  // namespace ziz::game
