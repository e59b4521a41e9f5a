/*
 * Answers script questions about lists kept inside records: body parts, a land texture's grasses
 * and a creature's models. The body part lookups walk a form's decoded subrecords in order and lay
 * the edits in game.field_edits over them, while grasses and models come from a per-form override
 * in the game state before the record is asked. Nothing here changes the game. The text lookup
 * builds on the split into parts, and the model test builds on the model list.
 */
#include "ziz/game/extender/jip_shared/body_parts.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/files/form_id_text.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// The length check has to come first: std::equal reads as many characters of the tag as the
// signature has bytes and would run past the end of a shorter one.
bool tag_is(const esm::Signature& sig, std::string_view tag) {
  return tag.size() == 4 && std::equal(sig.begin(), sig.end(), tag.begin(),
                                       [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

// A BPND's part type equals the wanted one; a float never does.
bool part_type_is(const esm::Value& bpnd, std::int64_t wanted) {
  if (!bpnd.is_object()) return false;
  auto it = bpnd.find("part_type");
  if (it == bpnd.end()) return false;
  // Unsigned numbers go first because the JSON library's is_number_integer is true for them as
  // well. Without the range check a stored 18446744073709551615 would turn into -1 and match a
  // wanted -1.
  if (it->is_number_unsigned()) {
    const auto u = it->get<std::uint64_t>();
    return u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) &&
           static_cast<std::int64_t>(u) == wanted;
  }
  return it->is_number_integer() && it->get<std::int64_t>() == wanted;
}

const script::ScriptValue* overlay(const Game& game, FormId form, std::string_view family, std::int64_t part_type,
                                   std::string_view rest) {
  return game.field_edits.find(form, fmt::format("{}#{}/{}", family, part_type, rest));
}

}  // namespace

// Walks the subrecords once, keeping the start of the current run and whether its BPND matched.
// The answer is a view into the record's own values, not a copy. With a torso at indexes 1 to 3
// and the next part starting at 4, asking for the torso's type returns the three entries from 1 on
// as soon as index 4 is reached.
std::optional<std::span<const std::pair<esm::Signature, esm::Value>>> body_part_fields(const snap::GameData& data,
                                                                                       FormId form,
                                                                                       std::int64_t part_type) {
  const snap::DecodedSubrecords* record = form_record_values(data, form);
  if (record == nullptr) return std::nullopt;
  const std::span<const std::pair<esm::Signature, esm::Value>> all(*record);
  std::size_t start = 0;
  bool matched = false;
  bool awaiting_name = false;  // a BPTN whose BPNN has not come yet
  for (std::size_t i = 0; i < all.size(); ++i) {
    const esm::Signature& sig = all[i].first;
    bool starts = false;
    if (tag_is(sig, "BPTN")) {
      starts = true;
      awaiting_name = true;
    } else if (tag_is(sig, "BPNN")) {
      // The first name after a BPTN belongs to the part already open; a further one, or one with
      // no BPTN before it, opens a part of its own.
      starts = !awaiting_name;
      awaiting_name = false;
    }
    // A start at index 0 has no run before it to close and takes the other branch.
    if (starts && i > start) {
      if (matched) return all.subspan(start, i - start);
      start = i;
      matched = false;
    } else if (starts) {
      start = i;
    }
    if (tag_is(sig, "BPND")) matched = part_type_is(all[i].second, part_type);
  }
  // The last part has no following start to close it, so its match is answered here.
  if (matched) return all.subspan(start);
  return std::nullopt;
}

std::optional<std::string> body_part_field(const Game& game, FormId form, std::int64_t part_type,
                                           std::string_view tag) {
  // A clone's parts are its source's; its edits stay under its own id.
  const auto part = body_part_fields(game.data, clone_source(game, form), part_type);
  if (!part) return std::nullopt;
  // Asked after the part is known to exist, so an edit for a missing part gives none. An edit that
  // is not text falls through to the record.
  if (const script::ScriptValue* edit = overlay(game, form, "BPTD", part_type, tag))
    if (const auto* s = edit->as_str()) return s->text;
  if (tag.size() != 4) return std::string();
  // The first subrecord with the tag decides: a BPNM holding 7 gives an empty text and no later
  // one is tried.
  for (const auto& [sig, value] : *part)
    if (tag_is(sig, tag)) return value.is_string() ? value.get<std::string>() : std::string();
  return std::string();
}

const esm::Value* body_part_data(const snap::GameData& data, FormId form, std::int64_t part_type) {
  const snap::DecodedSubrecords* record = form_record_values(data, form);
  if (record == nullptr) return nullptr;
  for (const auto& [sig, value] : *record)
    if (tag_is(sig, "BPND") && part_type_is(value, part_type)) return &value;
  return nullptr;
}

std::optional<esm::Value> body_part_data_field(const Game& game, FormId form, std::int64_t part_type,
                                               std::string_view path) {
  // The whole path is one overlay key and is asked before the record, so an edited field gets an
  // answer even when the record's BPND lacks it.
  if (const script::ScriptValue* edit = overlay(game, form, "BPND", part_type, path)) {
    if (const auto* r = edit->as_ref()) return esm::Value(fmt::format("0x{:08X}", r->id));
    if (const auto* s = edit->as_str()) return esm::Value(s->text);
    if (const auto* n = edit->as_num(); n != nullptr && std::isfinite(n->value)) return esm::Value(n->value);
    return esm::Value(nullptr);
  }
  const esm::Value* current = body_part_data(game.data, form, part_type);
  if (current == nullptr) return std::nullopt;
  std::size_t start = 0;
  // One turn per path segment: "limb.health" finds "limb", then "health" inside it. A path that
  // goes on below a plain value, such as "part_type.x", ends with none.
  while (true) {
    const std::size_t dot = path.find('.', start);
    const std::string_view segment = path.substr(start, dot == std::string_view::npos ? path.npos : dot - start);
    if (!current->is_object()) return std::nullopt;
    auto it = current->find(segment);
    if (it == current->end()) return std::nullopt;
    current = &*it;
    if (dot == std::string_view::npos) return *current;
    start = dot + 1;
  }
}

std::vector<FormId> land_texture_grasses(const Game& game, FormId form) {
  // An override replaces the record's list whole, so an empty one means no grasses.
  if (auto it = game.grass_overrides.find(form); it != game.grass_overrides.end()) return it->second;
  std::vector<FormId> out;
  for (const esm::Value* v : record_values(game.data, form, "GNAM")) {
    if (!v->is_string()) continue;
    // The null form id names no grass.
    if (const std::optional<FormId> id = form_id_of_text(v->get_ref<const std::string&>())) out.push_back(*id);
  }
  return out;
}

std::vector<CreatureModel> creature_model_list(const Game& game, FormId form) {
  if (auto it = game.creature_model_overrides.find(form); it != game.creature_model_overrides.end())
    return it->second;
  std::vector<CreatureModel> out;
  const esm::Value* v = record_value(game.data, form, "NIFZ", "");
  if (v == nullptr) return out;
  const auto take = [&](const esm::Value& text) {
    if (text.is_string() && !text.get_ref<const std::string&>().empty())
      out.push_back({text.get<std::string>(), true});
  };
  // NIFZ may be one text or an array of texts; both go through the same filter, so
  // ["a.nif","","B.NIF"] gives two models.
  if (v->is_array())
    for (const esm::Value& item : *v) take(item);
  else
    take(*v);
  return out;
}

bool creature_has_model(const Game& game, std::string_view model, FormId form) {
  // The search goes on past a disabled entry, so a later enabled one with the same path still
  // counts.
  for (const CreatureModel& m : creature_model_list(game, form))
    if (m.enabled && iequals(m.path, model)) return true;
  return false;
}

}  // namespace ziz::game
