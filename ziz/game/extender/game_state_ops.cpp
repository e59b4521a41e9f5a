#include "ziz/game/extender/game_state_ops.hpp"

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::size_t MAX_MODEL_RELOADS = 1024;

FormTest form_of_type(std::optional<FormId> form, const Game& game, std::string_view type, bool follow_clones) {
  return follow_clones ? form_has_type_resolved(game, form, type) : form_has_type(form, game.data, type);
}

}  // namespace

FormTest is_weapon_form(std::optional<FormId> form, const Game& game) { return form_of_type(form, game, "WEAP", true); }
FormTest is_reputation_form(std::optional<FormId> form, const Game& game) {
  return form_of_type(form, game, "REPU", false);
}
FormTest is_armor_form(std::optional<FormId> form, const Game& game) { return form_of_type(form, game, "ARMO", true); }
FormTest is_form_list_form(std::optional<FormId> form, const Game& game) {
  return form_of_type(form, game, "FLST", true);
}
FormTest is_static_form(std::optional<FormId> form, const Game& game) { return form_of_type(form, game, "STAT", true); }

std::vector<std::uint32_t> array_form_ids(std::span<const script::ArrayElement> elements) {
  std::vector<std::uint32_t> ids;
  for (const auto& [key, value] : elements)
    if (const auto* r = value.as_ref(); r != nullptr && r->id != 0) ids.push_back(r->id);
  return ids;
}

std::vector<std::int32_t> array_int_values(std::span<const script::ArrayElement> elements) {
  std::vector<std::int32_t> out;
  for (const auto& [key, value] : elements) {
    if (const auto* n = value.as_num()) out.push_back(saturate_cast<std::int32_t>(n->value));
    else if (const auto* r = value.as_ref()) out.push_back(saturate_cast<std::int32_t>(static_cast<double>(r->id)));
    else if (const auto* a = value.as_array()) out.push_back(saturate_cast<std::int32_t>(static_cast<double>(a->id)));
  }
  return out;
}

std::vector<script::ScriptValue> pairs_to_ref_values(std::span<const std::pair<std::uint32_t, std::uint32_t>> items) {
  std::vector<script::ScriptValue> out;
  out.reserve(items.size());
  for (const auto& [id, count] : items) out.push_back(script::ScriptValue::ref(id));
  return out;
}

std::vector<double> numeric_args(std::span<const script::ScriptValue> args, std::size_t first, std::size_t end) {
  std::vector<double> out;
  for (std::size_t i = first; i < end; ++i) {
    const auto* n = i < args.size() ? args[i].as_num() : nullptr;
    out.push_back(n != nullptr ? n->value : 0.0);
  }
  return out;
}

void mark_model_reload(Game& game, FormId reference, std::uint32_t slots) {
  if (slots == 0) return;
  auto& marks = game.model_reloads;
  if (reference != PLAYER_REF && !marks.contains(reference)) {
    const std::size_t others = marks.size() - (marks.contains(PLAYER_REF) ? 1 : 0);
    if (others >= MAX_MODEL_RELOADS) {
      auto lowest = marks.begin();
      if (lowest->first == PLAYER_REF) ++lowest;
      marks.erase(lowest);
    }
  }
  marks[reference] |= slots;
}

}  // namespace ziz::game
