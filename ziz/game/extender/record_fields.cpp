#include "ziz/game/extender/record_fields.hpp"

#include "ziz/game/data/items.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// "+"? hexadecimal digits, within 32 bits.
std::optional<FormId> hex_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint64_t>(d);
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<FormId>(v);
}

}  // namespace

std::optional<script::ScriptValue> get_form_field(const Game& game, FormId form, std::string_view tag,
                                                  std::string_view path) {
  const std::string key = field_key(tag, path);
  const auto& edits = game.field_edits.values;
  if (auto it = edits.find({form, key}); it != edits.end()) return it->second;
  const FormId source = instance_source(game, form);
  if (source != form) {
    auto type = game.data.record_types.find(source);
    const bool projectile = type != game.data.record_types.end() && type->second == snap::Signature{'P', 'R', 'O', 'J'};
    if (!projectile && tag != "MODL") {
      if (auto it = edits.find({source, key}); it != edits.end()) return it->second;
    }
  }
  const esm::Value* v = record_value(game.data, source, tag, path);
  if (v == nullptr) return std::nullopt;
  if (v->is_number()) return script::ScriptValue::num(canonical_float(v->get<double>()));
  if (v->is_string()) {
    const std::string& s = v->get_ref<const std::string&>();
    if (s.starts_with("0x")) {
      if (auto id = hex_u32(std::string_view(s).substr(2))) return script::ScriptValue::ref(*id);
      return std::nullopt;
    }
    return script::ScriptValue::str(s);
  }
  return std::nullopt;
}

}  // namespace ziz::game
