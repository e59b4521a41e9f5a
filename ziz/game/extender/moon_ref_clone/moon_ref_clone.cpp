/*
 * Script commands that set moon options, queue 3D work on references, remember model paths and arm
 * a console-command tick, all by writing fields of Game. A command's name is looked up in the
 * COMMANDS table, and its handler reads the arguments and receiver and answers a number or a
 * reference. The handlers meet through the state they share: setmoonfade stores a fade, and
 * moon_fade_step later writes the same doom and full flags that the direct setters write. The
 * clone queries likewise compare against the paths that stampref, or an earlier query, left in
 * ref_stamps.
 */
#include "ziz/game/extender/moon_ref_clone/moon_ref_clone.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/nif_tree.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number;

// A missing argument and one that is not a number both give the fallback; NaN is a number and
// passes through.
double num_or(Args args, std::size_t i, double fallback) {
  const auto* n = i < args.size() ? args[i].as_num() : nullptr;
  return n != nullptr ? n->value : fallback;
}
using readers::nonzero;

// A receiver the 3D commands act on: not the player, and resolvable.
std::optional<FormId> world_receiver(const Game& game, std::optional<FormId> receiver) {
  // Resolving is just a test here: the id handed back is the receiver's own, not the one it
  // resolves to.
  if (!receiver || *receiver == PLAYER_REF || !resolve_form_id(game, *receiver)) return std::nullopt;
  return receiver;
}

// The lower-case model path of the receiver's base; none without one.
std::optional<std::string> stamp_text(const Game& game, std::optional<FormId> receiver) {
  if (!receiver) return std::nullopt;
  const std::optional<FormId> base = resolve_form_id(game, *receiver);
  std::optional<std::string> path = base ? model_path(game, *base) : std::nullopt;
  // An empty path counts as no model, so no stamp is made from one.
  if (!path || path->empty()) return std::nullopt;
  return ascii_lowercase(*path);
}

// ---- the moon ----

CommandResult set_moon_scale(Game& game, const DispatchCall& call) {
  const double scale = num_or(call.args, 0, 0);
  // Zero, a negative number, NaN and a missing argument all clear the setting, since none of them
  // is greater than 0.
  game.moon_scale = scale > 0 ? std::optional<double>(scale) : std::nullopt;
  return number(0);
}

CommandResult get_moon_angle(Game& game, const DispatchCall&) { return number(game.moon_angle); }

CommandResult set_moon_growth(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  // All four values are replaced on each call; an omitted one goes back to its default instead of
  // keeping what an earlier call set.
  game.moon_growth = GameExtender::MoonGrowth{num_or(args, 0, 1), num_or(args, 1, 1), num_or(args, 2, 1),
                                              num_or(args, 3, 0)};
  return number(0);
}

CommandResult set_moon_shadow_mult(Game& game, const DispatchCall& call) {
  game.moon_shadow = GameExtender::MoonShadow{num_or(call.args, 0, 1), nonzero(call.args, 1)};
  return number(0);
}

CommandResult set_moon_full(Game& game, const DispatchCall& call) {
  game.moon_full = nonzero(call.args, 0);
  return number(0);
}

CommandResult set_moon_doom(Game& game, const DispatchCall& call) {
  game.moon_doom = nonzero(call.args, 0);
  return number(0);
}

CommandResult set_moon_doom_set(Game& game, const DispatchCall& call) {
  game.moon_doom_set = nonzero(call.args, 0);
  return number(0);
}

CommandResult get_moon_doom_state(Game& game, const DispatchCall&) {
  // Doom outranks doom-set, so with both flags on the answer is 2.
  return number(game.moon_doom ? 2 : game.moon_doom_set ? 1 : 0);
}

CommandResult set_moon_fade(Game& game, const DispatchCall& call) {
  // A running fade is neither replaced nor restarted, and the answer is 0 either way, so a script
  // cannot tell from it.
  if (game.moon_fade) return number(0);
  const Args args = call.args;
  // A negative duration becomes 0, but std::max returns a NaN given as its first argument, which
  // is why the next statement tests for it.
  const double duration = std::max(num_or(args, 0, 0), 0.0);
  game.moon_fade = GameExtender::MoonFade{game.time, std::isnan(duration) ? 0 : duration, nonzero(args, 1),
                                          nonzero(args, 2), nonzero(args, 3), false};
  // Settles a fade of no length within this call: 0 elapsed reaches half of 0, so the targets
  // apply and the fade ends. Otherwise the flags would stay old until the next step.
  if (game.moon_fade->duration == 0) moon_fade_step(game);
  return number(0);
}

// ---- 3D work, stamps and the console-command timer ----

CommandResult queue_ref_3d(Game& game, const DispatchCall& call) {
  const std::optional<FormId> ref = world_receiver(game, call.receiver);
  if (!ref) return number(0);
  std::vector<FormId>& queue = game.queued_3d_refs;
  // A reference already queued keeps its place and still answers 1.
  if (std::ranges::find(queue, *ref) != queue.end()) return number(1);
  // Leaves 1023 entries before the push, so a queue of exactly 1024 loses just its oldest one.
  if (queue.size() >= QUEUED_3D_REFS_CAP) queue.erase(queue.begin(), queue.end() - (QUEUED_3D_REFS_CAP - 1));
  queue.push_back(*ref);
  return number(1);
}

CommandResult defer_ref_update_3d(Game& game, const DispatchCall& call) {
  const std::optional<FormId> ref = world_receiver(game, call.receiver);
  if (!ref) return number(0);
  auto& updates = game.deferred_3d_updates;
  auto it = std::ranges::find(updates, *ref, &std::pair<FormId, bool>::first);
  // The cap is tested only for a new reference, because one already listed frees its own slot; a
  // full list can therefore still take a changed flag.
  if (it == updates.end() && updates.size() >= DEFERRED_3D_UPDATES_CAP) return number(0);
  // Erasing before adding keeps one entry per reference and moves it to the end with the new flag.
  if (it != updates.end()) updates.erase(it);
  updates.emplace_back(*ref, nonzero(call.args, 0));
  return number(1);
}

// The receiver's edited models go; its 3D comes back as the base model has it.
CommandResult detach_ref_3d(Game& game, const DispatchCall& call) {
  const std::optional<FormId> ref = world_receiver(game, call.receiver);
  if (!ref) return number(0);
  forget_reference_models(game.nif_blocks, *ref);
  return number(1);
}

// Acts on the stamps and deferred updates of all references, whatever the receiver.
CommandResult clear_ref_stamps(Game& game, const DispatchCall&) {
  game.ref_stamps.clear();
  game.deferred_3d_updates.clear();
  return number(1);
}

CommandResult stamp_ref(Game& game, const DispatchCall& call) {
  std::optional<std::string> text = stamp_text(game, call.receiver);
  if (!text) return number(0);
  // The receiver is present here, as stamp_text gives nothing without one. An earlier stamp is
  // overwritten, which makes the current path the new baseline.
  game.ref_stamps[*call.receiver] = std::move(*text);
  return number(1);
}

// queuerefclone, queuerefclonehard: 1 when the receiver's model changed
// since its stamp. A receiver without a stamp is stamped now (0), or, by
// the hard form, answered 1 and left without one.
template <bool Hard>
CommandResult queue_ref_clone(Game& game, const DispatchCall& call) {
  std::optional<std::string> text = stamp_text(game, call.receiver);
  if (!text) return number(0);
  auto it = game.ref_stamps.find(*call.receiver);
  // The stamp is not refreshed on a difference, so a changed model keeps answering 1 until it is
  // stamped again or the stamps are cleared.
  if (it != game.ref_stamps.end()) return number(it->second == *text ? 0 : 1);
  if (Hard) return number(1);
  game.ref_stamps.emplace(*call.receiver, std::move(*text));
  return number(0);
}

}  // namespace

void moon_fade_step(Game& game) {
  if (!game.moon_fade) return;
  GameExtender::MoonFade& fade = *game.moon_fade;
  const double elapsed = game.time - fade.start;
  // The switched flag lets the targets apply once, so a setmoonfull made in the second half is not
  // undone by later steps. A late step, say at 10 of 5, applies them and ends the fade in the same
  // call.
  if (!fade.switched && elapsed >= fade.duration / 2) {
    game.moon_doom_set = fade.doom_set;
    game.moon_doom = fade.doom;
    game.moon_full = fade.full;
    fade.switched = true;
  }
  // Must stay last, since the reset destroys what `fade` refers to. Written as a negation, the
  // test also ends the fade when a NaN makes the comparison false.
  if (!(fade.duration > elapsed)) game.moon_fade.reset();
}

namespace {

CommandResult arm_queued_console_command(Game& game, const DispatchCall& call) {
  const auto* n = !call.args.empty() ? call.args[0].as_num() : nullptr;
  // Without a number the delay is 2 ticks; zero, negatives and NaN give 0, and fractions are cut,
  // so 7.9 waits 7.
  const std::uint64_t delay = n == nullptr ? 2 : n->value > 0 ? saturate_cast<std::uint64_t>(n->value) : 0;
  // A far-off delay holds at the end of the counter rather than wrapping.
  std::uint64_t at = 0;
  if (__builtin_add_overflow(game.tick, delay, &at)) at = std::numeric_limits<std::uint64_t>::max();
  // One tick is kept, so arming again replaces the earlier one.
  game.queued_console_command_at = at;
  return number(1);
}

// Nothing is ever mid-clone, and no clone queue is kept.
CommandResult no_clone_work(Game&, const DispatchCall&) { return number(0); }

// No clip or ammunition is ever stored away.
CommandResult no_stored_count(Game&, const DispatchCall&) { return number(-1); }
CommandResult no_stored_form(Game&, const DispatchCall&) { return CommandResult{ScriptValue::ref(0)}; }

constexpr ModuleCommand COMMANDS[] = {
    {"setmoonscale", set_moon_scale},
    {"getmoonangle", get_moon_angle},
    {"setmoongrowth", set_moon_growth},
    {"setmoonshadowmult", set_moon_shadow_mult},
    {"setmoonfull", set_moon_full},
    {"setmoondoom", set_moon_doom},
    {"setmoondoomset", set_moon_doom_set},
    {"getmoondoomstate", get_moon_doom_state},
    {"setmoonfade", set_moon_fade},
    {"armqueuedconsolecommand", arm_queued_console_command},
    {"queueref3d", queue_ref_3d},
    {"deferrefupdate3d", defer_ref_update_3d},
    {"detachref3d", detach_ref_3d},
    {"stampref", stamp_ref},
    {"queuerefclone", queue_ref_clone<false>},
    {"queuerefclonehard", queue_ref_clone<true>},
    {"clearrefstamps", clear_ref_stamps},
    {"isrefmidclone", no_clone_work},
    {"getrefclonequeuecount", no_clone_work},
    {"getstoredclip", no_stored_count},
    {"getstoredammorounds", no_stored_count},
    {"getstoredammotype", no_stored_form},
    {"getstoredammoform", no_stored_form},
};
// Built from the table at compile time, so a command added there gets its packed name without a
// second list to edit.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit rules out run-time initialisation, so code that runs during static initialisation
// cannot find the names unset.
constinit const CommandNames MOON_REF_CLONE_NAMES = PACKED.names();

std::span<const ModuleCommand> moon_ref_clone_command_list() { return COMMANDS; }

CommandResult moon_ref_clone_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
