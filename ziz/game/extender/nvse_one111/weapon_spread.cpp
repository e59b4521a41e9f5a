#include "ziz/game/extender/nvse_one111/weapon_spread.hpp"

#include <cmath>

#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/actors/furniture_functions.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"
#include "ziz/game/extender/nvse_one111/one111.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/spread.hpp"

namespace ziz::game {

namespace {

class GameWeaponHost final : public sim::WeaponHost {
 public:
  explicit GameWeaponHost(Game& game) : game_(&game) {}

  std::optional<FormId> equipped_weapon(FormId actor) const override { return has_equipped_weapon(*game_, actor); }
  std::optional<FormId> resolve_form_id(FormId id) const override { return game::resolve_form_id(*game_, id); }
  // The form the clone's whole chain ends at, however many times scripts
  // cloned the newest clone: the world asks once and has the source weapon.
  std::optional<FormId> clone_source(FormId id) const override {
    const FormId source = game::clone_source(*game_, id);
    if (source == id) return std::nullopt;
    return source;
  }
  // The One111 weapon vectors are the curves of the damage calculations.
  std::optional<double> damage_calc_override(FormId weapon, int kind, double condition) const override {
    if (kind < 0 || kind > 255) return std::nullopt;
    return weapon_vector_scale(*game_, weapon, static_cast<std::uint8_t>(kind), condition);
  }
  std::optional<double> form_field_number(FormId weapon, std::string_view subrecord,
                                          std::string_view field) const override {
    return form_field_plain_number(*game_, weapon, subrecord, field);
  }
  // The extender's movement bytes: how the actor moves, either run flag as
  // IsRunning reads them, and the byte that, when set, steadies its aim.
  std::optional<sim::Movement> movement(FormId actor) const override {
    auto it = game_->movement_states.find(actor);
    if (it == game_->movement_states.end()) return std::nullopt;
    const auto& m = it->second;
    return sim::Movement{m[Game::MOVE_CODE] != 0, movement_running(*game_, actor), m[Game::MOVE_SNEAK] != 0};
  }
  bool player_using_scope() const override {
    const script::CommandResult r = call_function_by_name(*game_, CommandContext{}, "getpcusingscope", false, 0, {});
    const auto* v = std::get_if<script::ScriptValue>(&r.v);
    return v != nullptr && v->is_num() && v->as_num()->value != 0;
  }
  std::optional<double> actor_value(FormId actor, std::uint16_t code) const override {
    Result<double> v = game::actor_value(*game_, actor, code);
    if (!v) return std::nullopt;
    return *v;
  }

 private:
  Game* game_;
};

}  // namespace

std::pair<double, double> weapon_spread(Game& game, FormId actor) {
  const GameWeaponHost host(game);
  return sim::weapon_spread(game.sim, host, actor);
}

}  // namespace ziz::game
