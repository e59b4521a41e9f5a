/*
 * Chooses whether an actor may say a short line, and keeps the records that hold later lines back.
 * Combat lines pass one test of the speaker and then go to say_topic; detection lines have their
 * own checks and also consult game.recent_lines, which they prune and extend. The combat-dialogue
 * settings are cached in the game on first use.
 */
#include "ziz/game/ai/reactions.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/detection.hpp"
#include "ziz/game/ai/relations.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/ai/line_groups.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

// An actor without an entry counts as alive. Being the target of a running line blocks the speaker
// just as speaking does.
bool free_to_speak(const Game& game, FormId speaker) {
  if (game.menu || game.dialogue) return false;
  if (std::ranges::any_of(game.speech, [&](const SpeechLine& l) { return l.speaker == speaker || l.target == speaker; }))
    return false;
  const ActorEntry* e = actor_entry(game, speaker);
  return e == nullptr || !e->dead;
}

// Lines of the same group this near each other hold each other back.
constexpr float LINE_REACH = 4096.0f;

// The lines a teammate keeps to itself under bRemoveFollowerTopics.
constexpr std::array<std::string_view, 4> FOLLOWER_TOPICS{"NoAmmo", "Crippled", "HealthHalf", "HealthQuarter"};

// The editor id must name a form that also has a dialogue record; an id belonging to some other
// kind of form gives nothing.
std::optional<FormId> dialogue_topic(const Game& game, std::string_view editor_id) {
  const std::optional<FormId> topic = form_by_editor_id(game.data, editor_id);
  if (!topic || !game.data.dialogue_records.contains(*topic)) return std::nullopt;
  return topic;
}

// The live position goes first because a reference may have moved from where its record placed it.
std::optional<Vec3> position_of(const Game& game, FormId ref) {
  if (const sim::RefState* live = game.sim.live_ref(ref)) return live->pos;
  if (game.sim.world_data != nullptr)
    if (const snap::PlacedRef* p = game.sim.world_data->placed_ref(ref)) return p->pos;
  return std::nullopt;
}

double setting(const Game& game, std::string_view name, double fallback) {
  const std::optional<float> v = sim::game_setting_f32(game.sim, name);
  return v ? static_cast<double>(*v) : fallback;
}

}  // namespace

void forget_combat_actor(Game& game, FormId actor) { game.flee_states.erase(actor); }

// The set insertion decides: a repeated pair leaves the count alone, so said_counts holds distinct
// speakers per info, not the number of times it was said.
bool record_said_info(Game& game, FormId speaker, FormId info) {
  if (!game.said.emplace(speaker, info).second) return false;
  ++game.said_counts[info];
  return true;
}

bool say_topic_by_editor_id(Game& game, FormId speaker, std::optional<FormId> target, std::string_view editor_id) {
  const std::optional<FormId> topic = dialogue_topic(game, editor_id);
  return topic && say_topic(game, speaker, target, *topic).has_value();
}

bool say_combat_topic(Game& game, FormId speaker, std::string_view editor_id, std::optional<FormId> target) {
  if (!free_to_speak(game, speaker)) return false;
  if (game.tweaks.bRemoveFollowerTopics && is_living_teammate(game, speaker) &&
      std::ranges::find(FOLLOWER_TOPICS, editor_id) != FOLLOWER_TOPICS.end())
    return false;
  return say_topic_by_editor_id(game, speaker, target, editor_id);
}

// Returns early on every refusal, so a line is remembered only after say_topic has said it. A
// trespass line skips the group check but is still remembered, and can therefore hold back a later
// line of its own group.
bool say_detection_topic(Game& game, FormId speaker, std::optional<FormId> target, std::string_view editor_id) {
  const bool trespass = editor_id == "GuardTrespass";
  // A running line with leads_on set does not stop its speaker here. Only a trespass line gains
  // from that, since the stricter test below refuses other topics for any line the speaker takes
  // part in.
  for (const SpeechLine& l : game.speech)
    if (l.speaker == speaker && !l.leads_on) return false;
  if (game.menu || game.dialogue) return false;
  if (!trespass &&
      std::ranges::any_of(game.speech, [&](const SpeechLine& l) { return l.speaker == speaker || l.target == speaker; }))
    return false;
  const std::optional<FormId> topic = dialogue_topic(game, editor_id);
  if (!topic) return false;

  const CombatSettings settings = cached_combat_settings(game);
  const double now = game.time;
  std::string group = line_group(editor_id);
  const std::optional<Vec3> at = position_of(game, speaker);
  // Expired lines go before the group check, so what remains is recent enough to count. With a
  // limit of 15, a line said at 50 still holds others back at 64 and is dropped at 65.
  std::erase_if(game.recent_lines, [&](const RecentLine& l) { return now - l.time >= settings.idle_limit; });
  if (!trespass) {
    // Distance is measured on x and y only, so height does not separate two speakers. When the
    // speaker has no known position the distance test is skipped, and a friend's line of the group
    // holds it back from anywhere.
    for (const RecentLine& l : game.recent_lines) {
      if (l.group != group) continue;
      // A line said at a place that is no number was said within no reach.
      if (at && !(std::hypot(l.x - (*at)[0], l.y - (*at)[1]) <= LINE_REACH)) continue;
      // The speaker is compared by itself because are_friendly answers false for an actor and
      // itself.
      if (l.speaker == speaker || are_friendly(game, l.speaker, speaker)) return false;
    }
  }
  if (!say_topic(game, speaker, target, *topic)) return false;
  // A speaker without a position is remembered at a default Vec3, and later distances are measured
  // from there.
  const Vec3 p = at.value_or(Vec3{});
  game.recent_lines.push_back({std::move(group), now, speaker, p[0], p[1], p[2]});
  return true;
}

void death_response_reactions(Game& game, FormId dead, std::string_view topic) {
  for (const FormId witness : detecting_actors(game, dead))
    if (witness != PLAYER_REF) (void)say_combat_topic(game, witness, topic, dead);
}

// The returned reference points into the game, so it must not outlive
// game.combat_dialogue_settings. Game settings changed after the first call are not seen while the
// cached value stands.
const CombatDialogueSettings& combat_speak_hit_settings(Game& game) {
  if (!game.combat_dialogue_settings) {
    CombatDialogueSettings s;
    // The struct's own default is passed as the fallback, so a missing game setting leaves the
    // field as it was.
    s.attack_min_elapsed = setting(game, "fCombatDialogueAttackMinElapsedTime", s.attack_min_elapsed);
    s.attack_max_elapsed = setting(game, "fCombatDialogueAttackMaxElapsedTime", s.attack_max_elapsed);
    s.hit_threshold = setting(game, "fCombatSpeakHitThreshold", s.hit_threshold);
    s.hit_chance = setting(game, "fCombatSpeakHitChance", s.hit_chance);
    s.attack_chance = setting(game, "fCombatSpeakAttackChance", s.attack_chance);
    game.combat_dialogue_settings = s;
  }
  return *game.combat_dialogue_settings;
}

}  // namespace ziz::game
