#include "ziz/game/extender/ui_hudbar/ui_queues.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/game/menus/hud_bars.hpp"
#include "ziz/game/menus/ui_args.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/work_budget.hpp"

namespace ziz::game {

std::optional<script::CommandResult> ui_queue_command(Game& game, std::string_view n,
                                                      std::span<const script::ScriptValue> args) {
  if (!UI_QUEUE_NAMES.find(n)) return std::nullopt;
  const auto num = [](double x) { return script::CommandResult{script::ScriptValue::num(x)}; };
  auto& queues = menu_ui(game).ui_cache.queues;
  const UiCacheKey key{fmt::format("mod:{}", current_mod(game)), code_integer(number_arg(args, 0))};
  if (n == "cuicreatequeue") {
    queues.insert_or_assign(key, std::vector<double>{});
    return num(0);
  }
  auto it = queues.find(key);
  if (n == "cuigetqueuesize") return num(it == queues.end() ? 0 : static_cast<double>(it->second.size()));
  if (n == "cuigetqueue") {
    const double index = number_arg(args, 1);
    if (it == queues.end() || std::isnan(index) || index < 0) return num(-1);
    const std::uint64_t i = saturate_cast<std::uint64_t>(index);
    return num(i < it->second.size() ? it->second[i] : -1);
  }
  if (it == queues.end()) return num(0);
  std::vector<double>& q = it->second;
  // A queue grows by a value a call, and each change looks through it or
  // moves all of it: the run pays for its length.
  if (!charge_work(game, q.size())) return num(0);
  if (n == "cuiqueuecycle") {
    if (q.size() > 1) {
      if (number_arg(args, 1) == 0)
        std::ranges::rotate(q, q.end() - 1);
      else
        std::ranges::rotate(q, q.begin() + 1);
    }
    return num(0);
  }
  // cuiqueuefloat
  const double value = number_arg(args, 1);
  const bool unique = args.size() >= 3 && number_arg(args, 2) != 0;
  const std::int64_t mode = args.size() >= 4 ? code_integer(number_arg(args, 3)) : -1;
  const auto found = std::ranges::find(q, value);
  const bool present = found != q.end();
  if (mode == -1) {
    if (present)
      q.erase(found);
    else
      q.push_back(value);
  } else if (mode == 1) {
    if (!(unique && present)) q.push_back(value);
  } else if (mode == 0 && present) {
    q.erase(found);
  }
  return num(0);
}

}  // namespace ziz::game
