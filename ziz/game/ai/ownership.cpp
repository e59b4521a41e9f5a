/*
 * Answers who owns a reference or a cell by asking sources in order: overrides set during play,
 * then live state or `game.forms`, then the loaded records. reference_ownership falls back to
 * cell_owner, and two membership tests sit on top of both: counts_as_owner honours the required
 * rank, is_owner_side ignores it. note_door_entry and trespass_state share `entered_cell`, so the
 * first has to run at each door passage for the exemption to follow the player. The alarm uses the
 * same ownership answers and writes them into the player's crime records.
 */
#include "ziz/game/ai/ownership.hpp"

#include <vector>

#include "ziz/game/ai/crime.hpp"
#include "ziz/game/ai/crime_state.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

const snap::PlacedRef* placed(const Game& game, FormId ref) {
  return game.sim.world_data != nullptr ? game.sim.world_data->placed_ref(ref) : nullptr;
}

bool is_faction(const Game& game, FormId form) {
  auto it = game.data.record_types.find(form);
  return it != game.data.record_types.end() && it->second == snap::Signature{'F', 'A', 'C', 'T'};
}

// The owner itself, or the base it was made from.
bool is_owner_itself(const Game& game, FormId actor, FormId owner) {
  if (owner == actor) return true;
  // The player's base is the constant PLAYER_BASE; other actors go through resolve_form_id, and
  // one that does not resolve can match only by its own id.
  const std::optional<FormId> base = actor == PLAYER_REF ? std::optional<FormId>(PLAYER_BASE) : resolve_form_id(game, actor);
  return base && *base == owner;
}

bool is_exterior(const Game& game, FormId cell) {
  return game.sim.world_data != nullptr && sim::cell_worldspace(*game.sim.world_data, cell).has_value();
}

}  // namespace

// An override wins over the loaded value. Stored bits 0xFFFFFFFF come back as -1, which
// counts_as_owner treats as asking for no rank.
std::optional<std::int32_t> required_rank_of(const Game& game, FormId ref) {
  // The map keeps the rank's 32 bits; the rank itself is signed.
  if (auto it = game.owning_rank_overrides.find(ref); it != game.owning_rank_overrides.end())
    return static_cast<std::int32_t>(it->second);
  if (auto it = game.data.ownership_values.find(ref); it != game.data.ownership_values.end()) return it->second;
  return std::nullopt;
}

// A faction found in neither map reads as 0, the same as one with no flags set.
std::uint16_t faction_flags_of(const Game& game, FormId faction) {
  if (auto it = game.forms.faction_flags.find(faction); it != game.forms.faction_flags.end()) return it->second;
  if (auto it = game.data.faction_flags.find(faction); it != game.data.faction_flags.end()) return it->second;
  return 0;
}

bool cell_is_public(const Game& game, FormId cell) {
  // An entry here decides either way: a stored false hides a public flag in the cell's record.
  if (auto it = game.forms.public_cells.find(cell); it != game.forms.public_cells.end()) return it->second;
  // The cell record's public flag, sharing the record with its owner and rank.
  auto record = game.data.cell_ownership.find(cell);
  return record != game.data.cell_ownership.end() && record->second.flag_a;
}

std::optional<Ownership> cell_owner(const Game& game, FormId cell) {
  // An owner set during play replaces the cell's whole ownership.
  if (auto it = game.owner_overrides.find(cell); it != game.owner_overrides.end())
    return it->second ? std::optional(Ownership{std::nullopt, *it->second, true}) : std::nullopt;
  // An owner found here, like an override, carries no required rank, so rank 0 is enough when that
  // owner is a faction.
  if (auto it = game.forms.cell_owners.find(cell); it != game.forms.cell_owners.end())
    return Ownership{std::nullopt, it->second, true};
  // The cell's record: its owner, then the faction rank it asks for.
  if (auto it = game.data.cell_ownership.find(cell); it != game.data.cell_ownership.end() && it->second.number) {
    return Ownership{it->second.signed_number, *it->second.number, true};
  }
  return std::nullopt;
}

std::optional<Ownership> reference_ownership(const Game& game, FormId ref) {
  std::optional<FormId> owner;
  std::optional<FormId> cell;
  const sim::RefState* live = game.sim.live_ref(ref);
  const snap::PlacedRef* p = placed(game, ref);
  // The first source that knows the reference decides, even when it holds no owner: an empty
  // override hides the live and placed owners and sends the lookup on to the cell.
  if (auto it = game.owner_overrides.find(ref); it != game.owner_overrides.end()) owner = it->second;
  else if (live != nullptr) owner = live->extra.owner;
  else if (p != nullptr) owner = p->owner();
  if (owner) return Ownership{required_rank_of(game, ref), *owner, false};
  // Without a placement record the cell is not consulted, even when the reference is live.
  if (p == nullptr) return std::nullopt;
  // The live cell comes first, so a reference that has moved takes the ownership of the cell it is
  // in now.
  cell = live != nullptr && live->cell ? live->cell : p->cell();
  return cell ? cell_owner(game, *cell) : std::nullopt;
}

bool counts_as_owner(const Game& game, FormId actor, const Ownership& ownership) {
  if (is_owner_itself(game, actor, ownership.owner)) return true;
  if (!is_faction(game, ownership.owner)) return false;
  // A missing or negative requirement becomes 0, so a negative faction_rank_of answer fails in
  // each case. With 2 required, rank 1 fails and rank 2 passes.
  const std::int64_t required = ownership.required_rank && *ownership.required_rank > 0 ? *ownership.required_rank : 0;
  return faction_rank_of(game, actor, ownership.owner) >= required;
}

bool is_owner_side(const Game& game, FormId actor, FormId owner) {
  if (is_owner_itself(game, actor, owner)) return true;
  return is_faction(game, owner) && faction_rank_of(game, actor, owner) >= 0;
}

std::optional<Ownership> unowned_by_player(const Game& game, FormId ref) {
  std::optional<Ownership> o = reference_ownership(game, ref);
  if (!o || counts_as_owner(game, PLAYER_REF, *o)) return std::nullopt;
  return o;
}

std::optional<FormId> foreign_owner(const Game& game, FormId ref) {
  const std::optional<Ownership> o = reference_ownership(game, ref);
  // A player ranked too low in the owning faction gets no answer here, while unowned_by_player
  // still reports the same reference.
  if (!o || is_owner_side(game, PLAYER_REF, o->owner)) return std::nullopt;
  return o->owner;
}

std::optional<Trespass> trespass_state(const Game& game) {
  std::optional<FormId> cell;
  if (const sim::RefState* live = game.sim.live_ref(PLAYER_REF)) cell = live->cell;
  else if (const snap::PlacedRef* p = placed(game, PLAYER_REF)) cell = p->cell();
  // `cell` is known to be set when it is compared, so an empty `entered_cell` cannot match it.
  if (!cell || game.entered_cell == cell) return std::nullopt;
  const std::optional<Ownership> ownership = cell_owner(game, *cell);
  if (!ownership || cell_is_public(game, *cell) || counts_as_owner(game, PLAYER_REF, *ownership)) return std::nullopt;
  return Trespass{*cell, *ownership};
}

void note_door_entry(Game& game, FormId door, std::optional<FormId> destination) {
  std::optional<FormId> door_cell;
  const snap::PlacedRef* p = placed(game, door);
  if (const sim::RefState* live = game.sim.live_ref(door)) door_cell = live->cell;
  else if (p != nullptr) door_cell = p->cell();
  if (door_cell && is_exterior(game, *door_cell)) game.last_exterior_door = door;
  // The permission is the flag on the door's placed teleport data; a door without a placement
  // record or a destination grants none.
  const bool permitted = destination && p != nullptr && p->extras->teleport && p->extras->teleport->flag;
  // Going through a door that grants nothing clears the exemption left by an earlier one.
  game.entered_cell = permitted ? destination : std::nullopt;
  if (permitted) game.crime_log.emplace_back(DoorEntry{door, *destination});
}

void send_trespass_alarm_alt(Game& game, FormId ref) {
  const std::optional<Ownership> ownership = unowned_by_player(game, ref);
  if (!ownership) return;
  const double today = game_days_passed(game).value_or(0.0);
  for (FormId w : crime_witnesses(game)) {
    // Witnesses outside the owner's side are passed over, so their counts stay as they were.
    if (!is_owner_side(game, w, ownership->owner)) continue;
    ++game.player.crime_counts[w].first;
    game.last_crime_victim = w;
    game.player.crime_enemy_since.insert_or_assign(w, today);
    // The count and the day are renewed at each alarm, but the crime is logged only when the
    // witness first becomes an enemy.
    if (game.player.crime_enemies.insert(w).second)
      game.crime_log.emplace_back(CrimeRecord{{w}, {w}, ownership->owner, CrimeKind::Trespass});
  }
}

}  // namespace ziz::game
