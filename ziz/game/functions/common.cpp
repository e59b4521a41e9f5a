/*
 * Answers questions about a form's record type: one asks the form predicates and keeps their yes
 * or no, the other looks for an entry.
 */
#include "ziz/game/functions/common.hpp"

#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

bool has_record_type(const snap::GameData& data, FormId form, std::string_view type) {
  return form_has_type(form, data, type).is;
}

bool has_any_record_type(const snap::GameData& data, FormId form) { return data.record_types.contains(form); }

}  // namespace ziz::game
