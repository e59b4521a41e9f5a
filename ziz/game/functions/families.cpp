#include "ziz/game/functions/families.hpp"

#include <vector>

#include "ziz/game/actors/function_families.hpp"

namespace ziz::game {

std::span<const FunctionFamily> function_families() {
  static const std::vector<FunctionFamily> all = [] {
    std::vector<FunctionFamily> v;
    for (FunctionFamily f : actor_function_families()) v.push_back(f);
    return v;
  }();
  return all;
}

}  // namespace ziz::game
