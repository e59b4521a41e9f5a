/*
 * Gives the crime and combat code its tuning numbers and a few small queries and edits on the game
 * state. The tuning numbers are read from the settings at the call, each with a built-in default
 * to fall back on. The queries only read the game, and where the world holds an edit of a base
 * item, the edit goes before the base data. Two functions write: one copies a sound flag entry
 * between forms, the other rebuilds the armed marks in actors' inventories from the planted list
 * and so needs the list and the live references in place first.
 */
#include "ziz/game/ai/shared_ops.hpp"

#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "ziz/base/os_memory.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/settings.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// One row per level, indexed by the level number: the suffix completes the setting names, and the
// defaults stand in where such a setting gives no number.
struct DifficultyLevel {
  std::string_view suffix;
  DifficultyMultipliers defaults;
};

// The xp column repeats the damage-taken one.
constexpr DifficultyLevel DIFFICULTY_LEVELS[] = {
    {"VE", {2.0, 0.5, 0.5}}, {"E", {1.5, 0.75, 0.75}}, {"N", {1.0, 1.0, 1.0}},
    {"H", {0.75, 1.5, 1.5}}, {"VH", {0.5, 2.0, 2.0}},
};
// Also the number of rows above, so that a level below it is a valid index into the table.
constexpr std::uint8_t CUSTOM_DIFFICULTY = 5;
constexpr std::uint32_t UPPER_BODY = 0x4;

bool is_topic(const Game& game, FormId id) { return game.data.dialogue_records.contains(id); }

}  // namespace

// Each read passes the field's own initial value as the fallback, so the defaults live in
// PickpocketSettings alone and a field without a usable setting keeps its value.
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
  // A level above 5 has no row and is read as level 2, the "N" row, which keeps the index in range
  // for any byte.
  const DifficultyLevel& l = DIFFICULTY_LEVELS[level < CUSTOM_DIFFICULTY ? level : 2];
  const auto read = [&](std::string_view name, double fallback) {
    // Level 4 with "fDiffMultXP" asks for "fDiffMultXPVH" and falls back to 2.0.
    return setting_or(game, std::string(name) + std::string(l.suffix), fallback);
  };
  return {read("fDiffMultHPByPC", l.defaults.hp_by_player), read("fDiffMultHPToPC", l.defaults.hp_to_player),
          read("fDiffMultXP", l.defaults.xp)};
}

bool is_greeting_like_topic(const Game& game, FormId topic) {
  // The editor id alone is not enough: the form it names must also have a dialogue record. A topic
  // that fails here can still pass by its kind byte below.
  if (auto hello = form_by_editor_id(game.data, "HELLO"); hello && is_topic(game, *hello) && *hello == topic)
    return true;
  auto it = game.data.dialogue_records.find(topic);
  return it != game.data.dialogue_records.end() && (it->second.kind_byte == 2 || it->second.kind_byte == 4);
}

void copy_sound_flags_override(Game& game, FormId from, FormId to) {
  auto it = game.sound_flag_overrides.find(from);
  if (it == game.sound_flag_overrides.end()) return;
  // The value is taken out before the insert, which may change the table that the iterator points
  // into.
  const std::uint32_t flags = it->second;
  game.sound_flag_overrides.insert_or_assign(to, flags);
}

// Works in three passes: count the planted entries, add a zero for armed items that nobody
// planted, then write the counts. The changes wait until the walk over live_refs is over, so the
// walk itself only reads.
void restore_planted_marks(Game& game) {
  // Each pair with the number of its planted entries, counted in one pass:
  // a loaded list may be long.
  std::map<std::pair<FormId, FormId>, std::int32_t> pairs;
  for (const PlantedItem& p : game.planted) {
    std::int32_t& n = pairs[{p.victim, p.item}];
    // Stops at the largest count instead of overflowing a signed integer.
    if (n < std::numeric_limits<std::int32_t>::max()) ++n;
  }
  // The world's actors: the player and every live reference of an actor base.
  // Each state read is a cache miss of its own, the pool being far larger
  // than the cache: the state some places ahead is asked for meanwhile.
  // The look at each state is short, so the one asked for lies far ahead
  // (some 20 KiB), as many states as the memory takes to answer.
  constexpr int AHEAD = 128;
  const auto end = game.sim.live_refs.end();
  auto ahead = game.sim.live_refs.begin();
  // The leading iterator starts 128 places ahead, or at the end when there are fewer references;
  // the loop then moves both in step.
  for (int i = 0; i < AHEAD && ahead != end; ++i) ++ahead;
  for (auto it = game.sim.live_refs.begin(); it != end; ++it) {
    if (ahead != end) {
      ziz::prefetch(&ahead->second.inventory);
      ++ahead;
    }
    const auto& [id, state] = *it;
    if (!state.inventory || (id != PLAYER_REF && !game.data.actor_bases.contains(state.base))) continue;
    for (const auto& [item, stacks] : state.inventory->items)
      for (const snap::ItemStack& s : stacks)
        if (s.extra.live) {
          // A pair counted above keeps its number; only an unplanted one enters with 0, which
          // clears its marks below. One armed stack is enough to name the pair, hence the break.
          pairs.try_emplace({id, item}, 0);
          break;
        }
  }
  for (const auto& [pair, n] : pairs) {
    const auto [actor, item] = pair;
    const sim::RefState* live = game.sim.live_ref(actor);
    // The planted list may name a holder that is not live or has no inventory. The const look
    // drops those before mutable access is asked for.
    if (live == nullptr || !live->inventory) continue;
    auto state = sim::ref_mut(game.sim, actor);
    if (!state || (*state)->deleted || !(*state)->inventory) continue;
    // The count is a target, not an increment: 3 armed units with n = 2 end as 2 armed, and with n
    // = 0 as none. The units themselves stay in the inventory.
    sim::set_live_units(*(*state)->inventory, item, n);
  }
}

std::optional<std::uint8_t> upper_body_armor_class(const Game& game, FormId item) {
  const snap::BaseItem* base = sim::base_data(game.sim, item);
  if (base == nullptr || base->kind != snap::ItemKind::Armor) return std::nullopt;
  const sim::BaseOverride* edited = sim::base_override(game.sim, item);
  const std::optional<std::uint32_t> slots = sim::base_slot_mask(game.sim, item);
  if (!slots || (*slots & UPPER_BODY) == 0) return std::nullopt;
  // An edit that leaves the class unset, having changed the slots for instance, must not hide the
  // class of the base data.
  const snap::ArmorClass armor = edited != nullptr && edited->armour_class ? *edited->armour_class : base->armor_class;
  return static_cast<std::uint8_t>(armor);
}

std::string message_source_text(const std::optional<InstanceOwner>& source, std::string_view unit_name) {
  return source ? event_source_text(*source) : std::string(unit_name);
}

}  // namespace ziz::game
