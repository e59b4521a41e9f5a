/*
 * Checks that script calls which read a field get it from the stored record, and that an edit held
 * in the game's state comes first. Both tests cook a game from the same pistol record, start a
 * Game from it and evaluate call expressions through a HostRun. The values in that record are the
 * ones the first test expects back, so the two must change together.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "testing/host_fixture.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using script::XExpr;
using testing::HostRun;
namespace x = testing::x;
namespace sample = testing::sample;

std::vector<testing::StoredRecord> pistol_record() {
  esm::RecordHeader h{esm::make_signature("WEAP"), 0, 0, sample::PISTOL, 0, 15, 0};
  return {testing::StoredRecord{sample::PISTOL, h, {}, 0,
                                std::vector<std::pair<std::string, std::string>>{
                                    {"DNAM", "{\"kill_impulse\":2.5}"},
                                    {"CRDT", "{\"flags\":3}"},
                                    {"DESC", "\"A sturdy sidearm\""},
                                }}};
}

// `on` is the calling reference; nullopt means the call is made on none.
struct FieldCase {
  const char* what;
  const char* name;
  std::vector<XExpr> args;
  std::optional<XExpr> on;
  ScriptValue result;
};

TEST(RecordFields, FieldsOfTheRecordOrOfAReferencesBase) {
  const auto cooked = testing::host_cooked_game(pistol_record());
  const FieldCase cases[] = {
      {"a weapon's field", "GetWeaponKillImpulse", {x::num(sample::PISTOL)}, std::nullopt, ScriptValue::num(2.5)},
      {"through the reference's base", "GetWeaponCritFlags", {x::num(sample::PISTOL_REF)}, std::nullopt,
       ScriptValue::num(3)},
      {"a text field", "GetFormDescription", {x::num(sample::PISTOL)}, std::nullopt,
       ScriptValue::str("A sturdy sidearm")},
      {"a record without the field", "GetWeaponKillImpulse", {x::num(sample::ROCK)}, std::nullopt,
       ScriptValue::num(0)},
      {"a missing reference field", "GetAmmoProjectile", {x::num(sample::PISTOL)}, std::nullopt, ScriptValue::ref(0)},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new game, so nothing one call leaves in the state can reach the next.
    Game game = cooked->new_game();
    HostRun run(game);
    auto r = run.eval(x::call(c.name, c.args, c.on));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, c.result);
  }
}

TEST(RecordFields, AFieldEditComesBeforeTheRecord) {
  const auto cooked = testing::host_cooked_game(pistol_record());
  Game game = cooked->new_game();
  // An edit is keyed by form and field together. The 9 differs from the record's 2.5, so the
  // result shows which source was read.
  game.field_edits.values[{sample::PISTOL, field_key("DNAM", "kill_impulse")}] = ScriptValue::num(9);
  HostRun run(game);
  auto r = run.eval(x::call("GetWeaponKillImpulse", {x::num(sample::PISTOL)}));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, ScriptValue::num(9));
  // The form is argument 0, never the calling reference.
  auto missing = run.eval(x::call("GetWeaponKillImpulse", {}, x::num(sample::PISTOL_REF)));
  // The message counts from 1, so its "argument 1" is args[0].
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "getweaponkillimpulse without argument 1");
}

}  // namespace
}  // namespace ziz::game
