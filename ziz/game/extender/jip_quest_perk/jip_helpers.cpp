/*
 * Turns a record field looked up with get_form_field into a double. The two readers differ in what
 * they do with a reference: one holding 0x111 gives 273 from the first and nothing from the
 * second, while a text or a missing field gives nothing from both.
 */
#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"

#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::optional<double> form_field_number(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  const std::optional<script::ScriptValue> v = get_form_field(game, form, tag, path);
  if (!v) return std::nullopt;
  if (const auto* n = v->as_num()) return n->value;
  if (const auto* r = v->as_ref()) return r->id;
  return std::nullopt;
}

std::optional<double> form_field_plain_number(const Game& game, FormId form, std::string_view tag,
                                              std::string_view path) {
  const std::optional<script::ScriptValue> v = get_form_field(game, form, tag, path);
  const auto* n = v ? v->as_num() : nullptr;
  if (n == nullptr) return std::nullopt;
  return n->value;
}

}  // namespace ziz::game
