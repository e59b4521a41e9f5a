#include "ziz/game/dialogue/edits.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/data/orders.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Makes the game's overlay its own: changed in place when nothing else
// holds it, else copied whole and the old one left to its holders.
DialogueEditOverlay& unique_overlay(Game& game) {
  std::shared_ptr<DialogueEditOverlay>& overlay = game.dialogue_edits;
  if (!overlay)
    overlay = std::make_shared<DialogueEditOverlay>();
  else if (overlay.use_count() > 1)
    overlay = std::make_shared<DialogueEditOverlay>(*overlay);
  return *overlay;
}

// The overlay's record first, else the game data's.
template <class Record>
DialogueView<Record> looked_up(const Game& game, HashMap<FormId, Record> DialogueEditOverlay::*table,
                               const HashMap<FormId, Record>& stored, FormId id) {
  if (const std::shared_ptr<DialogueEditOverlay>& overlay = game.dialogue_edits)
    if (auto it = ((*overlay).*table).find(id); it != ((*overlay).*table).end()) return {overlay, &it->second};
  auto it = stored.find(id);
  return it == stored.end() ? DialogueView<Record>{} : DialogueView<Record>{nullptr, &it->second};
}

// The overlay's copy of a record, made from the game data's when the
// overlay has none yet; the overlay is made the game's own first.
template <class Record>
Record* edited_record(Game& game, HashMap<FormId, Record> DialogueEditOverlay::*table,
                      const HashMap<FormId, Record>& stored, FormId id) {
  const Record* source = nullptr;
  if (!game.dialogue_edits || !((*game.dialogue_edits).*table).contains(id)) {
    auto it = stored.find(id);
    if (it == stored.end()) return nullptr;
    source = &it->second;
  }
  HashMap<FormId, Record>& edits = unique_overlay(game).*table;
  if (source == nullptr) return &edits.find(id)->second;
  return &edits.emplace(id, *source).first->second;
}

std::vector<std::uint32_t>& writable_list(snap::DialogueInfo& info, std::uint8_t kind) {
  return const_cast<std::vector<std::uint32_t>&>(*related_list(std::as_const(info), kind));
}

// Characters of UTF-8 text: every byte that does not continue a sequence.
std::uint64_t character_count(std::string_view text) {
  return static_cast<std::uint64_t>(std::ranges::count_if(text, [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x80 || b > 0xBF;
  }));
}

// The length of one of the info's related lists, when the info exists and
// the number names a list. The view is let go before anyone writes.
std::optional<std::size_t> related_length(const Game& game, FormId info, std::uint8_t kind) {
  const InfoView record = dialogue_info_lookup(game, info);
  if (!record) return std::nullopt;
  const std::vector<std::uint32_t>* list = related_list(*record, kind);
  if (list == nullptr) return std::nullopt;
  return list->size();
}

}  // namespace

InfoView dialogue_info_lookup(const Game& game, FormId info) {
  return looked_up(game, &DialogueEditOverlay::infos, game.data.dialogue_entries, info);
}

TopicView topic_record_lookup(const Game& game, FormId topic) {
  return looked_up(game, &DialogueEditOverlay::topics, game.data.dialogue_records, topic);
}

std::vector<FormId> topic_links_lookup(const Game& game, FormId topic) {
  if (const std::shared_ptr<DialogueEditOverlay>& overlay = game.dialogue_edits)
    if (auto it = overlay->topic_links.find(topic); it != overlay->topic_links.end()) return it->second;
  auto it = game.data.topic_links.find(topic);
  if (it == game.data.topic_links.end()) return {};
  return {it->second.begin(), it->second.end()};
}

snap::DialogueInfo* edited_info(Game& game, FormId info) {
  return edited_record(game, &DialogueEditOverlay::infos, game.data.dialogue_entries, info);
}

snap::TopicData* edited_topic(Game& game, FormId topic) {
  return edited_record(game, &DialogueEditOverlay::topics, game.data.dialogue_records, topic);
}

const std::vector<std::uint32_t>* related_list(const snap::DialogueInfo& info, std::uint8_t kind) {
  switch (kind) {
    case LINK_FROM_TOPICS: return &info.link_from_topics;
    case CHOICES: return &info.choices;
    case FOLLOW_UPS: return &info.follow_ups;
    default: return nullptr;
  }
}

std::optional<FormId> info_topic(const Game& game, FormId info) {
  std::optional<FormId> found;
  const auto consider = [&](FormId topic, const snap::IdList& infos) {
    if ((!found || topic < *found) && std::ranges::find(infos, info) != infos.end()) found = topic;
  };
  for (const auto& [topic, infos] : game.data.topic_infos) consider(topic, infos);
  for (const auto& [topic, infos] : game.data.fallback_topic_infos)
    if (!game.data.topic_infos.contains(topic)) consider(topic, infos);
  return found;
}

void add_related_topic(Game& game, FormId info, FormId topic, std::uint8_t kind, double position, bool allow_end) {
  const std::optional<std::size_t> length = related_length(game, info, kind);
  if (!length) return;
  const std::uint64_t n = *length;
  std::uint64_t at = n;
  if (!(position < 0)) {
    at = saturate_cast<std::uint64_t>(position);
    if (allow_end ? at > n : (at >= n && at != 0)) return;
  }
  // Follow-ups are infos, not topics: the position is judged as for the
  // other lists, but nothing is inserted and no copy is made.
  if (kind == FOLLOW_UPS) return;

  std::vector<std::uint32_t>& list = writable_list(*edited_info(game, info), kind);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), topic);
  if (kind != LINK_FROM_TOPICS) return;

  // The inserted topic now leads to the info's own topic.
  const std::optional<FormId> parent = info_topic(game, info);
  if (!parent) return;
  // The overlay's list starts as the topic's links as they stand.
  std::vector<FormId> current = topic_links_lookup(game, topic);
  std::vector<FormId>& links = unique_overlay(game).topic_links.try_emplace(topic, std::move(current)).first->second;
  if (std::ranges::find(links, *parent) != links.end()) return;
  links.push_back(*parent);
  std::ranges::stable_sort(links, [&](FormId a, FormId b) { return ordered_id_less(game.data.dialogue_records, a, b); });
}

void rebuild_top_level_topics(Game& game) {
  struct Entry {
    float priority;
    std::uint64_t first, second;
    FormId id;
  };
  std::vector<Entry> entries;
  for (const auto& [id, stored] : game.data.dialogue_records) {
    const TopicView topic = topic_record_lookup(game, id);
    const snap::TopicData& t = topic ? *topic : stored;
    if ((t.setting_byte & 0x02) != 0 && t.kind_byte == 0) entries.push_back({t.float_value, t.pair.first, t.pair.second, id});
  }
  // The game data's table has no order of its own: ids first, so that the
  // stable sort below leaves ties the same in every run.
  std::ranges::sort(entries, {}, &Entry::id);
  std::ranges::stable_sort(entries, [](const Entry& a, const Entry& b) {
    if (const auto c = std::strong_order(b.priority, a.priority); c != 0) return c < 0;
    if (a.first != b.first) return a.first < b.first;
    return a.second < b.second;
  });
  std::vector<FormId> order;
  order.reserve(entries.size());
  for (const Entry& e : entries) order.push_back(e.id);
  unique_overlay(game).top_level_topics = std::move(order);
}

void replace_choice(Game& game, FormId info, FormId topic, double index) {
  if (!std::isfinite(index)) return;
  const std::optional<std::size_t> length = related_length(game, info, CHOICES);
  if (!length) return;
  const auto at = saturate_cast<std::uint64_t>(index);
  if (at >= *length) return;
  edited_info(game, info)->choices[static_cast<std::size_t>(at)] = topic;
}

void set_info_flags(Game& game, FormId info, std::uint16_t flags) {
  snap::DialogueInfo* record = edited_info(game, info);
  if (record == nullptr) return;
  record->flags = flags;
  record->flag_a = (flags & INFO_SAY_ONCE) != 0;
  record->flag_b = (flags & INFO_GOODBYE) != 0;
}

void dialogue_edit_text(double index, std::string_view text, snap::DialogueInfo& info) {
  std::string copy(text);
  const auto at = saturate_cast<std::uint64_t>(index);
  // Callers check the index; one past the responses still changes nothing.
  if (at >= info.responses.size()) return;
  const auto i = static_cast<std::size_t>(at);
  info.responses[i].text_a = std::move(copy);
  if (i < info.durations.size()) info.durations[i] = character_count(info.responses[i].text_a);
}

void set_said_once(Game& game, FormId info, bool said, bool apply) {
  if (!apply) {
    game.said_overrides[info] = said;
    return;
  }
  game.said_overrides.erase(info);
  if (said) {
    (void)record_said_info(game, 0, info);
    return;
  }
  game.said_counts.erase(info);
  std::erase_if(game.said, [&](const FormPair& pair) { return pair.second == info; });
}

std::vector<FormId> add_known_topics(std::vector<FormId>& known, std::span<const FormId> topics) {
  if (topics.empty()) return {};
  // Sets beside the lists: the player may know thousands of topics, and an
  // info may name many.
  HashSet<FormId> in_front;
  std::vector<FormId> front;
  for (FormId t : topics)
    if (in_front.insert(t).second) front.push_back(t);
  const HashSet<FormId> was_known(known.begin(), known.end());
  std::vector<FormId> added;
  for (FormId t : front)
    if (!was_known.contains(t)) added.push_back(t);
  std::vector<FormId> rest = front;
  for (FormId t : known)
    if (!in_front.contains(t)) rest.push_back(t);
  known = std::move(rest);
  return added;
}

}  // namespace ziz::game
