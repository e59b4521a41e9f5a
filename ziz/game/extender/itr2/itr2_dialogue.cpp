/*
 * Makes actors speak dialogue topics and keeps the changes scripts make to the topic menu. Spoken
 * lines are looked up in game.speech and in the open conversation. Topic order and hiding live in
 * Itr2State, while added entries and alphas live in the dialogue menu entries, so clearing the
 * first pair leaves the second alone.
 */
#include <algorithm>

#include "ziz/game/actors/dialogue_menu_entries.hpp"
#include "ziz/game/extender/iteration/shared.hpp"
#include "ziz/game/extender/itr2/itr2_calls.hpp"
#include "ziz/game/extender/itr2/itr2_state.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/runs/perform_info.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace {

// 24 bits, 16777215, so an accepted id fits the 32-bit cast made when the entry is stored.
constexpr std::int64_t MAX_ENTRY_ID = 0xFFFFFF;

// Takes the front of the topic's list without testing the info's own conditions.
std::optional<FormId> first_info(const snap::GameData& data, FormId topic) {
  const std::span<const FormId> infos = topic_info_ids(data, topic);
  return infos.empty() ? std::nullopt : std::optional(infos.front());
}

}  // namespace

ScriptValue force_say(Itr2Call& call) {
  Game& game = call.game;
  const std::optional<FormId> topic = call.form(0);
  // The receiver is dereferenced below on the strength of actor_receiver, so that flag may be true
  // only when a receiver is set.
  if (!call.actor_receiver || !topic || !is_dialogue_topic(FormArg{true, *topic}, game.data).present) return num(0);
  const std::optional<FormId> info = first_info(game.data, *topic);
  if (!info) return num(0);
  const FormId speaker = *call.receiver;
  // The player is exempt from the enabled test; another speaker must be enabled.
  if (speaker != PLAYER_REF && !ref_is_enabled(game, speaker)) return num(0);
  perform_info(game, speaker, call.form(1), *topic, *info, InfoMode{1}, 0, std::nullopt);
  // Success is read back from the speech list, so an info that leaves no line there for this
  // speaker gives 0.
  const bool saying = std::ranges::any_of(
      game.speech, [&](const SpeechLine& l) { return l.speaker == speaker && l.info == *info; });
  return num(saying ? 1 : 0);
}

ScriptValue is_saying(Itr2Call& call) {
  const Game& game = call.game;
  const std::optional<FormId> what = call.form(0);
  if (!call.actor_receiver || !what) return num(0);
  const FormId speaker = *call.receiver;
  if (std::ranges::any_of(game.speech, [&](const SpeechLine& l) {
        return l.speaker == speaker && (l.topic == *what || l.info == *what);
      }))
    return num(1);
  // The open conversation holds its current line apart from game.speech, so it needs its own test.
  // The argument may name either the topic or the info.
  if (game.dialogue && game.dialogue->actor != 0 && game.dialogue->actor == speaker && game.dialogue->line &&
      (game.dialogue->line->topic == *what || game.dialogue->line->info == *what))
    return num(1);
  return num(0);
}

ScriptValue add_topic_entry(Itr2Call& call) {
  const std::optional<double> id = call.number(1);
  if (call.args.size() < 2 || !id) return num(0);
  // Saturating first keeps a number beyond 64 bits from overflowing; it lands on the limit and the
  // range test refuses it.
  const std::int64_t entry = saturate_cast<std::int64_t>(*id);
  if (entry < 0 || entry > MAX_ENTRY_ID) return num(0);
  const Itr2State& s = itr2_state(call.game);
  DialogueMenuEntries& menu = dialogue_menu_entries(call.game);
  if ((!call.game.dialogue && !s.dialogue_menu_open) || menu.extra_topic_entries.size() >= MAX_EXTRA_TOPIC_ENTRIES)
    return num(0);
  // Text that is not a string still adds an entry, with an empty title.
  const auto* text = call.args[0].as_str();
  menu.extra_topic_entries.emplace_back(text != nullptr ? text->text : std::string(), static_cast<std::uint32_t>(entry));
  return num(1);
}

ScriptValue set_topic_order(Itr2Call& call) {
  const std::optional<FormId> topic = call.form(0);
  if (!topic) return num(0);
  const std::int64_t order = call.integer(1, 0);
  auto& orders = itr2_state(call.game).topic_orders;
  // A topic has one pair at most, and changing an existing one works even when the list is full.
  auto it = std::ranges::find(orders, *topic, &std::pair<FormId, std::int64_t>::first);
  if (it != orders.end()) {
    it->second = order;
    return num(1);
  }
  if (orders.size() >= MAX_TOPIC_ORDERS) return num(0);
  orders.emplace_back(*topic, order);
  return num(1);
}

ScriptValue set_topic_hidden(Itr2Call& call) {
  const std::optional<FormId> topic = call.form(0);
  if (!topic) return num(0);
  auto& hidden = itr2_state(call.game).hidden_topics;
  // A missing second argument reads as false and so unhides the topic. Hiding one that is already
  // hidden succeeds even at the cap and adds no duplicate.
  if (call.flag(1)) {
    if (std::ranges::find(hidden, *topic) != hidden.end()) return num(1);
    if (hidden.size() >= MAX_HIDDEN_TOPICS) return num(0);
    hidden.push_back(*topic);
    return num(1);
  }
  std::erase(hidden, *topic);
  return num(1);
}

ScriptValue clear_topic_overrides(Itr2Call& call) {
  Itr2State& s = itr2_state(call.game);
  // Counted before the lists are emptied. A topic both hidden and ordered counts twice: 2 hidden
  // and 3 ordered give 5.
  const std::size_t removed = s.hidden_topics.size() + s.topic_orders.size();
  s.hidden_topics.clear();
  s.topic_orders.clear();
  return num(static_cast<double>(removed));
}

ScriptValue set_entry_alpha(Itr2Call& call) {
  // A missing index becomes -1 and is refused. The negative test must precede the unsigned cast.
  const std::int64_t index = call.integer(0, -1);
  if (!call.game.dialogue || index < 0 || static_cast<std::uint64_t>(index) >= call.game.dialogue->choices.size())
    return num(0);
  // The alpha is stored under the position in the choices, not under the topic, and defaults to
  // 255.
  dialogue_menu_entries(call.game).entry_alphas.insert_or_assign(index, call.integer(1, 255));
  return num(1);
}

ScriptValue displayed_infos(Itr2Call& call) {
  // No conversation gives the number 0, while a conversation without choices gives an empty array.
  if (!call.game.dialogue) return num(0);
  std::vector<ScriptValue> infos;
  for (const DialogueChoice& c : call.game.dialogue->choices) infos.push_back(ref(c.info));
  return new_array_from_values(call.game, std::move(infos));
}

}  // namespace ziz::game
