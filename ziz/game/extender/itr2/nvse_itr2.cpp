#include "ziz/game/extender/itr2/nvse_itr2.hpp"

#include <algorithm>

#include "ziz/game/extender/iteration/shared.hpp"
#include "ziz/game/extender/itr2/itr2_calls.hpp"
#include "ziz/game/extender/itr2/itr2_state.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/damage.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

Itr2State& itr2_state(Game& game) { return game.modules.get<Itr2State>(); }

using F = Itr2Family;

const Itr2Name* find_itr2_name(std::string_view name) {
  if (name.size() < 3 || name.size() > 33) return nullptr;
  for (const Itr2Name& n : NVSE_ITR2_NAMES)
    if (n.name == name) return &n;
  return nullptr;
}

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue ref(FormId id) { return ScriptValue::ref(id); }

ScriptValue vec3_to_array(Game& game, const Point3& p, std::initializer_list<double> extra) {
  std::vector<ScriptValue> values{num(p[0]), num(p[1]), num(p[2])};
  for (double x : extra) values.push_back(num(x));
  return new_array_from_values(game, std::move(values));
}

bool itr2_actor_reference(const Game& game, FormId id) { return is_actor_receiver(game, id); }

bool itr2_living_actor(const Itr2Call& call) {
  return call.actor_receiver && !actor_is_dead(call.game, *call.receiver);
}

std::optional<FormId> base_of_type(const Game& game, std::optional<FormId> form, std::string_view type) {
  if (!form) return std::nullopt;
  // A base form stands for itself; a clone has its source's type and stays
  // itself, as the item a script gives or holds.
  const FormId base = resolve_form_id(game, *form).value_or(*form);
  if (!has_record_type(game.data, clone_source(game, base), type)) return std::nullopt;
  return base;
}

script::CommandResult nvse_itr2_commands(Game& game, const CommandContext&, std::string_view name, bool,
                                         FormId, std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args) {
  // The actor test comes before the name is matched.
  const bool actor = receiver && itr2_actor_reference(game, *receiver);
  const Itr2Name* n = find_itr2_name(name);
  if (n == nullptr) return script::CommandResult{script::CommandResult::NotMine{}};
  Itr2Call call{game, n->name, receiver, actor, args};
  switch (n->family) {
    case F::Perks: return script::CommandResult{itr2_perks(call)};
    case F::Navigation: return script::CommandResult{itr2_navigation(call)};
    case F::Body: return script::CommandResult{itr2_body(call)};
    case F::Positions: return script::CommandResult{itr2_positions(call)};
    case F::Dialogue: return script::CommandResult{itr2_dialogue(call)};
    case F::GameWide: return script::CommandResult{itr2_game_wide(call)};
  }
  return script::CommandResult{script::CommandResult::NotMine{}};
}

}  // namespace ziz::game
