/*
 * Runs the form predicates against a small game that has forms of many record types plus clones of
 * most of them. The fixture builds the records first and then links each clone to its parent,
 * which is what the resolving tests follow. One table-driven test puts every predicate through the
 * same five inputs, and a second one covers the effect kinds, creatures and a tag of the wrong
 * length.
 */
#include "ziz/game/runs/form_predicates.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;

constexpr FormId PROJECTILE = 0x7200, EXPLOSION = 0x7201, AMMO = 0x7202, AMMO_EFFECT = 0x7203, IMAGE_MOD = 0x7204,
                 DRINK = 0x7205, SCRIPT = 0x7206, ITEM_MOD = 0x7207, REPUTATION = 0x7208, NPC = 0x7209,
                 CREATURE = 0x720A, ACTIVATOR = 0x720B, SCRIPT_EFFECT = 0x720C, VALUE_EFFECT = 0x720D,
                 CELL = 0x720E, PLACED = 0x720F, UNKNOWN = 0x72FF;
constexpr FormId CLONE_BASE = 0xFF000100;  // clone of form X is CLONE_BASE + (X & 0xFF)

// Builds the records the fixture starts from. UNKNOWN is left out on purpose of the type table, so
// that it stands for an id with no record.
DataParts parts() {
  DataParts p;
  const std::pair<FormId, const char*> types[] = {
      {PROJECTILE, "PROJ"}, {EXPLOSION, "EXPL"}, {AMMO, "AMMO"},       {AMMO_EFFECT, "AMEF"}, {IMAGE_MOD, "IMAD"},
      {DRINK, "ALCH"},      {SCRIPT, "SCPT"},    {ITEM_MOD, "IMOD"},   {REPUTATION, "REPU"},  {NPC, "NPC_"},
      {CREATURE, "CREA"},   {ACTIVATOR, "ACTI"}, {SCRIPT_EFFECT, "MGEF"}, {VALUE_EFFECT, "MGEF"}, {CELL, "CELL"},
  };
  for (const auto& [id, type] : types) p.set_type(id, type);
  // Both effects have the type MGEF, so only the kind separates them: 1 passes as a script effect
  // and 0 does not.
  p.data.item_records[SCRIPT_EFFECT] = snap::ItemData{.kind = 1};
  p.data.item_records[VALUE_EFFECT] = snap::ItemData{.kind = 0};
  p.place(PLACED, ACTIVATOR, "REFR", CELL);
  return p;
}

// Keeps the low byte, so NPC 0x7209 gets the clone 0xFF000109. The ids above differ in that byte,
// which keeps their clones apart.
FormId clone_of(FormId id) { return CLONE_BASE + (id & 0xFF); }

class FormPredicates : public ::testing::Test {
 protected:
  FormPredicates() : g(parts()) {
    // Without a parent entry a clone id would have no type to resolve to, and the rows that expect
    // a clone to pass would fail.
    for (FormId id : {PROJECTILE, EXPLOSION, AMMO, AMMO_EFFECT, IMAGE_MOD, DRINK, SCRIPT, ITEM_MOD, REPUTATION, NPC,
                      SCRIPT_EFFECT, VALUE_EFFECT})
      g.game.instance_parents[clone_of(id)] = id;
  }
  DataGame g;
};

using Test = std::function<FormTest(std::optional<FormId>, const Game&)>;
// One predicate with its expected results; the common signature lets tests that take GameData sit
// beside those that take the Game, by way of small lambdas.
struct Row {
  std::string name;
  Test test;
  FormId passes;     // the form that passes, and through it its clone
  bool clone_passes;
};

TEST_F(FormPredicates, EachTestPassesItsTypeAndAnswersTheIdItWasGiven) {
  const Row rows[] = {
      {"projectile", is_projectile_form, PROJECTILE, true},
      {"explosion", is_explosion_form, EXPLOSION, true},
      {"ammo", is_ammo_form, AMMO, true},
      {"ammo effect", is_ammo_effect_form, AMMO_EFFECT, true},
      {"imagespace modifier", is_imagespace_modifier_form, IMAGE_MOD, true},
      {"ingestible", is_ingestible_form, DRINK, true},
      {"item mod", is_item_mod_form, ITEM_MOD, true},
      {"base effect", is_base_effect_form, VALUE_EFFECT, true},
      {"script effect", is_script_effect_form, SCRIPT_EFFECT, true},
      {"resolved type", [](std::optional<FormId> f, const Game& gm) { return form_has_type_resolved(gm, f, "AMMO"); }, AMMO, true},
      {"own type", [](std::optional<FormId> f, const Game& gm) { return form_has_type(f, gm.data, "NPC_"); }, NPC, false},
      {"actor base", [](std::optional<FormId> f, const Game& gm) { return is_actor_base_form(f, gm.data); }, NPC, false},
      {"activator", [](std::optional<FormId> f, const Game& gm) { return is_activator_form(f, gm.data); }, ACTIVATOR, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // FormTest compares both members, so these checks fail on a wrong id as well as on a wrong
    // verdict.
    EXPECT_EQ(r.test(r.passes, g.game), (FormTest{true, r.passes}));
    // A clone is answered with its own id whether or not it passes, never with its parent's.
    EXPECT_EQ(r.test(clone_of(r.passes), g.game), (FormTest{r.clone_passes, clone_of(r.passes)}));
    EXPECT_EQ(r.test(UNKNOWN, g.game), (FormTest{false, UNKNOWN}));
    EXPECT_EQ(r.test(std::nullopt, g.game), (FormTest{false, 0}));
    // A form of another type fails, keeping its id.
    const FormId other = r.passes == CELL ? NPC : CELL;
    // CELL is the wrong type for every row here; NPC would take its place in a row that passes
    // CELL.
    EXPECT_EQ(r.test(other, g.game), (FormTest{false, other}));
  }
}

TEST_F(FormPredicates, ArchetypeSplitsBaseEffectsFromScriptEffects) {
  EXPECT_TRUE(is_base_effect_form(SCRIPT_EFFECT, g.game).is);
  // Fails on the kind alone, since the same form passes as a base effect in the table above.
  EXPECT_FALSE(is_script_effect_form(VALUE_EFFECT, g.game).is);
  EXPECT_FALSE(is_script_effect_form(clone_of(VALUE_EFFECT), g.game).is);
  // A creature is an actor base of its own; a tag of the wrong length never matches.
  EXPECT_TRUE(is_actor_base_form(CREATURE, g.game.data).is);
  EXPECT_FALSE(form_has_type(NPC, g.game.data, "NPC").is);
}

}  // namespace
}  // namespace ziz::game
