/*
 * Prices a kill in experience and divides it between the host and the coop guests. kill_xp_reward
 * finds the victim's level with actor_level, picks a table row by it and scales that row's reward
 * by difficulty. award_kill_experience pays the host at once, leaves the guests' parts in
 * coop_reward_records, and finally drops the hits that record_recent_hit gathered for the victim.
 */
#include "ziz/game/rules/kill_experience.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "ziz/game/ai/shared_ops.hpp"
#include "ziz/game/rules/experience.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/damage.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint32_t PC_LEVEL_MULT = 0x80;

// The five arrays are read with one shared index, so their order must agree. ROWS also completes
// the setting names, and the numbers below serve where a setting is missing.
constexpr std::array<std::string_view, 5> ROWS{"VeryEasy", "Easy", "Average", "Hard", "VeryHard"};
constexpr std::array<double, 5> NPC_LEVELS{0, 1, 7, 10, 13};
constexpr std::array<double, 5> NPC_REWARDS{0, 10, 20, 30, 50};
constexpr std::array<double, 5> CREATURE_LEVELS{1, 3, 6, 9, 12};
constexpr std::array<double, 5> CREATURE_REWARDS{1, 5, 10, 25, 50};

double setting(const Game& game, const std::string& name, double fallback) {
  const std::optional<float> v = sim::game_setting_f32(game.sim, name);
  return v ? static_cast<double>(*v) : fallback;
}

// An actor without a known base is neither kind. The reward code asks only about creatures, so it
// prices such a victim as an NPC.
bool base_is(const Game& game, FormId actor, snap::Signature signature) {
  const std::optional<FormId> base = resolve_form_id(game, actor);
  if (!base) return false;
  auto it = game.data.actor_bases.find(*base);
  return it != game.data.actor_bases.end() && it->second.signature == signature;
}

// A guest's half of a reward: at least 1 of anything above 0.
double half_share(double reward) { return reward > 0 ? std::fmax(1.0, std::floor(reward / 2)) : 0.0; }

}  // namespace

double actor_level(const Game& game, FormId actor) {
  if (actor == PLAYER_REF) return static_cast<double>(player_level(game));
  // A level set on the actor itself beats the base and is returned as it is, without the limits
  // below.
  if (auto it = game.extra.find(actor); it != game.extra.end() && it->second.level) return *it->second.level;
  const std::optional<FormId> base = resolve_form_id(game, actor);
  if (!base) return 1;
  const TemplateAnswer stats = template_source(game, *base, actor, TemplateAspect::Stats);
  if (stats.record == nullptr) return 1;
  // The override is looked up on the base that supplied the stats, which may be a template and not
  // the actor's own base.
  const std::optional<std::uint32_t> flags = base_flags_override(game, stats.base);
  const bool follows = flags ? (*flags & PC_LEVEL_MULT) != 0 : stats.record->pc_level_mult;
  const double raw = static_cast<double>(stats.record->level);
  if (!follows) return std::max(raw, 1.0);
  // Here the stored level is a multiplier in thousandths: 1500 at player level 10 gives 15.
  double level = std::round(raw * static_cast<double>(player_level(game)) / 1000.0);
  level = std::max(level, static_cast<double>(stats.record->calc_min_level));
  // A maximum below 1 means no upper limit. It is applied after the minimum, so the maximum wins
  // if the two cross.
  if (stats.record->calc_max_level >= 1) level = std::min(level, static_cast<double>(stats.record->calc_max_level));
  return std::max(level, 1.0);
}

double kill_xp_reward(const Game& game, FormId victim) {
  if (victim == PLAYER_REF) return 0;
  // With no damage on record there is no share to judge, and the full reward stands. This test
  // also keeps the division from having a zero below it.
  if (auto it = game.extra.find(victim); it != game.extra.end() && it->second.total_damage > 0) {
    const double share = it->second.player_damage / it->second.total_damage * 100;
    // The share is in percent: 30 of 100 damage is under the fallback of 40 and pays nothing,
    // while exactly 40 pays.
    if (setting(game, "iXPDeathRewardHealthThreshold", 40) > share) return 0;
  }
  const double level = actor_level(game, victim);
  const bool creature = base_is(game, victim, snap::CREA_SIGNATURE);
  const std::string level_kind = creature ? "Creature" : "NPC";
  // Creature rewards are stored under "Opponent" though their levels are under "Creature", hence
  // the two separate words.
  const std::string reward_kind = creature ? "Opponent" : "NPC";
  const auto& levels = creature ? CREATURE_LEVELS : NPC_LEVELS;
  const auto& rewards = creature ? CREATURE_REWARDS : NPC_REWARDS;
  // A victim above all the thresholds keeps this last row.
  std::size_t row = ROWS.size() - 1;
  for (std::size_t i = 0; i < ROWS.size(); ++i) {
    // The first threshold that reaches the victim's level decides, so thresholds should rise from
    // row to row. By the built-in numbers an NPC of level 8 passes over 0, 1 and 7, stops at 10,
    // and is worth 30.
    if (setting(game, "iXPLevelKill" + level_kind + std::string(ROWS[i]), levels[i]) >= level) {
      row = i;
      break;
    }
  }
  const double reward = setting(game, "iXPRewardKill" + reward_kind + std::string(ROWS[row]), rewards[row]);
  return reward * difficulty_multipliers(game, game.difficulty).xp;
}

double award_kill_experience(Game& game, FormId victim, std::optional<FormId> killer) {
  double host = 0;
  double reward = 0;
  double guest_share = 0;
  bool paid = false;
  if (killer && game.coop_players.contains(*killer)) {
    reward = kill_xp_reward(game, victim);
    // The guest who killed is recorded with the full reward further down; this half is for the
    // others who get credit. A reward of 25 gives 12, and a reward of 1 still gives 1.
    guest_share = half_share(reward);
    host = attacker_credited(game, PLAYER_REF, victim) ? guest_share : 0;
    paid = true;
  } else if (killer && is_player_side(game, *killer)) {
    reward = kill_xp_reward(game, victim);
    // A kill by the player's side pays the host in full, with no credit check. Guests get half,
    // and only if credited.
    host = reward;
    guest_share = half_share(reward);
    paid = true;
  }
  double given = 0;
  if (paid) {
    const std::optional<FormId> base = resolve_form_id(game, victim);
    const bool npc = base_is(game, victim, snap::NPC_SIGNATURE);
    for (const auto& [guest, slot] : game.coop_players) {
      if (guest == *killer) {
        // A killer's record for this victim may already be there. It is then filled in, so that
        // the guest does not get two for one kill.
        auto own = std::ranges::find_if(game.coop_reward_records, [&](const CoopRewardRecord& r) {
          return r.guest == guest && r.victim == victim && r.killer;
        });
        if (own != game.coop_reward_records.end())
          own->experience = reward;
        else
          game.coop_reward_records.push_back(CoopRewardRecord{{}, base, reward, 0, guest, victim, npc, true});
      } else if (guest_share > 0 && attacker_credited(game, guest, victim)) {
        game.coop_reward_records.push_back(CoopRewardRecord{{}, base, guest_share, 0, guest, victim, npc, false});
      }
    }
    given = award_xp(game, XpReason::Kill, host);
  }
  // Done for unpaid deaths too, so old hits cannot earn credit if the same victim dies again.
  game.recent_hits.erase(victim);
  return given;
}

void record_recent_hit(Game& game, FormId victim, FormId attacker, double damage) {
  // Hits by anyone but the host and the guests are not kept.
  if (attacker != PLAYER_REF && !game.coop_players.contains(attacker)) return;
  // The first hit creates the entry. Later ones add to its damage and move its time forward to the
  // latest hit.
  RecentHit& hit = game.recent_hits[victim][attacker];
  hit.damage += damage;
  hit.time = game.time;
}

}  // namespace ziz::game
