#pragma once
// The aiming spread of an actor's equipped weapon, and picking the unarmed
// weapons out of a list of forms. What only the game knows (its weapon
// records, actor values, movement and the extender's overrides) comes
// through `WeaponHost`, which the game implements.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

// Clone links followed at most this far; a longer chain ends where it stands.
inline constexpr int CLONE_CHAIN_LIMIT = 32;

struct Movement {
  bool moving = false;
  bool running = false;
  bool steady = false;  // removes the standing penalty
};

class WeaponHost {
 public:
  virtual ~WeaponHost() = default;
  virtual std::optional<FormId> equipped_weapon(FormId actor) const = 0;
  virtual std::optional<FormId> resolve_form_id(FormId id) const = 0;
  // The form a clone was made from; none for a form that is not a clone.
  virtual std::optional<FormId> clone_source(FormId id) const = 0;
  // The extender's override of a damage calculation of `kind` for the weapon.
  virtual std::optional<double> damage_calc_override(FormId weapon, int kind,
                                                     double condition) const = 0;
  // A numeric field of one of the weapon's subrecords; none when not a number.
  virtual std::optional<double> form_field_number(FormId weapon, std::string_view subrecord,
                                                  std::string_view field) const = 0;
  virtual std::optional<Movement> movement(FormId actor) const = 0;
  virtual bool player_using_scope() const = 0;
  virtual std::optional<double> actor_value(FormId actor, std::uint16_t code) const = 0;
};

// (spread, the weapon's minimum spread); (0, 0) without an equipped weapon.
std::pair<double, double> weapon_spread(World& w, const WeaponHost& host, FormId actor);

}  // namespace ziz::sim
