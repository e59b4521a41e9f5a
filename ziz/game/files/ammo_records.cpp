/*
 * Builds an ammunition's effects in two stages: first the list of effect ids, then the type,
 * operation and value of each. The ids come from a script's edited list if there is one, else from
 * the record. Field values may be numbers or names, and whatever cannot be read becomes 0 rather
 * than an error.
 */
#include "ziz/game/files/ammo_records.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/extender/jip_shared/form_id_text.hpp"
#include "ziz/game/extender/jip_shared/form_predicates.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {


// A "DATA" code: a number truncated into 0..255, or the name of one.
std::uint8_t code_of(const std::optional<script::ScriptValue>& v, std::initializer_list<std::string_view> names) {
  // A missing field, a negative or non-finite number and an unknown name all give 0, the same code
  // as the first name. Otherwise 2.9 gives 2 and 300 gives 255.
  if (!v) return 0;
  if (const auto* n = v->as_num()) {
    if (!std::isfinite(n->value) || n->value < 0) return 0;
    return static_cast<std::uint8_t>(std::min(std::trunc(n->value), 255.0));
  }
  if (const auto* s = v->as_str()) {
    const std::string lower = ascii_lowercase(s->text);
    std::uint8_t i = 0;
    // The code is the name's position, so the lists passed in must keep their order and be in
    // lower case: "Subtract" gives 2.
    for (std::string_view name : names) {
      if (lower == name) return i;
      ++i;
    }
  }
  return 0;
}

}  // namespace

std::vector<FormId> ammo_effect_list(const Game& game, FormId ammo) {
  // The edit is looked up under the ammunition's own id, before the clone rule, and an empty
  // edited list still hides the record's entries.
  if (const ExtenderModuleState* state = module_state_if(game))
    if (auto it = state->jip_edits.ammo_effect_edits.find(ammo); it != state->jip_edits.ammo_effect_edits.end())
      return it->second;
  std::vector<FormId> out;
  for (const esm::Value* v : record_values(game.data, clone_source(game, ammo), "RCIL")) {
    if (v == nullptr || !v->is_string()) continue;
    if (const std::optional<FormId> id = form_id_of_text(v->get_ref<const std::string&>())) out.push_back(*id);
  }
  return out;
}

std::vector<AmmoEffect> ammo_effects(const Game& game, FormId ammo) {
  std::vector<AmmoEffect> out;
  for (FormId effect : ammo_effect_list(game, ammo)) {
    if (!is_ammo_effect_form(effect, game).is) continue;
    AmmoEffect e;
    e.form = effect;
    e.type = code_of(get_form_field(game, effect, "DATA", "type"),
                     {"damage mod", "dr mod", "dt mod", "spread mod", "weapon condition mod", "fatigue mod"});
    e.operation = code_of(get_form_field(game, effect, "DATA", "operation"), {"add", "multiply", "subtract"});
    // NaN fails the comparison too, so it leaves the value at 0 like a number that is too large.
    if (const std::optional<script::ScriptValue> v = get_form_field(game, effect, "DATA", "value"))
      // Below 2^128 - 2^103 the value rounds to a finite float.
      if (const auto* n = v->as_num(); n != nullptr && std::fabs(n->value) < 0x1.ffffffp127)
        e.value = static_cast<float>(n->value);
    out.push_back(e);
  }
  return out;
}

}  // namespace ziz::game
