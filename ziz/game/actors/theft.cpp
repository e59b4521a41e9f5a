/*
 * Settles what follows when the player takes something owned by someone else: karma first, then
 * crime counts and alarms, then enemy factions, the crime log and reputation. The owner is a
 * faction or a single actor, and that choice steers nearly every step. The result is false only
 * when unowned_by_player finds no ownership, and then nothing has changed.
 */
#include "ziz/game/actors/theft.hpp"

#include <fmt/format.h>

#include <vector>

#include "ziz/game/ai/crime_state.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/ai/ownership.hpp"
#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/rules/karma.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t FACTION_CRIMES_COUNT = 0x0100;  // a faction that minds crimes against it
constexpr std::uint16_t FACTION_BIT_1 = 0x0002;

bool is_faction(const Game& game, FormId form) {
  auto it = game.data.record_types.find(form);
  return it != game.data.record_types.end() && it->second == snap::Signature{'F', 'A', 'C', 'T'};
}

}  // namespace

bool crime_on_steal(Game& game, FormId target, FormId item, std::uint32_t count) {
  const std::optional<Ownership> ownership = unowned_by_player(game, target);
  if (!ownership) return false;
  const FormId owner = ownership->owner;
  const CrimeSettings settings = cached_crime_settings(game);
  const bool faction_owner = is_faction(game, owner);
  const std::uint16_t flags = faction_owner ? faction_flags_of(game, owner) : 0;

  // Both bits are masked but only one may be set: flags 0x0100 cost karma, 0x0102 do not. With a
  // single owner, only stealing from one of neutral or better karma costs any.
  const bool penalty = faction_owner ? (flags & (FACTION_CRIMES_COUNT | FACTION_BIT_1)) == FACTION_CRIMES_COUNT
                                     : karma_level(game, owner) >= KarmaLevel::Neutral;
  if (penalty)
    change_karma(game, settings.karma_mod_stealing, fmt::format("stealing {} x{}", form_label(game.data, item), count));
  // Comes after the karma change, so the tweak drops alarms, counts and log entries but not the
  // karma loss.
  if (game.tweaks.bStealingSendsNoAlarm) return true;

  const std::vector<FormId> witnesses = crime_witnesses(game);
  std::vector<FormId> owner_side;
  for (FormId w : witnesses)
    if (is_owner_side(game, w, owner)) owner_side.push_back(w);

  std::vector<FormId> alarmed;
  if (!faction_owner || (flags & FACTION_CRIMES_COUNT) != 0) {
    for (FormId x : owner_side) {
      ++game.player.crime_counts[x].first;
      game.last_crime_victim = x;
      if (raise_crime_alarm(game, x, CrimeKind::Theft)) alarmed.push_back(x);
    }
  }
  // With no witness on the owner's side, the crime is counted once against the owner itself, so it
  // is never lost.
  if (owner_side.empty()) {
    ++game.player.crime_counts[owner].first;
    game.last_crime_victim = owner;
  }

  for (FormId y : crime_ignorers(game))
    if (is_owner_side(game, y, owner)) say_detection_topic(game, y, PLAYER_REF, "StealNoCrime");

  std::vector<FormId> candidates;
  if (faction_owner) {
    // Several witnesses may share a faction, so candidates can hold the same one more than once.
    for (FormId x : owner_side)
      for (FormId f : actor_factions(game, x)) candidates.push_back(f);
  } else {
    candidates = actor_factions(game, owner);
  }
  mark_enemy_factions(game, candidates, owner_side);
  game.crime_log.emplace_back(CrimeRecord{witnesses, alarmed, owner, CrimeKind::Theft});
  log_crime_reputation(game, CrimeKind::Theft, owner, !witnesses.empty());
  return true;
}

}  // namespace ziz::game
