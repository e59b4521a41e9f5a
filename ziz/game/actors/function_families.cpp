#include "ziz/game/actors/function_families.hpp"

namespace ziz::game {

// Each family of this folder adds its table here as it is built.
std::span<const FunctionFamily> actor_function_families() { return {}; }

}  // namespace ziz::game
