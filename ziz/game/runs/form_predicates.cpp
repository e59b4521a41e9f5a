/*
 * Answers type questions about a form by comparing four-byte tags from the game data's record type
 * table. Tests that take GameData look up the id as given, those that take the Game go through
 * clone_source first, and the two effect tests ask item_data instead. Whatever was looked up, the
 * answer carries the id passed in, and a missing form gives the default FormTest.
 */
#include "ziz/game/runs/form_predicates.hpp"

#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

bool type_is(const snap::GameData& data, FormId id, std::string_view tag) {
  // The loop below reads tag[0] to tag[3], so a shorter tag such as "NPC" must be refused before
  // it.
  if (tag.size() != 4) return false;
  auto it = data.record_types.find(id);
  // An id with no recorded type matches no tag.
  if (it == data.record_types.end()) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (it->second[i] != static_cast<std::uint8_t>(tag[i])) return false;
  return true;
}

FormTest resolved_type(const Game& game, std::optional<FormId> form, std::string_view tag) {
  if (!form) return {};
  // The source is used for the comparison only: a clone of an AMMO record passes "AMMO" and is
  // answered with the clone's own id.
  return {type_is(game.data, clone_source(game, *form), tag), *form};
}

}  // namespace

FormTest form_has_type(std::optional<FormId> form, const snap::GameData& data, std::string_view tag) {
  if (!form) return {};
  return {type_is(data, *form, tag), *form};
}

FormTest form_has_type_resolved(const Game& game, std::optional<FormId> form, std::string_view tag) {
  return resolved_type(game, form, tag);
}

FormTest is_actor_base_form(std::optional<FormId> form, const snap::GameData& data) {
  if (!form) return {};
  return {type_is(data, *form, "NPC_") || type_is(data, *form, "CREA"), *form};
}

FormTest is_activator_form(std::optional<FormId> form, const snap::GameData& data) {
  return form_has_type(form, data, "ACTI");
}

FormTest is_projectile_form(std::optional<FormId> form, const Game& game) { return resolved_type(game, form, "PROJ"); }
FormTest is_explosion_form(std::optional<FormId> form, const Game& game) { return resolved_type(game, form, "EXPL"); }
FormTest is_ammo_form(std::optional<FormId> form, const Game& game) { return resolved_type(game, form, "AMMO"); }
FormTest is_ammo_effect_form(std::optional<FormId> form, const Game& game) {
  return resolved_type(game, form, "AMEF");
}
FormTest is_imagespace_modifier_form(std::optional<FormId> form, const Game& game) {
  return resolved_type(game, form, "IMAD");
}
FormTest is_ingestible_form(std::optional<FormId> form, const Game& game) { return resolved_type(game, form, "ALCH"); }
FormTest is_item_mod_form(std::optional<FormId> form, const Game& game) { return resolved_type(game, form, "IMOD"); }

FormTest is_base_effect_form(std::optional<FormId> form, const Game& game) {
  if (!form) return {};
  // Having item data at all is the whole test; the kind does not matter here.
  return {item_data(game, *form).has_value(), *form};
}

FormTest is_script_effect_form(std::optional<FormId> form, const Game& game) {
  if (!form) return {};
  const std::optional<snap::ItemData> effect = item_data(game, *form);
  // The presence check must come first, as a form without item data leaves nothing to read a kind
  // from.
  return {effect && effect->kind == ARCHETYPE_SCRIPT, *form};
}

}  // namespace ziz::game
