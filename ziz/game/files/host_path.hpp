#pragma once
// The host's verdict on a path a script hands to the interface (a font
// file and the like): none, or the error text that refuses it.

#include <optional>
#include <string>
#include <string_view>

namespace ziz::game {

// The file-access settings carry no verdict hook yet, so every path passes.
std::optional<std::string> check_host_path(std::string_view path);

}  // namespace ziz::game
