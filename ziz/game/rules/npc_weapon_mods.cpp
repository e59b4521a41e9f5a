/*
 * Gives an actor's equipped weapon its rolled mods, at most one attempt per actor until the block
 * is cleared. Checks that fail before npc_weapon_mods_rolled is set leave the actor free to try
 * later; checks that fail after it use up the attempt. The mods go onto the equipped stack through
 * sim::set_unit_mods, and clear_mod_roll_block resets the flag.
 */
#include "ziz/game/rules/npc_weapon_mods.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/rules/weapon_mods.hpp"
#include "ziz/game/ai/weapons.hpp"
#include "ziz/game/formats/item_lookups.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/kill_experience.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/gamedata/actor_base.hpp"

namespace ziz::game {

namespace {

// Whether the actor's leveled pick is an NPC: creatures never roll.
bool picks_an_npc(const Game& game, FormId actor) {
  const std::optional<FormId> base = resolve_form_id(game, actor);
  if (!base) return false;
  const TemplateAnswer source = template_source(game, *base, actor, TemplateAspect::None);
  return source.record != nullptr && source.record->signature == snap::NPC_SIGNATURE;
}

// The level the roll's chance grows with: whole, from 1 up.
std::uint32_t roll_level(const Game& game, FormId actor) {
  const double level = std::round(actor_level(game, actor));  // halves away from zero
  // Must come before the max: std::max(NaN, 1.0) hands back the NaN. Otherwise 2.5 gives 3, and
  // 0.4 rounds to 0 and is raised to 1.
  if (std::isnan(level)) return 1;
  return saturate_cast<std::uint32_t>(std::max(level, 1.0));
}

}  // namespace

std::uint8_t actor_leveled_pick(Game& game, FormId actor) {
  if (actor == PLAYER_REF || !game.npc_weapon_mods_switch) return 0;
  if (const ActorEntry* e = actor_entry(game, actor); e != nullptr && e->npc_weapon_mods_rolled) return 0;
  const sim::RefState* live = game.sim.live_ref(actor);
  if (live == nullptr || !live->outfitted || !picks_an_npc(game, actor)) return 0;

  // Attempted once, whatever comes of it.
  actor_entry_mut(game, actor).npc_weapon_mods_rolled = true;

  const std::optional<FormId> weapon = has_equipped_weapon(game, actor);
  if (!weapon) return 0;
  const std::uint8_t slots = weapon_mod_slots(game, *weapon);
  const std::uint32_t level = roll_level(game, actor);
  // The entry exists here because the flag was just written to it.
  const std::uint32_t rolls = actor_entry(game, actor)->rolls;

  const auto state = sim::ref_mut(game.sim, actor);
  if (!state || !(*state)->inventory) return 0;
  sim::Inventory& inventory = *(*state)->inventory;
  const std::optional<sim::ItemExtra> stack = equipped_stack(inventory, *weapon);
  // A stack that already carries mods keeps them, and the attempt still counts.
  if (!stack || stack->mods != 0 || slots == 0) return 0;

  const std::uint8_t mods =
      weapon_mod_roll(game.sim.config.seed, actor, *weapon, rolls, static_cast<std::int32_t>(level), slots);
  if (mods == 0) return 0;
  return sim::set_unit_mods(inventory, *weapon, *stack, mods) ? mods : 0;
}

void clear_mod_roll_block(Game& game, FormId actor) {
  touch_actor(game, actor);
  // Looks the entry up without creating one, since an actor with no entry already reads as not
  // rolled.
  if (auto it = game.extra.find(actor); it != game.extra.end()) it->second.npc_weapon_mods_rolled = false;
}

}  // namespace ziz::game
