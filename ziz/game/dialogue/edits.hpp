#pragma once
// Dialogue changed by scripts while a game runs. The game data is shared and
// never changed, so edited INFO and DIAL records are kept whole in the
// game's edit overlay, with the DIAL link lists scripts rewrote; every
// dialogue lookup asks the overlay first and the game data second.
//
// The overlay is copy-on-write: a reader holds it for one lookup, and a
// writer that finds it held elsewhere edits a copy of its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/snap/gamedata/tables_dialogue.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct DialogueEditOverlay {
  HashMap<FormId, snap::DialogueInfo> infos;
  HashMap<FormId, snap::TopicData> topics;
  HashMap<FormId, std::vector<FormId>> topic_links;  // replaces the game data's list of the topic
  // The top-level topics in the order they are offered, once a script
  // changed a topic's flags or priority.
  std::optional<std::vector<FormId>> top_level_topics;
};

// Collects the top-level ordinary topics of the game data (their edited
// form first), highest priority first, then by their two order numbers,
// and keeps that order in the overlay.
void rebuild_top_level_topics(Game& game);

// The related-topic lists of an INFO, as scripts number them.
inline constexpr std::uint8_t LINK_FROM_TOPICS = 0;
inline constexpr std::uint8_t CHOICES = 1;
inline constexpr std::uint8_t FOLLOW_UPS = 2;

// The INFO flag bits mirrored by the record's say-once and goodbye flags.
inline constexpr std::uint16_t INFO_GOODBYE = 0x0001;
inline constexpr std::uint16_t INFO_SAY_ONCE = 0x0004;

// A record found by a dialogue lookup. One from the overlay keeps the
// overlay alive while the view lives, so an edit made meanwhile goes to a
// copy and this record stays as it was read.
template <class Record>
class DialogueView {
 public:
  DialogueView() = default;
  DialogueView(std::shared_ptr<const DialogueEditOverlay> hold, const Record* record)
      : hold_(std::move(hold)), record_(record) {}

  explicit operator bool() const { return record_ != nullptr; }
  const Record& operator*() const { return *record_; }
  const Record* operator->() const { return record_; }
  const Record* get() const { return record_; }

 private:
  std::shared_ptr<const DialogueEditOverlay> hold_;
  const Record* record_ = nullptr;
};

using InfoView = DialogueView<snap::DialogueInfo>;
using TopicView = DialogueView<snap::TopicData>;

InfoView dialogue_info_lookup(const Game& game, FormId info);
TopicView topic_record_lookup(const Game& game, FormId topic);
// The topics linked from a topic; empty when neither table has it.
std::vector<FormId> topic_links_lookup(const Game& game, FormId topic);

// The overlay's own copy of a record for writing, made from the game
// data's record when the overlay has none; null when neither has it.
snap::DialogueInfo* edited_info(Game& game, FormId info);
snap::TopicData* edited_topic(Game& game, FormId topic);

// One of the info's related-topic lists by its number; null for another number.
const std::vector<std::uint32_t>* related_list(const snap::DialogueInfo& info, std::uint8_t kind);

// The topic an info belongs to: the topic whose info list holds it (the
// lowest such topic id, should several).
std::optional<FormId> info_topic(const Game& game, FormId info);

// Inserts the topic into one of the info's related lists at `position`
// (negative: at the end). A position equal to the list's length is taken
// only with `allow_end`, or when the list is empty. A topic added to the
// link-from topics also links the info's own topic from it.
void add_related_topic(Game& game, FormId info, FormId topic, std::uint8_t kind, double position, bool allow_end);

// Overwrites the choice at `index` when the index is finite and names an entry.
void replace_choice(Game& game, FormId info, FormId topic, double index);

// The info's flags word, with its say-once and goodbye flags to match.
void set_info_flags(Game& game, FormId info, std::uint16_t flags);

// The text of one response, and its character count where the info keeps one.
void dialogue_edit_text(double index, std::string_view text, snap::DialogueInfo& info);

// Without `apply`, only the said override of the info; with it, the
// override is dropped and the said records themselves change: said as by
// speaker 0, or not said by anyone.
void set_said_once(Game& game, FormId info, bool said, bool apply);

// Moves the topics to the front of the known topics, in their order without
// repeats, and answers those the player had not known.
std::vector<FormId> add_known_topics(std::vector<FormId>& known, std::span<const FormId> topics);

}  // namespace ziz::game
