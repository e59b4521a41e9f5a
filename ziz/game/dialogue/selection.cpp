/*
 * Chooses the line a speaker says for a topic. pick_say_info and pick_say_info_checked install a
 * fresh quest-condition cache and hand the topic's infos, ordered by quest priority, to
 * pick_topic_info, which walks them in groups and puts the eligible members through check_info.
 * check_info runs its tests in a fixed order and returns at the first failure, with the details of
 * that test. Quest results are cached under the quest's id alone, so one cache must serve just one
 * speaker and target. voicing_actor swaps a talking activator for the actor behind it.
 */
#include "ziz/game/dialogue/selection.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/ai/crime.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/draws.hpp"
#include "ziz/game/rules/experience.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t INFO_SAY_ONCE_A_DAY = 0x0100;
constexpr std::uint16_t INFO_LOW_INTELLIGENCE = 0x1000;
constexpr std::uint16_t INFO_HIGH_INTELLIGENCE = 0x2000;
constexpr std::uint16_t AV_INTELLIGENCE = 9;
constexpr std::uint16_t GET_RANDOM_PERCENT = 77;
constexpr std::uint16_t IDENTITY_FUNCTIONS[] = {68, 69, 71, 72, 372, 427};  // class, race, faction, id, list, voice type

double setting(const Game& game, std::string_view name, double fallback) {
  const std::optional<float> v = sim::game_setting_f32(game.sim, name);
  return v ? static_cast<double>(*v) : fallback;
}

bool is_identity(std::uint16_t function) { return std::ranges::find(IDENTITY_FUNCTIONS, function) != std::end(IDENTITY_FUNCTIONS); }

bool names_subject(const snap::ConditionList& conditions) {
  return std::ranges::any_of(conditions, [](const snap::Condition& c) {
    return is_identity(c.function) && std::holds_alternative<snap::RunOnSubject>(c.run_on);
  });
}

bool names_anyone(const snap::ConditionList& conditions) {
  return std::ranges::any_of(conditions, [](const snap::Condition& c) { return is_identity(c.function); });
}

const snap::QuestData* quest_record(const Game& game, std::optional<FormId> quest) {
  if (!quest) return nullptr;
  auto it = game.data.quests.find(*quest);
  return it == game.data.quests.end() ? nullptr : &it->second;
}

std::string hex(FormId id) { return fmt::format("0x{:08X}", id); }

// Intelligence 1 to 10 at or below the setting counts as low; an unread
// value fails a low-intelligence info and passes a high-intelligence one.
bool intelligence_fits(Game& game, std::uint16_t flags) {
  const Result<double> value = actor_value(game, PLAYER_REF, AV_INTELLIGENCE);
  // An info with both flags is treated as a low-intelligence one, because only the low flag is
  // looked at from here on.
  const bool wants_low = (flags & INFO_LOW_INTELLIGENCE) != 0;
  if (!value) return !wants_low;
  // With a limit of 3, a value of 3 is low and 4 is not; a value of 0 is raised to 1 first and so
  // counts as low.
  const bool low = std::clamp(*value, 1.0, 10.0) <= setting(game, "iDialogueDummySpeakThisIntOrBelow", 3.0);
  return wants_low ? low : !low;
}

// Without an installed cache the conditions are evaluated on each call, as happens when check_info
// is called outside a QuestCacheScope.
std::vector<ConditionResult> quest_results(Game& game, FormId quest, const snap::QuestData& record, FormId speaker,
                                           std::optional<FormId> target) {
  if (game.quest_condition_cache)
    if (auto it = game.quest_condition_cache->find(quest); it != game.quest_condition_cache->end()) return it->second;
  std::vector<ConditionResult> results =
      evaluate_conditions(game, record.conditions, speaker, target, fmt::format("QUST {} dialogue", hex(quest)));
  // A random condition has to roll afresh for each info of the quest, so a list that contains one
  // is never stored.
  const bool draws = std::ranges::any_of(record.conditions, [](const snap::Condition& c) {
    return c.function == GET_RANDOM_PERCENT;
  });
  if (game.quest_condition_cache && !draws) (*game.quest_condition_cache)[quest] = results;
  return results;
}

std::optional<FormId> pick_over_topic(Game& game, FormId speaker, std::optional<FormId> target, FormId topic,
                                      std::uint8_t mode) {
  const QuestCacheScope cache(game);
  return pick_topic_info(game, speaker, target, topic_infos_by_priority(game.data, topic), mode);
}

}  // namespace

// The exchange leaves an engaged but empty map, and being engaged is what turns caching on in
// quest_results. A scope nested in another hides the outer results and brings them back when it
// ends.
QuestCacheScope::QuestCacheScope(Game& game)
    : game_(game), saved_(std::exchange(game.quest_condition_cache, std::map<FormId, std::vector<ConditionResult>>{})) {}
QuestCacheScope::~QuestCacheScope() { game_.quest_condition_cache = std::move(saved_); }

std::optional<FormId> info_quest(const snap::DialogueInfo& info) { return info.link_a; }
bool info_say_once(const snap::DialogueInfo& info) { return info.flag_a; }

bool info_said(const Game& game, FormId info) {
  // An override of false hides a positive count, and one of true needs no count at all.
  if (auto it = game.said_overrides.find(info); it != game.said_overrides.end()) return it->second;
  auto it = game.said_counts.find(info);
  return it != game.said_counts.end() && it->second > 0;
}

// The field may name the speaker's reference or the base it resolves to, so both are compared. An
// identity condition on the subject, in the info or in its quest, switches the field off, since
// check_info then judges the speaker by that condition. A speaker that is not named directly and
// resolves to no base is excluded.
bool speaker_excluded(const Game& game, const snap::DialogueInfo& info, FormId speaker) {
  if (!info.speaker) return false;
  if (names_subject(info.conditions)) return false;
  if (speaker == *info.speaker) return false;
  if (const snap::QuestData* quest = quest_record(game, info_quest(info)); quest && names_subject(quest->conditions))
    return false;
  const std::optional<FormId> base = resolve_form_id(game, speaker);
  return !base || *base != *info.speaker;
}

bool topic_infos_all_match(const Game& game, FormId speaker, FormId topic) {
  const std::vector<FormId> infos = topic_infos_by_priority(game.data, topic);
  // all_of is true for an empty range, so a topic without infos needs its own answer.
  if (infos.empty()) return false;
  return std::ranges::all_of(infos, [&](FormId id) {
    const InfoView info = dialogue_info_lookup(game, id);
    return info && speaker_excluded(game, *info, speaker);
  });
}

InfoCheck check_info(Game& game, FormId speaker, std::optional<FormId> target, FormId info_id, std::uint8_t mode) {
  using Kind = InfoCheck::Kind;
  const InfoView info = dialogue_info_lookup(game, info_id);
  if (!info) return {};
  // The conditions must see the actor who speaks for the target, also when check_info is called
  // directly and not through pick_topic_info.
  if (target) target = voicing_reference(game, *target);
  if (info_say_once(*info) && info_said(game, info_id)) return {.kind = Kind::SaidOnce};
  if ((info->flags & (INFO_LOW_INTELLIGENCE | INFO_HIGH_INTELLIGENCE)) != 0 && !intelligence_fits(game, info->flags))
    return {.kind = Kind::Intelligence, .low_intelligence = (info->flags & INFO_LOW_INTELLIGENCE) != 0};
  if ((info->flags & INFO_SAY_ONCE_A_DAY) != 0) {
    if (auto by = game.said_day.find(speaker); by != game.said_day.end()) {
      if (auto at = by->second.find(info_id); at != by->second.end()) {
        const double now = game_hours_passed(game);
        const double elapsed = now - at->second;
        // The comparison is strict: with 12 hours required, 11.9 elapsed hours still block the
        // info and exactly 12 let it through. Times are kept per speaker, so one speaker's line
        // does not hold back another's.
        if (setting(game, "fSayOncePerDayInfoTimer", 12.0) > elapsed) return {.kind = Kind::SaidToday, .hours = elapsed};
      }
    }
  }
  if (mode == CHECK_ALL && info->speaker && speaker_excluded(game, *info, speaker))
    return {.kind = Kind::WrongSpeaker, .form = *info->speaker};
  const std::optional<FormId> quest = info_quest(*info);
  const snap::QuestData* quest_data = quest_record(game, quest);
  if (quest) {
    auto state = game.quests.find(*quest);
    // A quest with no state entry counts as stopped. One that is running but has no record passes
    // with no conditions to test.
    if (state == game.quests.end() || !state->second.running) return {.kind = Kind::QuestNotRunning, .form = *quest};
    if (quest_data != nullptr && !quest_data->conditions.empty()) {
      std::vector<ConditionResult> results = quest_results(game, *quest, *quest_data, speaker, target);
      if (!conditions_pass(results))
        return {.kind = Kind::QuestConditionsFailed, .form = *quest, .results = std::move(results)};
    }
  }
  // A voice type listed in speaker_check_ids may say only infos whose own or quest conditions test
  // identity. Unlike in speaker_excluded, such a condition counts whoever it runs on. An info with
  // a speaker field skips this rule in every mode, even when the mode left that field untested.
  if (speaker != PLAYER_REF && mode != CHECK_NO_SPEAKER_RULES && !info->speaker) {
    const std::optional<FormId> voice = actor_voice_type(game, speaker);
    if (voice && game.data.speaker_check_ids.contains(*voice) && !names_anyone(info->conditions) &&
        !(quest_data != nullptr && names_anyone(quest_data->conditions)))
      return {.kind = Kind::VoiceTypeExcluded};
  }
  std::vector<ConditionResult> results =
      evaluate_conditions(game, info->conditions, speaker, target, fmt::format("INFO {}", hex(info_id)));
  // The verdict is taken before the return moves the results out; they go to the caller on a pass
  // as well as on a failure.
  const bool passed = conditions_pass(results);
  return {.kind = passed ? Kind::Passed : Kind::ConditionsFailed, .results = std::move(results)};
}

VoicingActor voicing_actor(const Game& game, FormId reference) {
  VoicingActor self{reference, false, std::nullopt};
  const std::optional<FormId> base = resolve_form_id(game, reference);
  if (!base) return self;
  auto kind = game.data.record_types.find(*base);
  if (kind == game.data.record_types.end() || kind->second != snap::Signature{'T', 'A', 'C', 'T'}) return self;
  self.talking_activator = true;
  self.activator = reference;
  std::optional<FormId> candidate;
  const ActorEntry* entry = actor_entry(game, reference);
  // The flag makes an empty talking_actor count as an answer: the activator then has no actor, and
  // talking_activator_actor is not asked.
  if (entry != nullptr && entry->talking_actor_set)
    candidate = entry->talking_actor;
  else if (entry != nullptr && entry->talking_actor)
    candidate = entry->talking_actor;
  else
    candidate = talking_activator_actor(game, reference);
  if (!candidate) return self;
  // With a dead actor the activator stands for itself again, though talking_activator stays true.
  if (const ActorEntry* actor = actor_entry(game, *candidate); actor != nullptr && actor->dead) return self;
  self.reference = *candidate;
  return self;
}

FormId voicing_reference(const Game& game, FormId reference) { return voicing_actor(game, reference).reference; }

std::optional<FormId> pick_topic_info(Game& game, FormId speaker, std::optional<FormId> target,
                                      const std::vector<FormId>& infos, std::uint8_t mode) {
  return pick_topic_info(game, speaker, target, infos, mode, {});
}

std::optional<FormId> pick_topic_info(Game& game, FormId speaker, std::optional<FormId> target,
                                      const std::vector<FormId>& infos, std::uint8_t mode, const InfoFilter& eligible) {
  if (target) target = voicing_reference(game, *target);
  std::size_t at = 0;
  while (at < infos.size()) {
    std::size_t end = at + 1;
    const InfoView first = dialogue_info_lookup(game, infos[at]);
    if (first && (first->flags & snap::INFO_RANDOM) != 0) {
      // Restarting at the first member lets its own end flag be seen, so a run may be a single
      // info. That member is known to be random, so end moves at least one past at and the outer
      // loop advances.
      end = at;
      while (end < infos.size()) {
        const InfoView member = dialogue_info_lookup(game, infos[end]);
        if (!member || (member->flags & snap::INFO_RANDOM) == 0) break;
        ++end;
        if ((member->flags & snap::INFO_RANDOM_END) != 0) break;
      }
    }
    std::vector<FormId> passed;
    // The remaining members are checked even after one has passed, because the draw needs the full
    // set of candidates.
    for (std::size_t i = at; i < end; ++i) {
      const InfoView member = dialogue_info_lookup(game, infos[i]);
      if (!member || (eligible && !eligible(infos[i], *member))) continue;
      if (check_info(game, speaker, target, infos[i], mode).kind == InfoCheck::Kind::Passed) passed.push_back(infos[i]);
    }
    // Later groups are reached only when nothing in this one passed.
    if (!passed.empty()) return passed[draw_choice(game, passed.size())];
    at = end;
  }
  return std::nullopt;
}

std::optional<FormId> pick_say_info(Game& game, FormId speaker, std::optional<FormId> target, FormId topic) {
  return pick_over_topic(game, speaker, target, topic, CHECK_ALL);
}

std::optional<FormId> pick_say_info_checked(Game& game, FormId speaker, std::optional<FormId> target, FormId topic) {
  return pick_over_topic(game, speaker, target, topic, CHECK_NO_SPEAKER_FIELD);
}

}  // namespace ziz::game
