#include "ziz/game/runs/shared_ops.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::uint64_t count_shown_message(Game& game, std::string text, std::string icon, double seconds) {
  if (game.message_recording != 0)
    game.recorded_messages.push_back(ShownMessage{std::move(text), std::move(icon), seconds});
  if (game.shown_message_count == 0 && !game.messages_suppressed) game.message_deadline = game.time + 2.0;
  return ++game.shown_message_count;
}

namespace {

// How far one character has faded `since` seconds after its turn came.
double faded(double since, double fade) {
  if (fade <= 0) return since >= 0 ? 1 : 0;
  return std::clamp(since / fade, 0.0, 1.0);
}

}  // namespace

bool text_fade_step(double now, std::vector<std::pair<std::string, double>>& traits, const TextFade& fade) {
  const double elapsed = now - fade.start;
  const double n = fade.order.empty() ? 1.0 : static_cast<double>(fade.order.size());
  const double d = fade.fade_out ? fade.duration / 2 : fade.duration;
  for (std::size_t i = 0; i < fade.order.size(); ++i) {
    const double h = static_cast<double>(fade.order[i]) * d / n;
    double visible = faded(elapsed - h, fade.fade);
    if (fade.fade_out && elapsed > d) visible -= faded(elapsed - d - h, fade.fade);
    const double alpha = std::round(255 * (fade.reverse ? 1 - visible : visible));
    traits.emplace_back(fmt::format("{}_TA{}", fade.tile, i), alpha);
  }
  return elapsed < fade.duration + fade.fade;
}

}  // namespace ziz::game
