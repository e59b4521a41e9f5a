/*
 * Decides whether an actor is essential by asking several layers in turn: mortal companions, a
 * form override, the base record or its template, and the actor's own entry. effectively_essential
 * adds a default of true for living teammates.
 */
#include "ziz/game/rules/essential.hpp"

#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/needs.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint32_t ESSENTIAL_FLAG = 0x2;

}  // namespace

bool companions_mortal(const Game& game) {
  // With these tweaks on, their own companion setting decides and hardcore mode is not asked.
  if (game.tweaks.bHardcoreTweaks) return !game.tweaks.bEssentialCompanions;
  return hardcore_on(game);
}

bool is_essential(const Game& game, FormId actor) {
  if (is_living_teammate(game, actor) && companions_mortal(game)) return false;
  const std::optional<FormId> base = resolve_form_id(game, actor);
  bool skip_record = false;
  if (base) {
    if (auto it = game.forms.essential.find(*base); it != game.forms.essential.end()) {
      if (it->second) return true;
      // A stored false rules out only the record; the actor's own entry can still say yes.
      skip_record = true;
    }
  }
  if (base && !skip_record) {
    const TemplateAnswer source = template_source(game, *base, actor, TemplateAspect::BaseData);
    if (source.record != nullptr) {
      // Overridden flags replace the record's answer, even when the record is essential.
      const std::optional<std::uint32_t> flags = base_flags_override(game, source.base);
      if (flags ? (*flags & ESSENTIAL_FLAG) != 0 : source.record->essential) return true;
    }
  }
  const ActorEntry* e = actor_entry(game, actor);
  return e != nullptr && e->essential.value_or(false);
}

bool effectively_essential(const Game& game, FormId actor) {
  if (is_living_teammate(game, actor)) {
    if (companions_mortal(game)) return false;
    // The mark removes only the teammate default, so the usual layers decide.
    if (game.reference_marks.contains({actor, "killable"})) return is_essential(game, actor);
    return true;
  }
  return is_essential(game, actor);
}

}  // namespace ziz::game
