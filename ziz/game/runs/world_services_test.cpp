#include "ziz/game/runs/world_services.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

struct FixedNavmesh : NavmeshService {
  std::optional<std::array<float, 3>> nearest_point(const std::array<float, 3>& p, bool, bool, bool, float) override {
    return p;
  }
};

// A thread sees the process's services until it installs its own, and gets
// them back when its own go out of scope.
TEST(WorldServices, AThreadUsesTheProcesssServicesUntilItInstallsItsOwn) {
  const auto navmesh = std::make_shared<FixedNavmesh>();
  world_services().navmesh = navmesh;
  std::thread([&] {
    EXPECT_EQ(world_services().navmesh, navmesh);
    WorldServices own;
    {
      const ScopedWorldServices installed(own);
      EXPECT_EQ(world_services().navmesh, nullptr);
      world_services().navmesh = navmesh;
    }
    EXPECT_EQ(own.navmesh, navmesh);
    EXPECT_EQ(world_services().navmesh, navmesh);
  }).join();
  world_services() = {};
  EXPECT_EQ(world_services().navmesh, nullptr);
}

}  // namespace
}  // namespace ziz::game
