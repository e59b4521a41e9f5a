#pragma once
// Small questions on the game state that many game operations share:
// script variables, enabled references, display names and the co-op slot
// order.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "ziz/game/state/saved_player.hpp"
#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;

// The stored value of a script instance's variable; the number 0 when the
// owner has no instance or the instance no such variable.
ScriptVarValue find_script_var(const Game& game, const InstanceOwner& owner, std::uint16_t index);

// The live reference's cell, else the placed reference's; never makes the
// reference live.
std::optional<FormId> current_cell(const Game& game, FormId reference);
// Whether the reference's current cell is loaded.
bool in_loaded_cell(const Game& game, FormId reference);

// False for a live reference marked deleted and for one the world cannot
// tell (an unknown id).
bool ref_is_enabled(const Game& game, FormId ref);

// The player's level: the level the game set, else the world's.
std::int64_t player_level(const Game& game);

// A name given at run time, else a name set by script, else the full name of
// the form (or of the form it was instanced from); "<no name>" for a
// nameless static, else empty. References are named by their base.
std::string form_display_name(const Game& game, FormId form);

// The references that stand in the cells: the game data's placed
// references of each cell that the world has not moved away, then the
// world's live references now there; each once, cell by cell.
std::vector<FormId> references_in_cells(const Game& game, const FormSet& cells);


inline constexpr std::uint8_t COOP_SLOT_FIRST = 2;
inline constexpr std::uint8_t COOP_SLOT_LAST = 4;

struct CoopSlotError {
  bool duplicate = false;
  std::uint8_t slot = 0;
  friend bool operator==(const CoopSlotError&, const CoopSlotError&) = default;
};

// The co-op partners ordered by slot; every slot from 2 to 4, none twice.
[[nodiscard]]
std::expected<std::vector<CoopPartner>, CoopSlotError> sort_coop_players(std::vector<CoopPartner> players);

// "0x" and eight upper-case hexadecimal digits, as messages write ids.
std::string hex_id(FormId id);

}  // namespace ziz::game
