// The crime state as scripts read it: crime counts, the last victim, the
// murderer flag and trespass warnings; and the player's karma reward.

#include <algorithm>

#include "ziz/game/ai/karma.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

std::pair<std::uint32_t, std::uint32_t> crime_counts(const Game& game, FormId actor) {
  auto it = game.player.crime_counts.find(actor);
  return it == game.player.crime_counts.end() ? std::pair<std::uint32_t, std::uint32_t>{0, 0} : it->second;
}

CallResult get_minor_crime_count(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  return CallValue::num(crime_counts(game, actor).first);
}

CallResult get_major_crime_count(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  return CallValue::num(crime_counts(game, actor).second);
}

CallResult is_pc_a_murderer(Game& game, const ScriptCall&, CallArgs) { return CallValue::yes_no(game.player.murderer); }

CallResult is_actor_a_victim(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  return CallValue::yes_no(game.last_crime_victim == actor);
}

// Warnings are given to the player only: asked about anyone else, none.
CallResult get_trespass_warning_level(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  if (auto who = arg_optional_form(args, 0); who && *who != PLAYER_REF) return ZERO;
  const auto count = [&](const std::map<FormId, TrespassWarning>& m) {
    auto it = m.find(actor);
    return it == m.end() ? 0u : it->second.count;
  };
  return CallValue::num(std::max(count(game.trespass_warnings), count(game.trespass_warnings_built)));
}

// The player's karma moves through the one bounded change the crime rules use.
CallResult reward_karma(Game& game, const ScriptCall&, CallArgs args) {
  const double amount = ZIZ_TRY(arg_number(args, 0));
  change_karma(game, amount, "a script (RewardKarma)");
  return CallValue::num(0);
}

constexpr FunctionBinding CRIME_FUNCTIONS[] = {
    {0x1204, reward_karma},
    {0x1074, get_minor_crime_count},
    {0x1075, get_major_crime_count},
    {0x10B0, is_pc_a_murderer},
    {0x113A, is_actor_a_victim},
    {0x1090, get_trespass_warning_level},
};

}  // namespace

FunctionFamily crime_functions() { return CRIME_FUNCTIONS; }

}  // namespace ziz::game
