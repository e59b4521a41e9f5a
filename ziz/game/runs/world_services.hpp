#pragma once
// The navigation and world queries an embedding program may answer for the
// scripts: the game has no navigation mesh and no collision world of its
// own. One slot per service and thread; a nested run's worker takes its
// caller's services over while it runs. Nothing in the game installs them.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace ziz::game {

using FormId = std::uint32_t;

// The nearest point to a point: only on the mesh itself when asked, within
// the radius when one is given.
class NavmeshService {
 public:
  virtual ~NavmeshService() = default;
  virtual std::optional<std::array<float, 3>> nearest_point(const std::array<float, 3>& point, bool on_mesh_only,
                                                            bool flag, bool has_radius, float radius) = 0;
};

// The land texture a ray meets on a collision layer (0 when what it meets
// names none); nothing for no hit.
class WorldQueryService {
 public:
  virtual ~WorldQueryService() = default;
  virtual std::optional<FormId> land_texture_ray(const std::array<float, 3>& from, const std::array<float, 3>& to,
                                                 std::uint8_t layer) = 0;
};

struct WorldServices {
  std::shared_ptr<NavmeshService> navmesh;
  std::shared_ptr<WorldQueryService> world_query;
};

// This thread's services.
WorldServices& world_services();

// Makes `services` this thread's while it lives.
class ScopedWorldServices {
 public:
  explicit ScopedWorldServices(WorldServices& services);
  ~ScopedWorldServices();
  ScopedWorldServices(const ScopedWorldServices&) = delete;
  ScopedWorldServices& operator=(const ScopedWorldServices&) = delete;

 private:
  WorldServices* outer_;
};

}  // namespace ziz::game
