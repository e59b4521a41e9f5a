/*
 * Chooses the base form of an ash pile and places one reference of it where an actor stands. The
 * actor and the pile then point at each other through their actor entries, and the actor's side of
 * that link is what makes a repeated call return the first pile. The steps that can return an
 * error come before the links and the statistic, so a failed call writes neither.
 */
#include "ziz/game/actors/ash_piles.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/game/actors/reference_creation.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/object_queries.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

FormId ash_pile_form(const Game& game, std::int64_t kind) {
  if (kind == 2) return form_by_editor_id(game.data, "defaultashpile2").value_or(0x22);
  return form_by_editor_id(game.data, "defaultashpile1").value_or(0x1B);
}

Result<FormId> attach_ash_pile(Game& game, FormId actor, FormId base) {
  if (const ActorEntry* entry = actor_entry(game, actor); entry != nullptr && entry->ash_pile) return *entry->ash_pile;
  const auto at = sim::ref_mut(game.sim, actor);
  if (!at) return fail_text(at.error().message());
  // Cell, position and rotation are copies, so nothing reads through `at` once place_at_me has
  // added to the world.
  const std::optional<FormId> cell = (*at)->cell;
  const std::array<float, 3> pos = (*at)->pos;
  // A rotation of {0.5, 0.25, 1.5} gives {0, 0, 1.5}: pitch and roll are dropped.
  const std::array<float, 3> rot{0, 0, (*at)->rot[2]};
  const FormId pile = ZIZ_TRY(place_at_me(game, base, cell, pos, rot, 1));
  on_reference_created(game, pile);
  if (game.tweaks.bScaleAshpileSize) {
    const auto scale = static_cast<float>(std::clamp(reference_scale(game, actor), 0.5, 2.0));
    // An actor scale of 1.0005 writes nothing; 3.0 is clamped to 2.0 and written.
    if (std::fabs(scale - 1.0f) > 0.001f)
      if (auto made = sim::ref_mut(game.sim, pile)) (*made)->scale = scale;
  }
  touch_actor(game, actor);
  actor_entry_mut(game, actor).ash_pile = pile;
  touch_actor(game, pile);
  actor_entry_mut(game, pile).ash_pile_source = actor;
  if (const ActorEntry* entry = actor_entry(game, actor); entry->killer == PLAYER_REF) add_misc_stat(game, 29, 1);
  log::info("ziz_game::ash_piles",
            fmt::format("ash pile: 0x{:08X} ({}) replaces the body of 0x{:08X} at [{:.0f}, {:.0f}, {:.0f}]", pile,
                        form_label(game.data, base), actor, pos[0], pos[1], pos[2]));
  return pile;
}

}  // namespace ziz::game
