/*
 * Records requests to play animation groups and turns a changed open state into such a request.
 * play_open_close_anim stores the state, picks a group for an animated activator and passes it to
 * play_anim_group. That updates the maps of last played and named groups, the logs and the
 * history, and raises the event last.
 */
#include "ziz/game/rules/group_requests.hpp"

#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/game/data/anim_groups.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/jip_events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::size_t KEPT_REQUESTS = 256;
constexpr snap::Signature ACTI{'A', 'C', 'T', 'I'};

bool has_signature(const Game& game, FormId form, const snap::Signature& sig) {
  auto it = game.data.record_types.find(form);
  return it != game.data.record_types.end() && it->second == sig;
}

}  // namespace

void play_anim_group(Game& game, AnimGroupRequest request) {
  const std::pair<std::uint16_t, std::uint8_t> played{request.group, request.flag};
  // try_emplace leaves an existing entry alone, so the old pair can still be compared before it is
  // overwritten. A repeat skips only the event log's report; everything below still runs.
  auto [it, fresh] = game.played_groups.try_emplace(request.actor, played);
  const bool repeat = !fresh && it->second == played;
  it->second = played;
  if (!repeat)
    record_event(game, event::AnimGroupPlayed{request.name ? *request.name : fmt::format("code {}", request.group),
                                              request.actor, request.flag});

  if (request.name) {
    auto [slot, added] = game.object_groups.try_emplace(request.actor, request.group, *request.name);
    if (!added) {
      // The replaced group is kept as the previous one only when the name differs; a new code
      // under the same name drops it.
      ObjectGroup replaced = std::exchange(slot->second, ObjectGroup{request.group, *request.name});
      if (replaced.second != *request.name)
        game.previous_object_anim_groups.insert_or_assign(request.actor, std::move(replaced));
    }
  }
  // A full action log refuses new entries and so keeps its first 256; the history below drops its
  // oldest instead.
  if (game.action_log && game.action_log->size() < KEPT_REQUESTS)
    game.action_log->push_back(ActionLogEntry{3, request.group, request.actor, request.flag});

  // Copied out because the request is moved into the history before the event needs them.
  const FormId actor = request.actor;
  const std::uint16_t group = request.group;
  if (game.group_request_history.size() >= KEPT_REQUESTS)
    game.group_request_history.erase(game.group_request_history.begin());
  game.group_request_history.push_back(std::move(request));

  if (group != ANIM_GROUP_OPEN_FALLBACK && group != ANIM_GROUP_CLOSE_FALLBACK && group != ANIM_GROUP_NONE)
    (void)dispatch_jip_event(game, "playgroup", true, actor, {ScriptValue::num(group)});
}

Result<bool> play_open_close_anim(Game& game, FormId reference, bool open) {
  const sim::SimResult<sim::RefState*> live = sim::ref_mut(game.sim, reference);
  if (!live) return fail_text(live.error().message());
  // The state is stored before the animation is looked at, so a reference with nothing to play
  // still answers true on a change.
  const bool was = std::exchange((*live)->open, open);
  if (was == open) return false;

  const std::optional<FormId> base = resolve_form_id(game, reference);
  if (!base || !has_signature(game, *base, ACTI) || game.data.unanimated_activators.contains(*base)) return true;
  const std::string_view name = open ? "Open" : "Close";
  const std::uint16_t group = anim_group_lookup(game, name).value_or(open ? ANIM_GROUP_OPEN_FALLBACK
                                                                           : ANIM_GROUP_CLOSE_FALLBACK);
  log::debug("ziz_game::activation", fmt::format("activator: 0x{:08X} {} (its {} sequence)", reference,
                                                 open ? "opens" : "closes", name));
  play_anim_group(game, AnimGroupRequest{std::string(name), reference, group, 1});
  return true;
}

}  // namespace ziz::game
