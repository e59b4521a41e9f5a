#include "ziz/game/actors/reputation.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr snap::Signature REPU{'R', 'E', 'P', 'U'};
constexpr snap::Signature NPC{'N', 'P', 'C', '_'};

// A base's factions template chain ends within this many hops.
constexpr int MAX_TEMPLATE_HOPS = 15;

struct Bump {
  std::string_view setting;
  double fallback;
};
constexpr std::array<Bump, 5> BUMPS{{
    {"fReputationBumpVeryMinor", 1},
    {"fReputationBumpMinor", 2},
    {"fReputationBumpAverage", 4},
    {"fReputationBumpMajor", 7},
    {"fReputationBumpVeryMajor", 12},
}};

// By fame level, then infamy level: the three columns GetReputationThreshold answers.
using ThresholdRow = std::array<std::int32_t, 3>;
constexpr std::array<std::array<ThresholdRow, 4>, 4> THRESHOLDS{{
    {{{1, 1, 1}, {0, 0, 4}, {0, 0, 5}, {0, 0, 6}}},
    {{{0, 4, 0}, {3, 0, 0}, {0, 0, 2}, {0, 0, 3}}},
    {{{0, 5, 0}, {0, 2, 0}, {4, 0, 0}, {2, 0, 0}}},
    {{{0, 6, 0}, {0, 3, 0}, {0, 2, 0}, {5, 0, 0}}},
}};

double reputation_maximum(const Game& game, FormId reputation) {
  auto it = game.data.reputation_values.find(reputation);
  return it == game.data.reputation_values.end() ? 0.0 : static_cast<double>(it->second);
}

std::int32_t whole(double x) { return saturate_cast<std::int32_t>(x); }

// 0 to 3: how many of the thresholds 15 %, 50 % and 100 % of the maximum the score reaches.
int reputation_level(double value, double maximum) {
  if (!(maximum > 0)) return 0;
  const double f = value / maximum + 1e-9;
  int level = 0;
  for (double t : {0.15, 0.5, 1.0})
    if (f >= t) ++level;
  return level;
}

double& score_slot(FloatPair& pair, std::uint8_t axis) { return axis == INFAMY ? pair.first : pair.second; }

CallResult add_or_remove(Game& game, CallArgs args, double sign) {
  const FormId reputation = ZIZ_TRY(arg_reputation(game, args));
  const std::uint8_t axis = ZIZ_TRY(arg_reputation_axis(game, args));
  const std::int32_t size = whole(ZIZ_TRY(arg_number(args, 2)));
  if (size < 1 || size > 5) return CallValue::num(0);
  const Bump& bump = BUMPS[static_cast<std::size_t>(size - 1)];
  const double amount = sim::game_setting_f32(game.sim, bump.setting).value_or(static_cast<float>(bump.fallback));
  change_reputation(game, reputation, axis, sign * amount);
  return CallValue::num(0);
}

CallResult add_reputation(Game& game, const ScriptCall&, CallArgs args) { return add_or_remove(game, args, 1); }
CallResult remove_reputation(Game& game, const ScriptCall&, CallArgs args) { return add_or_remove(game, args, -1); }

CallResult add_reputation_exact(Game& game, const ScriptCall&, CallArgs args) {
  const FormId reputation = ZIZ_TRY(arg_reputation(game, args));
  const std::uint8_t axis = ZIZ_TRY(arg_reputation_axis(game, args));
  const double amount = ZIZ_TRY(arg_number(args, 2));
  // A negative exact amount is taken off without the floor: the score can go below 0.
  if (amount < 0) set_reputation(game, reputation, axis, reputation_score(game, reputation, axis) + amount);
  else change_reputation(game, reputation, axis, amount);
  return CallValue::num(0);
}

CallResult get_reputation_pct(Game& game, const ScriptCall&, CallArgs args) {
  const FormId reputation = ZIZ_TRY(arg_reputation(game, args));
  const std::int32_t axis = whole(ZIZ_TRY(arg_number(args, 1)));
  if (axis != INFAMY && axis != FAME) return CallValue::num(0);
  const double maximum = reputation_maximum(game, reputation);
  if (!(maximum > 0)) return CallValue::num(0);
  return CallValue::num(reputation_score(game, reputation, static_cast<std::uint8_t>(axis)) / maximum);
}

CallResult get_reputation_threshold(Game& game, const ScriptCall&, CallArgs args) {
  const FormId reputation = ZIZ_TRY(arg_reputation(game, args));
  const std::int32_t column = whole(ZIZ_TRY(arg_number(args, 1)));
  if (column < 0 || column > 2) return CallValue::num(0);
  const double maximum = reputation_maximum(game, reputation);
  const int fame = reputation_level(reputation_score(game, reputation, FAME), maximum);
  const int infamy = reputation_level(reputation_score(game, reputation, INFAMY), maximum);
  return CallValue::num(THRESHOLDS[static_cast<std::size_t>(fame)][static_cast<std::size_t>(infamy)]
                                  [static_cast<std::size_t>(column)]);
}

constexpr std::array BINDINGS{
    FunctionBinding{0x1239, add_reputation},
    FunctionBinding{0x123a, remove_reputation},
    FunctionBinding{0x123b, add_reputation_exact},
    FunctionBinding{0x123e, get_reputation_pct},
    FunctionBinding{0x123f, get_reputation_threshold},
};

const snap::ActorBaseData* npc_base(const Game& game, FormId id) {
  auto it = game.data.actor_bases.find(id);
  if (it == game.data.actor_bases.end() || it->second.signature != NPC) return nullptr;
  return &it->second;
}

}  // namespace

Result<FormId> arg_reputation(const Game& game, CallArgs args) {
  const FormId id = ZIZ_TRY(arg_form(args, 0));
  if (game.data.reputation_values.contains(id)) return id;
  if (auto it = game.data.record_types.find(id); it != game.data.record_types.end() && it->second == REPU) return id;
  return fail("{} is not a reputation", form_label(game.data, id));
}

Result<std::uint8_t> arg_reputation_axis(Game& game, CallArgs args) {
  const std::int32_t axis = whole(ZIZ_TRY(arg_number(args, 1)));
  if (axis == INFAMY || axis == FAME) return static_cast<std::uint8_t>(axis);
  game.stop_requested = true;
  return fail("reputation axis {} is not 0 (infamy) or 1 (fame)", axis);
}

double reputation_score(const Game& game, FormId reputation, std::uint8_t axis) {
  auto it = game.player.reputation.find(reputation);
  if (it == game.player.reputation.end()) return 0;
  return axis == INFAMY ? it->second.first : it->second.second;
}

void set_reputation(Game& game, FormId reputation, std::uint8_t axis, double value) {
  score_slot(game.player.reputation[reputation], axis) = value;
  record_event(game, event::ReputationChanged{axis, value, reputation});
}

void change_reputation(Game& game, FormId reputation, std::uint8_t axis, double amount) {
  const double maximum = reputation_maximum(game, reputation);
  const double c = reputation_score(game, reputation, axis) + amount;
  double next = 0;
  if (amount >= 0) next = maximum > 0 ? std::min(c, maximum) : c;
  else if (!std::isnan(c)) next = std::max(c, 0.0);  // a NaN amount stores 0
  set_reputation(game, reputation, axis, next);
}

std::vector<FormId> reputations_of(const Game& game, FormId subject) {
  const auto& faction_reputations = game.data.u32_by_u32_69;
  if (auto it = faction_reputations.find(subject); it != faction_reputations.end()) return {it->second};
  std::vector<FormId> factions;
  if (const snap::ActorBaseData* own = npc_base(game, subject)) {
    const snap::ActorBaseData* base = own;
    for (int hops = 0; base->template_id && base->template_factions; ++hops) {
      const snap::ActorBaseData* next = npc_base(game, *base->template_id);
      if (next == nullptr) break;
      if (hops == MAX_TEMPLATE_HOPS) {
        base = own;  // a chain this long is taken for a loop
        break;
      }
      base = next;
    }
    for (const snap::FactionRank& f : base->factions)
      if (static_cast<std::int8_t>(f.rank) >= 0) factions.push_back(f.faction);
  } else {
    factions = actor_factions(game, subject);
  }
  std::vector<FormId> out;
  for (FormId f : factions)
    if (auto it = faction_reputations.find(f); it != faction_reputations.end()) out.push_back(it->second);
  std::ranges::sort(out);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<InfamyChange> crime_reputation_change(Game& game, std::uint8_t crime_kind, FormId subject, bool witnessed) {
  double amount = 0;
  if (crime_kind == 0) amount = 2;       // stealing
  else if (crime_kind == 4) amount = 30;  // murder
  if (amount == 0 || !witnessed) return {};
  std::vector<InfamyChange> out;
  for (FormId r : reputations_of(game, subject)) {
    const double before = reputation_score(game, r, INFAMY);
    change_reputation(game, r, INFAMY, amount);
    out.push_back(InfamyChange{before, r, reputation_score(game, r, INFAMY)});
  }
  return out;
}

void note_hidden_reputation_change(Game& game, const std::map<FormId, FloatPair>& before) {
  std::vector<FormId> keys;
  for (const auto& [k, v] : before) keys.push_back(k);
  for (const auto& [k, v] : game.player.reputation) keys.push_back(k);
  std::ranges::sort(keys);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  const auto pair_of = [](const std::map<FormId, FloatPair>& m, FormId k) {
    auto it = m.find(k);
    return it == m.end() ? FloatPair{0, 0} : it->second;
  };
  const auto tiny_to_zero = [](double& x) {
    if (std::fabs(x) < 1e-9) x = 0;
  };
  for (FormId k : keys) {
    const FloatPair b = pair_of(before, k);
    const FloatPair a = pair_of(game.player.reputation, k);
    if (b == a) continue;
    FloatPair& hidden = game.player.reputation_hidden[k];
    hidden.first += b.first - a.first;
    hidden.second += b.second - a.second;
    tiny_to_zero(hidden.first);
    tiny_to_zero(hidden.second);
    if (hidden.first == 0 && hidden.second == 0) game.player.reputation_hidden.erase(k);
  }
}

bool is_referenceless_command(std::string_view name) {
  constexpr std::string_view COMMANDS[] = {"killall",        "advlevel",       "shownamemenu",
                                           "setpcexpelled",  "killallactors",  "advancepclevel",
                                           "modpcattribute", "RemoveReputationExact"};
  return std::ranges::any_of(COMMANDS, [&](std::string_view c) { return iequals(c, name); });
}

CallResult remove_reputation_exact(Game& game, CallArgs args) {
  const FormId reputation = ZIZ_TRY(arg_reputation(game, args));
  const std::uint8_t axis = ZIZ_TRY(arg_reputation_axis(game, args));
  const double amount = ZIZ_TRY(arg_number(args, 2));
  change_reputation(game, reputation, axis, -amount);
  return CallValue::num(0);
}

FunctionFamily reputation_functions() { return BINDINGS; }

}  // namespace ziz::game
