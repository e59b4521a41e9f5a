#pragma once
// Small tests on forms and actors that the gap-filler commands share with
// the JIP LN and JohnnyGuitar modules.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The base-effect flag bits (values 1 and 4) that mark a poison's effects.
inline constexpr std::uint32_t POISON_EFFECT_FLAGS = 0x1 | 0x4;

// An ingestible with at least one effect whose every base effect is a known
// magic effect carrying both poison bits of its flag word. A temporary clone
// is judged by its source's ingestible data and effects; the flag word and
// the effect list are the running game's, so SetBaseEffectFlag and the
// effect edits count.
bool ingestible_is_poison(const Game& game, FormId item);

// A form that can be carried: a record type with an inventory form type, or
// an item mod, a caravan card, a casino chip or caps, by the id's own record
// type: a clone is in no form-type map and is no item here.
bool is_item_form(const Game& game, FormId form);

// The actor fights the target: its combat target, or a target of its
// combat state while it is in combat.
bool in_combat_with(const Game& game, FormId actor, FormId target);

// A menu given is answered as is. Without one, the pause menu (1013) when it
// is the open or the pending menu, or the base menu outside loading and the
// player's VATS targeting; else none.
std::optional<std::uint16_t> menu_mode_or_pause(std::optional<std::uint16_t> menu, const Game& game);

}  // namespace ziz::game
