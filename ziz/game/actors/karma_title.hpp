#pragma once
// The player's karma title as the extender's commands ask for it: the karma
// category by the four karma globals, and the title of that category at the
// player's level.

#include <optional>
#include <string>
#include <utility>

namespace ziz::game {

struct Game;
struct KarmaTitles;

// The game's table, built from "NVSE\Plugins\TTW.ini" the first time it is
// asked for (what scripts wrote in this game, else through the file-access
// roots, else the host's copy; UTF-8 when valid, else ISO-8859-1) and kept
// until a script writes or deletes that file.
const KarmaTitles& karma_titles_table(Game& game);

// (category, title): "Very Good", "Good", "Neutral", "Evil" or "Very Evil",
// and the TTW table's title, else the game setting's, else the category
// itself; none when a karma global is missing or the karma unreadable.
std::optional<std::pair<std::string, std::string>> karma_title(Game& game);

}  // namespace ziz::game
