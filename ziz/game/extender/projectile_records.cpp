/*
 * Reads record fields through the game's edits and copies an explosion's fields onto another form.
 * The copy reads with get_form_field and writes with set_form_field, so it changes the game's
 * field edits and not the records.
 */
#include "ziz/game/extender/projectile_records.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/gaps/record_lookups.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::optional<FormId> projectile_explosion(const Game& game, FormId projectile) {
  return record_data_form(game, projectile, clone_source(game, projectile), "explosion");
}

double record_number_field(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  std::optional<script::ScriptValue> v = get_form_field(game, form, tag, path);
  if (!v) return 0;
  // A missing field and a stored 0 give the same answer, so callers cannot tell them apart.
  return value_into_number(std::move(*v)).value_or(0);
}

void copy_explosion_fields(Game& game, FormId source, FormId target) {
  using script::ScriptValue;
  // The type is asked of the form clone_source gives, not of the source's own id.
  if (!has_record_type(game.data, clone_source(game, source), "EXPL")) return;
  // Edits are gathered here and written only at the end, so no write can change a value still to
  // be read.
  std::vector<std::pair<std::string, ScriptValue>> edits;
  for (std::string_view field : {"force", "damage", "radius", "is_radius", "radiation_level",
                                 "radiation_dissipation_time", "radiation_radius", "sound_level", "flags"}) {
    // A field without a usable value is still written, as 0. For sound_level a text is mapped too:
    // "Silent" gives 2, "Loud" gives 0.
    const std::optional<ScriptValue> v = get_form_field(game, source, "DATA", field);
    double x = 0;
    if (v && v->as_num() != nullptr) {
      x = v->as_num()->value;
    } else if (v && v->as_str() != nullptr && field == "sound_level") {
      const std::string lower = ascii_lowercase(v->as_str()->text);
      x = lower == "normal" ? 1 : lower == "silent" ? 2 : 0;
    }
    edits.emplace_back(fmt::format("DATA/{}", field), ScriptValue::num(x));
  }
  const std::pair<std::string_view, std::string_view> links[] = {
      {"DATA", "light"}, {"DATA", "sound_1"}, {"DATA", "sound_2"}, {"DATA", "impact_dataset"},
      {"INAM", ""},      {"EITM", ""},        {"MNAM", ""}};
  // An empty field leaves the slash in the key, as in "INAM/". A missing link is written as
  // reference 0.
  for (const auto& [tag, field] : links) {
    const std::optional<ScriptValue> v = get_form_field(game, source, tag, field);
    const auto* r = v ? v->as_ref() : nullptr;
    edits.emplace_back(fmt::format("{}/{}", tag, field), ScriptValue::ref(r != nullptr ? r->id : 0));
  }
  const std::optional<ScriptValue> model = get_form_field(game, source, "MODL", "");
  edits.emplace_back("MODL/", ScriptValue::str(model && model->as_str() != nullptr ? model->as_str()->text : ""));
  // Results are dropped, so one refused edit does not stop the others.
  for (auto& [key, value] : edits) (void)set_form_field(game.field_edits, target, key, std::move(value));
}

}  // namespace ziz::game
