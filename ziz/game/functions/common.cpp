#include "ziz/game/functions/common.hpp"

#include "ziz/game/data/record_values.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::optional<double> record_number(const snap::GameData& data, FormId form, std::string_view tag,
                                    std::string_view path) {
  const esm::Value* v = record_value(data, form, tag, path);
  if (v == nullptr || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

bool has_record_type(const snap::GameData& data, FormId form, std::string_view type) {
  auto it = data.record_types.find(form);
  if (it == data.record_types.end() || type.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (it->second[i] != static_cast<std::uint8_t>(type[i])) return false;
  return true;
}

bool has_any_record_type(const snap::GameData& data, FormId form) { return data.record_types.contains(form); }

}  // namespace ziz::game
