/*
 * Finds values inside a form's decoded subrecords, which form_record_values supplies as a list of
 * signature and value pairs in record order. Single fields are reached by walking a dotted path
 * through nested objects, while rank titles and body part names come from one pass that carries
 * state from subrecord to subrecord. The pointers handed out refer to the decoded list itself, so
 * callers must not keep them longer than the game data.
 */
#include "ziz/game/data/record_values.hpp"

#include <algorithm>

#include "ziz/game/state/small_ops.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// The length test must come first, since std::equal reads as many characters of the tag as the
// signature has. The cast lets bytes above 0x7F match where char is signed.
bool tag_is(const esm::Signature& sig, std::string_view tag) {
  return tag.size() == 4 && std::equal(sig.begin(), sig.end(), tag.begin(),
                                       [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

std::string text_or_empty(const esm::Value& v) { return v.is_string() ? v.get<std::string>() : std::string(); }

// The value of a "part_type" member when it is an integer; a float never counts.
std::optional<std::int64_t> integer_member(const esm::Value& v, std::string_view key) {
  if (!v.is_object()) return std::nullopt;
  auto it = v.find(key);
  if (it == v.end()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const auto u = it->get<std::uint64_t>();
    // A larger value would turn negative in the cast and could then match a negative part type.
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return std::nullopt;
}

}  // namespace

const esm::Value* record_value(const snap::GameData& data, FormId form, std::string_view tag,
                               std::string_view path) {
  if (tag.size() != 4) return nullptr;
  const snap::DecodedSubrecords* values = form_record_values(data, form);
  if (values == nullptr) return nullptr;
  const esm::Value* current = nullptr;
  for (const auto& [sig, value] : *values) {
    if (tag_is(sig, tag)) {
      current = &value;
      break;
    }
  }
  if (current == nullptr) return nullptr;
  std::size_t start = 0;
  // With <= an empty path still makes one pass, whose empty segment is skipped, giving the whole
  // subrecord. ".value." splits into "", "value" and "", so only "value" descends.
  while (start <= path.size()) {
    std::size_t dot = path.find('.', start);
    if (dot == std::string_view::npos) dot = path.size();
    const std::string_view segment = path.substr(start, dot - start);
    start = dot + 1;
    if (segment.empty()) continue;
    if (!current->is_object()) return nullptr;
    auto it = current->find(segment);
    if (it == current->end()) return nullptr;
    current = &*it;
  }
  // Both keys are required: {"value":3} without "set" is an ordinary object and is returned whole.
  if (current->is_object() && current->contains("value") && current->contains("set")) return &current->at("value");
  return current;
}

double decoded_number(const esm::Value* v) {
  if (v == nullptr) return 0;
  // Needed for values that did not pass through record_value, such as those from record_values,
  // which are not unwrapped.
  if (v->is_object() && v->contains("value") && v->contains("set")) v = &v->at("value");
  if (v->is_number_unsigned()) return static_cast<double>(v->get<std::uint64_t>());
  if (v->is_number_integer()) return static_cast<double>(v->get<std::int64_t>());
  if (v->is_number_float()) return v->get<double>();
  return 0;
}

std::vector<const esm::Value*> record_values(const snap::GameData& data, FormId form, std::string_view tag) {
  std::vector<const esm::Value*> out;
  if (tag.size() != 4) return out;
  const snap::DecodedSubrecords* values = form_record_values(data, form);
  if (values == nullptr) return out;
  for (const auto& [sig, value] : *values)
    if (tag_is(sig, tag)) out.push_back(&value);
  return out;
}

std::vector<std::pair<std::string, std::string>> faction_rank_titles(const snap::GameData& data, FormId form) {
  std::vector<std::pair<std::string, std::string>> ranks;
  const snap::DecodedSubrecords* values = form_record_values(data, form);
  if (values == nullptr) return ranks;
  for (const auto& [sig, value] : *values) {
    // Each RNAM opens a new rank whatever number it holds, and the titles after it fill that rank
    // until the next RNAM.
    if (tag_is(sig, "RNAM")) ranks.emplace_back();
    else if (ranks.empty()) continue;
    else if (tag_is(sig, "MNAM")) ranks.back().first = text_or_empty(value);
    else if (tag_is(sig, "FNAM")) ranks.back().second = text_or_empty(value);
  }
  return ranks;
}

std::optional<std::string> record_body_part_name(const snap::GameData& data, FormId form, std::int64_t part_type) {
  const snap::DecodedSubrecords* values = form_record_values(data, form);
  if (values == nullptr) return std::nullopt;
  std::string name;
  bool named = false;  // a BPTN since the last part
  for (const auto& [sig, value] : *values) {
    if (tag_is(sig, "BPTN")) {
      name = text_or_empty(value);
      named = true;
    } else if (tag_is(sig, "BPNN")) {
      // A node name with no BPTN since the last BPND starts an unnamed part, so the previous
      // part's name must not carry over to it.
      if (!named) name.clear();
    } else if (tag_is(sig, "BPND")) {
      // BPND closes a part, so the name is settled by now. A missing or non-integer type compares
      // unequal to any number.
      if (integer_member(value, "part_type") == part_type) return name;
      // The text itself stays: a BPND directly after another, with no BPNN between, still answers
      // with the earlier name.
      named = false;
    }
  }
  return std::nullopt;
}

}  // namespace ziz::game
