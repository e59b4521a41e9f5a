#pragma once
// Small tests on forms and actors that the gap-filler commands share with
// the JIP LN and JohnnyGuitar modules.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// An ingestible with at least one effect whose every base effect is a known
// magic effect carrying both poison bits (values 1 and 4) of its flag word.
bool ingestible_is_poison(const Game& game, FormId item);

// The actor fights the target: its combat target, or a target of its
// combat state while it is in combat.
bool in_combat_with(const Game& game, FormId actor, FormId target);

// A menu given is answered as is. Without one, the pause menu (1013) when it
// is the open or the pending menu, or the base menu outside loading and the
// player's VATS targeting; else none.
std::optional<std::uint16_t> menu_mode_or_pause(std::optional<std::uint16_t> menu, const Game& game);

}  // namespace ziz::game
