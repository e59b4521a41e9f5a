#pragma once
// What the physics commands keep for a physics layer: the facts a hosting
// program may supply per reference, the requests it would carry out, and
// the player's aiming ray. None of it is saved; a new or loaded game starts
// with all of it empty.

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

struct CollisionObject {
  std::optional<std::string> name;  // the model node it belongs to
  std::array<float, 3> linear_velocity{};   // game units per second
  std::array<float, 3> angular_velocity{};  // radians per second
  std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major, object axes to the world
  float mass = 0;
  std::array<float, 7> properties{};  // property ids 0 to 6; id 7 is the mass
  std::uint8_t rigid = 0;
  std::uint8_t layer = 0;
  friend bool operator==(const CollisionObject&, const CollisionObject&) = default;
};

struct PhysicsRecord {
  std::vector<CollisionObject> objects;  // model order
  std::vector<FormId> contacts;
  std::uint32_t ground = 2;  // 0 ground without a reference, 1 on `ground_ref`, 2 none
  FormId ground_ref = 0;
  std::uint32_t material_kind = 0;
  std::uint32_t material_code = 0;
  std::uint8_t grabbable = 0;
  std::uint8_t phantom = 0;
  friend bool operator==(const PhysicsRecord&, const PhysicsRecord&) = default;
};

using Vec3f = std::array<float, 3>;

// Exactly one of `linear` and `angular` is set.
struct VelocityRequest {
  std::optional<Vec3f> linear;
  std::optional<Vec3f> angular;
  std::uint64_t object = 0;  // position in the reference's full object list
  FormId ref = 0;
  friend bool operator==(const VelocityRequest&, const VelocityRequest&) = default;
};
struct PropertyRequest {
  std::uint64_t object = 0;
  FormId ref = 0;
  std::int32_t property = 0;
  float value = 0;
  friend bool operator==(const PropertyRequest&, const PropertyRequest&) = default;
};
struct LayerRequest {
  std::uint64_t object = 0;
  FormId ref = 0;
  std::uint8_t layer = 0;
  friend bool operator==(const LayerRequest&, const LayerRequest&) = default;
};
struct CollisionRequest {
  FormId ref = 0;
  bool enabled = false;
  friend bool operator==(const CollisionRequest&, const CollisionRequest&) = default;
};
struct GravityRequest {
  Vec3f vector{};
  friend bool operator==(const GravityRequest&, const GravityRequest&) = default;
};
struct PushRequest {
  std::array<float, 2> direction{};  // x, y
  FormId ref = 0;
  float force = 0;
  friend bool operator==(const PushRequest&, const PushRequest&) = default;
};
using PhysicsRequest =
    std::variant<VelocityRequest, PropertyRequest, LayerRequest, CollisionRequest, GravityRequest, PushRequest>;

struct PositionSync {
  std::string node;
  FormId target = 0;
  float offset = 0;
  bool flag = false;
  friend bool operator==(const PositionSync&, const PositionSync&) = default;
};

struct DelayedFadeMove {
  double due = 0;  // seconds of the game clock
  FormId ref = 0;
  FormId target = 0;
  friend bool operator==(const DelayedFadeMove&, const DelayedFadeMove&) = default;
};

// Kind 2 until a script sets one; 0 applies everywhere, 1 only in `cell`.
struct LocalGravity {
  Vec3f vector{};
  std::uint32_t kind = 2;
  FormId cell = 0;
  friend bool operator==(const LocalGravity&, const LocalGravity&) = default;
};

// The player's aiming ray: kind 0 missed, 1 hit at `distance`, 2 unknown.
struct ReticleState {
  std::uint32_t kind = 2;
  float distance = 0;
  std::optional<std::int32_t> limb;
  Vec3f origin{};
  Vec3f direction{};  // unit length
  friend bool operator==(const ReticleState&, const ReticleState&) = default;
};

struct PhysicsState {
  std::map<FormId, PhysicsRecord> physics_table;  // read only here
  std::set<FormId> physics_queried;
  std::vector<PhysicsRequest> physics_requests;
  std::vector<std::pair<FormId, float>> heading_requests;  // radians
  std::vector<DelayedFadeMove> delayed_fade_moves;
  std::map<FormId, PositionSync> position_syncs;
  std::set<FormId> collision_disabled;
  LocalGravity local_gravity;
  std::uint32_t travel_package_counter = 0;
  ReticleState reticle_state;
  std::optional<std::string> reticle_node;
  // Reference -> six numbers whose last three are its velocity, as the
  // actor-motion commands record it.
  std::map<FormId, std::array<float, 6>> ref_velocities;
};

struct Game;
// The module's state in a game, made on first use; a game where no command
// touched it reads as empty.
PhysicsState& physics_state(Game& game);
const PhysicsState& physics_state(const Game& game);

}  // namespace ziz::game
