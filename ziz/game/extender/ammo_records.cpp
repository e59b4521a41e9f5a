/*
 * Turns ammunition and ammo effect records into plain structs, with script edits laid over the
 * record and odd values forced into each field's range. Type checks and effect lists go through
 * clone_source, since a clone has no record of its own, while edits, playable state and script
 * lists are looked up under the form's own id. ammo_effect_list gives the ids, ammo_effects turns
 * them into effects, and apply_ammo_effects runs a number through those. copy_ammo_fields writes
 * the same decoded values onto a clone, so later edits of the source do not reach it.
 */
#include "ziz/game/extender/ammo_records.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/files/form_id_text.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/runs/record_ops.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {


// A "DATA" code: a number truncated into 0..255, or the name of one.
std::uint8_t code_of(const std::optional<script::ScriptValue>& v, std::initializer_list<std::string_view> names) {
  if (!v) return 0;
  if (const auto* n = v->as_num()) {
    // Out-of-range numbers stop at the ends: 300 gives 255 and -1 gives 0.
    return finite_cast_or<std::uint8_t>(n->value, 0);
  }
  if (const auto* s = v->as_str()) {
    const std::string lower = ascii_lowercase(s->text);
    std::uint8_t i = 0;
    // The position in the list is the code, so "dt mod" gives 2 and reordering the names would
    // change codes. They must be lower case to match.
    for (std::string_view name : names) {
      if (lower == name) return i;
      ++i;
    }
  }
  // An unknown name or a reference cannot be told from the first code.
  return 0;
}

constexpr std::uint8_t NOT_PLAYABLE = 2;

// Below 2^128 - 2^103 a number rounds to a finite float; anything else reads 0.
float field_float(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  const std::optional<double> x = form_field_plain_number(game, form, tag, path);
  // The bound lies half a step above the largest float; past it the cast gives no finite value. So
  // 1e300 reads 0 here, while field_i32 below stops at the end of its range: 4e12 reads
  // 2147483647.
  return x && std::isfinite(*x) && std::fabs(*x) < 0x1.ffffffp127 ? static_cast<float>(*x) : 0.0f;
}

std::int32_t field_i32(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  const std::optional<double> x = form_field_plain_number(game, form, tag, path);
  return x && std::isfinite(*x) ? saturate_cast<std::int32_t>(*x) : 0;
}

std::optional<FormId> field_ref(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  const std::optional<script::ScriptValue> v = get_form_field(game, form, tag, path);
  const auto* r = v ? v->as_ref() : nullptr;
  // The null reference counts as no form, so a script that stores it clears the field.
  if (r == nullptr || r->id == 0) return std::nullopt;
  return r->id;
}

std::optional<std::string> field_text(const Game& game, FormId form, std::string_view tag) {
  std::optional<script::ScriptValue> v = get_form_field(game, form, tag, "");
  const auto* t = v ? v->as_str() : nullptr;
  if (t == nullptr) return std::nullopt;
  return t->text;
}

}  // namespace

std::vector<FormId> ammo_effect_list(const Game& game, FormId ammo) {
  // A script's list replaces the record's entries as a whole: one emptied by removals stays empty
  // and does not bring them back.
  if (const GapsState* m = game.modules.find<GapsState>())
    if (auto it = m->ammo_effect_lists.find(ammo); it != m->ammo_effect_lists.end()) return it->second;
  std::vector<FormId> out;
  for (const esm::Value* v : record_values(game.data, clone_source(game, ammo), "RCIL")) {
    if (v == nullptr || !v->is_string()) continue;
    // Text that is no form id is skipped. The form's type is not checked here, so the list may
    // hold forms that are no ammo effect; ammo_effects drops those.
    if (const std::optional<FormId> id = form_id_of_text(v->get_ref<const std::string&>())) out.push_back(*id);
  }
  return out;
}

std::optional<AmmoEffect> ammo_effect_info(const Game& game, FormId effect) {
  // Only the type check uses the source's id. The reads below pass the form itself, so a clone's
  // own edits count.
  if (!has_record_type(game.data, clone_source(game, effect), "AMEF")) return std::nullopt;
  AmmoEffect e;
  e.form = effect;
  e.type = code_of(get_form_field(game, effect, "DATA", "type"),
                   {"damage mod", "dr mod", "dt mod", "spread mod", "weapon condition mod", "fatigue mod"});
  e.operation = code_of(get_form_field(game, effect, "DATA", "operation"), {"add", "multiply", "subtract"});
  e.value = field_float(game, effect, "DATA", "value");
  return e;
}

std::vector<AmmoEffect> ammo_effects(const Game& game, FormId ammo) {
  std::vector<AmmoEffect> out;
  for (FormId effect : ammo_effect_list(game, ammo))
    if (std::optional<AmmoEffect> e = ammo_effect_info(game, effect)) out.push_back(*e);
  return out;
}

std::optional<AmmoInfo> ammo_info(const Game& game, FormId ammo) {
  if (!has_record_type(game.data, clone_source(game, ammo), "AMMO")) return std::nullopt;
  AmmoInfo a;
  const std::optional<double> flags = form_field_plain_number(game, ammo, "DATA", "flags");
  // Saturating first keeps the conversion defined for negative and huge numbers; the mask then
  // takes the low byte, so 259 gives 3 and -5 gives 0.
  a.flags = flags && std::isfinite(*flags) ? static_cast<std::uint8_t>(saturate_cast<std::uint64_t>(*flags) & 0xFF) : 0;
  // An entry in the playable map beats the record's flag: with flags 3, true gives 1 and false
  // gives 3. The other bits stay.
  if (auto it = game.playable.find(ammo); it != game.playable.end())
    a.flags = it->second ? static_cast<std::uint8_t>(a.flags & ~NOT_PLAYABLE) : static_cast<std::uint8_t>(a.flags | NOT_PLAYABLE);
  a.value = field_i32(game, ammo, "DATA", "value");
  const std::optional<double> clip = form_field_plain_number(game, ammo, "DATA", "clip_rounds");
  // The low byte again, not a cap: 300 rounds become 44.
  a.clip_rounds = clip ? static_cast<std::uint8_t>(saturate_cast<std::uint64_t>(*clip) & 0xFF) : 0;
  a.projectiles_per_shot = field_i32(game, ammo, "DAT2", "projectiles_per_shot");
  a.speed = field_float(game, ammo, "DATA", "speed");
  a.projectile = field_ref(game, ammo, "DAT2", "projectile");
  a.weight = field_float(game, ammo, "DAT2", "weight");
  a.consumed_ammo = field_ref(game, ammo, "DAT2", "consumed_ammo");
  a.consumed_percentage = field_float(game, ammo, "DAT2", "consumed_percentage");
  a.effects = ammo_effect_list(game, ammo);
  // The name as the game shows it: a script's SetName before the record's FULL.
  a.full_name = esm_field_path(game, ammo, "FULL");
  a.short_name = field_text(game, ammo, "ONAM");
  a.abbreviation = field_text(game, ammo, "QNAM");
  return a;
}

double apply_ammo_effects(const Game& game, FormId ammo, std::uint8_t type, double x) {
  // List order counts: adding 2 and then tripling turns 1 into 9, the other way round into 5. An
  // operation above 2 changes nothing.
  for (const AmmoEffect& e : ammo_effects(game, ammo)) {
    if (e.type != type) continue;
    const double v = static_cast<double>(e.value);
    if (e.operation == 0) x += v;
    else if (e.operation == 1) x *= v;
    else if (e.operation == 2) x -= v;
  }
  return x;
}

void copy_ammo_fields(Game& game, FormId source, FormId target) {
  using script::ScriptValue;
  const auto put = [&](std::string_view key, ScriptValue v) { (void)set_form_field(game.field_edits, target, key, std::move(v)); };
  // No form is both types, so an effect ends here; the names, weight and list below concern
  // ammunition only.
  if (const std::optional<AmmoEffect> e = ammo_effect_info(game, source)) {
    put("DATA/type", ScriptValue::num(e->type));
    put("DATA/operation", ScriptValue::num(e->operation));
    put("DATA/value", ScriptValue::num(e->value));
    return;
  }
  const std::optional<AmmoInfo> a = ammo_info(game, source);
  if (!a) return;
  put("DATA/speed", ScriptValue::num(a->speed));
  put("DATA/flags", ScriptValue::num(a->flags));
  put("DATA/value", ScriptValue::num(a->value));
  put("DATA/clip_rounds", ScriptValue::num(a->clip_rounds));
  put("DAT2/projectiles_per_shot", ScriptValue::num(a->projectiles_per_shot));
  // A missing form is written as null, not left out. Otherwise a projectile that a script cleared
  // on the source would come back on the clone from the record.
  put("DAT2/projectile", ScriptValue::ref(a->projectile.value_or(0)));
  put("DAT2/weight", ScriptValue::num(a->weight));
  put("DAT2/consumed_ammo", ScriptValue::ref(a->consumed_ammo.value_or(0)));
  put("DAT2/consumed_percentage", ScriptValue::num(a->consumed_percentage));
  // Only edits are copied, as the record's own texts reach the clone through its source. The value
  // is passed as a copy, made before the edits it points into are changed.
  for (std::string_view key : {"FULL/", "ONAM/", "QNAM/"})
    if (const ScriptValue* edit = game.field_edits.find(source, key)) put(key, *edit);
  if (auto it = game.name_edits.find(source); it != game.name_edits.end())
    game.name_edits.insert_or_assign(target, std::string(it->second));
  // The flags above already carry what the playable map says of the source;
  // the clone takes the map's entry itself only where the source has one,
  // so that it answers playable exactly as its source does.
  if (auto it = game.playable.find(source); it != game.playable.end()) set_form_playable(game, target, it->second);
  // The world's weight of the base: its own override, else the static data.
  std::optional<float> weight;
  // An override that sets no weight falls through to the static data. With neither, the clone gets
  // no override.
  if (const sim::BaseOverride* o = sim::base_override(game.sim, source); o != nullptr && o->weight) weight = o->weight;
  else if (const snap::BaseItem* b = sim::base_data(game.sim, source); b != nullptr) weight = b->weight;
  if (weight) game.sim.base_overrides[target].weight = *weight;
  // Stored even when the list came from the record, so adding or removing effects on one form
  // later leaves the other alone.
  gaps_state(game).ammo_effect_lists.insert_or_assign(target, ammo_effect_list(game, source));
}

}  // namespace ziz::game
