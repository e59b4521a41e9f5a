#include "ziz/game/runs/host_queries.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "ziz/game/runs/nested.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using Spread = std::vector<std::pair<std::uint16_t, double>>;

TEST(LimbConditionSpread, SharedOutPassedOnOrSentToTheTarget) {
  struct Case {
    std::uint16_t code;
    double amount;
    bool to_target;
    Spread pairs;
  };
  // The codes 24, 25 to 31 and 16 fall on both sides of the limb range. Sixths of 60 and -6 round
  // to exactly 10 and -1, so the doubles can be compared for equality. The NaN row shows that an
  // unordered amount yields nothing.
  const Case cases[] = {
      {16, 60, false, {{25, 10}, {26, 10}, {27, 10}, {28, 10}, {29, 10}, {30, 10}, {31, 10}}},
      {16, 60, true, {{16, 60}}},
      {27, 30, false, {{25, 30}, {26, 30}, {28, 30}, {29, 30}, {30, 30}, {31, 30}}},
      {27, 30, true, {{16, 100}}},
      {27, 250, true, {{16, 250}}},
      {27, 0, true, {}},
      {31, NAN, true, {}},
      {24, -6, false, {{25, -1}, {26, -1}, {27, -1}, {28, -1}, {29, -1}, {30, -1}, {31, -1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(limb_condition_spread(c.code, c.amount, c.to_target, 16), c.pairs) << c.code;
}

// Answers with a point 3 and 4 units off the start on two axes, which makes the distance 5
// wherever the ray begins. Filter 9 stands for a miss, and the last filter is kept to show that it
// was passed through.
struct Wall final : RayCastProvider {
  std::uint8_t seen = 0;
  std::optional<RayHit> cast_ray(const std::array<float, 3>& from, const std::array<float, 3>&,
                                 std::uint8_t filter) override {
    seen = filter;
    if (filter == 9) return std::nullopt;
    return RayHit{std::nullopt, 0, 0, {from[0] + 3, from[1] + 4, from[2]}};
  }
};

TEST(HostRayCast, TheThreadsProviderOrNoHit) {
  EXPECT_EQ(host_ray_cast({0, 0, 0}, {10, 0, 0}, 0), HostRayHit{});
  auto wall = std::make_shared<Wall>();
  ThreadHooks hooks;
  hooks.ray_cast = wall;
  const ScopedThreadHooks installed(hooks);
  EXPECT_EQ(host_ray_cast({1, 1, 1}, {10, 0, 0}, 4), (HostRayHit{true, 5}));
  EXPECT_EQ(wall->seen, 4);
  EXPECT_EQ(host_ray_cast({1, 1, 1}, {10, 0, 0}, 9), HostRayHit{});
}

}  // namespace
}  // namespace ziz::game
