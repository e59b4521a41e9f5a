#include "ziz/game/extender/jip/added_vars.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::optional<std::uint16_t> added_script_variable(const Game& game, FormId script, std::string_view name) {
  auto it = game.jip10.added_vars.find(script);
  if (it == game.jip10.added_vars.end()) return std::nullopt;
  const auto& names = it->second;
  // A removed variable leaves its name empty in place: nothing finds it.
  if (name.empty()) return std::nullopt;
  for (std::size_t i = 0; i < names.size() && i < 0x8000; ++i)
    if (iequals(names[i], name)) return static_cast<std::uint16_t>(0x8000 + i);
  return std::nullopt;
}

AddedVarIndex::AddedVarIndex(std::span<const std::string> names) {
  for (std::size_t i = 0; i < names.size() && i < 0x8000; ++i) add(names[i], i);
}

std::optional<std::uint16_t> AddedVarIndex::find(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  const auto it = by_name_.find(ascii_lowercase(name));
  if (it == by_name_.end()) return std::nullopt;
  return it->second;
}

std::uint16_t AddedVarIndex::add(std::string_view name, std::size_t position) {
  const auto index = static_cast<std::uint16_t>(0x8000 + position);
  if (name.empty()) return index;
  // The first of names equal but for case answers, as the scan finds it.
  return by_name_.try_emplace(ascii_lowercase(name), index).first->second;
}

}  // namespace ziz::game
