/*
 * Reads record fields by tag and dotted path, and writes changes as edits beside the decoded
 * records, which stay as they are. The readers look for an edit under the id as given and, when it
 * is missing or of another kind, go on to game_data_value_at, which walks the record of a clone's
 * source. The writers end in set_field_edit; those that change part of a word first read it
 * through field_number, so that earlier edits to its other bits survive. Both sides build their
 * keys with field_key, without which a write would not be found again.
 */
#include "ziz/game/extender/jip_shared/record_paths.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"

namespace ziz::game {

namespace {

// Digits with one optional leading "+", within 64 bits.
std::optional<std::uint64_t> decimal_index(std::string_view part) { return parse_unsigned<std::uint64_t>(part); }

// Does not go to a clone's source: an edit of the source does not show on its clones, nor the
// other way round. Null when there is no entry.
const script::ScriptValue* overlay(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  return game.field_edits.find(form, field_key(tag, path));
}

// The climate's sunrise and sunset times: minutes in tens, at most 23:50.
double climate_time(double v) {
  // The cast keeps the low 32 bits, so a small negative time turns into a huge one and ends at the
  // top: -5 becomes 4294967291 and gives 143, while 365 gives 36.
  const auto low = static_cast<std::uint32_t>(saturate_cast<std::int64_t>(v));
  return static_cast<double>(std::min<std::uint32_t>(low / 10, 143));
}

std::uint64_t clamped_small(double v, std::uint64_t max) {
  const std::int64_t i = saturate_cast<std::int64_t>(v);
  // The sign is tested before the cast, since a negative number made unsigned would be huge and
  // come out as max instead of 0.
  return i < 0 ? 0 : std::min<std::uint64_t>(static_cast<std::uint64_t>(i), max);
}

}  // namespace

// The order of ATTRIBUTES is the numbering: index 4 is entry 0, "strength", and index 10 is entry
// 6, "luck".
std::optional<std::pair<std::string_view, std::string>> class_trait_key(std::uint64_t index) {
  static constexpr std::string_view ATTRIBUTES[] = {"strength",     "perception", "endurance", "charisma",
                                                    "intelligence", "agility",    "luck"};
  if (index <= 3) return std::pair{std::string_view("DATA"), "tag_skills." + std::to_string(index)};
  if (index <= 10) return std::pair{std::string_view("ATTR"), std::string(ATTRIBUTES[index - 4])};
  return std::nullopt;
}

const esm::Value* game_data_value_at(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  const FormId source = game.instance_parents.empty() ? form : clone_source(game, form);
  // The whole first subrecord: a subrecord that is itself a flags object is
  // walked as the object, so that a path can name its members.
  const std::vector<const esm::Value*> subrecords = record_values(game.data, source, tag);
  if (subrecords.empty()) return nullptr;
  const esm::Value* current = subrecords.front();
  std::size_t start = 0;
  // Empty parts are skipped, so an empty path stays at the whole subrecord and "tag_skills..2"
  // walks like "tag_skills.2".
  while (start <= path.size()) {
    std::size_t dot = path.find('.', start);
    if (dot == std::string_view::npos) dot = path.size();
    const std::string_view part = path.substr(start, dot - start);
    start = dot + 1;
    if (part.empty()) continue;
    if (current->is_array()) {
      const std::optional<std::uint64_t> i = decimal_index(part);
      // With four tag skills, "tag_skills.4" is one past the end and counts as a missing step, as
      // does a part that is no decimal number.
      if (!i || *i >= current->size()) return nullptr;
      current = &(*current)[static_cast<std::size_t>(*i)];
    } else if (current->is_object()) {
      auto it = current->find(part);
      if (it == current->end()) return nullptr;
      current = &*it;
    } else {
      return nullptr;
    }
  }
  // Done after the walk, so that {"value":3,"set":[...]} reads as 3 while a longer path can still
  // enter "set". Both members are required; an object with "value" alone stays an object.
  if (current->is_object() && current->contains("value") && current->contains("set")) return &current->at("value");
  return current;
}

double field_number(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  if (const script::ScriptValue* edit = overlay(game, form, tag, path))
    if (const auto* n = edit->as_num()) return n->value;
  const esm::Value* v = game_data_value_at(game, form, tag, path);
  if (v == nullptr || !v->is_number()) return 0;
  // Tested first because the JSON library counts unsigned numbers as integers too; one above the
  // signed 64-bit range would otherwise be read as signed.
  if (v->is_number_unsigned()) return canonical_float(static_cast<double>(v->get<std::uint64_t>()));
  if (v->is_number_integer()) return canonical_float(static_cast<double>(v->get<std::int64_t>()));
  // A single-precision number widened to 0.10000000149011612 comes out as 0.1.
  return canonical_float(v->get<double>());
}

std::string field_text(const Game& game, FormId form, std::string_view tag) {
  if (const script::ScriptValue* edit = overlay(game, form, tag, ""))
    if (const auto* s = edit->as_str()) return s->text;
  const esm::Value* v = game_data_value_at(game, form, tag, "");
  if (v == nullptr) return {};
  if (v->is_string()) {
    const auto& text = v->get_ref<const std::string&>();
    return text.starts_with("0x") ? std::string() : text;
  }
  if (v->is_object()) {
    auto it = v->find("model");
    if (it != v->end() && it->is_string()) return it->get<std::string>();
  }
  return {};
}

FormId field_form_ref(const Game& game, FormId form, std::string_view tag) {
  if (const script::ScriptValue* edit = overlay(game, form, tag, ""))
    if (const auto* r = edit->as_ref()) return r->id;
  const esm::Value* v = game_data_value_at(game, form, tag, "");
  if (v == nullptr || !v->is_string()) return 0;
  std::string_view text = v->get_ref<const std::string&>();
  if (text.size() < 3 || !text.starts_with("0x")) return 0;
  text.remove_prefix(2);
  // Takes off one sign directly after the prefix: "0x+1234F" gives 0x1234F, while "0x++1" and
  // "0x0+5" still hold a sign and fail the digit test.
  if (text.starts_with('+')) text.remove_prefix(1);
  // Only digits after that one sign, also past the leading zeros.
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
    return 0;
  // Leading zeros do not count against the eight digits.
  const std::size_t first = text.find_first_not_of('0');
  // Nothing but zeros is the id 0, which already means none. Otherwise "000000002A" is parsed as
  // "2A", while the nine digits of "123456789" do not fit 32 bits and give 0.
  if (first == std::string_view::npos) return 0;
  return parse_hex_u32(text.substr(first)).value_or(0);
}

void set_field_edit(Game& game, FormId form, std::string_view tag, std::string_view path, script::ScriptValue value) {
  set_form_field(game.field_edits, form, field_key(tag, path), std::move(value));
}

void set_field_flag_bit(Game& game, FormId form, std::string_view path, std::uint32_t bit, bool on) {
  if (bit >= 32) return;
  // Reads an edit before the record, so that several calls on one word add up. A missing field or
  // a negative number starts from 0.
  std::uint64_t word = flags_u64(field_number(game, form, "DATA", path));
  const std::uint64_t mask = std::uint64_t{1} << bit;
  word = on ? word | mask : word & ~mask;
  set_field_edit(game, form, "DATA", path, script::ScriptValue::num(static_cast<double>(word)));
}

void set_climate_trait(Game& game, FormId form, std::uint64_t index, double value) {
  // The type comes from the clone's source, but the edit below goes under the id as given and so
  // changes the clone alone. NaN has to stop here, as std::clamp would let it through.
  if (record_type(game.data, clone_source(game, form)) != "CLMT" || !std::isfinite(value)) return;
  static constexpr std::string_view TIMES[] = {"sunrise_begin", "sunrise_end", "sunset_begin", "sunset_end"};
  std::string_view path;
  double stored = 0;
  if (index <= 3) {
    path = TIMES[index];
    stored = climate_time(value);
  } else if (index == 4) {
    path = "volatility";
    stored = std::clamp(std::trunc(value), 0.0, 255.0);
  } else if (index == 5 || index == 6) {
    path = "moons_phase_length";
    // Index 5 lives in bits 6 and 7 and index 6 in bits 0 to 5 of one byte, so each write carries
    // over the other's bits. With 0x3F stored, index 5 and value 2 give 0x3F | 0x80 = 0xBF.
    const std::uint64_t word = flags_u64(field_number(game, form, "TNAM", path)) & 0xFF;
    const std::uint64_t packed = index == 5 ? (word & 0x3F) | (clamped_small(value, 3) << 6)
                                            : (word & 0xC0) | clamped_small(value, 63);
    stored = static_cast<double>(packed);
  } else {
    return;
  }
  set_field_edit(game, form, "TNAM", path, script::ScriptValue::num(stored));
}

}  // namespace ziz::game
