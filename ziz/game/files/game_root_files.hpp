#pragma once
// Removing a file that scripts wrote below the game folder.

#include <string_view>

namespace ziz::game {

struct ModFileState;

// Removes a game-root file from the store and from the write folder's
// GameRoot; the game folder's own files are never touched. True when a
// file was removed.
bool delete_game_root_file(ModFileState& state, std::string_view path);

}  // namespace ziz::game
