/*
 * Creates references for script functions and registers each of them. The placing functions first
 * settle how many references a call makes, then pay for them from the run's budget, and only then
 * place and register them one at a time, so a refused count or an unpaid one places nothing. The
 * drop functions let the sim move items out of an inventory and register the references it hands
 * back. Registration expects the reference to be live already: it settles the inventory, records
 * the creation and last queues the load run.
 */
#include "ziz/game/actors/reference_creation.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/rules/npc_weapon_mods.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/script/vm/context.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/placing.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::string_view TARGET = "ziz_game::functions::objects";
// Serves both as the reach when the script gives none and as the upper limit of one that it gives.
constexpr float RETICLE_REACH = 50000.0f;

CallResult world_error(const sim::SimError& e) { return fail_text(e.message()); }

// A temporary clone carries no script of its own; neither may its source.
bool has_script(const Game& game, FormId base) { return base_script(game, base).has_value(); }

// Counts: a failed read gives 1, NaN too; at least 1, at most the i32 range.
std::int32_t count_argument(CallArgs args, std::size_t i) {
  const Result<double> x = arg_number(args, i);
  if (!x || std::isnan(*x)) return 1;
  // 0 and -4 become 1, and 1e12 becomes 2147483647. NaN has to be caught above, since std::max
  // would return it when it is the first argument.
  return saturate_cast<std::int32_t>(std::max(*x, 1.0));
}

bool is_inventory_item(const Game& game, FormId base) {
  auto it = game.sim.sim->bases.find(base);
  return it != game.sim.sim->bases.end() && std::holds_alternative<snap::BaseItem>(it->second.data);
}

bool is_explosion(const Game& game, FormId base) {
  auto it = game.data.record_types.find(base);
  return it != game.data.record_types.end() && it->second == snap::Signature{'E', 'X', 'P', 'L'};
}


// The bound and the budget come before the receiver is looked up, so a count that is too large is
// reported even for a receiver that cannot be used.
CallResult place_at_receiver(Game& game, FormId receiver, FormId base, std::int32_t count) {
  const auto [times, each] = ZIZ_TRY(creations(game, base, count, "PlaceAtMe"));
  if (!pay_for_references(game, static_cast<std::uint64_t>(times))) return CallValue::ref(0);
  const auto at = sim::ref_mut(game.sim, receiver);
  if (!at) return world_error(at.error());
  // Copies, because the loop adds references to the same world that the receiver's state lives in.
  const std::optional<FormId> cell = (*at)->cell;
  const std::array<float, 3> pos = (*at)->pos;
  std::array<float, 3> rot = (*at)->rot;
  // A player looking up or down would otherwise tilt what is placed; only the heading is kept.
  // Other receivers pass on all three angles.
  if (receiver == PLAYER_REF) rot = {0, 0, rot[2]};
  const bool explosion = is_explosion(game, base);
  FormId last = 0;
  // Creation stops at the first failure, and references made by earlier rounds stay placed and
  // registered. `times` is at least 1 here, so on success `last` names a real reference.
  for (std::int32_t i = 0; i < times; ++i) {
    last = ZIZ_TRY(place_at_me(game, base, cell, pos, rot, each));
    // One action per reference: two explosions placed by one call queue two equal entries.
    if (explosion) game.pending_actions.emplace_back(ExplosionPlaced{base, pos, receiver});
    on_reference_created(game, last);
  }
  return CallValue::ref(last);
}

FormId placing_receiver(const ScriptCall& call) { return calling_ref(call).value_or(PLAYER_REF); }

CallResult place_at_me_function(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId base = ZIZ_TRY(arg_form(args, 0));
  return place_at_receiver(game, placing_receiver(call), base, count_argument(args, 1));
}

// A second argument is ignored here; the count is fixed at 1.
CallResult place_leveled_actor_at_me(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId base = ZIZ_TRY(arg_form(args, 0));
  return place_at_receiver(game, placing_receiver(call), base, 1);
}

CallResult place_at_reticle(Game& game, const ScriptCall&, CallArgs args) {
  const FormId base = ZIZ_TRY(arg_form(args, 0));
  const std::int32_t count = count_argument(args, 1);
  // The distance is the fourth argument; the third is not read.
  const Result<double> reach_arg = arg_number(args, 3);
  // NaN reaches as far as a missing distance.
  const float reach = !reach_arg || std::isnan(*reach_arg)
                          ? RETICLE_REACH
                          : static_cast<float>(std::clamp(*reach_arg, 1.0, static_cast<double>(RETICLE_REACH)));
  const Crosshair& aim = game.crosshair;
  // A hit exactly at the reach still counts: distance 100 passes with reach 100 and fails with 99.
  // This test comes before the count is looked at, so a call that hits nothing gives a null
  // reference even with a count past the bound.
  if (reach < aim.hit_distance || aim.kind == 0 || aim.kind == 2) {
    log::info(TARGET, fmt::format("PlaceAtReticle: the crosshair hits nothing within {}", reach),
              {{"base", form_label(game.data, base)}});
    return CallValue::ref(0);
  }
  const auto [times, each] = ZIZ_TRY(creations(game, base, count, "PlaceAtReticle"));
  if (!pay_for_references(game, static_cast<std::uint64_t>(times))) return CallValue::ref(0);
  const auto player = sim::ref_mut(game.sim, PLAYER_REF);
  if (!player) return world_error(player.error());
  const std::optional<FormId> cell = (*player)->cell;
  const std::array<float, 3> rot{0, 0, (*player)->rot[2]};
  std::array<float, 3> point{};
  // From origin {10, 20, 30} along {1, 0, 0} with a hit at 100 this gives {110, 20, 30}.
  for (std::size_t k = 0; k < 3; ++k) point[k] = aim.origin[k] + aim.direction[k] * aim.hit_distance;
  FormId last = 0;
  for (std::int32_t i = 0; i < times; ++i) {
    last = ZIZ_TRY(place_at_me(game, base, cell, point, rot, each));
    on_reference_created(game, last);
  }
  return CallValue::ref(last);
}

CallResult drop(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId item = ZIZ_TRY(arg_form(args, 0));
  const std::int32_t wanted = count_argument(args, 1);
  const auto held = sim::item_count(game.sim, actor, item);
  if (!held) return world_error(held.error());
  // Asking for more than is held is no error: with 1 held and 3 wanted, 1 is dropped.
  const std::int32_t amount = std::min(*held, wanted);
  if (amount < 1) return CallValue::num(0);
  const auto dropped = sim::drop_items(game.sim, actor, item, amount, sim::StackFilter{});
  if (!dropped) return world_error(dropped.error());
  // One event carries the whole amount, even if the drop makes several references, and it is
  // recorded before the handlers run.
  record_event(game, event::ItemsRemoved{actor, item, amount, false});
  // Registration comes first, so an OnDrop handler receives a reference whose inventory and
  // creation event are already settled.
  for (FormId reference : *dropped) {
    on_reference_created(game, reference);
    run_event_handler(game, "OnDrop", {ScriptValue::ref(actor), ScriptValue::ref(reference)}, actor);
  }
  return CallValue::num(0);
}

CallResult drop_me(Game& game, const ScriptCall& call, CallArgs) {
  if (!call.var_owner || call.var_owner->kind != OwnerKind::Item)
    return fail_text("DropMe outside the script of an inventory item");
  const InstanceOwner owner = *call.var_owner;
  const FormId container = owner.holder(), item = owner.item;
  const auto dropped = sim::drop_items(game.sim, container, item, 1, sim::StackFilter{});
  if (!dropped) return world_error(dropped.error());
  // If nothing was dropped, no removal is recorded, but the code below still clears the script's
  // variables when none is left and requests the stop.
  if (!dropped->empty()) {
    record_event(game, event::ItemsRemoved{container, item, 1, false});
    for (FormId reference : *dropped) on_reference_created(game, reference);
  }
  // The last one gone: its script's variables go with it.
  if (const auto left = sim::item_count(game.sim, container, item); !left || *left == 0) game.instances.erase(owner);
  // The stop is requested even if the holder has more of the item left.
  game.stop_requested = true;
  return CallValue::num(0);
}

constexpr std::array BINDINGS{
    FunctionBinding{0x1025, place_at_me_function}, FunctionBinding{0x11d1, place_leveled_actor_at_me},
    FunctionBinding{0x1263, place_at_reticle},     FunctionBinding{0x1057, drop},
    FunctionBinding{0x10a6, drop_me},
};

}  // namespace

// An inventory item is one reference holding the whole count; anything else
// is one reference per unit, so a count past the bound is refused whole.
Result<void> within_refs_per_place(const Game& game, FormId base, std::uint64_t count, std::string_view function) {
  if (count > static_cast<std::uint64_t>(MAX_REFS_PER_PLACE))
    return fail("{}: {} references of {} are more than one call places (at most {})", function, count,
                form_label(game.data, base), MAX_REFS_PER_PLACE);
  return {};
}

// The charge is counted in elements, so one reference is worth a full step: 300 references cost
// 300 steps.
bool pay_for_references(Game& game, std::uint64_t references) {
  return charge_work(game, references * script::ELEMENTS_PER_STEP);
}

// Rock with count 3 gives {3, 1}, and Stimpak with count 5 gives {1, 5}. An item skips the bound
// because its count adds no references. A negative count of anything else would turn into a huge
// unsigned one and be refused.
Result<std::pair<std::int32_t, std::int32_t>> creations(const Game& game, FormId base, std::int32_t count,
                                                        std::string_view function) {
  if (is_inventory_item(game, base)) return std::pair{1, count};
  ZIZ_TRY(within_refs_per_place(game, base, static_cast<std::uint64_t>(count), function));
  return std::pair{count, 1};
}

Result<FormId> place_at_me(Game& game, FormId base, std::optional<FormId> cell, std::array<float, 3> pos,
                           std::array<float, 3> rot, std::int32_t count) {
  // A clone has its own branch because the sim needs the source it was copied from, along with any
  // model path edited onto the clone. Only one level of cloning is followed, and a script on
  // either the clone or its source stops the placing before the world changes.
  if (auto clone = game.instance_parents.find(base); clone != game.instance_parents.end()) {
    const FormId source = clone->second;
    if (game.instance_parents.contains(source))
      return fail_text("placing a clone of a temporary clone is not supported yet");
    if (has_script(game, base) || has_script(game, source))
      return fail_text("placing a temporary scene base with an attached script is not supported yet");
    std::optional<std::string> model;
    if (const ScriptValue* path = game.field_edits.find(base, "MODL/"); path != nullptr && path->as_str() != nullptr)
      model = path->as_str()->text;
    const auto placed = sim::place_scene_copy(game.sim, base, sim::SceneSource{std::move(model), source}, cell, pos,
                                              rot, count);
    if (!placed) return fail_text(placed.error().message());
    return *placed;
  }
  const auto placed = sim::place_at(game.sim, base, cell, pos, rot, count);
  if (!placed) return fail_text(placed.error().message());
  return *placed;
}

void on_reference_created(Game& game, FormId reference) {
  const sim::RefState* state = game.sim.live_ref(reference);
  if (state == nullptr) return;
  // Taken before the steps below touch the reference, so the event reports what was created. A
  // reference without a cell is recorded with cell 0.
  const FormId base = state->base;
  const std::optional<FormId> cell = state->cell;
  const std::array<float, 3> pos = state->pos;

  const TemplateAnswer items = template_source(game, base, reference, TemplateAspect::Inventory);
  // Only a template that names another base needs the inventory rebuilt. If rebuilding fails, a
  // warning is logged and registration goes on.
  if (items.record != nullptr && items.base != base) {
    if (auto rebuilt = sim::regenerate_inventory(game.sim, reference, items.base); !rebuilt)
      log::warn(TARGET, fmt::format("created 0x{:08X}: the items of 0x{:08X}: {}", reference, items.base,
                                    rebuilt.error().message()));
  }
  (void)actor_leveled_pick(game, reference);

  // The event's two wide words carry the cell and the X and Y position, its
  // last word the Z position, each coordinate as its float bits.
  record_event(game, event::ReferenceCreated{
                         cell.value_or(0), reference, base,
                         std::uint64_t{std::bit_cast<std::uint32_t>(pos[0])} |
                             std::uint64_t{std::bit_cast<std::uint32_t>(pos[1])} << 32,
                         std::bit_cast<std::uint32_t>(pos[2])});

  // A scripted reference is queued here and returns, so that the check below cannot queue it
  // again. One without a script is queued only when an "onload" handler exists.
  if (reference_script(game, reference)) {
    game.scripted_refs.insert(reference);
    queue_on_load(game, reference);
    return;
  }
  if (has_event_handler(game, "onload")) queue_on_load(game, reference);
}

FunctionFamily reference_creation_functions() { return BINDINGS; }

}  // namespace ziz::game
