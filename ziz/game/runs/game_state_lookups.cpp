/*
 * Looks up game state that scripts can override, and falls back to the game data when no override
 * is stored. Objective targets, cell regions and sound flags all follow that order. The reference
 * tests combine live state with placed records, and keywords are tried on a form's base and then
 * on its clone source. A few functions write: motion records are made on first use, sound flags
 * are stored as overrides, and a clone receives copies of its source's effect edits.
 */
#include "ziz/game/runs/game_state_lookups.hpp"

#include <initializer_list>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/ini_settings.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/runs/physics_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr FormId PLAYER = 0x14;
constexpr std::uint16_t RACE_MENU = 1048, NAME_MENU = 1074, TAG_SKILLS_MENU = 1084;

std::optional<FormId> current_cell(const Game& game, FormId reference) {
  // The live cell comes first because a reference may have left the cell it was placed in; the
  // placed record serves when there is no live state or it has no cell.
  if (const sim::RefState* live = game.sim.live_ref(reference); live != nullptr && live->cell) return live->cell;
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference); placed != nullptr && placed->cell())
    return *placed->cell();
  return std::nullopt;
}

bool holds(const std::optional<std::uint16_t>& slot, std::initializer_list<std::uint16_t> codes) {
  // An empty slot matches no menu.
  if (!slot) return false;
  for (std::uint16_t c : codes)
    if (*slot == c) return true;
  return false;
}

std::optional<std::uint32_t> record_flags(const Game& game, FormId sound, std::string_view tag) {
  const esm::Value* v = record_value(game.data, sound, tag, "flags");
  if (v == nullptr || !v->is_number()) return std::nullopt;
  // The cast keeps the low 32 bits, so 0x100000001 becomes 1; other numbers go through double
  // below.
  if (v->is_number_unsigned()) return static_cast<std::uint32_t>(v->get<std::uint64_t>());
  return saturate_cast<std::uint32_t>(v->get<double>());
}

bool has_keyword(const Game& game, FormId form, const std::string& keyword) {
  auto it = game.form_keywords.find(form);
  return it != game.form_keywords.end() && it->second.contains(keyword);
}

// An XCLR item: a number, or "0x" and hexadecimal digits.
std::optional<FormId> region_item(const esm::Value& v) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    // A number beyond 32 bits is refused, not cut down, since its low bits would name some other
    // form.
    return n <= 0xFFFFFFFFu ? std::optional<FormId>(static_cast<FormId>(n)) : std::nullopt;
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    return n >= 0 && n <= 0xFFFFFFFF ? std::optional<FormId>(static_cast<FormId>(n)) : std::nullopt;
  }
  if (!v.is_string()) return std::nullopt;
  std::string_view text = v.get_ref<const std::string&>();
  if (!text.starts_with("0x")) return std::nullopt;
  text.remove_prefix(2);
  // Refuses a sign after the prefix, so "0x+1F" never gets to the parser.
  if (text.starts_with('+')) return std::nullopt;
  return parse_hex_u32(text);
}

// The entries of a table keyed by (form, a, b) whose form is `source`,
// copied under `clone`.
template <class Map>
void copy_keyed(Map& map, FormId source, FormId clone) {
  using Key = typename Map::key_type;
  // Copies are gathered first and inserted after the walk, so the map does not change while it is
  // being iterated.
  std::vector<typename Map::value_type> copies;
  // Keys sort by form first, so a form's entries lie together: the walk starts at the form with
  // empty remaining parts and ends at the first other form.
  for (auto it = map.lower_bound(Key{source, {}, {}}); it != map.end() && std::get<0>(it->first) == source; ++it)
    copies.emplace_back(Key{clone, std::get<1>(it->first), std::get<2>(it->first)}, it->second);
  for (auto& [key, value] : copies) map.insert_or_assign(key, value);
}

}  // namespace

FormTest receiver_is_reference(std::uint32_t tag, FormId id, const Game& game) {
  // The tag is tested first, so an id with another tag is not looked up at all. The id is answered
  // even when the test fails.
  const bool is = tag == 1 && (id == PLAYER || game.sim.is_live(id) || game.sim.world_data->placed_ref(id) != nullptr);
  return {is, id};
}

std::array<float, 6>& motion_record(Game& game, FormId reference) {
  // An existing record is left as it is, so the position is filled in once and not refreshed by
  // later calls. The result refers to the stored record, and writes through it change the game.
  auto [it, made] = physics_state(game).ref_velocities.try_emplace(reference);
  if (made)
    if (const std::optional<Placement> at = ref_placement(game, reference))
      it->second = {at->pos[0], at->pos[1], at->pos[2], 0, 0, 0};
  return it->second;
}

bool ref_in_loaded_area(const Game& game, FormId reference) {
  if (reference == PLAYER) return true;
  const std::optional<FormId> cell = current_cell(game, reference);
  // A reference whose cell is unknown counts as loaded.
  if (!cell) return true;
  // When any loaded cells are listed, the list decides alone and the player's cell is not
  // consulted.
  if (!game.loaded_cells.empty()) return game.loaded_cells.contains(*cell);
  const std::optional<FormId> player_cell = current_cell(game, PLAYER);
  if (!player_cell || *player_cell == *cell) return true;
  const auto& worldspaces = game.sim.world_data->cell_worldspaces;
  auto a = worldspaces.find(*cell);
  auto b = worldspaces.find(*player_cell);
  // Both cells must have a worldspace entry. Two different cells that both lack one do not count
  // as shared, and the check also keeps the end iterators from being read.
  return a != worldspaces.end() && b != worldspaces.end() && a->second == b->second;
}

bool form_has_keyword(const Game& game, FormId form, std::string_view keyword) {
  if (keyword.empty() || game.form_keywords.empty()) return false;
  // A form that does not resolve is tested under its own id.
  const FormId base = resolve_form_id(game, form).value_or(form);
  // Only the argument is lowered, so a stored keyword has to be in lower case to be found.
  const std::string lower = ascii_lowercase(keyword);
  return has_keyword(game, base, lower) || has_keyword(game, clone_source(game, base), lower);
}

std::vector<FormId> quest_objectives_of(const Game& game, FormId quest, std::int32_t objective) {
  // An entry here wins even if its list is empty; the quest record is then not read.
  if (auto it = game.objective_targets.find({quest, objective}); it != game.objective_targets.end())
    return it->second.targets();
  std::vector<FormId> out;
  auto record = game.data.quests.find(quest);
  if (record == game.data.quests.end()) return out;
  auto entry = record->second.objectives.find(objective);
  if (entry == record->second.objectives.end()) return out;
  for (const snap::ConditionedTarget& t : entry->second.targets)
    if (t.number) out.push_back(*t.number);
  return out;
}

bool menu_mode_input_flags(const Game& game) {
  // The race menu in either of these slots counts in every state; only the base menu below depends
  // on moving and VATS.
  if (holds(game.menu, {RACE_MENU}) || holds(game.menu_under, {RACE_MENU})) return true;
  // Moving into a new space the game stands in its loading menu, and in
  // VATS in the VATS menu: the menu it was paused under does not count.
  if (!game.moving_into_new_space && game.vats_mode != 1)
    return holds(game.menu, {NAME_MENU, TAG_SKILLS_MENU}) || holds(game.menu_under, {NAME_MENU, TAG_SKILLS_MENU}) ||
           holds(game.base_menu, {RACE_MENU, NAME_MENU, TAG_SKILLS_MENU});
  // The base menu is left out here: with only base_menu set to 1048, the answer is true in the
  // branch above but false when vats_mode is 1.
  return holds(game.menu, {NAME_MENU, TAG_SKILLS_MENU}) || holds(game.menu_under, {NAME_MENU, TAG_SKILLS_MENU});
}

std::vector<FormId> cell_regions(const Game& game, FormId cell) {
  // An override replaces the record's regions entirely, and an empty one leaves the cell with
  // none.
  if (auto it = game.cell_region_overrides.find(cell); it != game.cell_region_overrides.end()) return it->second;
  std::vector<FormId> out;
  for (const esm::Value* v : record_values(game.data, cell, "XCLR")) {
    if (v == nullptr) continue;
    // A value may be a single region or an array of them; items that give no valid id are skipped
    // in both.
    if (!v->is_array()) {
      if (auto id = region_item(*v)) out.push_back(*id);
      continue;
    }
    for (const esm::Value& item : *v)
      if (auto id = region_item(item)) out.push_back(*id);
  }
  return out;
}

std::optional<std::uint32_t> sound_flags(const Game& game, FormId sound) {
  // The type and record flags come from the clone source, but the override is looked up under the
  // id given, so a clone does not see an override stored for its source.
  const FormId source = clone_source(game, sound);
  if (record_type(game.data, source) != "SOUN") return std::nullopt;
  if (auto it = game.sound_flag_overrides.find(sound); it != game.sound_flag_overrides.end()) return it->second;
  // A missing or non-numeric field gives none, which moves on to the next record and finally to 0.
  if (auto v = record_flags(game, source, "SNDD")) return v;
  if (auto v = record_flags(game, source, "SNDX")) return v;
  return 0u;
}

bool set_sound_flag(Game& game, FormId sound, std::uint32_t bit, bool on) {
  // Shifting a 32-bit value by 32 or more is undefined in C++, so such a bit is refused before the
  // mask is made.
  if (bit >= 32) return false;
  const std::optional<std::uint32_t> flags = sound_flags(game, sound);
  if (!flags) return false;
  const std::uint32_t mask = std::uint32_t{1} << bit;
  // Stores the whole word, not just the bit: setting bit 3 on 0x5 stores 0xD, and clearing it
  // again stores 0x5. From then on the record's flags are no longer read for this id.
  game.sound_flag_overrides.insert_or_assign(sound, on ? *flags | mask : *flags & ~mask);
  return true;
}

std::optional<double> name_value_lookup(Game& game, std::string_view name) {
  // Called for its effect on ini_settings, which is dereferenced right after; this is why the game
  // is not const here.
  ini_setting_index(game.ini_settings, game.data.ini_texts);
  auto it = game.ini_settings->find(std::string(name));
  if (it == game.ini_settings->end()) return std::nullopt;
  return parse_f64(it->second);
}

void copy_form_edits_to_clone(Game& game, FormId source, FormId clone) {
  // A form that is its own source already has its edits.
  if (source == clone) return;
  if (auto it = game.added_effects.find(source); it != game.added_effects.end()) {
    // Copied out before the insert, because the source's lists live in the same table that is
    // about to be written.
    AddedEffectLists lists = it->second;
    game.added_effects.insert_or_assign(clone, std::move(lists));
  }
  if (auto it = game.removed_effects.find(source); it != game.removed_effects.end()) {
    std::set<std::uint32_t> removed = it->second;
    game.removed_effects.insert_or_assign(clone, std::move(removed));
  }
  // An entry the clone already has under the same remaining key parts is overwritten; its other
  // entries stay.
  copy_keyed(game.base_effect_overrides, source, clone);
  copy_keyed(game.added_effect_overrides, source, clone);
}

}  // namespace ziz::game
