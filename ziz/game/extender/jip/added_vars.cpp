#include "ziz/game/extender/jip/added_vars.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::optional<std::uint16_t> added_script_variable(const Game& game, FormId script, std::string_view name) {
  auto it = game.jip10.added_vars.find(script);
  if (it == game.jip10.added_vars.end()) return std::nullopt;
  const auto& names = it->second;
  for (std::size_t i = 0; i < names.size() && i < 0x8000; ++i)
    if (iequals(names[i], name)) return static_cast<std::uint16_t>(0x8000 + i);
  return std::nullopt;
}

}  // namespace ziz::game
