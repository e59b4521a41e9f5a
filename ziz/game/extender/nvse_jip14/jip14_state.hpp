#pragma once
// What the second JIP LN actor and reference commands record: gun wobble
// and VATS switches, model-path overrides, run-time collision primitives,
// extra cameras, live projectiles with their detonation timers, and the
// playback frequencies of animation sequences.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ziz::game {

using FormId = std::uint32_t;

struct Primitive {
  std::array<float, 3> bounds{};
  std::uint8_t kind = 0;  // 1 to 3
  friend bool operator==(const Primitive&, const Primitive&) = default;
};

// What an extra camera projects: nothing, a node of the reference it hangs
// on, or a name given with a leading '*'.
struct CameraNodeTarget {
  std::string node;
  friend bool operator==(const CameraNodeTarget&, const CameraNodeTarget&) = default;
};
struct CameraNamedTarget {
  std::string name;
  friend bool operator==(const CameraNamedTarget&, const CameraNamedTarget&) = default;
};
using CameraTarget = std::variant<std::monostate, CameraNodeTarget, CameraNamedTarget>;

struct ExtraCamera {
  std::string name;
  std::optional<std::string> node;
  CameraTarget target;
  std::uint64_t projection_stamp = 0;
  float fov = 0;
  std::uint32_t resolution = 0;
  std::uint8_t projection_flag = 0;
  std::uint64_t stamp = 0;
  FormId ref = 0;
  friend bool operator==(const ExtraCamera&, const ExtraCamera&) = default;
};
inline constexpr std::size_t EXTRA_CAMERAS_MAX = 8;

struct LiveProjectile {
  FormId weapon = 0;
  friend bool operator==(const LiveProjectile&, const LiveProjectile&) = default;
};

struct Jip14State {
  std::set<FormId> no_gun_wobble_refs;
  std::set<FormId> vats_untargetable_refs;
  std::vector<FormId> vats_targets;  // kept by the VATS logic
  std::map<FormId, std::optional<std::string>> model_path_overrides;  // none: cleared
  bool player_3d_update = false;
  std::map<FormId, Primitive> primitives;
  std::map<std::string, ExtraCamera> extra_cameras;  // by trimmed lower-case name
  std::uint64_t extra_camera_stamp = 0;
  std::map<FormId, LiveProjectile> projectiles;  // placed at run time
  std::map<FormId, float> detonation_timers;
  std::vector<std::pair<FormId, float>> pending_detonation_timers;
  std::map<FormId, std::vector<std::string>> ref_anim_sequences;  // lower-case names
};

struct Game;
// The module's state in a game, made on first use; a game where no command
// touched it reads as empty.
Jip14State& jip14_state(Game& game);
const Jip14State& jip14_state(const Game& game);

}  // namespace ziz::game
