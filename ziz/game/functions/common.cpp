#include "ziz/game/functions/common.hpp"

#include "ziz/game/data/record_values.hpp"
#include "ziz/game/extender/jip_shared/form_predicates.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::optional<double> record_number(const snap::GameData& data, FormId form, std::string_view tag,
                                    std::string_view path) {
  const esm::Value* v = record_value(data, form, tag, path);
  if (v == nullptr || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

bool has_record_type(const snap::GameData& data, FormId form, std::string_view type) {
  return form_has_type(form, data, type).is;
}

bool has_any_record_type(const snap::GameData& data, FormId form) { return data.record_types.contains(form); }

}  // namespace ziz::game
