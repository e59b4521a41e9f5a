/*
 * Reads and shifts the one-way reaction of one faction toward another on behalf of scripts. Both
 * commands take the two factions as their first arguments; for a bad pair the read answers 0,
 * while the shift fails. A shift starts from the same faction_reaction value that the read
 * returns, stores the sum under the first faction and then the second, and drops whatever session
 * value and cached relations were held. One table feeds both the dispatch and the packed name
 * list.
 */
#include "ziz/game/extender/faction_reaction_commands.hpp"

#include <cmath>
#include <limits>

#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

using answers::failed;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number;

// Only a reference to a FACT record names a faction here; a number does not.
std::optional<FormId> faction_arg(const Game& game, Args args, std::size_t i) {
  const auto* r = i < args.size() ? args[i].as_ref() : nullptr;
  if (r == nullptr || !has_record_type(game.data, r->id, "FACT")) return std::nullopt;
  return r->id;
}

}  // namespace

namespace {

CommandResult get_faction_reaction(Game& game, const DispatchCall& call) {
  const std::optional<FormId> a = faction_arg(game, call.args, 0);
  const std::optional<FormId> b = faction_arg(game, call.args, 1);
  if (!a || !b) return number(0);
  // Script numbers are doubles, so a reaction beyond 2^53 can come back rounded.
  return number(static_cast<double>(faction_reaction(game, *a, *b)));
}

CommandResult mod_faction_reaction(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> a = faction_arg(game, args, 0);
  const std::optional<FormId> b = faction_arg(game, args, 1);
  if (!a || !b) return failed("ModFactionReaction requires two faction forms");
  const auto* delta = args.size() > 2 ? args[2].as_num() : nullptr;
  // 2^63 is exact in a double; the whole part must lie below it.
  constexpr double LIMIT = 9223372036854775808.0;
  // Truncation goes toward zero: 2.9 gives a step of 2, and -0.4 gives 0.
  const double whole = delta != nullptr ? std::trunc(delta->value) : 0;
  // The range is half open because -2^63 fits in the integer and 2^63 does not. NaN passes both
  // comparisons, so isfinite has to catch it.
  if (delta == nullptr || !std::isfinite(delta->value) || whole < -LIMIT || whole >= LIMIT)
    return failed("ModFactionReaction requires a finite delta representable in i64 storage");
  const auto step = saturate_cast<std::int64_t>(whole);
  // A zero step returns before any write, so it neither creates a stored entry nor removes a
  // session reaction.
  if (step == 0) return number(0);
  std::int64_t value = 0;
  // The sum is checked before any state changes, so a failed shift leaves the old reaction in
  // place.
  if (__builtin_add_overflow(faction_reaction(game, *a, *b), step, &value))
    return failed("ModFactionReaction exceeds the existing integer storage range");
  // A session reaction would hide the stored one from the next read.
  game.temp_faction_reactions.erase(faction_pair_key(*a, *b));
  game.forms.faction_reactions[*a][*b] = value;
  clear_cached_relations(game);
  return number(0);
}

constexpr ModuleCommand COMMANDS[] = {
    {"getfactionreaction", get_faction_reaction},
    {"modfactionreaction", mod_faction_reaction},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

constinit const CommandNames FACTION_REACTION_NAMES = PACKED.names();

std::span<const ModuleCommand> faction_reaction_command_list() { return COMMANDS; }

CommandResult faction_reaction_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
