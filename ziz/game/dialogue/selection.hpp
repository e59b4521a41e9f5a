#pragma once
// Which info a speaker says for a topic: the topic's infos in the order of
// their quests' priorities, walked group by group (one info, or a run of
// random infos), the first group with a passing info giving the line.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "ziz/game/state/conditions.hpp"

namespace ziz::snap {
struct DialogueInfo;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// What testing one info against a speaker found; the first failing test
// decides.
struct InfoCheck {
  enum class Kind : std::uint8_t {
    NotFound,
    SaidOnce,
    Intelligence,
    SaidToday,
    WrongSpeaker,
    QuestNotRunning,
    QuestConditionsFailed,
    VoiceTypeExcluded,
    ConditionsFailed,
    Passed,
  };
  Kind kind = Kind::NotFound;
  bool low_intelligence = false;  // Intelligence: the info is a low-intelligence one
  double hours = 0;               // SaidToday: hours since the speaker said it
  FormId form = 0;                // WrongSpeaker: the info's speaker; the quest ones: the quest
  std::vector<ConditionResult> results;
};

// Check modes: 0 tests the info's speaker and the voice-type rule, 1
// neither, 2 only the voice-type rule.
inline constexpr std::uint8_t CHECK_ALL = 0;
inline constexpr std::uint8_t CHECK_NO_SPEAKER_RULES = 1;
inline constexpr std::uint8_t CHECK_NO_SPEAKER_FIELD = 2;

// The info's quest and say-once flag as the cooked record keeps them.
std::optional<FormId> info_quest(const snap::DialogueInfo& info);
bool info_say_once(const snap::DialogueInfo& info);

// Whether the info counts as said: its said override, else any speaker
// having said it.
bool info_said(const Game& game, FormId info);

InfoCheck check_info(Game& game, FormId speaker, std::optional<FormId> target, FormId info, std::uint8_t mode);

// Whether the info's speaker field keeps this speaker from saying it;
// conditions on the subject's identity decide instead when there are any.
bool speaker_excluded(const Game& game, const snap::DialogueInfo& info, FormId speaker);

// Whether every info of a non-empty topic is found and excluded for the speaker.
bool topic_infos_all_match(const Game& game, FormId speaker, FormId topic);

// Who speaks for a reference: a talking activator's actor, or itself.
struct VoicingActor {
  FormId reference = 0;
  bool talking_activator = false;
  std::optional<FormId> activator;
  friend bool operator==(const VoicingActor&, const VoicingActor&) = default;
};
VoicingActor voicing_actor(const Game& game, FormId reference);
FormId voicing_reference(const Game& game, FormId reference);

// The choice over a list in dialogue order; needs the quest-condition cache
// installed by its caller. A group of several passing infos draws one word
// of the game's generator.
std::optional<FormId> pick_topic_info(Game& game, FormId speaker, std::optional<FormId> target,
                                      const std::vector<FormId>& infos, std::uint8_t mode = CHECK_ALL);

// The same choice among the infos that `eligible` lets through, asked
// before an info's checks run.
using InfoFilter = std::function<bool(FormId, const snap::DialogueInfo&)>;
std::optional<FormId> pick_topic_info(Game& game, FormId speaker, std::optional<FormId> target,
                                      const std::vector<FormId>& infos, std::uint8_t mode, const InfoFilter& eligible);

// Saves the quest-condition cache, installs an empty one for one choice,
// and puts the saved one back at the end of the scope.
class QuestCacheScope {
 public:
  explicit QuestCacheScope(Game& game);
  ~QuestCacheScope();
  QuestCacheScope(const QuestCacheScope&) = delete;
  QuestCacheScope& operator=(const QuestCacheScope&) = delete;

 private:
  Game& game_;
  std::optional<std::map<FormId, std::vector<ConditionResult>>> saved_;
};

// The choice over the topic, with a quest-condition cache of its own.
std::optional<FormId> pick_say_info(Game& game, FormId speaker, std::optional<FormId> target, FormId topic);
// The same without testing the infos' speaker field.
std::optional<FormId> pick_say_info_checked(Game& game, FormId speaker, std::optional<FormId> target, FormId topic);

}  // namespace ziz::game
