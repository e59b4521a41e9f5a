#include "ziz/game/extender/nvse_refs/nvse_refs_commands.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/persistence.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/extender/gaps/reference_collection.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/showoff4/item_services.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace {

using answers::reference;

// An inventory reference speaks for its container's first stack of the
// item; without an owner there, the reference's own owner answers.
FormId owner_of(const Game& game, FormId r) {
  if (const auto held = temp_inventory_pair(game, r)) {
    const auto [container, item] = *held;
    const sim::RefState* live = game.sim.live_ref(container);
    if (live != nullptr && live->inventory) {
      const auto it = live->inventory->items.find(item);
      if (it != live->inventory->items.end() && !it->second.empty() && it->second.front().extra.owner)
        return *it->second.front().extra.owner;
    }
  }
  if (const sim::RefState* live = game.sim.live_ref(r)) return live->extra.owner.value_or(0);
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(r)) return placed->owner() ? *placed->owner() : 0;
  return 0;
}

// A gathering argument as a whole number: cut toward zero; a missing
// argument, or one that is no number, is 0.
std::int64_t whole_arg(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue::Num* n = i < args.size() ? args[i].as_num() : nullptr;
  return n != nullptr ? saturate_cast<std::int64_t>(n->value) : 0;
}

// The references around the given cell (names ending in "incell", the
// cell first) or the player's, by form type, depth and whether taken ones
// count. `rest` gets the arguments after the include-taken flag.
std::vector<FormId> gather(const Game& game, std::string_view name, std::span<const ScriptValue> args,
                           std::span<const ScriptValue>& rest) {
  std::optional<FormId> cell;
  if (name.ends_with("incell")) {
    if (!args.empty())
      if (const ScriptValue::Ref* r = args[0].as_ref(); r != nullptr && r->id != 0) cell = r->id;
    args = args.subspan(std::min<std::size_t>(1, args.size()));
  }
  const std::int64_t type = whole_arg(args, 0);
  const std::int64_t depth = whole_arg(args, 1);
  const bool taken = whole_arg(args, 2) != 0;
  rest = args.subspan(std::min<std::size_t>(3, args.size()));
  // A negative type keeps its bits as a code, and so matches no form type.
  return collect_refs(game, cell.has_value(), cell.value_or(0), static_cast<std::uint64_t>(type), depth, taken);
}

// A positive maximum keeps only the references known to lie within it of
// the subject: another worldspace or interior is never near.
void keep_within(const Game& game, std::span<const ScriptValue> rest, FormId subject, std::vector<FormId>& refs) {
  const ScriptValue::Num* max = rest.empty() ? nullptr : rest[0].as_num();
  if (max == nullptr || !(max->value > 0)) return;
  std::erase_if(refs, [&](FormId r) {
    const std::optional<double> d = ref_position_check(game, subject, r);
    return !d || !(*d <= max->value);  // a distance that is no number is within no maximum
  });
}

}  // namespace

namespace {

CommandResult get_refs(Game& game, const DispatchCall& call) {
  std::span<const ScriptValue> rest;
  std::vector<FormId> refs = gather(game, call.name, call.args, rest);
  keep_within(game, rest, call.receiver.value_or(PLAYER_REF), refs);
  std::vector<ScriptValue> values;
  values.reserve(refs.size());
  for (FormId r : refs) values.push_back(ScriptValue::ref(r));
  return CommandResult{new_array_from_values(game, std::move(values))};
}

CommandResult get_num_refs(Game& game, const DispatchCall& call) {
  std::span<const ScriptValue> rest;
  return CommandResult{ScriptValue::num(static_cast<double>(gather(game, call.name, call.args, rest).size()))};
}

CommandResult get_first_ref(Game& game, const DispatchCall& call) {
  std::span<const ScriptValue> rest;
  const std::vector<FormId> refs = gather(game, call.name, call.args, rest);
  // A new walk replaces the old one, also when it found nothing.
  auto& walk = data_modules_state(game).ref_walk;
  walk.assign(refs.begin() + (refs.empty() ? 0 : 1), refs.end());
  return reference(refs.empty() ? 0 : refs.front());
}

CommandResult is_persistent(Game& game, const DispatchCall& call) {
  return CommandResult{ScriptValue::num(call.receiver && is_persistent_ref(game, *call.receiver) ? 1 : 0)};
}

CommandResult get_next_ref(Game& game, const DispatchCall&) {
  DataModuleState* data = game.modules.find<DataModuleState>();
  if (data == nullptr) return reference(0);
  auto& walk = data->ref_walk;
  if (walk.empty()) return reference(0);
  const FormId next = walk.front();
  walk.pop_front();
  return reference(next);
}

CommandResult get_owner(Game& game, const DispatchCall& call) {
  return reference(call.receiver ? owner_of(game, *call.receiver) : 0);
}

CommandResult get_parent_worldspace(Game& game, const DispatchCall& call) {
  if (!call.receiver) return reference(0);
  const std::optional<FormId> cell = reference_cell(game, *call.receiver);
  const std::optional<FormId> space = cell ? sim::cell_worldspace(*game.sim.world_data, *cell) : std::nullopt;
  return reference(space.value_or(0));
}

constexpr ModuleCommand COMMANDS[] = {
    {"getrefs", get_refs},
    {"getrefsincell", get_refs},
    {"getnumrefs", get_num_refs},
    {"getnumrefsincell", get_num_refs},
    {"getfirstref", get_first_ref},
    {"getfirstrefincell", get_first_ref},
    {"getnextref", get_next_ref},
    {"ispersistent", is_persistent},
    {"getowner", get_owner},
    {"getparentworldspace", get_parent_worldspace},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

constinit const CommandNames NVSE_REFS_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_refs_command_list() { return COMMANDS; }

CommandResult nvse_refs_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
