#include "ziz/game/ai/reactions.hpp"

#include <algorithm>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

bool free_to_speak(const Game& game, FormId speaker) {
  if (game.menu || game.dialogue) return false;
  if (std::ranges::any_of(game.speech, [&](const SpeechLine& l) { return l.speaker == speaker || l.target == speaker; }))
    return false;
  const ActorEntry* e = actor_entry(game, speaker);
  return e == nullptr || !e->dead;
}

double setting(const Game& game, std::string_view name, double fallback) {
  const std::optional<float> v = sim::game_setting_f32(game.sim, name);
  return v ? static_cast<double>(*v) : fallback;
}

}  // namespace

void forget_combat_actor(Game& game, FormId actor) { game.flee_states.erase(actor); }

bool record_said_info(Game& game, FormId speaker, FormId info) {
  if (!game.said.emplace(speaker, info).second) return false;
  ++game.said_counts[info];
  return true;
}

bool say_topic_by_editor_id(Game& game, FormId speaker, std::optional<FormId> target, std::string_view editor_id) {
  const std::optional<FormId> topic = form_by_editor_id(game.data, editor_id);
  if (!topic || !game.data.dialogue_records.contains(*topic)) return false;
  return say_topic(game, speaker, target, *topic).has_value();
}

bool say_combat_topic(Game& game, FormId speaker, std::string_view editor_id, std::optional<FormId> target) {
  if (!free_to_speak(game, speaker)) return false;
  return say_topic_by_editor_id(game, speaker, target, editor_id);
}

const CombatDialogueSettings& combat_speak_hit_settings(Game& game) {
  if (!game.combat_dialogue_settings) {
    CombatDialogueSettings s;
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
