/*
 * Counts the player's progress on challenges and the statistics that drive some of them. Callers
 * pick candidate records by kind, test a weapon against them and pass each success to
 * advance_challenge, which carries fractions, compares the count with the threshold and completes.
 * A completion adds to a statistic, and add_misc_stat leads back through add_challenge_progress
 * into advance_challenge, so the path is recursive; game.completing_challenges keeps a challenge
 * from re-entering itself. Progress lives in game.player.challenges, apart from the records, which
 * are read through challenge_record.
 */
#include "ziz/game/runs/challenges.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/casinos.hpp"
#include "ziz/game/data/form_lists.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr double RECENT_HIT_SECONDS = 10.0;
constexpr std::uint32_t U32_MAX = std::numeric_limits<std::uint32_t>::max();

// Clamping makes an infinite step count finite before the addition, and the cast then holds the
// sum at the top of the range, so a count near its limit cannot wrap round to a small one.
std::uint32_t saturating_add(std::uint32_t a, double steps) {
  const double sum = static_cast<double>(a) + std::clamp(steps, 0.0, static_cast<double>(U32_MAX));
  // NaN steps count nothing.
  return saturate_cast_or<std::uint32_t>(sum, a);
}

// Completing a challenge counts a statistic that may advance challenges in
// turn; one already completing further up takes no progress from its own
// completion, so a recurring challenge on that statistic cannot loop.
struct CompletingGuard {
  Game& game;
  FormId id;
  CompletingGuard(Game& g, FormId c) : game(g), id(c) { game.completing_challenges.push_back(c); }
  ~CompletingGuard() { std::erase(game.completing_challenges, id); }
  CompletingGuard(const CompletingGuard&) = delete;
  CompletingGuard& operator=(const CompletingGuard&) = delete;
};

}  // namespace

std::vector<KindChallenge> challenge_records_of_kind(const Game& game, std::int64_t kind) {
  std::vector<KindChallenge> out;
  for (const auto& entry : game.data.challenges) {
    // A script's edit of the CHAL record counts in place of the record.
    const snap::ChallengeData* record = challenge_record(game, entry.first);
    if (record->kind == kind) out.push_back({entry.first, record});
  }
  // Ascending ids fix the order in which challenges advance, and with it the order of log lines
  // and handlers, whatever order the container yields.
  std::ranges::sort(out, {}, &KindChallenge::id);
  return out;
}

bool challenge_matches(const Game& game, const snap::ChallengeData& challenge,
                       std::optional<FormId> weapon, bool skill_test) {
  const snap::GameData& data = game.data;
  const std::uint32_t skill = challenge.data_b;
  const std::uint32_t type = challenge.data_c;
  // Bare hands pass as skill 0 or the unarmed skill and as type 0 or 1. They have no form id to
  // look up, so a challenge with a weapon list refuses them.
  if (!weapon) {
    if (skill_test && skill != 0 && skill != UNARMED_SKILL) return false;
    if (type != 0 && type != 1) return false;
    return !challenge.form_b.has_value();
  }
  if (skill_test && skill != 0) {
    auto it = data.weapon_skills.find(*weapon);
    if (it == data.weapon_skills.end() || it->second != static_cast<std::int64_t>(skill)) return false;
  }
  if (type != 0) {
    // The record holds the animation code plus one, which leaves 0 free to mean no condition: code
    // 5 meets type 6.
    const std::optional<std::int64_t> anim = weapon_animation_code(game, *weapon);
    if (!anim || *anim + 1 != static_cast<std::int64_t>(type)) return false;
  }
  if (!challenge.form_b) return true;
  return form_list_contains(game, *challenge.form_b, *weapon);
}

void advance_challenge(Game& game, FormId id, double amount) {
  const snap::ChallengeData* record = challenge_record(game, id);
  if (record == nullptr) return;
  const snap::ChallengeData& c = *record;
  if (std::ranges::find(game.completing_challenges, id) != game.completing_challenges.end()) return;
  const std::uint32_t threshold = challenge_threshold(c);
  // The lookup creates an entry, so an amount refused below still leaves a default one behind.
  // Only an unknown id or a challenge already completing returns before this.
  ChallengeProgress& p = game.player.challenges[id];

  const bool repeatable = (c.flags & CHALLENGE_RECURRING) != 0 && !p.not_recurring;
  if ((c.flags & CHALLENGE_LOCKED) != 0 && !p.unlocked) return;
  // The comparison is negated so that NaN is refused along with zero and negative amounts.
  if (!p.completed && !(amount > 0)) return;
  if (p.completed && (!(amount > 0) || !repeatable)) return;

  // A carry of 0.4 plus 0.7 gives 1.1: one step counts and about 0.1 stays for the next call.
  const double sum = p.carry + amount;
  const double steps = std::floor(sum);
  // An infinite amount leaves no fraction to carry (inf - inf would stop
  // every later step from counting).
  p.carry = std::isfinite(sum) ? sum - steps : 0.0;
  if (steps < 1) return;

  const std::uint32_t old_count = p.progress;
  const std::uint32_t count = saturating_add(old_count, steps);
  const std::string label = c.name ? *c.name : form_label(game.data, id);

  if (count < threshold) {
    p.progress = count;
    // The quotients differ when the count reaches or passes a multiple of the interval: with 5,
    // going from 4 to 5 logs and from 5 to 6 does not. A jump over several multiples logs once.
    const bool worth = c.interval != 0 && count / c.interval > old_count / c.interval;
    if (worth || c.kind != CHALLENGE_DAMAGE)
      log::info("ziz_game::challenges", fmt::format("challenge: {} {}/{}", label, count, threshold));
    return;
  }

  // The new state is stored before the statistic and the handlers run. Surplus is dropped: 5 steps
  // against a threshold of 2 complete a recurring challenge once and restart it at 0.
  p.completed = true;
  p.progress = repeatable ? 0 : threshold;
  p.carry = 0;
  if (p.times < U32_MAX) ++p.times;
  log::info("ziz_game::challenges", fmt::format("challenge: {} {}/{}, completed", label, threshold, threshold));
  CompletingGuard guard(game, id);
  // This can re-enter advance_challenge and add entries to the player's challenges, so the
  // progress reference is not used from here on.
  add_misc_stat(game, STAT_CHALLENGES_COMPLETED, 1.0);
  run_form_event_handlers(game, FORM_EVENT_CHALLENGE_COMPLETED, id);
}

void add_challenge_progress(Game& game, std::uint16_t statistic, double amount) {
  if (!(amount > 0)) return;
  // Only the low 16 bits of the record's value are compared, so 0x10009 names statistic 9.
  for (const KindChallenge& c : challenge_records_of_kind(game, CHALLENGE_MISC_STAT))
    if (static_cast<std::uint16_t>(c.record->data_a) == statistic) advance_challenge(game, c.id, amount);
}

void add_misc_stat(Game& game, std::uint16_t statistic, double amount) {
  if (amount == 0) return;
  // A negative amount lowers the total but never takes progress back, since add_challenge_progress
  // ignores it.
  game.player.misc_stats[statistic] += amount;
  add_challenge_progress(game, statistic, amount);
}

void advance_knockdown_challenges(Game& game, FormId actor) {
  std::optional<FormId> weapon;
  const auto entry = game.extra.find(actor);
  if (entry != game.extra.end() && entry->second.last_hit && entry->second.last_hit->attacker == PLAYER_REF)
    weapon = entry->second.last_hit->weapon;
  else
    weapon = has_equipped_weapon(game, PLAYER_REF);
  // In a hit challenge data_b selects the knock-back, so the skill test stays off; with it on, the
  // 2 would be read as a weapon skill.
  for (const KindChallenge& c : challenge_records_of_kind(game, CHALLENGE_HIT))
    if (c.record->data_a == 0 && c.record->data_b == 2 && challenge_matches(game, *c.record, weapon, false))
      advance_challenge(game, c.id, 1.0);
}

bool attacker_credited(const Game& game, FormId attacker, FormId victim) {
  // Being aware of the attacker is not enough by itself: the victim must also be in the fighting
  // set, or else a recent hit has to earn the credit.
  if (game.fighting.contains(victim)) {
    auto it = game.awareness.find(victim);
    if (it != game.awareness.end() && it->second.targets.contains(attacker)) return true;
  }
  auto hits = game.recent_hits.find(victim);
  if (hits == game.recent_hits.end()) return false;
  auto hit = hits->second.find(attacker);
  return hit != hits->second.end() && game.time - hit->second.time <= RECENT_HIT_SECONDS;
}

}  // namespace ziz::game
