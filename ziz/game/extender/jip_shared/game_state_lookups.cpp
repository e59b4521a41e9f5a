/*
 * Answers questions about the running game: where a reference stands, which menus are open and
 * what flags a sound has. Live state is asked before the placed data and script overrides before
 * the records, so that changes made during play win. Everything here only reads, except
 * set_sound_flag, which stores a whole flags word that sound_flags then returns.
 */
#include "ziz/game/extender/jip_shared/game_state_lookups.hpp"

#include <initializer_list>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/extender/jip_shared/record_types.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

constexpr FormId PLAYER = 0x14;
constexpr std::uint16_t RACE_MENU = 1048, NAME_MENU = 1074, TAG_SKILLS_MENU = 1084;

// A live reference without a cell falls through to its placed record; nullopt means that neither
// knows one.
std::optional<FormId> current_cell(const Game& game, FormId reference) {
  if (const sim::RefState* live = game.sim.live_ref(reference); live != nullptr && live->cell) return live->cell;
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference); placed != nullptr && placed->cell)
    return *placed->cell;
  return std::nullopt;
}

// An empty slot matches no code.
bool holds(const std::optional<std::uint16_t>& slot, std::initializer_list<std::uint16_t> codes) {
  if (!slot) return false;
  for (std::uint16_t c : codes)
    if (*slot == c) return true;
  return false;
}

// An unsigned number keeps its low 32 bits, while a negative or fractional one goes through double
// and is held within range, so -1 gives 0. nullopt lets the caller try another tag.
std::optional<std::uint32_t> record_flags(const Game& game, FormId sound, std::string_view tag) {
  const esm::Value* v = record_value(game.data, sound, tag, "flags");
  if (v == nullptr || !v->is_number()) return std::nullopt;
  if (v->is_number_unsigned()) return static_cast<std::uint32_t>(v->get<std::uint64_t>());
  return saturate_cast<std::uint32_t>(v->get<double>());
}

}  // namespace

// The id is handed back whether or not the test passes.
FormTest receiver_is_reference(std::uint32_t tag, FormId id, const Game& game) {
  const bool is = tag == 1 && (id == PLAYER || game.sim.is_live(id) || game.sim.world_data->placed_ref(id) != nullptr);
  return {is, id};
}

bool ref_in_loaded_area(const Game& game, FormId reference) {
  if (reference == PLAYER) return true;
  const std::optional<FormId> cell = current_cell(game, reference);
  if (!cell) return true;
  // Once any cell is listed as loaded, the list alone decides; the comparison with the player's
  // position below serves only when it is empty.
  if (!game.loaded_cells.empty()) return game.loaded_cells.contains(*cell);
  const std::optional<FormId> player_cell = current_cell(game, PLAYER);
  if (!player_cell || *player_cell == *cell) return true;
  const auto& worldspaces = game.sim.world_data->cell_worldspaces;
  auto a = worldspaces.find(*cell);
  auto b = worldspaces.find(*player_cell);
  // Both cells need a worldspace entry. Two different cells without one, as interiors may be, do
  // not count as the same area.
  return a != worldspaces.end() && b != worldspaces.end() && a->second == b->second;
}

bool menu_open_any(const std::set<std::uint16_t>& open_menus) {
  return open_menus.contains(1053) || open_menus.contains(1008) || open_menus.contains(1002);
}

bool menu_mode_input_flags(const Game& game) {
  if (holds(game.menu, {RACE_MENU}) || holds(game.menu_under, {RACE_MENU})) return true;
  // Moving into a new space the game stands in its loading menu, and in
  // VATS in the VATS menu: the menu it was paused under does not count.
  if (!game.moving_into_new_space && game.vats_mode != 1)
    return holds(game.menu, {NAME_MENU, TAG_SKILLS_MENU}) || holds(game.menu_under, {NAME_MENU, TAG_SKILLS_MENU}) ||
           holds(game.base_menu, {RACE_MENU, NAME_MENU, TAG_SKILLS_MENU});
  // Reached while moving or in VATS: the same test as above but without base_menu, so a race menu
  // recorded only there is ignored.
  return holds(game.menu, {NAME_MENU, TAG_SKILLS_MENU}) || holds(game.menu_under, {NAME_MENU, TAG_SKILLS_MENU});
}

std::optional<std::uint32_t> sound_flags(const Game& game, FormId sound) {
  // The type and the record come from the clone's source, but the override is looked up under the
  // id as given, so flags set on the source do not show on its clone.
  const FormId source = clone_source(game, sound);
  if (record_type(game.data, source) != "SOUN") return std::nullopt;
  if (auto it = game.sound_flag_overrides.find(sound); it != game.sound_flag_overrides.end()) return it->second;
  // An SNDD number wins even when it is 0; SNDX is read only when SNDD has no number.
  if (auto v = record_flags(game, source, "SNDD")) return v;
  if (auto v = record_flags(game, source, "SNDX")) return v;
  return 0u;
}

bool set_sound_flag(Game& game, FormId sound, std::uint32_t bit, bool on) {
  // Shifting a 32-bit value by 32 or more is undefined in C++, so such bits must be refused before
  // the mask is made.
  if (bit >= 32) return false;
  const std::optional<std::uint32_t> flags = sound_flags(game, sound);
  if (!flags) return false;
  const std::uint32_t mask = std::uint32_t{1} << bit;
  // The whole word is stored, starting from the flags in effect now, so the other bits survive.
  // With flags 5, clearing bit 0 stores 4, and from then on the record is no longer consulted for
  // this id.
  game.sound_flag_overrides.insert_or_assign(sound, on ? *flags | mask : *flags & ~mask);
  return true;
}

}  // namespace ziz::game
