#pragma once
// The embedding program's navmesh: paths between points, whether points lie
// on the navmesh for an actor, and the cover points around a place. Like the
// ray-cast provider it is per thread, and a nested run's worker sees its
// caller's; the program that installs one keeps it alive.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ziz::game {

using FormId = std::uint32_t;

struct NavCoverPoint {
  std::array<float, 3> pos{};
  std::uint32_t tag = 0;
  friend bool operator==(const NavCoverPoint&, const NavCoverPoint&) = default;
};

class NavigationProvider {
 public:
  virtual ~NavigationProvider() = default;
  virtual std::optional<std::vector<std::array<float, 3>>> find_path(const std::array<float, 3>& from,
                                                                     const std::array<float, 3>& to) = 0;
  virtual bool points_on_navmesh(const std::vector<std::array<float, 3>>& points, FormId actor) = 0;
  virtual std::optional<std::vector<NavCoverPoint>> cover_points(const std::array<float, 3>& centre,
                                                                 float radius) = 0;
};

// This thread's provider; null until one is installed.
NavigationProvider* navigation_provider();

// Makes `provider` this thread's while it lives.
class ScopedNavigationProvider {
 public:
  explicit ScopedNavigationProvider(NavigationProvider* provider);
  ~ScopedNavigationProvider();
  ScopedNavigationProvider(const ScopedNavigationProvider&) = delete;
  ScopedNavigationProvider& operator=(const ScopedNavigationProvider&) = delete;

 private:
  NavigationProvider* outer_;
};

}  // namespace ziz::game
