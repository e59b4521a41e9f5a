/*
 * Carries a single hit through a target's health, limbs, records, scripts and speech, with
 * apply_hit driving the helpers above it. Scripts and event handlers run in the middle of the work
 * and may heal, kill or respawn the target, so health and actor entries are read again after them.
 * The health from before the blow is kept for the reaction, which needs both ends of the fall.
 * Between hits the game state remembers the last hit, the health band already announced and the
 * state of the random sequence for spoken lines.
 */
#include "ziz/game/actors/hits.hpp"

#include <algorithm>
#include <bit>
#include <span>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/game/actors/limbs.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/ai/relations.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/damage.hpp"
#include "ziz/game/rules/essential.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/jip_events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint8_t NO_LIMB_DAMAGE = 2;
constexpr std::uint8_t DIRECT_LIMB_DAMAGE = 1;
constexpr std::uint8_t VATS_PLAYER_ATTACK = 4;
constexpr std::uint16_t STAT_LIMBS_CRIPPLED = 30;
// The bands are compared with min and max, so the value for lower health must stay the larger one.
constexpr std::uint8_t BAND_HALF = 2;
constexpr std::uint8_t BAND_QUARTER = 4;

std::string id_text(FormId id) { return fmt::format("0x{:08X}", id); }
std::string attacker_text(std::optional<FormId> a) { return a ? id_text(*a) : std::string("nobody"); }

// Gives the fallback when the health value can't be read, so callers need no error path.
double health_or(Game& game, FormId actor, double fallback) {
  const Result<double> h = actor_value(game, actor, av::HEALTH);
  return h ? *h : fallback;
}

// True for the host's player and for co-op players; a hit without an attacker is not a player's.
bool is_player(const Game& game, std::optional<FormId> actor) {
  return actor && (*actor == PLAYER_REF || game.coop_players.contains(*actor));
}

bool finite_vector(const std::array<float, 3>& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// A direction is kept only when it has a length to normalise by.
std::optional<std::array<float, 3>> normalised(const std::array<float, 3>& v) {
  // For (3, 4, 0) the length is 5 and the result (0.6, 0.8, 0). Very large components can overflow
  // the squares to infinity, and that counts as no direction, as does NaN.
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!std::isfinite(length) || !(length > 0.000001f)) return std::nullopt;
  const std::array<float, 3> out{v[0] / length, v[1] / length, v[2] / length};
  if (!finite_vector(out)) return std::nullopt;
  return out;
}

// Negative, infinite and NaN amounts all become 0, so the record holds none of them.
double finite_or_zero(double x) { return std::isfinite(x) && x >= 0 ? x : 0.0; }

// Builds the record before limb damage is worked out, so it can't tell whether a limb was
// crippled; apply_hit adds that flag later.
LastHit last_hit_record(const HitData& hit, double applied, bool at_floor) {
  LastHit r;
  r.attacker = hit.attacker;
  r.weapon = hit.weapon;
  r.projectile = hit.projectile;
  r.health = applied;
  r.limb = hit.limb_damage_mode != NO_LIMB_DAMAGE ? hit.limb_damage : 0.0;
  r.fatigue = finite_or_zero(hit.fatigue_damage);
  r.base_weapon = finite_or_zero(hit.base_weapon_damage);
  r.body_part = hit.body_part;
  if (hit.flag0) r.flags |= LAST_HIT_FLAG0;
  if (hit.critical) r.flags |= LAST_HIT_CRITICAL;
  if (at_floor) r.flags |= LAST_HIT_AT_FLOOR;
  if (hit.flag7) r.flags |= LAST_HIT_FLAG7;
  if (hit.flag8) {
    r.flags |= LAST_HIT_FLAG8;
    // Zero vectors are stored as present values, which differs from the other branch, where a
    // missing or unusable vector leaves the point unset.
    r.first_point = std::array<float, 3>{};
    r.second_point = std::array<float, 3>{};
  } else {
    if (hit.position && finite_vector(*hit.position)) r.first_point = hit.position;
    if (hit.direction) r.second_point = normalised(*hit.direction);
  }
  return r;
}

// Kind 3 by the hit type in value 2 and the location in value 1; kind 8 by
// the location alone, advanced by the damage.
void advance_hit_challenges(Game& game, const HitData& hit, double applied, bool crippled,
                            std::optional<std::uint32_t> location) {
  const auto location_matches = [&](const snap::ChallengeData& c) {
    // A challenge with location 0 takes a hit anywhere. One with a set location is not met by a
    // hit whose location is unknown.
    return c.data_a == 0 || (location && c.data_a == *location);
  };
  for (const KindChallenge& c : challenge_records_of_kind(game, CHALLENGE_HIT)) {
    const std::uint32_t type = c.record->data_b;
    // Type 0 needs real damage, but a critical or crippling hit counts even when no health was
    // lost. Type 2 matches nothing here.
    const bool type_matches = (type == 0 && applied > 0) || (type == 1 && hit.critical) || (type == 3 && crippled);
    if (type_matches && location_matches(*c.record) && challenge_matches(game, *c.record, hit.weapon, false))
      advance_challenge(game, c.id, 1.0);
  }
  // Damage challenges advance by the health really lost, so a hit fully absorbed by a floor adds
  // nothing.
  if (!(applied > 0)) return;
  for (const KindChallenge& c : challenge_records_of_kind(game, CHALLENGE_DAMAGE))
    if (location_matches(*c.record) && challenge_matches(game, *c.record, hit.weapon, true))
      advance_challenge(game, c.id, applied);
}

// Both limits belong to the lower band: with a maximum of 100, health 50 is in the half band, 25
// in the quarter band and 51 in none. Without a positive maximum there are no bands.
std::uint8_t band_of(double health, double max) {
  if (!(max > 0)) return 0;
  if (health <= max / 4) return BAND_QUARTER;
  if (health <= max / 2) return BAND_HALF;
  return 0;
}

// Moves the band memory and answers the band the hit crossed.
std::uint8_t cross_band(Game& game, FormId target, double before, double after, double max) {
  const std::uint8_t now = band_of(after, max);
  std::uint8_t remembered = 0;
  if (auto it = game.health_bands.find(target); it != game.health_bands.end()) remembered = it->second;
  // Healing doesn't touch the memory, so it is lowered here to the band the target is in now. At a
  // maximum of 100, a target that fell to 45, was healed to 60 and is hit down to 48 still
  // remembers the half band, and the crossing is not announced again.
  remembered = std::min(remembered, now);
  std::uint8_t crossed = 0;
  // The quarter is tested first, so a fall from 60 to 20 reports only the quarter. A hit that
  // leaves no health crosses nothing.
  if (max > 0 && after > 0) {
    if (before > max / 4 && after <= max / 4 && remembered < BAND_QUARTER)
      crossed = BAND_QUARTER;
    else if (after <= max / 2 && before > max / 2 && remembered < BAND_HALF)
      crossed = BAND_HALF;
  }
  if (now == 0)
    game.health_bands.erase(target);
  else
    game.health_bands[target] = std::max(remembered, crossed);
  return crossed;
}

// Steps a linear congruential generator kept in the game state; the unsigned product wraps modulo
// 2^64 by design. The top 53 bits fill a double's mantissa, which gives a number from 0 up to but
// not including 1. Each call moves the sequence on, so an added or dropped call changes the later
// draws.
double next_hit_reaction_draw(Game& game) {
  game.hit_reaction_state = game.hit_reaction_state * 0x5851F42D4C957F2Dull + 0x14057B7EF767814Full;
  return static_cast<double>(game.hit_reaction_state >> 11) * 0x1p-53;
}

// Counts a line the actor speaks itself as well as one spoken through it by another.
bool speaking(const Game& game, FormId actor) {
  return std::ranges::any_of(game.speech, [&](const SpeechLine& l) {
    return l.speaker == actor || l.through == actor;
  });
}

// An ally or friend that hits the target draws no hit line from it when
// the target's package skips the fallout behaviour without asking for
// friendly-fire comments (bit 5 of the package's fallout-behaviour flags).
bool friends_keep_quiet(const Game& game, FormId target, std::optional<FormId> attacker) {
  constexpr std::uint32_t SKIP_FALLOUT_BEHAVIOR = 0x1000;
  constexpr std::uint16_t FRIENDLY_FIRE_COMMENTS = 0x20;
  if (!attacker || *attacker == target) return false;
  // The relation is asked from the target towards the attacker.
  const std::int64_t relation = combat_relation(game, target, *attacker);
  if (relation != reaction::ALLY && relation != reaction::FRIEND) return false;
  const ActorEntry* entry = actor_entry(game, target);
  if (entry == nullptr || !entry->current_package) return false;
  const snap::PackageData* package = package_record(game, *entry->current_package);
  return package != nullptr && (package->flags & SKIP_FALLOUT_BEHAVIOR) != 0 &&
         (package->flags_b & FRIENDLY_FIRE_COMMENTS) == 0;
}

// Tries the most specific line first and stops once one is spoken: a crippled limb, then a crossed
// health band, then the general hit line.
void react(Game& game, FormId target, const HitData& hit, double before, const HitOutcome& out) {
  const double max = out.max_health;
  const double after = out.health_after;
  // Must run before the returns below, since it also updates the band memory; skipping it would
  // let a later hit announce a band twice.
  const std::uint8_t crossed = cross_band(game, target, before, after, max);
  if (out.crippled && say_combat_topic(game, target, "Crippled", hit.attacker)) return;
  if (crossed == BAND_HALF && say_combat_topic(game, target, "HealthHalf", hit.attacker)) return;
  if (crossed == BAND_QUARTER && say_combat_topic(game, target, "HealthQuarter", hit.attacker)) return;
  // Placed after the special lines, so a quiet friend still draws those and loses only the general
  // one.
  if (friends_keep_quiet(game, target, hit.attacker)) return;

  const CombatDialogueSettings& settings = combat_speak_hit_settings(game);
  const double threshold = settings.hit_threshold;
  const double chance = settings.hit_chance;
  const double r = next_hit_reaction_draw(game);
  bool wanted = false;
  if (max > 0) {
    const double share = (before - after) / max;
    // A hit from 100 to 70 at a maximum of 100 has a share of 0.3. The player reacts when that
    // share passes the threshold or the draw favours it; others need both.
    wanted = target == PLAYER_REF ? (share > threshold || chance > r) : (share > threshold && chance > r);
  } else {
    wanted = target == PLAYER_REF && chance > r;
  }
  if (!wanted || game.menu || game.dialogue || speaking(game, target) || actor_is_dead(game, target)) return;
  (void)say_topic_by_editor_id(game, target, hit.attacker, "Hit");
}

}  // namespace

std::optional<std::uint32_t> hit_location(const HitData& hit) {
  // Values 25 to 30 map to 1 to 6, so 27 gives 3. A value of 31, or a hit without limb damage, is
  // placed by its body part instead, and a part not listed has no location.
  if (hit.limb_damage_mode != NO_LIMB_DAMAGE && hit.limb_actor_value >= 25 && hit.limb_actor_value <= 30)
    return hit.limb_actor_value - 24u;
  switch (hit.body_part) {
    case 0: return 2;
    case 1: case 2: case 13: return 1;
    case 3: case 4: return 3;
    case 5: case 6: return 4;
    case 7: case 8: case 9: return 5;
    case 10: case 11: case 12: return 6;
    default: return std::nullopt;
  }
}

// Mixes the target and the bits of the time into a number from 0 up to but not including 1. It
// keeps no state, so it leaves the hit reaction sequence alone, and even a tiny change of time
// gives an unrelated result.
double paralyze_palm_draw(FormId target, double game_seconds) {
  std::uint64_t z = (static_cast<std::uint64_t>(target) << 17) ^ std::bit_cast<std::uint64_t>(game_seconds) ^
                    0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z = z ^ (z >> 31);
  return static_cast<double>(z >> 11) * 0x1p-53;
}

// The hit is taken by value because its limb damage is rescaled here, and the caller's copy must
// stay as it was.
HitOutcome apply_hit(Game& game, FormId target, double damage, HitData hit) {
  const double mult = difficulty_damage_multiplier(game, target, hit.attacker);
  double scaled = damage * mult;
  const bool limb_hit = hit.limb_damage_mode != NO_LIMB_DAMAGE;
  if (limb_hit) hit.limb_damage *= mult;

  HitOutcome out;
  out.max_health = actor_value_current_or_stored(game, target, av::HEALTH);
  const bool dead = actor_is_dead(game, target);
  // Returns before the records, events and hit stack are touched. For a corpse the whole scaled
  // damage is overkill; for a living target that can't be killed it is 0. fmax also turns a NaN
  // into 0.
  if (dead || is_unkillable(game, target)) {
    out.health_after = health_or(game, target, 0);
    out.overkill = dead ? std::fmax(scaled, 0.0) : 0.0;
    out.ignored = true;
    out.already_dead = dead;
    return out;
  }
  if (game.coop_conversation.contains(target)) {
    const bool by_player = is_player(game, hit.attacker);
    // Only a player's hit gets through, and only while the host's setting allows such kills.
    if (!by_player || !game.coop_kill_in_conversation) {
      log::info("ziz_game::combat",
                fmt::format("co-op: {} is in a conversation with a player: the hit by {} does no damage ({})",
                            id_text(target), attacker_text(hit.attacker),
                            by_player ? "the host's setting: players cannot kill it meanwhile" : "not a player's"));
      out.health_after = health_or(game, target, out.max_health);
      out.ignored = true;
      return out;
    }
  }
  if (damage > 0 && mult != 1.0)
    log::debug("ziz_game::difficulty",
               fmt::format("difficulty: a hit of {:.1f} on {} by {} is {:.1f} (x{:.2f})", damage, id_text(target),
                           attacker_text(hit.attacker), scaled, mult));

  const double before = health_or(game, target, out.max_health);
  const bool essential = effectively_essential(game, target);
  const ImmortalMode immortality =
      target == PLAYER_REF ? immortal_mode_in_force(game.immortal_mode) : ImmortalMode::Off;
  if (immortality == ImmortalMode::Invulnerable) {
    // The hit is not ignored: with its damage at 0 it still goes on to be recorded and to run the
    // hit events and blocks.
    scaled = 0;
    if (limb_hit) hit.limb_damage = 0;
  }
  // The health the blow may not go below: 1 for an essential or immortal target, 0 for others.
  const double floor = essential || immortality == ImmortalMode::Immortal ? 1.0 : 0.0;
  const double applied = damage_above_floor(scaled, before, floor);
  const double new_health = before - applied;
  // Names the target as being hit while events and scripts run. The ignored cases have already
  // returned, so this push is matched by the pop below, and a script that causes another hit nests
  // its own pair inside.
  game.hit_stack.push_back(target);

  // Stored before the first event so that its handlers can already look up this hit.
  game.last_hits[target] = last_hit_record(hit, applied, floor >= new_health);
  dispatch_jip_event(game, "hit", true, target, {});
  take_health_damage(game, target, applied, hit.attacker);
  const HitRecord this_blow{hit.attacker, hit.weapon, static_cast<std::int32_t>(hit.body_part), hit.critical,
                            hit.flag8};
  actor_entry_mut(game, target).last_hit = this_blow;
  if (hit.attacker) actor_entry_mut(game, *hit.attacker).last_target = target;

  if (hit.critical)
    dispatch_jip_event(game, "criticalhit", true, target,
                       {ScriptValue::ref(hit.attacker.value_or(0)), ScriptValue::ref(hit.weapon.value_or(0))});
  // The change of health is passed as a negative number: 12 points lost arrive as -12.
  if (applied > 0)
    dispatch_jip_event(game, "healthdamage", true, target,
                       {ScriptValue::num(-applied), ScriptValue::ref(hit.attacker.value_or(0))});
  const BlockArg by = hit.attacker ? BlockArg::ref(*hit.attacker) : BlockArg::none();
  dispatch_block_event(game, BLOCK_ON_HIT, target, by);
  // The attacker also causes the block (its action reference); the weapon
  // of OnHitWith is a base form and causes nothing.
  (void)run_ref_block(game, target, BLOCK_ON_HIT, by, hit.attacker.has_value(), hit.attacker.value_or(0));
  if (hit.weapon) {
    dispatch_block_event(game, BLOCK_ON_HIT_WITH, target, BlockArg::ref(*hit.weapon));
    (void)run_ref_block(game, target, BLOCK_ON_HIT_WITH, BlockArg::ref(*hit.weapon), false, 0);
    // The weapon's own script hears of the hit as an item its attacker holds.
    if (hit.attacker) {
      // The span below points at this variable, so it must outlive the call.
      const ScriptValue victim = ScriptValue::ref(target);
      run_item_block(game, *hit.attacker, *hit.weapon, BLOCK_ON_HIT, std::span(&victim, 1));
    }
  }

  out.damage_applied = applied;
  // Scripts may have changed the health since the damage, so it is read again and the computed
  // value is only the fallback.
  out.health_after = health_or(game, target, new_health);
  // Popping an empty vector is undefined behaviour, hence the check after foreign scripts have
  // run.
  if (!game.hit_stack.empty()) game.hit_stack.pop_back();

  if (limb_hit) {
    const LimbResult limb = apply_limb_damage(
        game, target,
        LimbHit{hit.body_part_percent, hit.limb_damage, hit.limb_actor_value,
                hit.limb_damage_mode == DIRECT_LIMB_DAMAGE},
        out.max_health);
    out.limb = std::pair{hit.limb_actor_value, limb.value};
    out.crippled = limb.crippled;
    if (limb.crippled) {
      game.last_hits[target].flags |= LAST_HIT_CRIPPLED;
      // The event counts limbs from 0, so actor value 27 is sent as 2, while hit_location calls
      // the same limb 3.
      dispatch_jip_event(game, "crippledlimb", true, target,
                         {ScriptValue::num(static_cast<double>(hit.limb_actor_value) - 25)});
      if (target == PLAYER_REF) add_misc_stat(game, STAT_LIMBS_CRIPPLED, 1.0);
    }
  }

  const std::optional<std::uint32_t> location = hit_location(hit);
  if (hit.attacker == PLAYER_REF && target != PLAYER_REF) {
    advance_hit_challenges(game, hit, applied, out.crippled, location);
  } else if (hit.attacker && *hit.attacker != PLAYER_REF && game.coop_players.contains(*hit.attacker)) {
    // Co-op players' hits are queued with everything the challenge checks need, and don't advance
    // the challenges here. The test against PLAYER_REF keeps the host's hits on itself out of the
    // queue.
    game.coop_hit_records.push_back(
        CoopHitRecord{hit.weapon, location, applied, *hit.attacker, target, hit.critical, out.crippled});
  }

  // Uses the health read after the scripts, so a target healed by its OnHit block survives. An
  // immortal player also stops at the floor but must not fall there, and a target that a script
  // has already killed is not killed twice.
  if (floor >= out.health_after && immortality == ImmortalMode::Off && !actor_is_dead(game, target)) {
    // The OnHit scripts may have dropped the target's entry (a respawn):
    // the killing blow is then this hit's own record.
    const ActorEntry* entry = actor_entry(game, target);
    const std::optional<HitRecord> blow = entry != nullptr ? entry->last_hit : this_blow;
    const FloorFall fall = fall_at_floor(game, target, essential, hit.attacker, blow);
    out.knocked_out = fall.knocked_out;
    out.killed = fall.killed;
    if (out.killed) {
      // With 80 scaled damage and 30 applied, the overkill is 50.
      out.overkill = std::fmax(scaled - applied, 0.0);
      out.kill_experience = fall.kill_experience;
    }
  }

  if (!out.killed && hit.attacker == PLAYER_REF && game.vats_mode == VATS_PLAYER_ATTACK) {
    (void)paralyze_palm_roll(game, target, hit.weapon, paralyze_palm_draw(target, game.time));
    // The roll may have changed the target's health.
    out.health_after = health_or(game, target, out.health_after);
  }
  if (out.killed) return out;

  const ActorEntry* entry = actor_entry(game, target);
  // A knocked-out or dead target says nothing; one with no entry counts as standing and may react.
  if (entry == nullptr || (!entry->knocked_out && !entry->dead)) react(game, target, hit, before, out);
  return out;
}

}  // namespace ziz::game
