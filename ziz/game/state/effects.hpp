#pragma once
// Active magic effects, and two reference queries of the load and
// activation code.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

inline constexpr std::uint16_t BLOCK_SCRIPT_EFFECT_FINISH = 18;
inline constexpr std::uint16_t BLOCK_SCRIPT_EFFECT_UPDATE = 19;

// Ends an effect instance: its ScriptEffectFinish block (when asked and
// the effect is active), its actor-value change undone, its script
// instance gone. The last chem effect on the player may apply the item's
// wearing-off modifier.
void remove_active_effect(Game& game, std::uint32_t effect_id, bool run_finish);

// Runs a block of a script effect for one instance, with the seconds that
// ScriptEffectElapsedSeconds reads; `hint` is the effect's likely position.
void run_effect_block(Game& game, std::uint32_t effect_id, std::optional<std::size_t> hint,
                      std::uint16_t block_type, double seconds);

// Casts a magic item with plain multipliers; the ids of the effects it made.
std::vector<std::uint32_t> cast_magic_item(Game& game, FormId item, FormId caster, FormId target);

// Whether the reference's base takes its data from templates: an unscripted
// actor base with a template and template flags, or a leveled actor list.
bool ref_base_is_template_actor(const Game& game, FormId reference);

// The actors placed in the cells or moved at run time whose current cell is
// one of them and that the world has not removed, ascending.
std::vector<FormId> actors_in_cells(const Game& game, const std::set<FormId>& cells);

}  // namespace ziz::game
