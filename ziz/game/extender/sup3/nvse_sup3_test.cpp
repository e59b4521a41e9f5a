/*
 * Checks the free-camera commands by calling them by name on a real game and looking at both the
 * answers and the stored pose. The fixture prepares the sample data once for the suite and gives
 * each test its own game, and the tests count on the pose being all zeros at the start. Within a
 * test the calls build on each other, as a setter's effect stays for the reads that follow.
 */
#include "ziz/game/extender/sup3/nvse_sup3.hpp"

#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

class FreeCamera : public ::testing::Test {
 protected:
  // Static, so the tests share the prepared data; the suite's teardown frees it.
  static inline std::unique_ptr<testing::CookedGame> cooked;
  static void SetUpTestSuite() { cooked = testing::sample_cooked_game(); }
  static void TearDownTestSuite() { cooked.reset(); }
  void SetUp() override { game = std::make_unique<Game>(cooked->new_game()); }

  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> receiver = {}) {
    return call_function_by_name(*game, CommandContext{}, name, receiver.has_value(), receiver.value_or(0), args);
  }
  double number(std::string_view name, std::vector<ScriptValue> args = {}) {
    const CommandResult r = run(name, std::move(args));
    const auto* v = std::get_if<ScriptValue>(&r.v);
    EXPECT_TRUE(v != nullptr && v->is_num()) << name;
    // NaN equals nothing, so a wrong kind of answer also fails the comparison in the calling test.
    return v != nullptr && v->is_num() ? v->as_num()->value : NAN;
  }
  // The array answer's values under keys 0, 1, 2 ...
  std::vector<double> values(const CommandResult& r) {
    std::vector<double> out;
    const auto* v = std::get_if<ScriptValue>(&r.v);
    // A lone NaN can't match an expected list, whereas an empty result might pass for an empty
    // array.
    if (v == nullptr || !v->is_array()) return {NAN};
    const script::ArrayEntry* e = script::array_get(game->arrays, v->as_array()->id);
    if (e == nullptr) return {NAN};
    for (std::size_t i = 0; i < e->entries.size(); ++i) {
      // The keys must run 0, 1, 2 in step with the entries; checking only the values would miss a
      // shifted key.
      EXPECT_EQ(e->entries[i].first, script::ArrayKey(static_cast<double>(i)));
      out.push_back(e->entries[i].second.as_num() ? e->entries[i].second.as_num()->value : NAN);
    }
    return out;
  }

  std::unique_ptr<Game> game;
};

TEST_F(FreeCamera, PositionByAxisNumberOrLetter) {
  EXPECT_EQ(number("settfcpos", {s("z"), n(100)}), 0);
  // Writing by letter and reading by number must reach the same slot; 2.9 is cut to 2.
  EXPECT_EQ(number("gettfcpos", {n(2)}), 100);
  EXPECT_EQ(number("gettfcpos", {n(2.9)}), 100);
  EXPECT_EQ(number("gettfcpos", {s("Z")}), 100);
  // No axis: reads 0 and writes nothing.
  for (const ScriptValue& none : {n(3), n(-0.5), s("zz"), s("w"), s(""), ScriptValue::ref(2)}) {
    EXPECT_EQ(number("gettfcpos", {none}), 0);
    EXPECT_EQ(number("settfcpos", {none, n(5)}), 0);
  }
  EXPECT_EQ(number("settfcpos", {s("x"), s("7")}), 0);  // a text value writes 0
  // The whole pose is compared, so a stray write by one of the refused axes would show up here.
  EXPECT_EQ(game->camera.fly_camera_pose, (std::array<double, 5>{0, 0, 100, 0, 0}));
  // The z coordinate is left out, which replaces the 100 set earlier with 0.
  EXPECT_EQ(number("settfcposex", {n(1), n(2)}), 0);
  EXPECT_EQ(values(run("gettfcposex")), (std::vector<double>{0, 1, 2, 0}));
}

TEST_F(FreeCamera, RotationsKeptInDegrees) {
  EXPECT_EQ(number("settfcrot", {s("x"), n(1)}), 0);
  EXPECT_EQ(number("gettfcangle", {s("x")}), 57.29577951308232);
  // The value went to degrees and back through two rounded factors, so it is only near 1.
  EXPECT_NEAR(number("gettfcrot", {n(0)}), 1, 1e-15);
  EXPECT_EQ(number("settfcangle", {s("y"), n(30)}), 0);
  // Axis 1 is y, which has no rotation slot: this write and the one above are dropped, and the
  // read below gives 0.
  EXPECT_EQ(number("settfcrot", {n(1), n(3)}), 0);
  EXPECT_EQ(number("gettfcangle", {s("y")}), 0);
  EXPECT_EQ(number("settfcangle", {s("Z"), n(90)}), 0);
  EXPECT_EQ(game->camera.fly_camera_pose, (std::array<double, 5>{0, 0, 0, 57.29577951308232, 90}));
  std::vector<double> rot = values(run("gettfcrotex"));
  // Asserted, because the lines below index into the list.
  ASSERT_EQ(rot.size(), 3u);
  EXPECT_NEAR(rot[1], 1, 1e-15);
  EXPECT_NEAR(rot[2], std::numbers::pi / 2, 1e-15);
  EXPECT_EQ(number("settfcangleex", {n(-10), n(20)}), 0);
  EXPECT_EQ(values(run("gettfcangleex")), (std::vector<double>{0, -10, 20}));
  // Only the x rotation is given, so z drops from 20 to 0.
  EXPECT_EQ(number("settfcrotex", {n(std::numbers::pi)}), 0);
  EXPECT_NEAR(number("gettfcangle", {s("x")}), 180, 1e-12);
  EXPECT_EQ(number("gettfcangle", {s("z")}), 0);
}

TEST_F(FreeCamera, CalculatedPositionsAndAngles) {
  // The arguments are heading, distance, x and y: 10 units at heading 90 from (5, 5) end at (15,
  // 5).
  std::vector<double> alt = values(run("getcalculatedposalt", {n(90), n(10), n(5), n(5)}));
  ASSERT_EQ(alt.size(), 3u);
  EXPECT_EQ(alt[0], 0);
  EXPECT_NEAR(alt[1], 15, 1e-12);
  EXPECT_NEAR(alt[2], 5, 1e-12);
  // From the receiver's position; nothing without one or for no reference.
  auto player = sim::ref_mut(game->sim, 0x14);
  ASSERT_TRUE(player);
  (*player)->pos = {100, 200, 0};
  // Heading 0 runs along the y axis, so only y grows, from 200 to 210.
  std::vector<double> pos = values(run("getcalculatedpos", {n(0), n(10)}, FormId{0x14}));
  ASSERT_EQ(pos.size(), 3u);
  EXPECT_NEAR(pos[1], 100, 1e-12);
  EXPECT_NEAR(pos[2], 210, 1e-12);
  // Without a receiver the answer is a number, not an array, which the helper checks as well.
  EXPECT_EQ(number("getcalculatedpos", {n(0), n(10)}), 0);
  const CommandResult unknown = run("getcalculatedpos", {n(0), n(10)}, FormId{0x00ABCDEF});
  EXPECT_EQ(std::get<ScriptValue>(unknown.v), n(0));

  // The camera at the origin.
  EXPECT_EQ(number("getcalculatedanglezfortfccamera", {n(0), n(-1)}), -180);
  EXPECT_NEAR(number("getcalculatedanglezfortfccamera", {n(1), n(0)}), 90, 1e-12);
  // The point is behind on both axes; the heading stays signed instead of becoming 225.
  EXPECT_NEAR(number("getcalculatedanglezfortfccamera", {n(-1), n(-1)}), -135, 1e-12);
  // A NaN coordinate makes the angle NaN, which ends at -180 like a heading of 180.
  EXPECT_EQ(number("getcalculatedanglezfortfccamera", {n(NAN), n(0)}), -180);
  // The target is right above the camera, with no horizontal distance, and up is negative.
  EXPECT_EQ(number("getcalculatedanglexfortfccamera", {n(0), n(0), n(5)}), -90);
  EXPECT_NEAR(number("getcalculatedanglexfortfccamera", {n(1), n(0), n(-1)}), 45, 1e-12);
  const double level = number("getcalculatedanglexfortfccamera", {n(1), n(0), n(0)});
  EXPECT_EQ(level, 0);
  // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check.
  EXPECT_FALSE(std::signbit(level));
  // Angles are taken from where the camera is.
  EXPECT_EQ(number("settfcposex", {n(10), n(10), n(10)}), 0);
  EXPECT_NEAR(number("getcalculatedanglezfortfccamera", {n(10), n(20)}), 0, 1e-12);
  // The camera is now at (10, 10, 10), so this point lies 10 straight below it, and down is
  // positive.
  EXPECT_EQ(number("getcalculatedanglexfortfccamera", {n(10), n(10), n(0)}), 90);
}

}  // namespace
}  // namespace ziz::game
