#pragma once
// Who owns a reference or a cell, who counts as its owner, and the
// player's trespass.

#include <cstdint>
#include <optional>

#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;

// An owner (an actor base, a reference or a faction) with the faction rank
// it requires, signed as the game data holds it (0 or below asks for none);
// `via_cell` when the reference's cell owns it.
struct Ownership {
  std::optional<std::int32_t> required_rank;
  FormId owner = 0;
  bool via_cell = false;
  friend bool operator==(const Ownership&, const Ownership&) = default;
};

std::optional<std::int32_t> required_rank_of(const Game& game, FormId ref);
std::uint16_t faction_flags_of(const Game& game, FormId faction);
bool cell_is_public(const Game& game, FormId cell);
std::optional<Ownership> cell_owner(const Game& game, FormId cell);

// The reference's own owner, else its cell's.
std::optional<Ownership> reference_ownership(const Game& game, FormId ref);

// The owner itself or its base, or a member of the owning faction of at
// least the required rank.
bool counts_as_owner(const Game& game, FormId actor, const Ownership& ownership);

// The owner itself or its base, or any member of the owning faction.
bool is_owner_side(const Game& game, FormId actor, FormId owner);

// The reference's ownership unless the player counts as its owner.
std::optional<Ownership> unowned_by_player(const Game& game, FormId ref);

// The reference's owner (its own, else its cell's) unless the player is
// that owner or a member of the owning faction.
std::optional<FormId> foreign_owner(const Game& game, FormId ref);

struct Trespass {
  FormId cell = 0;
  Ownership ownership;
  friend bool operator==(const Trespass&, const Trespass&) = default;
};

// The owned, private cell the player stands in without being let in.
std::optional<Trespass> trespass_state(const Game& game);

// The player went through the door: an exterior door is remembered, and a
// door that lets him in exempts the cell he entered.
void note_door_entry(Game& game, FormId door, std::optional<FormId> destination);

// JohnnyGuitar's trespass alarm: each owner-side witness counts the crime
// and is alarmed; no line, karma or faction follows.
void send_trespass_alarm_alt(Game& game, FormId ref);

}  // namespace ziz::game
