#include "ziz/game/runs/record_ops.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/actors/equipped.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::uint64_t weapon_anim_type_of(const Game& game, std::optional<FormId> weapon) {
  if (!weapon) return 1;
  auto it = game.data.weapon_anim_types.find(*weapon);
  if (it == game.data.weapon_anim_types.end()) return 1;
  const std::int64_t v = it->second;
  // The records number the types apart from the script functions.
  if (v >= 0 && v <= 2) return static_cast<std::uint64_t>(v + 1);
  if (v == 3 || v == 4) return 4;
  if (v == 5 || v == 7) return 5;
  if (v == 6) return 6;
  if (v >= 8 && v <= 12) return static_cast<std::uint64_t>(v - 1);
  if (v == 13) return 9;
  return 0;
}

std::vector<float> blend_face_morphs(float percent, std::span<const float> from, std::span<const float> to) {
  const double t = std::isnan(percent) ? 0.0 : std::clamp(static_cast<double>(percent) / 100.0, 0.0, 1.0);
  const std::size_t n = std::max(from.size(), to.size());
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double a = i < from.size() ? from[i] : 0.0;
    const double b = i < to.size() ? to[i] : 0.0;
    out[i] = static_cast<float>(a + (b - a) * t);
  }
  return out;
}

std::optional<std::string> esm_field_path(const Game& game, FormId form, std::string_view tag) {
  std::string key(tag);
  key += '/';
  if (const ScriptValue* edit = game.field_edits.find(form, key); edit != nullptr)
    if (const auto* text = edit->as_str()) return text->text;
  const bool full = tag == "FULL";
  if (full)
    if (auto it = game.name_edits.find(form); it != game.name_edits.end()) return it->second;
  if (const esm::Value* v = record_value(game.data, form, tag, ""); v != nullptr && v->is_string())
    return v->get<std::string>();
  if (full)
    if (auto it = game.data.display_names.find(form); it != game.data.display_names.end()) return it->second;
  return std::nullopt;
}

std::uint64_t weapon_anim_type(Game& game, FormId actor) {
  std::optional<FormId> weapon;
  if (actor == PLAYER_REF && game.player_weapon_override.value_or(0) != 0) weapon = game.player_weapon_override;
  if (!weapon) weapon = has_equipped_weapon(game, actor);
  if (!weapon)
    if (const ActorEntry* entry = actor_entry(game, actor)) weapon = entry->drawn_weapon;
  return weapon_anim_type_of(game, weapon);
}

std::vector<FormId> cell_data_refs(const Game& game, FormId cell) {
  std::vector<FormId> out;
  auto listed = game.sim.world_data->cell_refs.find(cell);
  if (listed == game.sim.world_data->cell_refs.end()) return out;
  for (FormId ref : listed->second) {
    std::optional<FormId> now;
    if (const sim::RefState* live = game.sim.live_ref(ref)) {
      if (live->deleted) continue;
      now = live->cell;
    } else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(ref)) {
      now = placed->cell;
    }
    if (now == cell) out.push_back(ref);
  }
  return out;
}

std::optional<FormId> hex_form_in_values(std::span<const esm::Value* const> values) {
  for (const esm::Value* v : values) {
    if (v == nullptr || !v->is_string()) continue;
    const std::string& text = v->get_ref<const std::string&>();
    const std::size_t at = text.find("0x");
    if (at == std::string::npos) continue;
    std::string_view digits = std::string_view(text).substr(at + 2);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::uint64_t n = 0;
    std::size_t used = 0;
    for (char c : digits) {
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) break;
      n = n * 16 + static_cast<std::uint64_t>(d);
      if (n > 0xFFFFFFFFu) break;
      ++used;
    }
    if (used == 0 || used != digits.size()) continue;
    return static_cast<FormId>(n);
  }
  return std::nullopt;
}

std::vector<EfitValues> efit_values(std::span<const std::pair<esm::Signature, esm::Value>> subrecords) {
  constexpr esm::Signature EFIT{'E', 'F', 'I', 'T'};
  const auto field = [](const esm::Value& v, const char* name) {
    if (!v.is_object()) return 0.0;
    auto it = v.find(name);
    return it != v.end() && it->is_number() ? it->get<double>() : 0.0;
  };
  std::vector<EfitValues> out;
  for (const auto& [signature, value] : subrecords)
    if (signature == EFIT) out.push_back({field(value, "magnitude"), field(value, "area"), field(value, "duration")});
  return out;
}

}  // namespace ziz::game
