#pragma once
// The player's karma title as the extender's commands ask for it: the karma
// category by the four karma globals, and the title of that category at the
// player's level.

#include <optional>
#include <string>
#include <utility>

namespace ziz::game {

struct Game;

// (category, title): "Very Good", "Good", "Neutral", "Evil" or "Very Evil",
// and the TTW table's title, else the game setting's, else the category
// itself; none when a karma global is missing or the karma unreadable.
std::optional<std::pair<std::string, std::string>> karma_title(Game& game);

}  // namespace ziz::game
