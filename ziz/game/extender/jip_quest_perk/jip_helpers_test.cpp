#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using namespace testing::sample;

// The two rules side by side: a reference counts as its id for the one and
// as no number for the other; a text or no field is no number for either.
TEST(JipHelpers, NumberFields) {
  testing::DataGame g{testing::DataParts{}};
  Game& game = g.game;
  set_form_field(game.field_edits, PISTOL, "NAM0/", ScriptValue::ref(0x111));
  set_form_field(game.field_edits, PISTOL, "DATA/value", ScriptValue::num(12));
  set_form_field(game.field_edits, PISTOL, "FULL/", ScriptValue::str("Gun"));
  struct Case {
    const char* tag;
    const char* path;
    std::optional<double> number;
    std::optional<double> plain;
  };
  const Case cases[] = {
      {"NAM0", "", 0x111, std::nullopt},
      {"DATA", "value", 12, 12},
      {"FULL", "", std::nullopt, std::nullopt},
      {"DATA", "weight", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(form_field_number(game, PISTOL, c.tag, c.path), c.number);
    EXPECT_EQ(form_field_plain_number(game, PISTOL, c.tag, c.path), c.plain);
  }
}

}  // namespace
}  // namespace ziz::game
