#pragma once
// Small form tests the JohnnyGuitar modules share with other callers: the
// order of faction members, the interior flag of a cell, and the skill
// magazine test.

#include <compare>
#include <cstdint>

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// NPCs before creatures, then the group byte and the order number of the
// game data's member table (forms without an entry last), then the id.
struct FactionMemberKey {
  bool creature = false;
  std::uint8_t group = 255;
  std::uint32_t order = 4294967295u;
  FormId id = 0;
  friend auto operator<=>(const FactionMemberKey&, const FactionMemberKey&) = default;
};
FactionMemberKey faction_member_sort_key(const snap::GameData& data, FormId form);

// The cell's DATA flags, overlay first, have the interior bit.
bool cell_is_interior(const Game& game, FormId cell);

// An effect of the item asks HasPerk of the Retention or the Comprehension perk.
bool is_skill_magazine(const Game& game, FormId item);

}  // namespace ziz::game
