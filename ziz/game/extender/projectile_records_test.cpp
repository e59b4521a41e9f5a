/*
 * Checks record_number_field against one small record, first through its authored data and then
 * through a field edit laid over it.
 */
#include "ziz/game/extender/projectile_records.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

constexpr FormId ROCK = 0x7D03;

DataParts parts() {
  DataParts p;
  p.add_record(ROCK, "MISC", {{"DATA", R"({"weight":2.5,"name":"rock","owner":"0x00000014"})"}});
  return p;
}

struct Projectiles : DataGame {
  Projectiles() : DataGame(parts()) {}
  // Writes straight into the edit map under a "TAG/field" key; a second edit of the same key
  // replaces the first.
  void edit(FormId form, std::string key, ScriptValue v) {
    game.field_edits.values.insert_or_assign(FieldKey{form, std::move(key)}, std::move(v));
  }
};

TEST(RecordNumberField, NumbersIdsAndTexts) {
  Projectiles g;
  EXPECT_EQ(record_number_field(g.game, ROCK, "DATA", "weight"), 2.5);
  // The text "0x00000014" is read as a form id: 1 * 16 + 4 = 20.
  EXPECT_EQ(record_number_field(g.game, ROCK, "DATA", "owner"), 20.0);
  EXPECT_EQ(record_number_field(g.game, ROCK, "DATA", "name"), 0.0);
  EXPECT_EQ(record_number_field(g.game, ROCK, "DATA", "missing"), 0.0);
  // The edit hides the authored 2.5, and an array counts as its id, 7.
  g.edit(ROCK, "DATA/weight", ScriptValue::array(7));
  EXPECT_EQ(record_number_field(g.game, ROCK, "DATA", "weight"), 7.0);
}

}  // namespace
}  // namespace ziz::game
