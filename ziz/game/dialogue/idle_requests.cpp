/*
 * Tests whether an actor may play an idle by its conditions, and turns a dialogue response into
 * idle requests. The tree pick runs the same test on the children it visits, so a script's edited
 * list counts there too. Picking only returns an id, while the dialogue path hands its ids to
 * request_idle, which can still refuse them.
 */
#include "ziz/game/dialogue/idle_requests.hpp"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "ziz/game/data/queries.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/runs/condition_overrides.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/gamedata/tables_dialogue.hpp"

namespace ziz::game {

bool idle_record_has_animation_file(const IdleRecord& record) { return snap::names_animation_file(record); }

bool idle_conditions_pass(Game& game, FormId actor, FormId idle) {
  const IdleRecord* record = idle_record(game, idle);
  if (record == nullptr) return false;
  // A script's edit of the idle's list wins over the record's.
  const snap::ConditionList* list = edited_conditions(game, ConditionKey{0, idle, 0, 0});
  if (list == nullptr && record->conditions) list = &*record->conditions;
  // An edited list that was emptied is still non-null, so it hides the record's conditions and the
  // idle passes.
  if (list == nullptr || list->empty()) return true;
  // The evaluation may run scripts: keep the list, not the record.
  const snap::ConditionList conditions = *list;
  const std::vector<ConditionResult> results =
      evaluate_conditions(game, conditions, actor, std::nullopt, fmt::format("IDLE {}", hex_id(idle)));
  // With or_next set on A and B but not on C and D, the list means (A or B or C) and D: 0, 0, 1, 1
  // passes, 1, 1, 1, 0 fails.
  return conditions_pass(results);
}

std::optional<FormId> pick_idle_from_tree(Game& game, FormId actor, FormId group) {
  // The starting group's own conditions are not tested, only those below it.
  return snap::pick_idle(game.data.idles_by_parent, game.data.idles, group,
                         [&](FormId child, const IdleRecord&) { return idle_conditions_pass(game, actor, child); });
}

void request_idle_pick(Game& game, FormId actor) {
  if (std::ranges::find(game.idle_pick_requests, actor) == game.idle_pick_requests.end())
    game.idle_pick_requests.push_back(actor);
}

void play_dialogue_idles(Game& game, FormId speaker, bool has_listener, FormId listener, FormId info,
                         std::size_t response) {
  // Copied out so the info view is gone before the requests change the game.
  std::optional<FormId> speaker_idle;
  std::optional<FormId> listener_idle;
  {
    const InfoView record = dialogue_info_lookup(game, info);
    if (!record || response >= record->responses.size()) return;
    speaker_idle = record->responses[response].speaker_idle;
    listener_idle = record->responses[response].listener_idle;
  }
  if (speaker_idle) request_idle(game, speaker, *speaker_idle, IDLE_BY_SPEAKER, IDLE_MODE_DEFAULT);
  if (has_listener && listener_idle) request_idle(game, listener, *listener_idle, IDLE_BY_LISTENER, IDLE_MODE_DEFAULT);
}

}  // namespace ziz::game
