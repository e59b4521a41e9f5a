/*
 * Keeps lists of numbers for mods, each found by the calling mod's name and a number the mod
 * chooses. The lists live in the game's UI state, so they last from one call to the next. Only
 * create_queue makes one; the other commands look it up and do nothing, or answer 0 or -1, when it
 * is missing. Commands that change a list first pay for its length from the run's work budget.
 */
#include "ziz/game/extender/ui_hudbar/ui_queues.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/menus/hud_bars.hpp"
#include "ziz/game/menus/ui_args.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/work_budget.hpp"

namespace ziz::game::ui_queue {
namespace {

using answers::number;
using Args = std::span<const script::ScriptValue>;
using Queues = std::map<UiCacheKey, std::vector<double>>;

// The calling mod's queue numbered by argument 0.
UiCacheKey queue_key(const Game& game, Args args) {
  // The mod's name is part of the key, so two mods can both use queue 1 without meeting.
  return UiCacheKey{fmt::format("mod:{}", current_mod(game)), code_integer(number_arg(args, 0))};
}

Queues& queues_of(Game& game) { return menu_ui(game).ui_cache.queues; }

// The queue to change, once the run has paid for its length: a queue grows
// by a value a call, and each change looks through it or moves all of it.
std::vector<double>* charged_queue(Game& game, Args args) {
  // Null means either no such queue or no budget left; callers treat both as nothing to do.
  Queues& queues = queues_of(game);
  auto it = queues.find(queue_key(game, args));
  if (it == queues.end()) return nullptr;
  if (!charge_work(game, it->second.size())) return nullptr;
  return &it->second;
}

}  // namespace

CommandResult create_queue(Game& game, const DispatchCall& call) {
  // Creating a queue under a number already in use empties it.
  queues_of(game).insert_or_assign(queue_key(game, call.args), std::vector<double>{});
  return number(0);
}

CommandResult get_queue_size(Game& game, const DispatchCall& call) {
  const Queues& queues = queues_of(game);
  auto it = queues.find(queue_key(game, call.args));
  return number(it == queues.end() ? 0 : static_cast<double>(it->second.size()));
}

CommandResult get_queue(Game& game, const DispatchCall& call) {
  const Queues& queues = queues_of(game);
  auto it = queues.find(queue_key(game, call.args));
  const double index = number_arg(call.args, 1);
  // The cast below needs a number that is not NaN or negative. An index past the end also answers
  // -1.
  if (it == queues.end() || std::isnan(index) || index < 0) return number(-1);
  const std::uint64_t i = saturate_cast<std::uint64_t>(index);
  return number(i < it->second.size() ? it->second[i] : -1);
}

CommandResult queue_cycle(Game& game, const DispatchCall& call) {
  std::vector<double>* q = charged_queue(game, call.args);
  // Below two values there is nothing to turn, and end() - 1 would be invalid on an empty list.
  // From {1, 2, 3}, argument 0 gives {3, 1, 2} and any other number {2, 3, 1}.
  if (q && q->size() > 1) {
    if (number_arg(call.args, 1) == 0)
      std::ranges::rotate(*q, q->end() - 1);
    else
      std::ranges::rotate(*q, q->begin() + 1);
  }
  return number(0);
}

CommandResult queue_float(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  std::vector<double>* q = charged_queue(game, args);
  if (!q) return number(0);
  const double value = number_arg(args, 1);
  const bool unique = args.size() >= 3 && number_arg(args, 2) != 0;
  // Mode -1, the default, toggles: 4 turns {4, 5} into {5}, and again into {5, 4}. Mode 1 appends,
  // mode 0 removes the first match, and other modes change nothing. The unique flag matters only
  // in mode 1.
  const std::int64_t mode = args.size() >= 4 ? code_integer(number_arg(args, 3)) : -1;
  const auto found = std::ranges::find(*q, value);
  const bool present = found != q->end();
  if (mode == -1) {
    if (present)
      q->erase(found);
    else
      q->push_back(value);
  } else if (mode == 1) {
    if (!(unique && present)) q->push_back(value);
  } else if (mode == 0 && present) {
    q->erase(found);
  }
  return number(0);
}

}  // namespace ziz::game::ui_queue
