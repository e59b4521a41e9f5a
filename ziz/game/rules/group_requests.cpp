#include "ziz/game/rules/group_requests.hpp"

#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/jip_events.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

constexpr std::size_t KEPT_REQUESTS = 256;

}  // namespace

void play_anim_group(Game& game, AnimGroupRequest request) {
  const std::pair<std::uint16_t, std::uint8_t> played{request.group, request.flag};
  auto [it, fresh] = game.played_groups.try_emplace(request.actor, played);
  const bool repeat = !fresh && it->second == played;
  it->second = played;
  if (!repeat)
    record_event(game, event::AnimGroupPlayed{request.name ? *request.name : fmt::format("code {}", request.group),
                                              request.actor, request.flag});

  if (request.name) {
    auto [slot, added] = game.object_groups.try_emplace(request.actor, request.group, *request.name);
    if (!added) {
      ObjectGroup replaced = std::exchange(slot->second, ObjectGroup{request.group, *request.name});
      if (replaced.second != *request.name)
        game.previous_object_anim_groups.insert_or_assign(request.actor, std::move(replaced));
    }
  }
  if (game.action_log && game.action_log->size() < KEPT_REQUESTS)
    game.action_log->push_back(ActionLogEntry{3, request.group, request.actor, request.flag});

  const FormId actor = request.actor;
  const std::uint16_t group = request.group;
  if (game.group_request_history.size() >= KEPT_REQUESTS)
    game.group_request_history.erase(game.group_request_history.begin());
  game.group_request_history.push_back(std::move(request));

  if (group != ANIM_GROUP_OPEN_FALLBACK && group != ANIM_GROUP_CLOSE_FALLBACK && group != ANIM_GROUP_NONE)
    (void)dispatch_jip_event(game, "playgroup", true, actor, {ScriptValue::num(group)});
}

}  // namespace ziz::game
