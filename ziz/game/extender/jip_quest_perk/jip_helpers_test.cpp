#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using namespace testing::sample;

TEST(JipHelpers, NumberFields) {
  testing::DataGame g{testing::DataParts{}};
  Game& game = g.game;
  set_form_field(game.field_edits, PISTOL, "NAM0/", ScriptValue::ref(0x111));
  set_form_field(game.field_edits, PISTOL, "DATA/value", ScriptValue::num(12));
  set_form_field(game.field_edits, PISTOL, "FULL/", ScriptValue::str("Gun"));
  EXPECT_EQ(form_field_number(game, PISTOL, "NAM0", ""), 0x111);
  EXPECT_EQ(form_field_number(game, PISTOL, "DATA", "value"), 12);
  EXPECT_EQ(form_field_number(game, PISTOL, "FULL", ""), std::nullopt);
}

}  // namespace
}  // namespace ziz::game
