/*
 * Works out what the player's killing of an actor costs: karma, infamy, enemy factions, alarms and
 * a crime record. crime_on_murder drives it and has to run before the victim's entry is marked
 * dead. It first rallies the victim's factions if the victim was at peace with the player, then
 * judges whether the victim fought him, and from that whether the kill was murder. The helpers
 * read combat state kept in Game (awareness, forced_combat, attacked_pairs), and the rally writes
 * to awareness as well.
 */
#include "ziz/game/rules/murder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "ziz/game/ai/factions.hpp"
#include "ziz/game/rules/attacks.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/crime_state.hpp"
#include "ziz/game/ai/detection.hpp"
#include "ziz/game/rules/karma.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/ai/relations.hpp"
#include "ziz/game/ai/ownership.hpp"
#include "ziz/game/ai/targets.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

// Bits of the value that faction_flags_of gives; one faction may carry both, as 0x0102 does.
constexpr std::uint16_t FACTION_RALLIES = 0x0002;
constexpr std::uint16_t FACTION_CRIMES_COUNT = 0x0100;
// Horizontal distance in position units, the limit itself included.
constexpr float RALLY_REACH = 9216.0f;

// When nothing is known of a reference, cell is empty and pos stays zero, which is then no real
// position.
struct Place {
  std::optional<FormId> cell;
  Vec3 pos{};
};

Place place_of(const Game& game, FormId ref) {
  // The live state goes before the placement, since an actor may have moved from where it was
  // placed.
  if (const sim::RefState* live = game.sim.live_ref(ref)) return {live->cell, live->pos};
  if (game.sim.world_data != nullptr)
    if (const snap::PlacedRef* p = game.sim.world_data->placed_ref(ref)) return {p->cell(), p->pos};
  return {};
}

bool is_exterior(const Game& game, FormId cell) {
  // Without world data no cell counts as exterior.
  return game.sim.world_data != nullptr && sim::cell_worldspace(*game.sim.world_data, cell).has_value();
}

// The victim's killer was someone it fought other than the player.
bool killed_in_another_fight(const Game& game, FormId victim) {
  auto it = game.awareness.find(victim);
  if (it == game.awareness.end() || it->second.state != AwarenessLevel::Combat) return false;
  const CombatState& s = it->second;
  // A victim that prefers the player and has him detected was fighting him, whatever
  // preferred_target would pick.
  if (s.prefer_player) {
    auto p = s.targets.find(PLAYER_REF);
    if (p != s.targets.end() && p->second.band == DetectionBand::Detected) return false;
  }
  const auto killer = preferred_target(s);
  return killer && killer->first != PLAYER_REF;
}

bool player_base_is_ghost(const Game& game) {
  const sim::RefState* live = game.sim.live_ref(PLAYER_REF);
  return base_is_ghost(game, live != nullptr ? live->base : PLAYER_BASE, PLAYER_REF);
}

// Whether the victim would fight the player, with the player's ghost
// settings first: a ghost is never fought.
bool would_fight_player(Game& game, FormId victim) {
  if (const ActorEntry* p = actor_entry(game, PLAYER_REF)) {
    if (p->ghost) return false;
    // ghost_off overrules the ghost setting of the player's base, so the base is not asked here.
    if (p->ghost_off) return should_attack(game, victim, PLAYER_REF);
  }
  return !player_base_is_ghost(game) && should_attack(game, victim, PLAYER_REF);
}

// Whether the victim fought the player on its own account.
bool fought_the_player(Game& game, FormId victim) {
  // Forced combat decides first and gives true even for a paired victim. Otherwise a pair in
  // attacked_pairs gives false, whatever the awareness says. An unpaired victim in a state other
  // than Normal with the player among its targets gives true, and would_fight_player settles the
  // rest.
  const bool forced = game.forced_combat.contains({victim, PLAYER_REF});
  const bool paired = game.attacked_pairs.contains({victim, PLAYER_REF});
  if (auto it = game.awareness.find(victim); it != game.awareness.end()) {
    const CombatState& s = it->second;
    const bool engaged = (s.state != AwarenessLevel::Normal && s.targets.contains(PLAYER_REF)) || paired;
    if (forced) return true;
    if (engaged) return !paired;
  } else {
    if (forced) return true;
    if (paired) return false;
  }
  return would_fight_player(game, victim);
}

bool is_npc(const Game& game, FormId victim) {
  const std::optional<FormId> base = resolve_form_id(game, victim);
  // A reference that resolves to no known base is no NPC, so its death moves no karma and is no
  // murder.
  if (!base) return false;
  auto it = game.data.actor_bases.find(*base);
  return it != game.data.actor_bases.end() && it->second.signature == snap::NPC_SIGNATURE;
}

bool allied_with(Game& game, FormId actor, FormId victim) {
  const std::int64_t r = combat_relation(game, actor, victim);
  return r == reaction::ALLY || r == reaction::FRIEND;
}

std::vector<FormId> witnesses_but(const Game& game, FormId victim) {
  std::vector<FormId> out = crime_witnesses(game);
  std::erase(out, victim);
  return out;
}

}  // namespace

bool rally_faction_members(Game& game, FormId victim) {
  std::vector<FormId> rallying;
  for (FormId f : actor_factions(game, victim))
    if ((faction_flags_of(game, f) & FACTION_RALLIES) != 0) rallying.push_back(f);
  if (rallying.empty()) return false;
  if (is_living_teammate(game, victim)) return false;
  if (killed_in_another_fight(game, victim)) return false;

  const Place at = place_of(game, victim);
  // Indoors the whole cell hears of the killing; outdoors distance decides.
  const bool inside = at.cell && !is_exterior(game, *at.cell);
  const std::set<FormId> loaded = loaded_actors(game);
  const CombatSettings settings = game.combat_settings_cache.value_or(CombatSettings{});

  for (FormId f : rallying) {
    for (FormId a : loaded) {
      if (a == PLAYER_REF || a == victim) continue;
      if (const ActorEntry* e = actor_entry(game, a); e != nullptr && (e->dead || e->teammate)) continue;
      if (const sim::RefState* live = game.sim.live_ref(a); live != nullptr && live->deleted) continue;
      // An actor whose enabled state is unknown is left out like a disabled one.
      if (auto enabled = sim::ref_enabled(game.sim, a); !enabled || !*enabled) continue;
      if (game.combat_disabled.contains(a)) continue;
      const Place there = place_of(game, a);
      if (inside) {
        // The outdoor test ignores height and is written as a negated "at most", because a NaN
        // distance fails that comparison and is skipped, while a plain "greater than" would let it
        // through.
        if (there.cell != at.cell) continue;
      } else if (!there.cell || !is_exterior(game, *there.cell) ||
                 // A place that is no number is within no reach.
                 !(std::hypot(there.pos[0] - at.pos[0], there.pos[1] - at.pos[1]) <= RALLY_REACH)) {
        continue;
      }
      const std::vector<FormId> factions = actor_factions(game, a);
      if (std::find(factions.begin(), factions.end(), f) == factions.end()) continue;
      if (game.attacked_pairs.contains({a, PLAYER_REF})) continue;
      // The index creates the member's awareness if it has none, so the filters above must come
      // first. The alarm names the player but carries the victim's position.
      raise_alarm(game.awareness[a], PLAYER_REF, at.pos, 0, {AlarmCause::Kind::Ally}, game.time, settings);
    }
    // Stands outside the member loop, so the faction becomes an enemy even when no member was in
    // reach.
    if ((faction_flags_of(game, f) & FACTION_CRIMES_COUNT) != 0) make_faction_crime_enemy(game, f);
  }
  return true;
}

double crime_on_murder(Game& game, FormId victim, bool apply_karma) {
  if (const ActorEntry* e = actor_entry(game, victim); e != nullptr && e->dead) return 0;
  if (!game.attacked_pairs.contains({victim, PLAYER_REF})) {
    const ActorEntry* p = actor_entry(game, PLAYER_REF);
    // The opposite of would_fight_player: the factions rally for a victim that would not have
    // fought the player.
    const bool rally = p != nullptr && p->ghost ? true
                       : p != nullptr && p->ghost_off
                           ? !should_attack(game, victim, PLAYER_REF)
                           : player_base_is_ghost(game) || !should_attack(game, victim, PLAYER_REF);
    if (rally) rally_faction_members(game, victim);
  }

  const CrimeSettings settings = cached_crime_settings(game);
  // This level decides whether the kill is murder, while the size of the karma change comes from
  // base_karma_level below; the two may differ. The comparison with Neutral relies on the order of
  // the enum.
  const KarmaLevel level = karma_level(game, victim);
  const bool npc = is_npc(game, victim);
  const bool hostile = fought_the_player(game, victim);
  // Fighting the player only because his crimes alarmed it is no defence.
  const bool murder =
      npc && level >= KarmaLevel::Neutral && (!hostile || game.player.crime_enemies.contains(victim));
  if (!hostile) mark_enemy_factions(game, actor_factions(game, victim), witnesses_but(game, victim));

  double delta = 0;
  if (npc) {
    const KarmaLevel b = base_karma_level(game, victim);
    const double m = settings.karma_mod_killing_evil_actor;
    switch (b) {
      case KarmaLevel::VeryEvil: delta = settings.karma_mod_killing_very_evil_actor; break;
      case KarmaLevel::Evil: delta = m; break;
      // With m at 100, a murdered neutral costs 25, a good victim 50 and a very good one 100. Only
      // the neutral case asks about murder, so a good victim that fought the player still costs
      // karma.
      case KarmaLevel::Neutral: delta = murder ? m * -0.25 : 0; break;
      case KarmaLevel::Good: delta = m * -0.5; break;
      case KarmaLevel::VeryGood: delta = -m; break;
    }
    if (apply_karma && delta != 0)
      change_karma(game, delta, fmt::format("killing {} ({})", form_label(game.data, victim), karma_level_name(b)));
  }

  // A kill raises the victim's infamy whether or not it was murder.
  const std::vector<FormId> seen_by = crime_witnesses(game);
  log_crime_reputation(game, CrimeKind::Murder, victim, !seen_by.empty());
  // Kills that are no murder stop here, with karma, infamy and enemy factions already dealt with.
  if (!murder) return delta;

  game.player.murderer = true;
  ++game.player.crime_counts[victim].second;
  game.last_crime_victim = victim;
  const std::vector<FormId> witnesses = witnesses_but(game, victim);
  for (FormId y : crime_ignorers(game))
    if (y != victim && allied_with(game, y, victim)) say_detection_topic(game, y, PLAYER_REF, "MurderNoCrime");
  bool related = false;
  std::vector<FormId> alarmed;
  for (FormId w : witnesses) {
    if (!allied_with(game, w, victim)) continue;
    // Set before the alarm is tried: an allied witness turns the factions against the player even
    // if raise_crime_alarm gives false for it.
    related = true;
    if (raise_crime_alarm(game, w, CrimeKind::Murder)) alarmed.push_back(w);
  }
  if (related)
    for (FormId f : actor_factions(game, victim))
      if ((faction_flags_of(game, f) & FACTION_CRIMES_COUNT) != 0) make_faction_crime_enemy(game, f);
  // Written even when nobody saw the murder; the witness list then is empty.
  game.crime_log.emplace_back(CrimeRecord{witnesses, alarmed, victim, CrimeKind::Murder});
  return delta;
}

}  // namespace ziz::game
