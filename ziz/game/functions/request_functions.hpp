#pragma once
// The requests scripts leave for the menus and the host of the game.

#include <optional>
#include <string>
#include <string_view>

namespace ziz::game {

// The path of a video file under the game's Data folder, with "\" between
// its parts, from the name a script gives ("intro.bik" gives
// "video\intro.bik"); none when the name leaves the Data folder or names no
// file.
std::optional<std::string> video_path(std::string_view name);

}  // namespace ziz::game
