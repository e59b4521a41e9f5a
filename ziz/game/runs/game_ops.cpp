/*
 * Answers questions about conversations, menus and dialogue responses, and makes a few edits that
 * must keep related state in step. The conversation and menu queries only read the game. Cutting
 * speech and reporting script errors change stored state and then record events, while the
 * reputation function compares two sets of scores and keeps a running difference.
 */
#include "ziz/game/runs/game_ops.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

bool in_conversation(const Game& game, FormId actor) {
  return in_queued_conversation(game, actor) || (game.dialogue && game.dialogue->actor == actor);
}

std::optional<MenuSelection> menu_selected_item(const Game& game, std::uint16_t menu) {
  auto it = game.menu_selections.find(menu);
  // An entry can be stored with index -1, which means that nothing is selected and counts the same
  // as no entry.
  if (it == game.menu_selections.end() || it->second.index == -1) return std::nullopt;
  if (!menu_mode(game, menu)) return std::nullopt;
  return it->second;
}

void replace_object_anim_groups(Game& game, std::map<FormId, ObjectGroup> groups) {
  game.object_groups = std::move(groups);
  // The previous groups belong to the old table; kept, they would describe objects against a table
  // that is gone.
  game.previous_object_anim_groups.clear();
}

std::vector<std::size_t> ordered_response_indices(const snap::DialogueInfo& info) {
  std::vector<std::size_t> order(info.responses.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices rather than responses, so the record stays as stored. Numbers 2, 1, 2, 1 give
  // the order 1, 3, 0, 2.
  std::ranges::stable_sort(order, {}, [&](std::size_t i) { return info.responses[i].byte_b; });
  return order;
}

bool in_queued_conversation(const Game& game, FormId actor) {
  return std::ranges::any_of(game.speech, [&](const SpeechLine& line) {
    return line.conversation && (line.speaker == actor || line.target == actor);
  });
}

void cut_speech(Game& game, FormId speaker) {
  auto it = std::ranges::find(game.speech, speaker, &SpeechLine::speaker);
  if (it == game.speech.end()) return;
  if ((it->greeting || it->farewell) && it->target == PLAYER_REF) {
    // The conversation is given the line's position in the queue, and returning at once leaves the
    // line's removal out of this function.
    run_conversation(game, static_cast<std::size_t>(it - game.speech.begin()));
    return;
  }
  // Copied before the erase, which ends the iterator's validity; both events below still need the
  // line.
  const SpeechLine line = *it;
  game.speech.erase(it);
  // The drop is recorded for any erased line, the end of a conversation only for a line with both
  // a target and a conversation.
  record_event(game, event::ConversationDropped{speaker, line.info, true});
  if (line.target && line.conversation)
    record_event(game, event::ConversationEnded{"cut", speaker, *line.target, *line.conversation});
}

bool report_script_error(Game& game, std::string label, std::string message) {
  if (message.ends_with(" is not a function script") || message.ends_with(" has no Function block")) {
    // Label and message are copied into the set, not moved, because the event below still needs
    // them.
    if (!game.reported_errors.emplace(label, message).second) return false;
  }
  record_event(game, event::ScriptFailure{std::move(label), std::move(message)});
  return true;
}

void note_hidden_reputation_change(Game& game, const std::map<FormId, FloatPair>& before) {
  // Takes the ids from both sides, so a score that appeared or vanished during the block is
  // compared with 0, 0.
  std::vector<FormId> keys;
  for (const auto& [k, v] : before) keys.push_back(k);
  for (const auto& [k, v] : game.player.reputation) keys.push_back(k);
  std::ranges::sort(keys);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  const auto pair_of = [](const std::map<FormId, FloatPair>& m, FormId k) {
    auto it = m.find(k);
    return it == m.end() ? FloatPair{0, 0} : it->second;
  };
  const auto tiny_to_zero = [](double& x) {
    if (std::fabs(x) < 1e-9) x = 0;
  };
  for (FormId k : keys) {
    const FloatPair b = pair_of(before, k);
    const FloatPair a = pair_of(game.player.reputation, k);
    if (b == a) continue;
    FloatPair& hidden = game.player.reputation_hidden[k];
    // Adds before minus after: a score going from 10 to 15 adds -5, and a later block that takes
    // it back to 10 adds 5, which leaves 0.
    hidden.first += b.first - a.first;
    hidden.second += b.second - a.second;
    // Sums of doubles can leave a tiny remainder, as 0.1 + 0.2 - 0.3 does; unrounded, it would
    // keep the entry from being erased below.
    tiny_to_zero(hidden.first);
    tiny_to_zero(hidden.second);
    if (hidden.first == 0 && hidden.second == 0) game.player.reputation_hidden.erase(k);
  }
}

}  // namespace ziz::game
