/*
 * Changes and reads reputation scores, each kept per reputation on two axes, infamy and fame. The
 * script handlers first check the reputation and, where they write, the axis, then go through the
 * shared score functions. Writers answer 0 whatever they changed, so scripts learn the outcome
 * from the two readers, which relate scores to the reputation's maximum. The argument checks and
 * the exact removal are also open to other callers.
 */
#include "ziz/game/actors/reputation.hpp"

#include <algorithm>
#include <array>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr snap::Signature REPU{'R', 'E', 'P', 'U'};

// The game setting holding a bump's amount, and the amount used when that setting has no value.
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
// Both levels run from 0 to 3, matching the four rows and four cells, so reputation_level's result
// can index without a further check.
constexpr std::array<std::array<ThresholdRow, 4>, 4> THRESHOLDS{{
    {{{1, 1, 1}, {0, 0, 4}, {0, 0, 5}, {0, 0, 6}}},
    {{{0, 4, 0}, {3, 0, 0}, {0, 0, 2}, {0, 0, 3}}},
    {{{0, 5, 0}, {0, 2, 0}, {4, 0, 0}, {2, 0, 0}}},
    {{{0, 6, 0}, {0, 3, 0}, {0, 2, 0}, {5, 0, 0}}},
}};

// Saturating keeps a huge script number at the integer's limit, where the range checks that follow
// turn it away.
std::int32_t whole(double x) { return saturate_cast<std::int32_t>(x); }

// 0 to 3: how many of the thresholds 15 %, 50 % and 100 % of the maximum the score reaches.
int reputation_level(double value, double maximum) {
  // Written as a negation so that NaN is refused along with zero and negative maximums before the
  // division.
  if (!(maximum > 0)) return 0;
  // The small addition lets a quotient that rounding left just under a threshold still reach it. A
  // score of 50 out of 100 passes 0.15 and 0.5 but not 1.0, giving level 2.
  const double f = value / maximum + 1e-9;
  int level = 0;
  for (double t : {0.15, 0.5, 1.0})
    if (f >= t) ++level;
  return level;
}

CallResult add_or_remove(Game& game, CallArgs args, double sign) {
  const FormId reputation = ZIZ_TRY(arg_reputation(game, args));
  const std::uint8_t axis = ZIZ_TRY(arg_reputation_axis(game, args));
  const std::int32_t size = whole(ZIZ_TRY(arg_number(args, 2)));
  // Sizes outside 1 to 5 change nothing and are no error. The check must stay ahead of the size -
  // 1 index below.
  if (size < 1 || size > 5) return CallValue::num(0);
  const Bump& bump = BUMPS[static_cast<std::size_t>(size - 1)];
  // Size 4 picks the fourth entry, so without a setting the amount is 7, and removal passes on -7.
  const double amount = sim::game_setting_f32(game.sim, bump.setting).value_or(static_cast<float>(bump.fallback));
  change_reputation(game, reputation, axis, sign * amount);
  return CallValue::num(0);
}

CallResult add_reputation(Game& game, const ScriptCall&, CallArgs args) { return add_or_remove(game, args, 1); }
CallResult remove_reputation(Game& game, const ScriptCall&, CallArgs args) { return add_or_remove(game, args, -1); }

CallResult add_reputation_exact(Game& game, const ScriptCall&, CallArgs args) {
  const FormId reputation = ZIZ_TRY(arg_reputation(game, args));
  const std::uint8_t axis = ZIZ_TRY(arg_reputation_axis(game, args));
  // With a score of 3, an amount of -5 sets -2, while a positive amount takes the same path as the
  // bumps.
  const double amount = ZIZ_TRY(arg_number(args, 2));
  // A negative exact amount is taken off without the floor: the score can go below 0.
  if (amount < 0) set_reputation(game, reputation, axis, reputation_score(game, reputation, axis) + amount);
  else change_reputation(game, reputation, axis, amount);
  return CallValue::num(0);
}

CallResult get_reputation_pct(Game& game, const ScriptCall&, CallArgs args) {
  const FormId reputation = ZIZ_TRY(arg_reputation(game, args));
  // The axis is read here without arg_reputation_axis, so a bad one answers 0 and doesn't request
  // a stop.
  const std::int32_t axis = whole(ZIZ_TRY(arg_number(args, 1)));
  if (axis != INFAMY && axis != FAME) return CallValue::num(0);
  const double maximum = reputation_maximum(game, reputation);
  if (!(maximum > 0)) return CallValue::num(0);
  // The answer is a fraction of the maximum, not a number out of 100: 25 of 100 gives 0.25.
  return CallValue::num(reputation_score(game, reputation, static_cast<std::uint8_t>(axis)) / maximum);
}

// With a maximum of 100, fame 60 is level 2 and infamy 20 is level 1. That selects the cell {0, 2,
// 0}, so column 1 answers 2 and the other two answer 0.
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

// remove_reputation_exact has no row here; it takes no ScriptCall, so its signature differs from
// the bound handlers'.
constexpr std::array BINDINGS{
    FunctionBinding{0x1239, add_reputation},
    FunctionBinding{0x123a, remove_reputation},
    FunctionBinding{0x123b, add_reputation_exact},
    FunctionBinding{0x123e, get_reputation_pct},
    FunctionBinding{0x123f, get_reputation_threshold},
};

}  // namespace

// Either a known maximum or a REPU record type is enough, so a reputation without a maximum entry
// still passes. Readers therefore handle a maximum of zero themselves.
Result<FormId> arg_reputation(const Game& game, CallArgs args) {
  const FormId id = ZIZ_TRY(arg_form(args, 0));
  if (game.data.reputation_max.contains(id)) return id;
  if (auto it = game.data.record_types.find(id); it != game.data.record_types.end() && it->second == REPU) return id;
  return fail("{} is not a reputation", form_label(game.data, id));
}

Result<std::uint8_t> arg_reputation_axis(Game& game, CallArgs args) {
  const std::int32_t axis = whole(ZIZ_TRY(arg_number(args, 1)));
  if (axis == INFAMY || axis == FAME) return static_cast<std::uint8_t>(axis);
  // A bad axis does more than fail the call: it also raises the game's stop flag. Callers check
  // the reputation first, so a bad form fails without raising it.
  game.stop_requested = true;
  return fail("reputation axis {} is not 0 (infamy) or 1 (fame)", axis);
}

bool is_referenceless_command(std::string_view name) {
  constexpr std::string_view COMMANDS[] = {"killall",        "advlevel",       "shownamemenu",
                                           "setpcexpelled",  "killallactors",  "advancepclevel",
                                           "modpcattribute", "RemoveReputationExact"};
  // Case is ignored, so the mixed spellings in the list don't matter.
  return std::ranges::any_of(COMMANDS, [&](std::string_view c) { return iequals(c, name); });
}

CallResult remove_reputation_exact(Game& game, CallArgs args) {
  const FormId reputation = ZIZ_TRY(arg_reputation(game, args));
  const std::uint8_t axis = ZIZ_TRY(arg_reputation_axis(game, args));
  const double amount = ZIZ_TRY(arg_number(args, 2));
  // The sign is flipped, so a negative amount is passed on as an increase.
  change_reputation(game, reputation, axis, -amount);
  return CallValue::num(0);
}

FunctionFamily reputation_functions() { return BINDINGS; }

}  // namespace ziz::game
