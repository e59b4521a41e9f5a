#pragma once
// Record-type tests of a form argument. Each takes the form argument as it
// was read (none when the script gave no form) and answers whether it
// passes together with the id it was given, so that a command can test and
// keep the id in one step; the id is never the clone source a test went
// through. No form fails with id 0.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The answer: whether the form passed, and the id it was given.
struct FormTest {
  bool is = false;
  FormId id = 0;
  friend bool operator==(const FormTest&, const FormTest&) = default;
};

// The form's own record type is `tag` (four bytes); clones are not followed.
FormTest form_has_type(std::optional<FormId> form, const snap::GameData& data, std::string_view tag);
// The record type of the form a clone was made from is `tag`.
FormTest form_has_type_resolved(const Game& game, std::optional<FormId> form, std::string_view tag);

// An NPC_ or CREA record itself; a clone of one does not pass.
FormTest is_actor_base_form(std::optional<FormId> form, const snap::GameData& data);
// An ACTI record itself.
FormTest is_activator_form(std::optional<FormId> form, const snap::GameData& data);

// After clones: PROJ, EXPL, AMMO, AMEF, IMAD, ALCH, IMOD. The
// reputation test of the map-marker commands takes no clone: it is
// `is_reputation_form` beside the weapon and armour tests.
FormTest is_projectile_form(std::optional<FormId> form, const Game& game);
FormTest is_explosion_form(std::optional<FormId> form, const Game& game);
FormTest is_ammo_form(std::optional<FormId> form, const Game& game);
FormTest is_ammo_effect_form(std::optional<FormId> form, const Game& game);
FormTest is_imagespace_modifier_form(std::optional<FormId> form, const Game& game);
FormTest is_ingestible_form(std::optional<FormId> form, const Game& game);
FormTest is_item_mod_form(std::optional<FormId> form, const Game& game);

// After clones, a base effect (MGEF) of the game data; the second also
// needs the effect's archetype to be the script effect.
FormTest is_base_effect_form(std::optional<FormId> form, const Game& game);
FormTest is_script_effect_form(std::optional<FormId> form, const Game& game);

}  // namespace ziz::game
