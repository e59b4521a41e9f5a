#include "ziz/game/ai/shared_ops.hpp"

#include <string>
#include <string_view>

#include "ziz/game/ai/settings.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

struct DifficultyLevel {
  std::string_view suffix;
  DifficultyMultipliers defaults;
};

// The xp column repeats the damage-taken one.
constexpr DifficultyLevel DIFFICULTY_LEVELS[] = {
    {"VE", {2.0, 0.5, 0.5}}, {"E", {1.5, 0.75, 0.75}}, {"N", {1.0, 1.0, 1.0}},
    {"H", {0.75, 1.5, 1.5}}, {"VH", {0.5, 2.0, 2.0}},
};
constexpr std::uint8_t CUSTOM_DIFFICULTY = 5;

bool is_topic(const Game& game, FormId id) { return game.data.dialogue_records.contains(id); }

}  // namespace

PickpocketSettings pickpocket_settings(const Game& game) {
  PickpocketSettings p;
  p.actor_skill_mult = setting_or(game, "fPickPocketActorSkillMult", p.actor_skill_mult);
  p.actor_skill_base = setting_or(game, "fPickPocketActorSkillBase", p.actor_skill_base);
  p.target_skill_mult = setting_or(game, "fPickPocketTargetSkillMult", p.target_skill_mult);
  p.target_skill_base = setting_or(game, "fPickPocketTargetSkillBase", p.target_skill_base);
  p.amount_mult = setting_or(game, "fPickPocketAmountMult", p.amount_mult);
  p.amount_base = setting_or(game, "fPickPocketAmountBase", p.amount_base);
  p.min_chance = setting_or(game, "fPickPocketMinChance", p.min_chance);
  p.max_chance = setting_or(game, "fPickPocketMaxChance", p.max_chance);
  p.grenade_timer = setting_or(game, "fProjectileInventoryGrenadeTimer", p.grenade_timer);
  p.grenade_freakout_time = setting_or(game, "fProjectileInventoryGrenadeFreakoutTime", p.grenade_freakout_time);
  return p;
}

DifficultyMultipliers difficulty_multipliers(const Game& game, std::uint8_t level) {
  if (level == CUSTOM_DIFFICULTY) {
    const auto& c = game.custom_difficulty;
    return {c[0], c[1], c[2]};
  }
  const DifficultyLevel& l = DIFFICULTY_LEVELS[level < CUSTOM_DIFFICULTY ? level : 2];
  const auto read = [&](std::string_view name, double fallback) {
    return setting_or(game, std::string(name) + std::string(l.suffix), fallback);
  };
  return {read("fDiffMultHPByPC", l.defaults.hp_by_player), read("fDiffMultHPToPC", l.defaults.hp_to_player),
          read("fDiffMultXP", l.defaults.xp)};
}

bool is_greeting_like_topic(const Game& game, FormId topic) {
  if (auto hello = form_by_editor_id(game.data, "HELLO"); hello && is_topic(game, *hello) && *hello == topic)
    return true;
  auto it = game.data.dialogue_records.find(topic);
  return it != game.data.dialogue_records.end() && (it->second.kind_byte == 2 || it->second.kind_byte == 4);
}

void copy_sound_flags_override(Game& game, FormId from, FormId to) {
  auto it = game.sound_flag_overrides.find(from);
  if (it == game.sound_flag_overrides.end()) return;
  const std::uint32_t flags = it->second;
  game.sound_flag_overrides.insert_or_assign(to, flags);
}

bool caravan_is_empty(const CaravanState& caravan) {
  return caravan.cards.empty() && caravan.deck.empty() && caravan.records.empty() && caravan.help == 0;
}

}  // namespace ziz::game
