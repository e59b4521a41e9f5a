#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using namespace testing::sample;

TEST(JipHelpers, ActorValueCodesFromArguments) {
  struct Case {
    std::vector<ScriptValue> args;
    std::optional<std::uint16_t> code;
  };
  for (const Case& c : {Case{{}, {}}, Case{{ScriptValue::num(70000)}, 65535}, Case{{ScriptValue::num(-1)}, {}},
                        Case{{ScriptValue::num(3.9)}, 3}, Case{{ScriptValue::num(NAN)}, {}},
                        Case{{ScriptValue::ref(16)}, {}}, Case{{ScriptValue::str("Health")}, 16},
                        Case{{ScriptValue::str("no such value")}, {}}})
    EXPECT_EQ(arg_actor_value_code(c.args), c.code);
}

TEST(JipHelpers, ConditionsAndNumberFields) {
  testing::DataGame g{testing::DataParts{}};
  Game& game = g.game;
  EXPECT_EQ(reference_condition(game, PISTOL_REF), (ReferenceCondition{true, PISTOL, 0.5f}));
  EXPECT_EQ(reference_condition(game, ROCK_REF), (ReferenceCondition{true, ROCK, 1.0f}));
  ASSERT_TRUE(sim::add_item(game.sim, CHEST_REF, HAT, 1, sim::AddCondition::set(0.25f)));
  game.temp_inventory_refs = {{CHEST_REF, HAT}, {0x7777, HAT}};
  EXPECT_EQ(reference_condition(game, TEMP_INVENTORY_REF_FIRST), (ReferenceCondition{true, HAT, 0.25f}));
  // The container is gone: full condition.
  EXPECT_EQ(reference_condition(game, TEMP_INVENTORY_REF_FIRST + 1), (ReferenceCondition{true, HAT, 1.0f}));

  set_form_field(game.field_edits, PISTOL, "NAM0/", ScriptValue::ref(0x111));
  set_form_field(game.field_edits, PISTOL, "DATA/value", ScriptValue::num(12));
  set_form_field(game.field_edits, PISTOL, "FULL/", ScriptValue::str("Gun"));
  EXPECT_EQ(form_field_number(game, PISTOL, "NAM0", ""), 0x111);
  EXPECT_EQ(form_field_number(game, PISTOL, "DATA", "value"), 12);
  EXPECT_EQ(form_field_number(game, PISTOL, "FULL", ""), std::nullopt);
}

}  // namespace
}  // namespace ziz::game
