#pragma once
// A leveled list's current contents, merged from the world's copy, the
// lists commands rewrote and the authored list with the entries commands
// appended.

#include <optional>

#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;

// The first view that holds the list: the world's (its edited copy, else
// its own list with the entries it added), the rewritten list, then the
// game data's list with the appended actors; a clone without a view of its
// own takes its source's; none when no view holds it.
std::optional<LeveledListView> leveled_list_entries(const Game& game, FormId list);

}  // namespace ziz::game
