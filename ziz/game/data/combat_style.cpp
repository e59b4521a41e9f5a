/*
 * Picks an actor's combat style by asking its sources in order of precedence and returning the
 * first defined one, and reads teammate state from the actor's entry. The lookups take a const
 * game and change nothing in it.
 */
#include "ziz/game/data/combat_style.hpp"

#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Turning an undefined id into nullopt lets the caller move on to its next source instead of
// stopping here.
std::optional<FormId> if_defined(const Game& game, std::optional<FormId> style) {
  if (style && combat_style_source(game, *style).defined) return style;
  return std::nullopt;
}

}  // namespace

std::optional<FormId> actor_combat_style(const Game& game, FormId actor) {
  if (const ActorEntry* entry = actor_entry(game, actor)) {
    if (entry->current_package)
      if (const snap::PackageData* package = package_record(game, *entry->current_package))
        if (auto style = if_defined(game, package->combat_style)) return style;
    if (auto style = if_defined(game, entry->combat_style)) return style;
  }
  // Reached also for an actor without an entry, whose style can then come only from its base
  // record.
  const std::optional<FormId> base = resolve_form_id(game, actor);
  if (!base) return std::nullopt;
  const TemplateAnswer record = template_source(game, *base, actor, TemplateAspect::BaseData);
  if (record.record == nullptr) return std::nullopt;
  return if_defined(game, record.record->combat_style);
}

bool is_teammate(const Game& game, FormId actor) {
  const ActorEntry* entry = actor_entry(game, actor);
  return entry != nullptr && entry->teammate;
}

bool is_living_teammate(const Game& game, FormId actor) {
  if (actor == PLAYER_REF) return false;
  const ActorEntry* entry = actor_entry(game, actor);
  return entry != nullptr && entry->teammate && !entry->dead;
}

}  // namespace ziz::game
