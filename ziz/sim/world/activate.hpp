#pragma once
// The default action of activating a reference: picking items up, opening
// containers, passing or toggling doors, talking, disarming placed
// projectiles, and refusing locks the activator holds no key for.

#include <optional>
#include <string>
#include <variant>

#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

namespace activation {
struct PickedUp {
  std::optional<FormId> owner;
  FormId item = 0;
  std::int32_t count = 0;
  friend bool operator==(const PickedUp&, const PickedUp&) = default;
};
struct OpenedContainer {
  FormId container = 0;
  friend bool operator==(const OpenedContainer&, const OpenedContainer&) = default;
};
struct Locked {
  std::uint8_t level = 0;
  friend bool operator==(const Locked&, const Locked&) = default;
};
struct Teleported {
  FormId to_door = 0;
  std::optional<FormId> cell;
  Vec3 pos{};
  Vec3 rot{};
  friend bool operator==(const Teleported&, const Teleported&) = default;
};
struct Disarmed {
  std::optional<FormId> placed;
  FormId item = 0;
  friend bool operator==(const Disarmed&, const Disarmed&) = default;
};
struct DoorToggled {
  bool open = false;
  friend bool operator==(const DoorToggled&, const DoorToggled&) = default;
};
struct Talk {
  FormId actor = 0;
  friend bool operator==(const Talk&, const Talk&) = default;
};
struct Activated {
  friend bool operator==(const Activated&, const Activated&) = default;
};
struct Disabled {
  friend bool operator==(const Disabled&, const Disabled&) = default;
};
struct NoDefault {
  std::string sig;
  friend bool operator==(const NoDefault&, const NoDefault&) = default;
};
}  // namespace activation

// In declaration order; the index is the variant's number less one.
using ActivationResult =
    std::variant<activation::PickedUp, activation::OpenedContainer, activation::Locked,
                 activation::Teleported, activation::Disarmed, activation::DoorToggled,
                 activation::Talk, activation::Activated, activation::Disabled,
                 activation::NoDefault>;

struct Activation {
  std::optional<FormId> unlocked_with;
  std::optional<FormId> script;
  ActivationResult result;
  friend bool operator==(const Activation&, const Activation&) = default;
};

// `simple` takes one unit of an item and nothing that comes with it, and
// never disarms.
SimResult<Activation> activate_ref(World& w, FormId activator, FormId target, bool simple);

}  // namespace ziz::sim
