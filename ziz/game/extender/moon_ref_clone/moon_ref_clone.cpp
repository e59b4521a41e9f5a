#include "ziz/game/extender/moon_ref_clone/moon_ref_clone.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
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

double num_or(Args args, std::size_t i, double fallback) {
  const auto* n = i < args.size() ? args[i].as_num() : nullptr;
  return n != nullptr ? n->value : fallback;
}
using readers::nonzero;

// A receiver the 3D commands act on: not the player, and resolvable.
std::optional<FormId> world_receiver(const Game& game, std::optional<FormId> receiver) {
  if (!receiver || *receiver == PLAYER_REF || !resolve_form_id(game, *receiver)) return std::nullopt;
  return receiver;
}

// The lower-case model path of the receiver's base; none without one.
std::optional<std::string> stamp_text(const Game& game, std::optional<FormId> receiver) {
  if (!receiver) return std::nullopt;
  const std::optional<FormId> base = resolve_form_id(game, *receiver);
  std::optional<std::string> path = base ? model_path(game, *base) : std::nullopt;
  if (!path || path->empty()) return std::nullopt;
  return ascii_lowercase(*path);
}

CommandResult moon(Game& game, std::string_view name, Args args) {
  if (name == "setmoonscale") {
    const double scale = num_or(args, 0, 0);
    game.moon_scale = scale > 0 ? std::optional<double>(scale) : std::nullopt;
  } else if (name == "getmoonangle") {
    return number(game.moon_angle);
  } else if (name == "setmoongrowth") {
    game.moon_growth = GameExtender::MoonGrowth{num_or(args, 0, 1), num_or(args, 1, 1), num_or(args, 2, 1),
                                                num_or(args, 3, 0)};
  } else if (name == "setmoonshadowmult") {
    game.moon_shadow = GameExtender::MoonShadow{num_or(args, 0, 1), nonzero(args, 1)};
  } else if (name == "setmoonfull") {
    game.moon_full = nonzero(args, 0);
  } else if (name == "setmoondoom") {
    game.moon_doom = nonzero(args, 0);
  } else if (name == "setmoondoomset") {
    game.moon_doom_set = nonzero(args, 0);
  } else if (name == "getmoondoomstate") {
    return number(game.moon_doom ? 2 : game.moon_doom_set ? 1 : 0);
  } else if (name == "setmoonfade") {
    if (game.moon_fade) return number(0);
    const double duration = std::max(num_or(args, 0, 0), 0.0);
    game.moon_fade = GameExtender::MoonFade{game.time, std::isnan(duration) ? 0 : duration, nonzero(args, 1),
                                            nonzero(args, 2), nonzero(args, 3), false};
    if (game.moon_fade->duration == 0) moon_fade_step(game);
  }
  return number(0);
}

CommandResult queue_3d(Game& game, std::string_view name, std::optional<FormId> receiver, Args args) {
  const std::optional<FormId> ref = world_receiver(game, receiver);
  if (!ref) return number(0);
  if (name == "queueref3d") {
    std::vector<FormId>& queue = game.queued_3d_refs;
    if (std::ranges::find(queue, *ref) != queue.end()) return number(1);
    if (queue.size() >= QUEUED_3D_REFS_CAP) queue.erase(queue.begin(), queue.end() - (QUEUED_3D_REFS_CAP - 1));
    queue.push_back(*ref);
    return number(1);
  }
  if (name == "deferrefupdate3d") {
    auto& updates = game.deferred_3d_updates;
    auto it = std::ranges::find(updates, *ref, &std::pair<FormId, bool>::first);
    if (it == updates.end() && updates.size() >= DEFERRED_3D_UPDATES_CAP) return number(0);
    if (it != updates.end()) updates.erase(it);
    updates.emplace_back(*ref, nonzero(args, 0));
    return number(1);
  }
  // detachref3d: the receiver's edited models go; its 3D comes back as the
  // base model has it.
  forget_reference_models(game.nif_blocks, *ref);
  return number(1);
}

CommandResult stamps(Game& game, std::string_view name, std::optional<FormId> receiver) {
  if (name == "clearrefstamps") {
    game.ref_stamps.clear();
    game.deferred_3d_updates.clear();
    return number(1);
  }
  std::optional<std::string> text = stamp_text(game, receiver);
  if (!text) return number(0);
  if (name == "stampref") {
    game.ref_stamps[*receiver] = std::move(*text);
    return number(1);
  }
  auto it = game.ref_stamps.find(*receiver);
  if (it != game.ref_stamps.end()) return number(it->second == *text ? 0 : 1);
  if (name == "queuerefclonehard") return number(1);
  game.ref_stamps.emplace(*receiver, std::move(*text));
  return number(0);
}

}  // namespace

void moon_fade_step(Game& game) {
  if (!game.moon_fade) return;
  GameExtender::MoonFade& fade = *game.moon_fade;
  const double elapsed = game.time - fade.start;
  if (!fade.switched && elapsed >= fade.duration / 2) {
    game.moon_doom_set = fade.doom_set;
    game.moon_doom = fade.doom;
    game.moon_full = fade.full;
    fade.switched = true;
  }
  if (!(fade.duration > elapsed)) game.moon_fade.reset();
}

CommandResult moon_ref_clone_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                      std::optional<FormId> receiver, Args args) {
  if (name.size() < 8 || name.size() > 23 || !MOON_REF_CLONE_NAMES.find(name))
    return CommandResult{CommandResult::NotMine{}};
  if (name.starts_with("setmoon") || name.starts_with("getmoon")) return moon(game, name, args);
  if (name == "armqueuedconsolecommand") {
    const auto* n = !args.empty() ? args[0].as_num() : nullptr;
    const std::uint64_t delay = n == nullptr ? 2 : n->value > 0 ? saturate_cast<std::uint64_t>(n->value) : 0;
    // A far-off delay holds at the end of the counter rather than wrapping.
    std::uint64_t at = 0;
    if (__builtin_add_overflow(game.tick, delay, &at)) at = std::numeric_limits<std::uint64_t>::max();
    game.queued_console_command_at = at;
    return number(1);
  }
  if (name == "queueref3d" || name == "deferrefupdate3d" || name == "detachref3d")
    return queue_3d(game, name, receiver, args);
  if (name == "stampref" || name == "queuerefclone" || name == "queuerefclonehard" || name == "clearrefstamps")
    return stamps(game, name, receiver);
  // No clip or ammunition is ever stored away.
  if (name == "getstoredclip" || name == "getstoredammorounds") return number(-1);
  if (name == "getstoredammotype" || name == "getstoredammoform") return CommandResult{ScriptValue::ref(0)};
  return number(0);  // isrefmidclone, getrefclonequeuecount
}

}  // namespace ziz::game
