#include "ziz/game/actors/resurrection.hpp"

#include <algorithm>
#include <climits>
#include <map>
#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/rules/actor_ops.hpp"
#include "ziz/game/rules/npc_weapon_mods.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/outfits.hpp"
#include "ziz/sim/world/records.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/placed_ref.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/gamedata/actor_base.hpp"

namespace ziz::game {

ResurrectionLog& resurrection_log(Game& game) { return game.modules.get<ResurrectionLog>(); }

namespace {

constexpr FormId CREATED_FIRST = 0xFF000000;
// A script can resurrect without end; the record keeps the latest ones.
constexpr std::size_t RESURRECTION_RECORD_LIMIT = 1024;

template <class T>
void push_latest(std::vector<T>& list, T entry) {
  if (list.size() >= RESURRECTION_RECORD_LIMIT)
    list.erase(list.begin(), list.end() - (RESURRECTION_RECORD_LIMIT - 1));
  list.push_back(entry);
}

// Leveled by what it carries: an actor that takes its inventory from a
// leveled template is re-rolled, one whose own items stay its own is
// fixed, whichever base its traits come from.
bool is_leveled(const Game& game, FormId base) {
  if (any_leveled_list_edits(game) && leveled_list_edit_reached(game, base, TemplateAspect::Inventory)) return true;
  return possible_bases(game.data, base, TemplateAspect::Inventory).size() > 1;
}

// What the actor carries, item by item, where the stacks add up above 0.
std::vector<std::pair<FormId, std::int32_t>> carried(const Game& game, FormId actor) {
  std::vector<std::pair<FormId, std::int32_t>> out;
  const sim::RefState* live = game.sim.live_ref(actor);
  if (live == nullptr || !live->inventory) return out;
  for (const auto& entry : live->inventory->items)
    if (const std::int32_t total = sim::item_units(*live->inventory, entry.first); total > 0)
      out.emplace_back(entry.first, total);
  return out;
}

// The base the actor's inventory template picks for it now, when the walk
// ends at an NPC record: a creature's items are no NPC's. None when it picks
// nothing.
std::optional<FormId> inventory_pick(const Game& game, FormId actor, FormId base) {
  const TemplateAnswer pick = template_source(game, base, actor, TemplateAspect::Inventory);
  if (pick.record == nullptr) return std::nullopt;
  if (pick.base != base && pick.record->signature != snap::NPC_SIGNATURE) return std::nullopt;
  return pick.base;
}

// A new pick of the leveled actor's base, its items rebuilt from what its
// inventory template picks, and its weapon mods rolled again. A placed
// actor's replaced base is the one it shows; a created one's lives in the
// created map. Its traits and its items are picked apart, with the same
// seed: each follows its own template flag.
void repick(Game& game, FormId actor, FormId base) {
  const sim::RefLevel at = leveled_level(game, game.sim, actor);
  const TemplateAnswer pick =
      template_chain(game, base, leveled_seed(game, actor), at.level, at.all_levels, TemplateAspect::Traits);
  const bool npc = pick.record != nullptr && pick.record->signature == snap::NPC_SIGNATURE;
  const std::optional<FormId> replaced = npc && pick.base != base ? std::optional{pick.base} : std::nullopt;

  if (actor >= CREATED_FIRST) {
    game.sim.placed_actor_bases.erase(actor);
  } else {
    if (replaced) game.sim.placed_actor_bases.insert_or_assign(actor, *replaced);
    else game.sim.placed_actor_bases.erase(actor);
    if (sim::SimResult<sim::RefState*> live = sim::ref_mut(game.sim, actor)) (*live)->base = replaced.value_or(base);
  }
  set_inventory_source(game, actor, inventory_pick(game, actor, base).value_or(replaced.value_or(base)));

  const sim::SimResult<bool> rebuilt = sim::reset_inventory(game.sim, actor);
  if (rebuilt && !*rebuilt) {
    // The new base lists no items: only the stacks scripts marked stay.
    ziz::ignore(sim::keep_live_stacks_only(game.sim, actor), "the actor's inventory was just rebuilt, so it exists");
    return;
  }
  clear_mod_roll_block(game, actor);
  (void)actor_leveled_pick(game, actor);
}

// The base the actor was placed with: a live actor's base is already its pick.
std::optional<FormId> original_base(const Game& game, FormId actor) {
  if (game.sim.world_data != nullptr)
    if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(actor)) return placed->base;
  return resolve_form_id(game, actor);
}

}  // namespace

std::string item_counts_text(const snap::GameData& data, const std::vector<std::pair<FormId, std::int32_t>>& items) {
  std::string out;
  for (const auto& [item, count] : items) {
    if (!out.empty()) out += ", ";
    out += fmt::format("{} {}", count, form_label(data, item));
  }
  return out;
}

void resurrect_actor(Game& game, FormId actor, bool keep_limbs) {
  const ActorEntry* before = actor_entry(game, actor);
  const bool was_dead = before != nullptr && before->dead;

  ActorEntry& e = actor_entry_mut(game, actor);
  e.dead = false;
  e.unconscious = false;
  e.weapon_out = false;
  e.knocked_out.reset();
  e.killer.reset();
  e.death_cause.reset();
  e.last_hit.reset();
  e.killing_hit.reset();
  e.furniture.reset();
  e.av_damage.clear();
  e.player_damage = 0;
  e.total_damage = 0;
  e.damage.reset();
  const std::uint16_t old_stage = e.critical_stage;
  e.critical_stage = 0;
  if (!keep_limbs) e.limbs_gone.clear();
  if (was_dead) ++e.rolls;
  const std::optional<FormId> pile = std::exchange(e.ash_pile, std::nullopt);
  ResurrectionLog& records = resurrection_log(game);
  if (old_stage == 2 || old_stage == 4) push_latest(records.revived_actors, actor);

  if (pile) {
    ziz::ignore(sim::set_deleted(game.sim, *pile, true), "a death pile already gone needs no delete");
    if (log::enabled())
      log::info("ziz_game::ash_piles",
                fmt::format("ash pile: {} removed, {} is alive again", form_label(game.data, *pile),
                            form_label(game.data, actor)));
  }

  std::int32_t item_total = 0;
  if (was_dead) {
    if (const std::optional<FormId> base = original_base(game, actor)) {
      if (is_leveled(game, *base)) {
        repick(game, actor, *base);
      } else {
        // Its own items are those of the base its inventory follows, not
        // of the base its traits picked.
        if (const std::optional<FormId> source = inventory_pick(game, actor, *base))
          set_inventory_source(game, actor, *source);
        const sim::SimResult<sim::ItemCounts> made = sim::refill_inventory(game.sim, actor);
        if (made && !made->empty()) {
          std::int64_t total = 0;
          for (const auto& [item, count] : *made) total += count;
          item_total = static_cast<std::int32_t>(std::clamp<std::int64_t>(total, INT32_MIN, INT32_MAX));
          if (log::enabled())
            log::info("ziz_game::resurrect",
                      fmt::format("resurrect: {} has its own items made up again: {}; it carries {}",
                                  form_label(game.data, actor), item_counts_text(game.data, *made),
                                  item_counts_text(game.data, carried(game, actor))));
        }
      }
    }
    stop_combat(game, actor);
  }

  push_latest(records.resurrection_records,
              ResurrectionRecord{actor, actor_entry(game, actor)->rolls, item_total,
                                 static_cast<std::uint8_t>(keep_limbs ? 1 : 0),
                                 static_cast<std::uint8_t>(was_dead ? 1 : 0)});
}

}  // namespace ziz::game
