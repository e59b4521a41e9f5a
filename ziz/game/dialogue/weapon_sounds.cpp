/*
 * Reads and overrides the sounds in a weapon's sound slots, and answers a few questions about
 * forms and actors. Getter and setter first turn a reference into its weapon, so overrides are
 * stored under the weapon and shared by its references. An override wins over the record's own
 * value.
 */
#include "ziz/game/dialogue/weapon_sounds.hpp"

#include <string>
#include <vector>

#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint8_t SLOT_COUNT = WEAPON_SOUND_SLOTS.size();

// The type is looked up on the instance's source, so a clone counts as the kind of record it was
// made from.
bool record_type_is(const Game& game, FormId id, const snap::Signature& signature) {
  auto it = game.data.record_types.find(instance_source(game, id));
  return it != game.data.record_types.end() && it->second == signature;
}

FormId weapon_of(const Game& game, FormId form) { return resolve_form_id(game, form).value_or(form); }

}  // namespace

bool is_weapon_id(const Game& game, FormId id) { return record_type_is(game, id, {'W', 'E', 'A', 'P'}); }

bool is_sound_id(const Game& game, FormId id) { return record_type_is(game, id, {'S', 'O', 'U', 'N'}); }

bool has_sound_slots(const Game& game, FormId form) { return is_weapon_id(game, weapon_of(game, form)); }

std::optional<FormId> weapon_sound(const Game& game, FormId form, std::uint8_t slot) {
  if (slot >= SLOT_COUNT) return std::nullopt;
  const FormId weapon = weapon_of(game, form);
  if (!is_weapon_id(game, weapon)) return std::nullopt;
  // An override may hold no sound; that is returned as it stands and does not fall through to the
  // record.
  if (auto it = game.weapon_sound_overrides.find({weapon, slot}); it != game.weapon_sound_overrides.end())
    return it->second;
  // A slot is found by tag and position among the values with that tag, so occurrence 1 means the
  // second such value.
  const auto& [tag, occurrence] = WEAPON_SOUND_SLOTS[slot];
  const std::vector<const esm::Value*> values = record_values(game.data, instance_source(game, weapon), tag);
  if (occurrence >= values.size() || !values[occurrence]->is_string()) return std::nullopt;
  const std::string& text = values[occurrence]->get_ref<const std::string&>();
  if (!text.starts_with("0x")) return std::nullopt;
  // For a text of 0x0001A2B3 the digits after the prefix are parsed, giving 0x1A2B3.
  return parse_hex_u32(std::string_view(text).substr(2));
}

bool set_weapon_sound(Game& game, FormId form, std::uint8_t slot, std::optional<FormId> sound) {
  if (slot >= SLOT_COUNT) return false;
  const FormId weapon = weapon_of(game, form);
  if (!is_weapon_id(game, weapon) || (sound && !is_sound_id(game, *sound))) return false;
  game.weapon_sound_overrides.insert_or_assign({weapon, slot}, sound);
  return true;
}

// Only overrides are copied: a slot that has none in the source leaves the target's slot as it
// was. The source must be the weapon itself, since references are not resolved here.
void copy_weapon_sounds(Game& game, FormId from, FormId to) {
  if (game.weapon_sound_overrides.empty() || !is_weapon_id(game, from)) return;
  for (std::uint8_t slot = 0; slot < SLOT_COUNT; ++slot)
    if (auto it = game.weapon_sound_overrides.find({from, slot}); it != game.weapon_sound_overrides.end())
      game.weapon_sound_overrides.insert_or_assign({to, slot}, std::optional<FormId>(it->second));
}

bool is_actor_reference(const Game& game, FormId id) {
  if (id == PLAYER_REF) return true;
  const std::optional<FormId> base = resolve_form_id(game, id);
  // A form that resolves to itself is a base and not a placed reference.
  if (!base || *base == id) return false;
  // An actor placed from a cloned base is an actor as one of its source is.
  return record_type_is(game, *base, {'N', 'P', 'C', '_'}) || record_type_is(game, *base, {'C', 'R', 'E', 'A'});
}

// The actor's own multiplier comes first, then the game-wide default, then 1.0.
double fall_damage_mult(const Game& game, FormId actor) {
  if (auto it = game.fall_damage_mults.find(actor); it != game.fall_damage_mults.end()) return it->second;
  return game.default_fall_damage_mult.value_or(1.0);
}

}  // namespace ziz::game
