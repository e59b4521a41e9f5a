/*
 * Keeps the record of who is hostile to the player for his crimes, and lets that record run out.
 * Alarms of single actors and enmities of factions are each held twice in the player's state: as a
 * set that says who is hostile, and as a map with the day it began. Raising stamps the map first
 * and then adds to the set, and expiry goes through the maps and clears both. Changes that matter
 * to a reader are added to crime_log, and cached relations are dropped when enmities change.
 */
#include "ziz/game/ai/crime_state.hpp"

#include <algorithm>

#include "ziz/game/ai/factions.hpp"
#include "ziz/game/ai/reputations.hpp"
#include "ziz/game/ai/crime.hpp"
#include "ziz/game/ai/crime_settings.hpp"
#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"

namespace ziz::game {

namespace {

// A crime enmity of a faction lasts 0.0075 days (10.8 game minutes).
constexpr double FACTION_ENMITY_DAYS = 0.0075;
// Days compare with this slack, so a float global on the boundary counts.
constexpr double DAY_SLACK = 0.0001;
// The bound is included: at time 100 a sighting at 99 still counts, one at 98.5 does not.
constexpr double WITNESS_SECONDS = 1.0;

double today(const Game& game) { return game_days_passed(game).value_or(0.0); }

bool contains(const std::vector<FormId>& list, FormId id) { return std::ranges::find(list, id) != list.end(); }

// Standing, enabled and neither dead nor a teammate; `ignoring` picks the
// actors that look away from crime.
bool can_witness(const Game& game, FormId actor, bool ignoring) {
  if (!ref_is_enabled(game, actor)) return false;
  const ActorEntry* e = actor_entry(game, actor);
  // Without an entry no flag can say that the actor ignores crime, so it passes as an ordinary
  // witness and not as an ignorer.
  if (e == nullptr) return !ignoring;
  return !e->dead && !e->teammate && !e->unconscious && !e->knocked_out && e->ignore_crime == ignoring;
}

// Detectors that saw the player within the last second.
std::vector<FormId> recent_seers(const Game& game) {
  std::vector<FormId> out;
  for (const auto& [pair, record] : game.detections) {
    const auto [detector, target] = pair;
    if (target == PLAYER_REF && detector != PLAYER_REF && record.level == 2 &&
        game.time - record.updated_at <= WITNESS_SECONDS)
      out.push_back(detector);
  }
  return out;
}

}  // namespace

bool raise_crime_alarm(Game& game, FormId actor, CrimeKind kind) {
  // Comes before the early return, so a repeated crime renews the day and the alarm lasts longer.
  game.player.crime_enemy_since.insert_or_assign(actor, today(game));
  if (!game.player.crime_enemies.insert(actor).second) return false;
  // A kind without a topic here, such as Assault, raises the alarm in silence.
  const std::string_view topic = kind == CrimeKind::Theft      ? "Steal"
                                 : kind == CrimeKind::Trespass ? "GuardTrespass"
                                 : kind == CrimeKind::Murder   ? "Murder"
                                                               : "";
  if (!topic.empty()) say_detection_topic(game, actor, PLAYER_REF, topic);
  return true;
}

void log_crime_reputation(Game& game, CrimeKind kind, FormId actor, bool witnessed) {
  for (const InfamyChange& c : crime_reputation_change(game, static_cast<std::uint8_t>(kind), actor, witnessed))
    game.crime_log.emplace_back(ReputationChange{c.before, c.after, c.reputation});
}

void make_faction_crime_enemy(Game& game, FormId faction) {
  // The day is renewed even for a faction that is already hostile; the log entry and the dropped
  // relations are for new enemies.
  game.player.enemy_of_crimes.insert_or_assign(faction, today(game));
  if (!game.player.enemy_of.insert(faction).second) return;
  game.crime_log.emplace_back(FactionMadeEnemy{faction});
  clear_cached_relations(game);
}

void mark_enemy_factions(Game& game, const std::vector<FormId>& candidates, const std::vector<FormId>& witnesses) {
  if (candidates.empty() || witnesses.empty()) return;
  const std::vector<FormId> player_factions = actor_factions(game, PLAYER_REF);
  std::vector<std::vector<FormId>> witness_factions;
  for (FormId w : witnesses) witness_factions.push_back(w == PLAYER_REF ? std::vector<FormId>{} : actor_factions(game, w));
  // The choice is finished before any faction is turned, so each candidate is judged by the
  // enmities that stood at the start.
  std::vector<FormId> chosen;
  for (FormId f : candidates) {
    if (contains(player_factions, f) || game.player.enemy_of.contains(f)) continue;
    auto allied = std::ranges::find_if(player_factions, [&](FormId p) {
      // The direction counts: this is the candidate's reaction to the player's faction, not the
      // reverse.
      const std::int64_t r = faction_reaction(game, f, p);
      return r == reaction::ALLY || r == reaction::FRIEND;
    });
    if (allied == player_factions.end()) continue;
    if (std::ranges::any_of(witness_factions, [&](const std::vector<FormId>& wf) { return contains(wf, f); }))
      chosen.push_back(f);
  }
  for (FormId f : chosen) make_faction_crime_enemy(game, f);
}

void forget_trespass_warnings(Game& game, FormId actor) {
  game.trespass_warnings.erase(actor);
  game.trespass_warnings_built.erase(actor);
}

bool expire_crime_alarms(Game& game) {
  PlayerState& p = game.player;
  if (p.enemy_of_crimes.empty() && p.crime_enemy_since.empty()) return false;
  const std::optional<double> now = game_days_passed(game);
  if (!now) return false;
  const double cool_down = cached_crime_settings(game).cool_down_days;
  // Expired entries are copied out first, because erasing from a map inside a range-for over it
  // would break the loop.
  std::vector<std::pair<FormId, double>> factions, actors;
  // With the slack, an enmity made on day 10 stands at 10.007 (0.007 + 0.0001 is below 0.0075) and
  // is gone at 10.008.
  for (const auto& [f, since] : p.enemy_of_crimes)
    if (const double elapsed = *now - since; elapsed + DAY_SLACK >= FACTION_ENMITY_DAYS) factions.emplace_back(f, elapsed);
  for (const auto& [a, since] : p.crime_enemy_since)
    if (const double elapsed = *now - since; elapsed + DAY_SLACK >= cool_down) actors.emplace_back(a, elapsed);
  for (const auto& [f, elapsed] : factions) {
    p.enemy_of_crimes.erase(f);
    // An enmity that a script also made stays in enemy_of and is not logged; just its crime stamp
    // is removed.
    if (!p.enemy_of_script.contains(f) && p.enemy_of.erase(f) != 0)
      game.crime_log.emplace_back(FactionEnmityExpired{elapsed, f});
  }
  for (const auto& [a, elapsed] : actors) {
    p.crime_enemy_since.erase(a);
    if (p.crime_enemies.erase(a) != 0) {
      // The warnings belong to the alarm, so the actor starts afresh with them once it has calmed
      // down.
      forget_trespass_warnings(game, a);
      game.crime_log.emplace_back(AlarmExpired{elapsed, a});
    }
  }
  if (factions.empty() && actors.empty()) return false;
  // One call after the loops is enough for however many entries ran out.
  clear_cached_relations(game);
  return true;
}

bool is_alarmed(const Game& game, FormId actor) {
  // Checked first, so an actor that ignores crime is not alarmed even if its own alarm is stored.
  if (const ActorEntry* e = actor_entry(game, actor); e != nullptr && e->ignore_crime) return false;
  if (game.player.crime_enemies.contains(actor)) return true;
  // Spares the lookup of both faction lists when no faction is hostile.
  if (game.player.enemy_of.empty()) return false;
  return player_enemy_by_factions(game, actor_factions(game, actor), actor_factions(game, PLAYER_REF));
}

std::vector<FormId> crime_witnesses(const Game& game) {
  std::vector<FormId> out;
  const std::vector<FormId> seers = recent_seers(game);
  for (FormId d : seers)
    if (can_witness(game, d, false)) out.push_back(d);
  // A fixed witness that also saw the player is skipped here, so it is not listed twice.
  for (FormId w : game.fixed_witnesses)
    if (!contains(seers, w) && can_witness(game, w, false)) out.push_back(w);
  return out;
}

std::vector<FormId> crime_ignorers(const Game& game) {
  std::vector<FormId> out;
  for (FormId d : recent_seers(game))
    if (actor_entry(game, d) != nullptr && can_witness(game, d, true)) out.push_back(d);
  return out;
}

void alarm_witnesses(Game& game, FormId victim) {
  const std::vector<FormId> witnesses = crime_witnesses(game);
  std::vector<FormId> alarmed;
  // Witnesses that were alarmed before get a new stamp but are left out of `alarmed`; the record
  // still names them as witnesses.
  for (FormId w : witnesses)
    if (raise_crime_alarm(game, w, CrimeKind::Assault)) alarmed.push_back(w);
  if (!witnesses.empty()) game.crime_log.emplace_back(CrimeRecord{witnesses, alarmed, victim, CrimeKind::Assault});
}

}  // namespace ziz::game
