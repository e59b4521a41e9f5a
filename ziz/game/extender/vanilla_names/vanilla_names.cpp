/*
 * Answers a handful of script functions by name, in four groups that are built alike: a table
 * pairs each name with its handler, the names are packed from that table at compile time, and a
 * dispatcher looks the called name up in the same table. A handler checks its receiver or
 * arguments, reads or changes the Game state and answers with a number, a reference or a failure
 * text. Queries answer reference 0 when there is nothing to name. A new command needs just a
 * handler and a table row, as names and dispatch follow from the table.
 */
#include "ziz/game/extender/vanilla_names/vanilla_names.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <variant>

#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/packages.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/data/casinos.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/error.hpp"

namespace ziz::game {

namespace {

using answers::failed;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number, answers::reference;

// An actor: a reference whose base leads, without template hops, to an
// actor base; a clone of an actor base is one as its source is.
bool is_actor_ref(const Game& game, FormId ref) {
  const std::optional<FormId> base = resolve_form_id(game, ref);
  if (!base) return false;
  // The clone is traced back to its source first, so a reference placed from a cloned actor base
  // passes too. A result with base 0 means that no actor base was found.
  return template_source(game, clone_source(game, *base), ref, TemplateAspect::None).base != 0;
}

// Tries three sources in order: the open dialogue, then spoken conversation lines, then the target
// of the current package. With a dialogue open, a receiver who is not part of it still falls
// through to the other two. The answer 0 means no target.
FormId package_target(Game& game, FormId receiver) {
  if (game.dialogue) {
    if (receiver == PLAYER_REF) return game.dialogue->actor;
    if (receiver == game.dialogue->actor) return PLAYER_REF;
  }
  // A line of a conversation under way names who the receiver talks to.
  for (const SpeechLine& line : game.speech) {
    // Lines outside a conversation or without a target say nothing about a partner. The first line
    // that names the receiver on either side decides.
    if (!line.conversation || !line.target) continue;
    if (line.speaker == receiver) return *line.target;
    if (*line.target == receiver) return line.speaker;
  }
  const std::optional<FormId> package = current_package(game, receiver);
  const snap::PackageData* record = package ? package_record(game, *package) : nullptr;
  if (record == nullptr || !record->target) return 0;
  const snap::TargetKind& kind = record->target->kind;
  // The first kind carries the target itself, possibly empty; the kind at index 3 stands for the
  // receiver's own linked reference. The remaining kinds name no single reference and give 0. The
  // indexes follow the order of the variant's alternatives, so reordering those changes the
  // meaning here.
  if (kind.index() == 0) return std::get<0>(kind).value_or(0);
  if (kind.index() == 3) return linked_ref(game, receiver).value_or(0);
  return 0;
}

// A casino given as a reference, or as a whole number (an array by its
// id) from 1 to 4294967295.
std::optional<FormId> casino_arg(const ScriptValue& v) {
  if (const auto* r = v.as_ref()) return r->id == 0 ? std::nullopt : std::optional<FormId>(r->id);
  if (v.is_str()) return std::nullopt;
  const std::optional<double> x = value_as_number(v);
  // Written as a negated comparison so that NaN is refused along with numbers below 1.
  if (!x || !(*x >= 1)) return std::nullopt;
  return exact_cast<FormId>(*x);
}

}  // namespace

namespace {

CommandResult set_max_aniso(Game& game, const DispatchCall& call) {
  const auto* n = call.args.size() == 1 ? call.args[0].as_num() : nullptr;
  // A missing, surplus or non-numeric argument becomes 0, which is not a listed level, so one
  // check covers these, NaN and wrong numbers with the same message.
  const double x = n != nullptr ? n->value : 0;
  if (x != 1 && x != 2 && x != 4 && x != 8 && x != 16)
    return failed("SetMaxAniso supports one of the mapped filtering levels 1, 2, 4, 8, 16");
  game.max_anisotropy = saturate_cast<std::uint16_t>(x);
  return number(0);
}

constexpr ModuleCommand MAX_ANISO_COMMANDS[] = {{"setmaxaniso", set_max_aniso}};
// The size of the packed names is computed from the table as well, so no count has to be kept in
// step by hand.
constexpr auto MAX_ANISO_PACKED = pack_command_names<packed_names_size(MAX_ANISO_COMMANDS)>(MAX_ANISO_COMMANDS);

}  // namespace

// Being constinit, the names are ready before any run-time initialiser in another source file can
// read them.
constinit const CommandNames MAX_ANISO_NAMES = MAX_ANISO_PACKED.names();

std::span<const ModuleCommand> max_aniso_command_list() { return MAX_ANISO_COMMANDS; }

// A name that is not in the table is answered as not belonging to this group and is no failure.
CommandResult max_aniso_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(MAX_ANISO_COMMANDS, game, call);
}

namespace {

CommandResult get_package_target(Game& game, const DispatchCall& call) {
  // The checks run left to right, so the receiver is read only once it is known to exist. A failed
  // check gives a null reference, not an error.
  if (!call.receiver || *call.receiver == 0 || !is_actor_ref(game, *call.receiver)) return reference(0);
  return reference(package_target(game, *call.receiver));
}

CommandResult get_player_grabbed_ref(Game& game, const DispatchCall&) {
  // The stored reference counts only while the grabbing flag is set.
  return reference(game.player_grab.grabbing ? game.player_grab.reference : 0);
}

CommandResult remove_merchant_container(Game& game, const DispatchCall& call) {
  const auto* r = call.args.empty() ? nullptr : call.args[0].as_ref();
  // Anything but a reference to an actor is ignored, still with the answer 0. The check comes
  // before actor_entry_mut, so a reference that is no actor gets no entry.
  if (r != nullptr && r->id != 0 && is_actor_ref(game, r->id)) {
    ActorEntry& entry = actor_entry_mut(game, r->id);
    entry.merchant_container.reset();
    // The flag is needed next to the reset, as an empty field alone looks the same as one that was
    // never set.
    entry.merchant_container_cleared = true;
  }
  return number(0);
}

constexpr ModuleCommand COMMANDS[] = {
    {"getpackagetarget", get_package_target},
    {"getplayergrabbedref", get_player_grabbed_ref},
    {"removemerchantcontainer", remove_merchant_container},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

constinit const CommandNames GRABBED_REF_MERCHANT_NAMES = PACKED.names();

std::span<const ModuleCommand> grabbed_ref_merchant_command_list() { return COMMANDS; }

CommandResult grabbed_ref_merchant_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

namespace {

// Nothing is written until all checks have passed, and their order decides which message a call
// with several mistakes gets.
CommandResult set_casino_winnings_level(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> casino = args.empty() ? std::nullopt : casino_arg(args[0]);
  if (!casino) return failed("casino is not a form");
  if (args.size() < 2) return failed("winnings level is missing");
  const std::optional<double> level = value_as_number(args[1]);
  if (!level) return failed(script::STRING_FOR_NUMBER);
  const std::optional<snap::CasinoData> record = casino_record(game, *casino);
  if (!record) return failed("not a casino");
  if (!std::isfinite(*level) || std::trunc(*level) != *level || *level < 0 || *level > 4)
    return failed("winnings level must be an integer from 0 to 4");
  PlayerState& player = game.player;
  // A casino found in neither map is left alone, with a plain 0 as the answer. The test has to
  // come before the writes below, since operator[] would add the entry.
  if (!player.casino_earnings.contains(*casino) && !player.casino_levels.contains(*casino)) return number(0);
  // A script may set a negative maximum; it counts as none, so a level
  // never makes the earnings negative.
  const std::int32_t maximum = std::bit_cast<std::int32_t>(record->max_winnings);
  // Multiplying before dividing keeps the full maximum at level 4: 1001 * 4 / 4 = 1001, where
  // dividing first would give 1000. Level 1 gives 1001 / 4 = 250. The product is taken in 64 bits,
  // as 4 times the largest maximum does not fit in 32.
  const std::uint64_t earnings =
      saturate_cast<std::uint64_t>(*level) * static_cast<std::uint64_t>(std::max(maximum, 0)) / 4;
  player.casino_earnings[*casino] = static_cast<std::uint32_t>(earnings);
  player.casino_levels[*casino] = saturate_cast<std::int32_t>(*level);
  return number(0);
}

CommandResult disable_hardcore_tracking(Game& game, const DispatchCall&) {
  // The flag is only ever set here, so arguments are ignored and calling twice changes nothing
  // more.
  game.player.hardcore_was_off = true;
  return number(0);
}

constexpr ModuleCommand CASINO_WINNINGS_COMMANDS[] = {{"setcasinowinningslevel", set_casino_winnings_level}};
constexpr auto CASINO_WINNINGS_PACKED =
    pack_command_names<packed_names_size(CASINO_WINNINGS_COMMANDS)>(CASINO_WINNINGS_COMMANDS);
constexpr ModuleCommand HARDCORE_TRACKING_COMMANDS[] = {{"disablehardcoretracking", disable_hardcore_tracking}};
constexpr auto HARDCORE_TRACKING_PACKED =
    pack_command_names<packed_names_size(HARDCORE_TRACKING_COMMANDS)>(HARDCORE_TRACKING_COMMANDS);

}  // namespace

constinit const CommandNames CASINO_WINNINGS_NAMES = CASINO_WINNINGS_PACKED.names();
constinit const CommandNames HARDCORE_TRACKING_NAMES = HARDCORE_TRACKING_PACKED.names();

std::span<const ModuleCommand> casino_winnings_command_list() { return CASINO_WINNINGS_COMMANDS; }
std::span<const ModuleCommand> hardcore_tracking_command_list() { return HARDCORE_TRACKING_COMMANDS; }

CommandResult casino_winnings_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(CASINO_WINNINGS_COMMANDS, game, call);
}

CommandResult hardcore_tracking_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(HARDCORE_TRACKING_COMMANDS, game, call);
}

}  // namespace ziz::game
