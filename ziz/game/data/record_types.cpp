/*
 * Looks up a form's type by its exact id and copies the stored bytes into a string; unlisted ids
 * give none.
 */
#include "ziz/game/data/record_types.hpp"

#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::optional<std::string> record_type(const snap::GameData& data, FormId id) {
  if (data.record_types.empty()) return std::nullopt;
  auto it = data.record_types.find(id);
  if (it == data.record_types.end()) return std::nullopt;
  return std::string(it->second.begin(), it->second.end());
}

}  // namespace ziz::game
