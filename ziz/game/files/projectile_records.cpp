/*
 * Reads projectile values with script edits taking precedence over record data. Edits are looked
 * up under the form that was asked for, while the record comes from that form's clone source, so a
 * clone can differ from its source without a record of its own. projectile_info gathers these
 * values into one struct, using local helpers for codes and the muzzle flash text.
 * copy_explosion_fields runs the other way: it reads an explosion's current values and stores them
 * as edits on another form.
 */
#include "ziz/game/files/projectile_records.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/data/field_edits.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/gaps/record_lookups.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

// Indexed by bit number, not by value: type 4 is 1 << 2 and so names "Beam".
constexpr std::array<std::string_view, 5> PROJECTILE_TYPE_NAMES{"Missile", "Lobber", "Beam", "Flame",
                                                                "Continuous Beam"};
// Indexed by the value itself. The order must agree with the 0, 1 and 2 that copy_explosion_fields
// writes for these words.
constexpr std::array<std::string_view, 3> SOUND_LEVEL_NAMES{"Loud", "Normal", "Silent"};

// An edit's number truncated into [0, high], else the record's non-negative
// integer cut to the same width; none when neither is there.
std::optional<std::uint64_t> edit_or_record_code(const Game& game, FormId asked, FormId source, std::string_view tag,
                                                 std::string_view path, std::uint64_t high) {
  // An edit that holds no number is passed over, and the record below is read instead.
  if (const script::ScriptValue* edit = game.field_edits.find(asked, field_key(tag, path)))
    if (const auto* n = edit->as_num()) {
      // std::clamp would let NaN through, and converting NaN to an integer is undefined behaviour.
      if (std::isnan(n->value)) return 0;
      // Clamping comes before the cast so that the double fits the integer. With high at 0xFFFF,
      // 1e9 gives 65535, -3 gives 0 and 2.7 gives 2.
      return static_cast<std::uint64_t>(std::clamp(std::trunc(n->value), 0.0, static_cast<double>(high)));
    }
  const esm::Value* v = record_value(game.data, source, tag, path);
  if (v == nullptr) return std::nullopt;
  // Record numbers wrap where edits saturate: 0x10004 cut with 0xFFFF is 4, while an edit of that
  // number gives 65535. For this, high must be a mask of all ones.
  if (v->is_number_unsigned()) return v->get<std::uint64_t>() & high;
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(v->get<std::int64_t>()) & high;
  return std::nullopt;
}

// A text edit settles the answer even when it is not valid UTF-8; an edit of another kind falls
// through to the record.
std::optional<std::string> muzzle_flash(const Game& game, FormId asked, FormId source) {
  if (const script::ScriptValue* edit = game.field_edits.find(asked, "NAM1/"))
    if (const auto* t = edit->as_str()) return is_valid_utf8(t->text) ? std::optional(t->text) : std::nullopt;
  const esm::Value* v = record_value(game.data, source, "NAM1", "");
  if (v == nullptr || !v->is_string()) return std::nullopt;
  const std::string& text = v->get_ref<const std::string&>();
  return is_valid_utf8(text) ? std::optional(text) : std::nullopt;
}

}  // namespace

std::optional<ProjectileInfo> projectile_info(const Game& game, FormId projectile) {
  const FormId source = clone_source(game, projectile);
  if (!has_record_type(game.data, source, "PROJ")) return std::nullopt;
  ProjectileInfo p;
  p.form = source;
  // The 0xFFFF limit keeps the narrowing cast lossless. A missing type becomes 0, which matches no
  // name.
  p.projectile_type =
      static_cast<std::uint16_t>(edit_or_record_code(game, projectile, source, "DATA", "type", 0xFFFF).value_or(0));
  // Compares for equality instead of testing bits, so 6 (bits 1 and 2) gets no name.
  for (std::size_t bit = 0; bit < PROJECTILE_TYPE_NAMES.size(); ++bit)
    if (p.projectile_type == (1u << bit)) p.type_name = std::string(PROJECTILE_TYPE_NAMES[bit]);
  // The number is kept even when it has no name: level 3 sets sound_level and leaves
  // sound_level_name empty.
  if (const std::optional<std::uint64_t> level = edit_or_record_code(game, projectile, source, "VNAM", "", 0xFF)) {
    p.sound_level = static_cast<std::uint8_t>(*level);
    if (*level < SOUND_LEVEL_NAMES.size()) p.sound_level_name = std::string(SOUND_LEVEL_NAMES[*level]);
  }
  p.muzzle_flash_model = muzzle_flash(game, projectile, source);
  const auto f = [&](std::string_view field) { return record_data_float(game, projectile, source, field); };
  p.gravity = f("gravity");
  p.speed = f("speed");
  p.range = f("range");
  p.tracer_chance = f("tracer_chance");
  p.explosion_alt_trigger_proximity = f("explosion_alt_trigger_proximity");
  p.explosion_alt_trigger_timer = f("explosion_alt_trigger_timer");
  p.muzzle_flash_duration = f("muzzle_flash_duration");
  p.fade_duration = f("fade_duration");
  p.impact_force = f("impact_force");
  p.rotation = {f("rotation.x"), f("rotation.y"), f("rotation.z")};
  p.bouncy_mult = f("bouncy_mult");
  const auto id = [&](std::string_view field) { return record_data_form(game, projectile, source, field); };
  p.explosion = id("explosion");
  p.light = id("light");
  p.sound = id("sound");
  p.sound_countdown = id("sound_countdown");
  p.sound_disable = id("sound_disable");
  return p;
}

std::optional<FormId> projectile_explosion(const Game& game, FormId projectile) {
  // Makes the same lookup that fills ProjectileInfo::explosion, so both give the same answer for a
  // projectile, without building the whole struct.
  return record_data_form(game, projectile, clone_source(game, projectile), "explosion");
}

double record_number_field(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  std::optional<script::ScriptValue> v = get_form_field(game, form, tag, path);
  if (!v) return 0;
  // A missing field and a value with no number both end as 0, so callers cannot tell either from a
  // stored 0.
  return value_into_number(std::move(*v)).value_or(0);
}

const script::ScriptValue* field_edit_lookup(const Game& game, FormId form, std::string_view key) {
  // Consults the edits alone: a field that only the record holds gives null.
  return game.field_edits.find(form, key);
}

void copy_explosion_fields(Game& game, FormId source, FormId target) {
  using script::ScriptValue;
  // The type is checked on the clone source, but the reads below use source itself, so edits made
  // to a cloned explosion are carried over too.
  if (!has_record_type(game.data, clone_source(game, source), "EXPL")) return;
  // Everything is read before anything is written, so no read can see an edit made by this copy.
  std::vector<std::pair<std::string, ScriptValue>> edits;
  for (std::string_view field : {"force", "damage", "radius", "is_radius", "radiation_level",
                                 "radiation_dissipation_time", "radiation_radius", "sound_level", "flags"}) {
    const std::optional<ScriptValue> v = get_form_field(game, source, "DATA", field);
    // Stays 0 for a field that is missing or not numeric. The 0 is still stored as an edit.
    double x = 0;
    if (v && v->as_num() != nullptr) {
      x = v->as_num()->value;
    } else if (v && v->as_str() != nullptr && field == "sound_level") {
      // The sound level may come back as a word, matched in any letter case: "Silent" gives 2, and
      // any word other than "normal" or "silent" gives 0.
      const std::string lower = ascii_lowercase(v->as_str()->text);
      x = lower == "normal" ? 1 : lower == "silent" ? 2 : 0;
    }
    edits.emplace_back(fmt::format("DATA/{}", field), ScriptValue::num(x));
  }
  const std::pair<std::string_view, std::string_view> links[] = {
      {"DATA", "light"}, {"DATA", "sound_1"}, {"DATA", "sound_2"}, {"DATA", "impact_dataset"},
      {"INAM", ""},      {"EITM", ""},        {"MNAM", ""}};
  for (const auto& [tag, field] : links) {
    const std::optional<ScriptValue> v = get_form_field(game, source, tag, field);
    const auto* r = v ? v->as_ref() : nullptr;
    // A missing link is written as reference 0, not skipped. With an empty field the key ends in
    // the slash, as in "INAM/".
    edits.emplace_back(fmt::format("{}/{}", tag, field), ScriptValue::ref(r != nullptr ? r->id : 0));
  }
  const std::optional<ScriptValue> model = get_form_field(game, source, "MODL", "");
  edits.emplace_back("MODL/", ScriptValue::str(model && model->as_str() != nullptr ? model->as_str()->text : ""));
  for (auto& [key, value] : edits) (void)set_form_field(game.field_edits, target, key, std::move(value));
}

}  // namespace ziz::game
