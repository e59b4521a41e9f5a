/*
 * Keeps the player's infamy and fame within bounds and finds which reputations a subject's
 * factions stand for. A crime goes from reputations_of to change_reputation, which limits the new
 * score and passes it to set_reputation, where it is stored and reported as an event. Scores live
 * in game.player.reputation, and a missing entry reads as 0.
 */
#include "ziz/game/ai/reputations.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/ai/factions.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr snap::Signature NPC{'N', 'P', 'C', '_'};

// A base's factions template chain ends within this many hops.
constexpr int MAX_TEMPLATE_HOPS = 15;

// Any axis other than INFAMY lands in the second slot, the same rule by which reputation_score
// reads.
double& score_slot(FloatPair& pair, std::uint8_t axis) { return axis == INFAMY ? pair.first : pair.second; }

const snap::ActorBaseData* npc_base(const Game& game, FormId id) {
  auto it = game.data.actor_bases.find(id);
  if (it == game.data.actor_bases.end() || it->second.signature != NPC) return nullptr;
  return &it->second;
}

}  // namespace

double reputation_maximum(const Game& game, FormId reputation) {
  auto it = game.data.reputation_max.find(reputation);
  return it == game.data.reputation_max.end() ? 0.0 : static_cast<double>(it->second);
}

double reputation_score(const Game& game, FormId reputation, std::uint8_t axis) {
  auto it = game.player.reputation.find(reputation);
  if (it == game.player.reputation.end()) return 0;
  return axis == INFAMY ? it->second.first : it->second.second;
}

void set_reputation(Game& game, FormId reputation, std::uint8_t axis, double value) {
  // A score the save cannot write (NaN, an infinity, a sum past the largest
  // number) is not kept, and nothing changed to report.
  if (!sim::storable_f64(value)) return;
  // The index operator creates the entry when the reputation has no score yet, which is why the
  // value is checked before this line.
  score_slot(game.player.reputation[reputation], axis) = value;
  record_event(game, event::ReputationChanged{axis, value, reputation});
}

// With a maximum of 100, a score of 95 raised by 30 becomes 100; a score of 5 lowered by 8 becomes
// 0. A change that the limit swallows whole is still stored and recorded.
void change_reputation(Game& game, FormId reputation, std::uint8_t axis, double amount) {
  const double maximum = reputation_maximum(game, reputation);
  const double c = reputation_score(game, reputation, axis) + amount;
  double next = 0;
  if (amount >= 0) next = maximum > 0 ? std::min(c, maximum) : c;
  else if (!std::isnan(c)) next = std::max(c, 0.0);  // a NaN amount stores 0
  set_reputation(game, reputation, axis, next);
}

// A subject that has a reputation itself answers at once. Otherwise an NPC_ base gives the
// factions found along its template chain, and any other subject goes through actor_factions.
std::vector<FormId> reputations_of(const Game& game, FormId subject) {
  const auto& faction_reputations = game.data.faction_reputations;
  if (auto it = faction_reputations.find(subject); it != faction_reputations.end()) return {it->second};
  std::vector<FormId> factions;
  if (const snap::ActorBaseData* own = npc_base(game, subject)) {
    const snap::ActorBaseData* base = own;
    // Follows templates only while the current base takes its factions from one. Fifteen hops are
    // allowed; if a sixteenth base exists, the subject's own factions are used. A template that is
    // not an NPC_ base ends the walk at the last good one.
    for (int hops = 0; base->template_id && base->template_factions; ++hops) {
      const snap::ActorBaseData* next = npc_base(game, *base->template_id);
      if (next == nullptr) break;
      if (hops == MAX_TEMPLATE_HOPS) {
        base = own;  // a chain this long is taken for a loop
        break;
      }
      base = next;
    }
    // The rank is read as a signed byte, so 255 becomes -1 and that faction is left out, while
    // rank 0 counts.
    for (const snap::FactionRank& f : base->factions)
      if (static_cast<std::int8_t>(f.rank) >= 0) factions.push_back(f.faction);
  } else {
    factions = actor_factions(game, subject);
  }
  std::vector<FormId> out;
  for (FormId f : factions)
    if (auto it = faction_reputations.find(f); it != faction_reputations.end()) out.push_back(it->second);
  // Sorting must come first, since std::unique removes only neighbouring duplicates. Two factions
  // may share one reputation, and a crime must raise it once.
  std::ranges::sort(out);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<InfamyChange> crime_reputation_change(Game& game, std::uint8_t crime_kind, FormId subject, bool witnessed) {
  double amount = 0;
  if (crime_kind == 0) amount = 2;       // stealing
  else if (crime_kind == 4) amount = 30;  // murder
  // Other crime kinds and unseen crimes leave before any score is touched, so they record no
  // event.
  if (amount == 0 || !witnessed) return {};
  std::vector<InfamyChange> out;
  for (FormId r : reputations_of(game, subject)) {
    const double before = reputation_score(game, r, INFAMY);
    change_reputation(game, r, INFAMY, amount);
    // The score is read back instead of adding the amount to before, because the maximum may have
    // cut the rise: a theft at 99 of 100 reports 100, not 101.
    out.push_back(InfamyChange{before, r, reputation_score(game, r, INFAMY)});
  }
  return out;
}

}  // namespace ziz::game
