#pragma once
// The animation overrides of "meshes\AnimGroupOverride": JSON files naming
// override folders and whom each applies to (a reference, a base form or a
// weapon, optionally of a named plugin), under which condition and with
// which priority. The table loads once per game, on first use; applying it
// chooses each actor's override files per view, with weighted picks kept
// while the actor's weapon and matching rows stay the same.

#include <cstddef>
#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

inline constexpr const char* ANIM_OVERRIDE_LOG = "ziz_game::nvse_anim_folders";
// The file paths the table may hold for one view, counted over every row's
// lists of that view (plain files, weighted sets and weapon-mod variants).
// An actor's file list of a view is made from its rows, so this bounds it
// too; the row that does not fit and the rows after it are left out. Rows
// share their folder's lists, and actors the lists of their rows.
inline constexpr std::size_t ANIM_OVERRIDE_FILE_LIMIT = 65536;

// Loads the table unless loaded; waits for the file-access roots.
void load_anim_overrides(Game& game);
// Adds `b` to every row that lists `a` and not `b`; rows for everyone stay.
void anim_override_table_add(Game& game, FormId a, FormId b);
// Chooses the actor's override files for both views.
void apply_anim_overrides(Game& game, FormId actor);

class AnimFileList;
// The override files the last application chose for the actor in a view
// (0 third person, 1 first person); null when it chose none.
const AnimFileList* anim_group_entry(const Game& game, FormId actor, std::uint8_t view);
// The same in the view the actor is seen in: the player's current view,
// third person for everyone else.
const AnimFileList* anim_group_entry_player(const Game& game, FormId actor);

}  // namespace ziz::game
