#pragma once
// Menu tile paths as "menuclick" event filters name them.

#include <string>
#include <string_view>

namespace ziz::game {

// One form for the ways a tile path may be written: parts between '/' or
// '\' trimmed, empty parts dropped, ASCII letters lower-cased, joined with
// '/'. A path with '#' keeps its separators: the part before the first '#'
// is trimmed and lower-cased, the part after it only trimmed.
std::string normalise_menu_click_path(std::string_view path);

}  // namespace ziz::game
