/*
 * Finds the actors that a spell's area effects reach around a centre and applies to each just the
 * effects that reach it. area_effect_targets changes nothing: it turns effect areas into radii,
 * then filters the loaded actors by life, space, distance and sight. apply_area_effect takes that
 * complete list before the first cast, so what a cast does to one actor cannot alter who else is
 * reached.
 */
#include "ziz/game/rules/area_effects.hpp"

#include <cmath>
#include <optional>
#include <set>
#include <string>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/spells.hpp"
#include "ziz/game/rules/actor_text.hpp"
#include "ziz/game/rules/magic_item_flags.hpp"
#include "ziz/game/rules/magic_items.hpp"
#include "ziz/game/runs/effect_lists.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr const char* AREA_EFFECTS = "ziz_game::area_effects";
// An effect's area is in feet; a foot is 64/3 units.
constexpr float UNITS_PER_AREA = 21.333334f;
constexpr unsigned char SEEN = 2;  // the detection level of a target in sight

struct Reach {
  std::uint64_t index;
  float radius;
};

struct Placement {
  FormId cell;
  Vec3 pos;
};

// The live state wins over the placed record. A live reference without a cell has no placement at
// all, rather than falling back to the position it was placed at.
std::optional<Placement> placement(const Game& game, FormId ref) {
  if (const sim::RefState* live = game.sim.live_ref(ref)) {
    if (!live->cell) return std::nullopt;
    return Placement{*live->cell, live->pos};
  }
  const snap::PlacedRef* placed = sim::placed_ref(*game.sim.world_data, ref);
  if (placed == nullptr || !placed->cell()) return std::nullopt;
  return Placement{*placed->cell(), placed->pos};
}

// Cells of one worldspace compare equal, so an area crosses their borders; a cell without a
// worldspace stands for itself and keeps the area inside.
FormId space_of(const Game& game, FormId cell) {
  return sim::cell_worldspace(*game.sim.world_data, cell).value_or(cell);
}

bool seen(const DetectionRecord* record) { return record != nullptr && record->level == SEEN; }

// With no detection records at all, everyone counts as in sight. Otherwise one side seeing the
// other is enough, and a pair with no record either way also passes. A lone record below SEEN, in
// either direction, hides the actor.
bool in_sight(const Game& game, FormId centre, FormId actor) {
  if (game.detections.empty()) return true;
  auto find = [&](FormId observer, FormId target) -> const DetectionRecord* {
    auto it = game.detections.find({observer, target});
    return it == game.detections.end() ? nullptr : &it->second;
  };
  const DetectionRecord* forward = find(centre, actor);
  const DetectionRecord* back = find(actor, centre);
  if (back != nullptr) return seen(forward) || seen(back);
  return forward == nullptr || seen(forward);
}

}  // namespace

std::vector<AreaTarget> area_effect_targets(const Game& game, FormId centre, FormId spell) {
  std::vector<AreaTarget> out;
  // The places are those the cast walks, so each hit names the effect the
  // cast then applies: one a script removed reaches no one, and an area a
  // script set is the one that reaches.
  std::vector<Reach> reaching;
  // An area of 10 becomes a radius of about 213.3 units; effects with area 0 stay with the centre
  // alone.
  for (const auto& [index, effect] : magic_item_cast_effects(game, spell))
    if (effect.area != 0) reaching.push_back({index, static_cast<float>(effect.area) * UNITS_PER_AREA});
  if (reaching.empty()) return out;
  const std::optional<Placement> here = placement(game, centre);
  if (!here) return out;
  // An item without a spell type has no such flag to consult and reaches actors regardless of
  // sight.
  const bool ignore_sight =
      !spell_type(game, spell).has_value() || (spell_flags(game, spell) & SPELL_AREA_IGNORES_LOS) != 0;
  const FormId here_space = space_of(game, here->cell);

  std::set<FormId> candidates = loaded_actors(game);
  // The set keeps ids ascending and takes the player once, even if already among the loaded
  // actors.
  candidates.insert(PLAYER_REF);
  for (const FormId actor : candidates) {
    if (actor == centre || !present_actor(game, actor)) continue;
    // An actor without an entry counts as alive.
    if (const ActorEntry* entry = actor_entry(game, actor); entry != nullptr && entry->dead) continue;
    const std::optional<Placement> there = placement(game, actor);
    if (!there || space_of(game, there->cell) != here_space) continue;
    const float dx = there->pos[0] - here->pos[0];
    const float dy = there->pos[1] - here->pos[1];
    const float dz = there->pos[2] - here->pos[2];
    // Height counts too, and the edge is inclusive. At distance 250, areas 10 and 15 (213.3 and
    // 320 units) leave only the second as a hit.
    const float d = std::sqrt(dz * dz + (dy * dy + dx * dx));
    AreaTarget target{actor, {}};
    for (const Reach& r : reaching)
      if (r.radius >= d) target.hits.push_back(r.index);
    if (target.hits.empty()) continue;
    if (!ignore_sight && !in_sight(game, centre, actor)) continue;
    out.push_back(std::move(target));
  }
  return out;
}

std::vector<AreaResult> apply_area_effect(Game& game, FormId centre, FormId spell, FormId caster) {
  const std::vector<AreaTarget> targets = area_effect_targets(game, centre, spell);
  std::vector<AreaResult> out;
  out.reserve(targets.size());
  for (const AreaTarget& target : targets) {
    AreaResult result{target.actor, {}};
    for (const std::uint64_t index : target.hits) {
      MagicItemOptions options;
      // Limits the cast to the single effect at this index; without it effects that do not reach
      // this actor would be applied as well.
      options.only_one = true;
      options.index = index;
      const MagicCast cast{.item = spell, .caster = caster, .target = target.actor};
      for (const AppliedEffect& applied : apply_magic_item(game, cast, false, options))
        if (!applied.extended) result.effect_ids.push_back(applied.id);
    }
    out.push_back(std::move(result));
  }
  if (!targets.empty()) {
    std::string reached;
    for (const AreaTarget& target : targets)
      reached += (reached.empty() ? "" : ", ") + actor_text(game, target.actor);
    log::info(AREA_EFFECTS, fmt::format("area effect: {} around {}: {} actor(s) reached ({})",
                                        form_label(game.data, spell), actor_text(game, centre), targets.size(),
                                        reached));
  }
  return out;
}

}  // namespace ziz::game
