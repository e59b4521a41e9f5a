/*
 * Keeps the numbers of a reference under 16-bit codes: an explicit base, a permanent and a
 * temporary modifier, and damage, each a map in the actor's entry where a missing code reads as 0.
 * Reads start at base_actor_value and add the maps on top; a write that goes through ends in
 * refresh_encumbrance, so the world's carry bonus keeps up. For a live reference the world holds a
 * SPECIAL attribute as base plus permanent modifier in one float, so reads subtract the modifier
 * and writes add it back.
 */
#include "ziz/game/actors/actor_values.hpp"

#include <cmath>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/weight.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t PERK_CARRY_WEIGHT = 22;

// Both ends count, so code - AV_STRENGTH runs from 0 to 6 when it indexes SPECIAL_NAMES.
bool is_special(std::uint16_t code) { return code >= AV_STRENGTH && code <= AV_LUCK; }

double stored(const Game& game, FormId ref, const ActorValueMap ActorEntry::*map, std::uint16_t code) {
  const ActorEntry* e = actor_entry(game, ref);
  if (e == nullptr) return 0;
  auto it = (e->*map).find(code);
  return it == (e->*map).end() ? 0 : it->second;
}

// Only a rise is refused: in god mode the player's delta of 20 is dropped, while -20 still goes
// through. Callers report success either way.
bool god_mode_refuses(const Game& game, FormId ref, std::uint16_t code, double delta) {
  return code == AV_RAD_LEVEL && delta > 0 && ref == PLAYER_REF && game.god_mode;
}

}  // namespace

Result<double> base_actor_value(Game& game, FormId ref, std::uint16_t code) {
  if (is_special(code)) {
    if (const sim::RefState* live = game.sim.live_ref(ref)) {
      auto it = live->actor_values.find(std::string(SPECIAL_NAMES[code - AV_STRENGTH]));
      if (it != live->actor_values.end())
        return static_cast<double>(it->second) - stored(game, ref, &ActorEntry::av_permanent, code);
    }
  }
  // Also reached for an attribute when the reference is not live or the world has no value under
  // that name.
  if (const ActorEntry* e = actor_entry(game, ref)) {
    if (auto it = e->actor_values.find(code); it != e->actor_values.end()) return it->second;
  }
  return derived_actor_value(game, ref, code);
}

Result<double> actor_value(Game& game, FormId ref, std::uint16_t code) {
  if (ref == PLAYER_REF && code == AV_XP) return game.player.xp;
  const double base = ZIZ_TRY(base_actor_value(game, ref, code));
  return base + stored(game, ref, &ActorEntry::av_permanent, code) +
         stored(game, ref, &ActorEntry::av_temporary, code) - stored(game, ref, &ActorEntry::av_damage, code);
}

double actor_value_current_or_stored(Game& game, FormId ref, std::uint16_t code) {
  auto base = base_actor_value(game, ref, code);
  if (!base) return 0;
  return *base + stored(game, ref, &ActorEntry::av_permanent, code);
}

void damage_actor_value(Game& game, FormId ref, std::uint16_t code, double damage) {
  constexpr std::uint16_t ACTION_POINTS = 12;
  if (code == ACTION_POINTS && ref == PLAYER_REF && game.god_mode &&
      damage > stored(game, ref, &ActorEntry::av_damage, code))
    return;
  ActorEntry& e = actor_entry_mut(game, ref);
  if (damage > 0)
    e.av_damage[code] = damage;
  else
    e.av_damage.erase(code);
  refresh_encumbrance(game, ref, code);
}

Result<void> set_actor_value_base(Game& game, FormId ref, std::uint16_t code, double value) {
  if (is_special(code)) {
    // Read only for its error: a base that cannot be read fails the call before anything is
    // written.
    ZIZ_TRY(base_actor_value(game, ref, code));
    const double permanent = stored(game, ref, &ActorEntry::av_permanent, code);
    if (sim::set_special_value(game.sim, ref, SPECIAL_NAMES[code - AV_STRENGTH],
                               static_cast<float>(permanent + value))) {
      refresh_encumbrance(game, ref, code);
      return {};
    }
  }
  // An attribute the world did not take lands here too, as the plain base without the permanent
  // modifier.
  actor_entry_mut(game, ref).actor_values[code] = value;
  refresh_encumbrance(game, ref, code);
  return {};
}

Result<void> mod_actor_value_base(Game& game, FormId ref, std::uint16_t code, double delta) {
  if (god_mode_refuses(game, ref, code, delta)) return {};
  const double base = ZIZ_TRY(base_actor_value(game, ref, code));
  return set_actor_value_base(game, ref, code, base + delta);
}

Result<void> force_actor_value(Game& game, FormId ref, std::uint16_t code, double delta) {
  if (god_mode_refuses(game, ref, code, delta)) return {};
  // Must come before the modifier changes, since the base of a live attribute is the world's value
  // minus that modifier. With 7 in the world and a modifier of 2 the base is 5; read after adding
  // 3, it would come out as 2.
  const double base = ZIZ_TRY(base_actor_value(game, ref, code));
  const double old = stored(game, ref, &ActorEntry::av_permanent, code);
  ActorEntry& e = actor_entry_mut(game, ref);
  if (old + delta == 0)
    e.av_permanent.erase(code);
  else
    e.av_permanent[code] = old + delta;
  if (is_special(code))
    (void)sim::set_special_value(game.sim, ref, SPECIAL_NAMES[code - AV_STRENGTH],
                                 static_cast<float>(base + old + delta));
  refresh_encumbrance(game, ref, code);
  return {};
}

void set_actor_value_player_aware(Game& game, FormId ref, std::uint16_t code, double delta) {
  ActorEntry& e = actor_entry_mut(game, ref);
  double t = delta;
  if (auto it = e.av_temporary.find(code); it != e.av_temporary.end()) t += it->second;
  // Adding and later removing the same amount can leave a rounding residue, so a sum this close to
  // 0 counts as none.
  if (std::abs(t) <= 1e-9)
    e.av_temporary.erase(code);
  else
    e.av_temporary[code] = t;
  refresh_encumbrance(game, ref, code);
}

void refresh_encumbrance(Game& game, FormId ref, std::uint16_t code) {
  // Clearing bit 3 turns 13 into 5 and leaves 5 alone, so this one test lets through just Strength
  // and Carry Weight.
  if ((code & ~std::uint16_t{8}) != AV_STRENGTH) return;
  auto base = sim::carry_weight(game.sim, ref);
  if (!base) return;
  auto value = actor_value(game, ref, AV_CARRY_WEIGHT);
  if (!value) return;
  double v = *value;
  if (ref == PLAYER_REF) v = perk_entry_point_value(game, PLAYER_REF, PERK_CARRY_WEIGHT, {}, std::nullopt, v).value;
  sim::set_carry_bonus(game.sim, ref, v - *base);
}

}  // namespace ziz::game
