#include "ziz/game/extender/nvse_refs/nvse_refs_commands.hpp"

#include "ziz/game/actors/persistence.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace {

constexpr FormId TEMP_REF_FIRST = 0xFE400000;
constexpr FormId TEMP_REF_END = 0xFE7E0000;

CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }

// An inventory reference speaks for its container's first stack of the
// item; without an owner there, the reference's own owner answers.
FormId owner_of(const Game& game, FormId r) {
  if (r >= TEMP_REF_FIRST && r < TEMP_REF_END && r - TEMP_REF_FIRST < game.temp_inventory_refs.size()) {
    const auto [container, item] = game.temp_inventory_refs[r - TEMP_REF_FIRST];
    const sim::RefState* live = game.sim.live_ref(container);
    if (live != nullptr && live->inventory) {
      const auto it = live->inventory->items.find(item);
      if (it != live->inventory->items.end() && !it->second.empty() && it->second.front().extra.owner)
        return *it->second.front().extra.owner;
    }
  }
  if (const sim::RefState* live = game.sim.live_ref(r)) return live->extra.owner.value_or(0);
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(r)) return placed->owner ? *placed->owner : 0;
  return 0;
}

}  // namespace

CommandResult nvse_refs_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                 std::optional<FormId> receiver, std::span<const ScriptValue>) {
  if (name == "ispersistent") return CommandResult{ScriptValue::num(receiver && is_persistent_ref(game, *receiver) ? 1 : 0)};
  if (name == "getnextref") {
    if (module_state_if(game) == nullptr) return ref(0);
    auto& walk = module_state(game).data.ref_walk;
    if (walk.empty()) return ref(0);
    const FormId next = walk.front();
    walk.pop_front();
    return ref(next);
  }
  if (name == "getowner") return ref(receiver ? owner_of(game, *receiver) : 0);
  if (name == "getparentworldspace") {
    if (!receiver) return ref(0);
    const std::optional<FormId> cell = reference_cell(game, *receiver);
    const std::optional<FormId> space = cell ? sim::cell_worldspace(*game.sim.world_data, *cell) : std::nullopt;
    return ref(space.value_or(0));
  }
  return CommandResult{CommandResult::NotMine{}};
}

}  // namespace ziz::game
