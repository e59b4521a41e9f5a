/*
 * Answers flag questions about actor bases from the game's overrides, falling back on the record.
 * For an actor, the base is resolved first, then the template that supplies its base data, and the
 * override is looked up for that source.
 */
#include "ziz/game/data/base_flags.hpp"

#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::optional<std::uint32_t> actor_base_flags_override(const Game& game, FormId base) {
  if (auto it = game.base_flags_overrides.find(base); it != game.base_flags_overrides.end()) return it->second;
  // For a form that is no clone this asks for the same id again and misses again.
  if (auto it = game.base_flags_overrides.find(clone_source(game, base)); it != game.base_flags_overrides.end())
    return it->second;
  return std::nullopt;
}

std::optional<std::uint32_t> base_flags_override(const Game& game, FormId form) {
  return actor_base_flags_override(game, form);
}

bool creature_flag(const Game& game, FormId actor, std::uint32_t bit) {
  const std::optional<FormId> base = resolve_form_id(game, actor);
  if (!base) return false;
  // The creature flag word is one of the base-data parts a template may give.
  const TemplateAnswer source = template_source(game, *base, actor, TemplateAspect::BaseData);
  // Only the two named bits are read from the record; another bit stays false unless an override
  // sets it.
  bool own = false;
  if (source.record != nullptr) {
    if (bit == GHOST_FLAG) own = source.record->ghost;
    if (bit == INVULNERABLE_FLAG) own = source.record->invulnerable;
  }
  return creature_flag(game, source, bit, own);
}

bool creature_flag(const Game& game, const TemplateAnswer& source, std::uint32_t bit, bool own) {
  if (source.record == nullptr || source.record->signature != snap::CREA_SIGNATURE) return false;
  // An override replaces the whole word: one of 0 clears a flag the record has set.
  if (const std::optional<std::uint32_t> flags = base_flags_override(game, source.base)) return (*flags & bit) != 0;
  return own;
}

}  // namespace ziz::game
