/*
 * Plants last-hit records directly in a game and reads them back through the GetHit functions. The
 * table test covers single answers and defaults, including which reference is asked about, and the
 * second test follows an array answer into the game's array store.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "testing/host_fixture.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using script::XExpr;
using testing::HostRun;
namespace x = testing::x;
namespace sample = testing::sample;

// One call and its expected answer. Without a receiver in "on", the call falls to the run's own
// reference, if it has one.
struct HitCase {
  const char* what;
  const char* name;
  std::vector<XExpr> args;
  std::optional<XExpr> on;
  bool own_reference;  // the run's own reference is the raider
  ScriptValue result;
};

TEST(HitData, AnswersFromTheActorsLastHitOrTheDefault) {
  const auto cooked = testing::host_cooked_game();
  // The receiver is given as a number, which the functions accept as a form id when it is whole.
  // The case with 2.5 also sets the raider as own reference, so its null answer shows that a bad
  // receiver does not fall back to it.
  const XExpr raider = x::num(sample::RAIDER_REF);
  const HitCase cases[] = {
      {"the attacker of a hit actor", "GetHitAttacker", {}, raider, false, ScriptValue::ref(PLAYER_REF)},
      {"the own reference when none is named", "GetHitHealthDamage", {}, std::nullopt, true, ScriptValue::num(12.5)},
      {"no reference at all asks about 0", "GetHitHealthDamage", {}, std::nullopt, false, ScriptValue::num(0)},
      {"a reference never hit", "GetHitWeapon", {}, x::num(sample::ROCK_REF), false, ScriptValue::ref(0)},
      {"a fraction is no reference", "GetHitAttacker", {}, x::num(2.5), true, ScriptValue::ref(0)},
      {"flag bit 3 of 0b1000", "GetHitExtendedFlag", {x::num(3.7)}, raider, false, ScriptValue::num(1)},
      {"flag bit 0", "GetHitExtendedFlag", {}, raider, false, ScriptValue::num(0)},
      {"flag bit 16 is past the flags", "GetHitExtendedFlag", {x::num(16)}, raider, false, ScriptValue::num(0)},
      {"both points when only one was recorded", "GetHit3DData", {x::num(2)}, raider, false, ScriptValue::array(0)},
      {"nothing recorded", "GetHit3DData", {}, x::num(sample::ROCK_REF), false, ScriptValue::array(0)},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets a fresh game with the same hit, so no array or record carries over.
    Game game = cooked->new_game();
    LastHit hit;
    hit.attacker = PLAYER_REF;
    hit.health = 12.5;
    // Only bit 3 is set: index 3.7 is cut to 3 and answers 1, while bit 0 answers 0.
    hit.flags = 0b1000;
    // The second point stays unset, which is why index 2, asking for both, gets the default array
    // 0.
    hit.first_point = std::array<float, 3>{1, 2, 3};
    game.last_hits[sample::RAIDER_REF] = hit;
    HostRun run(game);
    if (c.own_reference) run.host.self_reference = sample::RAIDER_REF;
    auto r = run.eval(x::call(c.name, c.args, c.on));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, c.result);
  }
}

TEST(HitData, TheFirstPointComesAsAList) {
  const auto cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
  LastHit hit;
  // 3.5 is exact as a float, so it still compares equal after widening to a double.
  hit.first_point = std::array<float, 3>{1, 2, 3.5f};
  game.last_hits[sample::RAIDER_REF] = hit;
  HostRun run(game);
  auto r = run.eval(x::call("GetHit3DData", {}, x::num(sample::RAIDER_REF)));
  ASSERT_TRUE(r && r->is_array());
  // The answer carries only an array id, so the values have to be fetched from the game's own
  // store.
  const script::ArrayEntry* a = script::array_get(game.arrays, r->as_array()->id);
  ASSERT_NE(a, nullptr);
  std::vector<ScriptValue> values;
  for (const auto& [key, value] : a->entries) values.push_back(value);
  EXPECT_EQ(values, (std::vector{ScriptValue::num(1), ScriptValue::num(2), ScriptValue::num(3.5)}));
  // A text receiver is an error, unlike a number that names no form, which gets the default.
  auto text = run.eval(x::call("GetHitAttacker", {}, x::str("raider")));
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().text, "a string where a number is expected (use #)");
}

}  // namespace
}  // namespace ziz::game
