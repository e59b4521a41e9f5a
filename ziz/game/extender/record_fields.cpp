#include "ziz/game/extender/record_fields.hpp"

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/field_edits.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// "0x" and up to eight hexadecimal digits (after an optional "+").
std::optional<FormId> hex_reference(std::string_view text) {
  return parse_hex_u32(text.substr(2));
}

}  // namespace

std::optional<script::ScriptValue> get_form_field(const Game& game, FormId form, std::string_view tag,
                                                  std::string_view path) {
  const std::string key = field_key(tag, path);
  if (const script::ScriptValue* edit = game.field_edits.find(form, key)) return *edit;
  const FormId source = clone_source(game, form);
  if (source != form) {
    auto type = game.data.record_types.find(source);
    const bool projectile = type != game.data.record_types.end() && type->second == esm::make_signature("PROJ");
    if (!projectile && tag != "MODL")
      if (const script::ScriptValue* edit = game.field_edits.find(source, key)) return *edit;
  }
  const esm::Value* v = record_value(game.data, source, tag, path);
  if (v == nullptr) return std::nullopt;
  if (v->is_number()) return script::ScriptValue::num(canonical_float(v->get<double>()));
  if (v->is_string()) {
    const std::string& text = v->get_ref<const std::string&>();
    if (text.starts_with("0x")) {
      if (const std::optional<FormId> id = hex_reference(text)) return script::ScriptValue::ref(*id);
      return std::nullopt;
    }
    return script::ScriptValue::str(text);
  }
  return std::nullopt;
}

}  // namespace ziz::game

namespace ziz::game {

void set_armor_general_flags(Game& game, FormId armor, std::uint8_t flags) {
  set_form_field(game.field_edits, armor, "BMDT/general_flags", script::ScriptValue::num(flags));
  if ((flags & 0x20) != 0) game.power_armor.insert(armor);
  else game.power_armor.erase(armor);
  game.playable.insert_or_assign(armor, (flags & 0x40) == 0);
}

}  // namespace ziz::game
