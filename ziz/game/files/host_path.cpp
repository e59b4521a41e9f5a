/*
 * Returns none, the passing verdict, whatever path it is given.
 */
#include "ziz/game/files/host_path.hpp"

namespace ziz::game {

std::optional<std::string> check_host_path(std::string_view) { return std::nullopt; }

}  // namespace ziz::game
