/*
 * Gathers the references in a cell, or in the square of cells around it, that match a type code.
 * collect_refs picks the centre, asks cells_around for the neighbours and passes each cell's
 * references through append_filtered. Cells near the player count as loaded and offer all their
 * references to the filter; other cells offer only persistent ones. The player is left out of the
 * result.
 */
#include "ziz/game/extender/gaps/reference_collection.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "ziz/game/actors/identity_functions.hpp"
#include "ziz/game/ai/persistence.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/cells.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

// Reaching 8 cells each way limits a search to 17 by 17, or 289 cells.
constexpr std::int64_t MAX_DEPTH = 8;
// Cells within 2 of the player's, a 5 by 5 square at most, count as loaded.
constexpr std::int64_t LOADED_DEPTH = 2;

constexpr std::array<std::string_view, 12> ITEM_TYPES{"MISC", "IMOD", "CCRD", "NOTE", "ALCH", "BOOK",
                                                      "KEYM", "AMMO", "ARMO", "WEAP", "CHIP", "CMNY"};

bool signature_is(const snap::Signature& s, std::string_view four) {
  return std::equal(s.begin(), s.end(), four.begin(), four.end(),
                    [](auto a, char b) { return static_cast<char>(a) == b; });
}

// Steps shared by both walks once a cell's references are gathered.
void append_filtered(const Game& game, const std::vector<FormId>& refs, bool loaded, std::uint64_t code,
                     std::vector<FormId>& out) {
  // The cheap tests come before the type match, which has to resolve the base form. The player is
  // dropped here even though the actor code matches it in ref_matches_type_code.
  for (FormId ref : refs) {
    if (!loaded && !is_persistent_ref(game, ref)) continue;
    if (ref == PLAYER_REF) continue;
    if (!ref_matches_type_code(game, ref, code)) continue;
    out.push_back(ref);
  }
}

}  // namespace

// The centre is always first in the result. It is the only cell when it has no worldspace or no
// place in that worldspace's grid.
std::vector<FormId> cells_around(const snap::WorldData& world, FormId centre, std::int64_t depth) {
  std::vector<FormId> out{centre};
  const auto space = world.cell_worldspaces.find(centre);
  if (space == world.cell_worldspaces.end()) return out;
  const auto grid = world.cell_grid.find(space->second);
  if (grid == world.cell_grid.end()) return out;
  // The grid is keyed by coordinates, so finding a cell's position means searching its values.
  const auto at = std::ranges::find_if(grid->second, [&](const auto& entry) { return entry.second == centre; });
  if (at == grid->second.end()) return out;
  const std::int32_t d = static_cast<std::int32_t>(std::clamp<std::int64_t>(depth, 0, MAX_DEPTH));
  const auto [x, y] = at->first;
  // Wrapping arithmetic: a square that would wrap past the grid's edge
  // leaves the centre alone.
  const auto wrap = [](std::int32_t a, std::int32_t b, bool add) {
    // Signed overflow is undefined in C++, so the sum is done unsigned, where it wraps.
    const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
    return static_cast<std::int32_t>(add ? ua + ub : ua - ub);
  };
  const std::int32_t x0 = wrap(x, d, false), x1 = wrap(x, d, true);
  const std::int32_t y0 = wrap(y, d, false), y1 = wrap(y, d, true);
  // With x = 2147483646 and d = 2, x1 wraps to -2147483648, which is below x0, so only the centre
  // is returned.
  if (x0 > x1 || y0 > y1) return out;
  // The counters are 64-bit so that the loop can step past an upper edge of 2147483647 and end.
  for (std::int64_t gx = x0; gx <= x1; ++gx)
    for (std::int64_t gy = y0; gy <= y1; ++gy) {
      const auto cell = grid->second.find({static_cast<std::int32_t>(gx), static_cast<std::int32_t>(gy)});
      if (cell != grid->second.end() && cell->second != centre) out.push_back(cell->second);
    }
  return out;
}

bool ref_matches_type_code(const Game& game, FormId reference, std::uint64_t code) {
  if (code == TYPE_CODE_ANY) return true;
  // Answered before the base lookup, so the player counts as an actor whatever its base resolves
  // to.
  if (code == TYPE_CODE_ACTORS && reference == PLAYER_REF) return true;
  const std::optional<FormId> base = resolve_form_id(game, reference);
  if (!base) return false;
  const std::optional<snap::Signature> s = sim::form_signature(*game.sim.sim, *base);
  if (!s) return false;
  if (code == TYPE_CODE_ACTORS) return signature_is(*s, "NPC_") || signature_is(*s, "CREA");
  if (code == TYPE_CODE_ITEMS)
    return std::ranges::any_of(ITEM_TYPES, [&](std::string_view t) { return signature_is(*s, t); });
  // Any other code is compared with a 16-bit form type number, so a larger code matches nothing.
  const std::optional<std::uint16_t> number = form_type_number(*s);
  return number && *number == code;
}

std::vector<FormId> collect_refs(const Game& game, bool has_cell, FormId cell, std::uint64_t type_code,
                                 std::int64_t depth, bool include_taken) {
  // Without a given cell the search centres on the player's, and with neither there is nothing to
  // search. A given cell still works when the player has none, but then no cell counts as loaded
  // and only persistent references are kept.
  const std::optional<FormId> player_cell = reference_cell(game, PLAYER_REF);
  if (!has_cell && !player_cell) return {};
  std::vector<FormId> loaded;
  if (player_cell) loaded = cells_around(*game.sim.world_data, *player_cell, LOADED_DEPTH);
  const auto is_loaded = [&](FormId c) { return std::ranges::find(loaded, c) != loaded.end(); };
  const FormId centre = has_cell ? cell : *player_cell;

  std::vector<FormId> out;
  const std::vector<FormId> cells =
      depth > 0 ? cells_around(*game.sim.world_data, centre, depth) : std::vector<FormId>{centre};
  if (cells.size() <= 1) {
    append_filtered(game, cell_references(game, centre, include_taken), is_loaded(centre), type_code, out);
    return out;
  }
  // References come out cell by cell, with the centre's first, and each cell is judged loaded or
  // not by itself.
  for (FormId c : cells) append_filtered(game, cell_references(game, c, include_taken), is_loaded(c), type_code, out);
  return out;
}

}  // namespace ziz::game
