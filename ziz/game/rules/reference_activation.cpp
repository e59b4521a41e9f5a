/*
 * Carries out the activation of a reference by an actor. activate_reference asks the
 * pre-activation handlers, raises OnActivate and turns away destroyed targets, then runs the
 * target's own script block or goes on to default_activation. That one opens a fallen actor's
 * inventory or lets the simulated world act, then applies the game's side of the outcome: events,
 * experience, teleports and items. Linked children are queued with a due time, not activated on
 * the spot. The pending activation in Game marks a repeat, which skips both the OnActivate event
 * and the default action.
 */
#include "ziz/game/rules/reference_activation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/ai/followers.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/ai/ownership.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/settings.hpp"
#include "ziz/game/rules/cells.hpp"
#include "ziz/game/rules/experience.hpp"
#include "ziz/game/rules/group_requests.hpp"
#include "ziz/game/rules/magic_items.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/runs/retained_filters.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/activate.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

namespace act = sim::activation;

constexpr std::string_view PRE_SCRIPTED_ACTIVATE = "ShowOff:OnPreScriptedActivate";
constexpr std::string_view ON_ACTIVATE = "OnActivate";
constexpr std::string_view RESPEC_SCRIPT = "VCG04ActivatorScript";
constexpr std::uint16_t STAT_MINES_DISARMED = 11;

// Exactly four characters are read, so the argument must have at least that many.
snap::Signature sig(std::string_view four) {
  snap::Signature out{};
  for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(four[i]);
  return out;
}

// A form missing from record_types matches no type, whatever the list holds.
bool has_signature(const Game& game, FormId form, std::initializer_list<std::string_view> types) {
  auto it = game.data.record_types.find(form);
  if (it == game.data.record_types.end()) return false;
  return std::ranges::any_of(types, [&](std::string_view t) { return it->second == sig(t); });
}

JsonValue result_only(const char* result) { return JsonObject{JsonMember{"result", result}}; }


// The "ShowOff:OnPreScriptedActivate" handlers: whether the activation may
// go on. Every handler runs and sees the verdict so far; only a value a
// handler set forbids, since a body that sets none also ends with 0.
bool pre_activation_allows(Game& game, FormId actor, FormId target, ActivateMode mode) {
  const std::string key = ascii_lowercase(PRE_SCRIPTED_ACTIVATE);
  // Copies, because a handler may add or remove handlers while the loop runs and pointers from the
  // lookup could then go stale.
  std::vector<EventHandler> copies;
  for (const EventHandler* h : event_handlers_of(game, key)) copies.push_back(*h);
  if (copies.empty()) return true;
  // Higher priority runs first, and equal priorities run by ascending serial. Priorities 1, 5, 5
  // with serials 0, 2, 1 run as serials 1, 2, 0.
  std::ranges::stable_sort(copies, [](const EventHandler& a, const EventHandler& b) {
    if (a.priority != b.priority) return a.priority > b.priority;
    return a.serial < b.serial;
  });

  bool allowed = true;
  const RetainedFilters retained(game, copies);
  game.current_event_names.emplace_back(PRE_SCRIPTED_ACTIVATE);
  // The handlers start with an empty pending activation, and the saved one is put back after the
  // loop whatever they leave behind. There is no return in between; one added there would have to
  // restore this and pop the event name too.
  const PendingActivation saved = std::exchange(game.pending_activation, PendingActivation{});
  const std::string label = fmt::format("event handler for {}", PRE_SCRIPTED_ACTIVATE);
  const RunContext context{target, actor, std::nullopt};
  const script::CallReceiver on{script::CallReceiver::Ref{target}};
  for (const EventHandler& h : copies) {
    // A handler an earlier one removed does not run.
    if (!still_registered(game, h)) continue;
    // Built anew for each handler, since the last argument is the verdict so far and an earlier
    // handler may have changed it.
    std::vector<ScriptValue> args{ScriptValue::ref(actor), ScriptValue::num(mode == ActivateMode::RunBlocks ? 1 : 0),
                                  ScriptValue::num(allowed ? 1 : 0)};
    if (!event_filters_match(game, h, args, target)) continue;
    const auto run = call_function_nested(game, h.callable, on, std::move(args), std::nullopt, {context, {}});
    if (!run) {
      // A handler that fails is reported and has no say in the verdict; the remaining ones still
      // run.
      report_script_error(game, label, run.error());
      continue;
    }
    // A refusal is final: nothing sets allowed back to true, so later handlers can see it but not
    // lift it.
    if (const auto* n = run->as_num(); n != nullptr && n->value == 0 && game.last_call_set_value) allowed = false;
  }
  game.pending_activation = saved;
  game.current_event_names.pop_back();
  return allowed;
}

// A target without a script, or whose script has no compiled form, counts as having no block, so
// activating it in RunBlocks mode goes on to the default action.
bool has_on_activate_block(const Game& game, FormId target) {
  const std::optional<FormId> script = reference_script(game, target);
  const snap::CompiledScript* compiled = script ? script_by_id(game.data, *script) : nullptr;
  return compiled != nullptr && std::ranges::any_of(compiled->body.blocks, [](const auto& b) {
           return b.event == BLOCK_ON_ACTIVATE;
         });
}

// The setting and its fallback for a picked lock of the level; none above 100.
std::optional<std::pair<std::string_view, double>> pick_lock_reward(std::uint8_t level) {
  if (level == 0) return std::pair{std::string_view("iXPRewardPickLockVeryEasy"), 20.0};
  // Each bound belongs to the lower tier: level 25 still pays the Easy reward, 26 the Average one.
  if (level <= 25) return std::pair{std::string_view("iXPRewardPickLockEasy"), 30.0};
  if (level <= 50) return std::pair{std::string_view("iXPRewardPickLockAverage"), 40.0};
  if (level <= 75) return std::pair{std::string_view("iXPRewardPickLockHard"), 50.0};
  if (level <= 100) return std::pair{std::string_view("iXPRewardPickLockVeryHard"), 60.0};
  return std::nullopt;
}

void award_pick_lock(Game& game, FormId target) {
  // A door without a lock of its own is guarded by the lock of the door it
  // leads to, which is the lock that was picked.
  const std::optional<sim::RefLock> lock = sim::ref_lock(game.sim, sim::lock_holder(game.sim, target));
  if (!lock) return;
  const auto reward = pick_lock_reward(lock->level);
  if (!reward) return;
  // The multiplier is applied before rounding, and std::round takes halves away from zero: 30
  // times 1.25 is 37.5, which awards 38.
  const double amount = setting_or(game, reward->first, reward->second) * static_cast<double>(game.pick_lock_xp_mult);
  (void)award_xp(game, XpReason::PickedLock, std::round(amount));
}

// Looting the fallen and opening ash piles: the world does not know them.
std::optional<sim::Activation> inventory_case(Game& game, FormId target, const std::optional<FormId>& base) {
  const ActorEntry* entry = actor_entry(game, target);
  if (entry == nullptr) return std::nullopt;
  // Tested before the base form, which a pile does not need here. The container opened is the
  // stored source, not the pile itself.
  if (entry->ash_pile_source && ref_is_enabled(game, target)) {
    log::info("ziz_game::activation", fmt::format("activate: the pile 0x{:08X} opens the inventory of 0x{:08X}",
                                                  target, *entry->ash_pile_source));
    return sim::Activation{std::nullopt, std::nullopt, act::OpenedContainer{*entry->ash_pile_source}};
  }
  if (!base) return std::nullopt;
  // Dead, or knocked out with pushed set and not yet rising. An actor already getting up is left
  // to the world's activation.
  const bool down = entry->dead || (entry->knocked_out && !entry->knocked_out->rising && entry->knocked_out->pushed);
  if (!down || !has_signature(game, *base, {"CREA", "LVLC", "LVLN", "NPC_"}) || !ref_is_enabled(game, target))
    return std::nullopt;
  std::optional<FormId> script;
  if (const snap::BaseRecord* rec = sim::base_record(*game.sim.sim, *base)) script = rec->form_ref;
  return sim::Activation{std::nullopt, script, act::OpenedContainer{target}};
}

// An outcome that cannot be written as text gives an empty string, so the event is still recorded
// and the activation does not fail over it.
std::string outcome_text(const JsonValue& outcome) {
  Result<std::string> text = to_json_text(outcome);
  return text ? std::move(*text) : std::string();
}

// The cells around the destination are attached before the followers are brought along. origin
// describes the place the player left, not the one the player has reached.
void player_through_door(Game& game, FormId door, const act::Teleported& t, const FollowOrigin& origin) {
  note_door_entry(game, door, t.cell);
  attach_cells_around(game, t.cell);
  const std::vector<FormId> moved = bring_followers(game, origin);
  if (!moved.empty())
    log::info("ziz_game::activation",
              fmt::format("script: {} teammate(s) or follower(s) come along through the door", moved.size()));
}

void disarmed_by_player(Game& game, const act::Disarmed& d) {
  // The statistic and the experience are given whether or not the mine is then picked up.
  add_misc_stat(game, STAT_MINES_DISARMED, 1);
  (void)award_xp(game, XpReason::DisarmedMine, setting_or(game, "iMineDisarmExperience", 5));
  if (!game.tweaks.bDisarmingMinesPicksThemUp || !d.placed) return;
  // Goes straight to the world and not through activate_reference, so no activation handlers are
  // asked again. A failure is only logged, because the disarming itself has already happened.
  const sim::SimResult<sim::Activation> picked = sim::activate_ref(game.sim, PLAYER_REF, *d.placed, true);
  if (picked)
    log::info("ziz_game::activation", fmt::format("mines: disarmed 0x{:08X} picked up (tweak)", *d.placed));
  else
    log::info("ziz_game::activation", fmt::format("mines: disarmed 0x{:08X} not picked up: {}", *d.placed,
                                                  picked.error().message()));
}

}  // namespace

// The destroyed mark blocks only bases of the four listed types. For other types, or when no base
// form is found, this is false and the activation goes on.
bool target_destroyed(const Game& game, FormId target) {
  const ActorEntry* entry = actor_entry(game, target);
  if (entry == nullptr || !entry->destroyed) return false;
  const std::optional<FormId> base = resolve_form_id(game, target);
  return base && has_signature(game, *base, {"ACTI", "TERM", "TACT", "DOOR"});
}

Result<JsonValue> activate_reference(Game& game, FormId actor, FormId target, ActivateMode mode) {
  const PendingActivation& pending = game.pending_activation;
  // A repeat is a Default activation of the very actor and target that are pending; RunBlocks is
  // never one.
  const bool repeat = mode == ActivateMode::Default && pending.state != PendingActivation::EMPTY &&
                      pending.actor == actor && pending.target == target;

  // A refusal ends the call before OnActivate is raised and before the last activator is written.
  if (!pre_activation_allows(game, actor, target, mode)) return result_only("prevented");
  if (!repeat)
    (void)run_event_handler(game, ON_ACTIVATE, {ScriptValue::ref(target), ScriptValue::ref(actor)}, false, 0);
  // Checked after the OnActivate handlers, so one that destroys the target stops the activation
  // here. A target destroyed earlier still raises the event but does not get a new last activator.
  if (target_destroyed(game, target)) return result_only("destroyed");
  game.last_activators.insert_or_assign(target, actor);

  if (game.tweaks.bDisableCharacterRespec) {
    const std::optional<FormId> respec = form_by_editor_id(game.data, RESPEC_SCRIPT);
    // The test that respec was found is needed: without it, a target that has no script would
    // compare equal to the empty optional and be skipped.
    if (respec && reference_script(game, target) == respec) {
      log::info("ziz_game::activation",
                fmt::format("respec: 0x{:08X}'s offer to remake the character skipped (tweak)", target));
      return result_only("respec skipped");
    }
  }

  if (repeat) {
    // The world is not asked on a repeat. The state is marked, the event is recorded without an
    // outcome text, and the children are queued as in a default activation.
    game.pending_activation.state = 1;
    record_event(game, event::ReferenceActivated{std::nullopt, target, actor});
    queue_activate_children(game, target);
    return result_only("npc door");
  }
  // When the block runs, the default action is not performed here; the result only tells whether
  // the script ran.
  if (mode == ActivateMode::RunBlocks && has_on_activate_block(game, target)) {
    const bool ran = run_ref_block(game, target, BLOCK_ON_ACTIVATE, BlockArg::ref(actor), true, actor);
    return JsonValue(JsonObject{JsonMember{"result", "script"}, JsonMember{"ran", ran}});
  }
  return default_activation(game, actor, target);
}

Result<JsonValue> default_activation(Game& game, FormId actor, FormId target) {
  const std::optional<FormId> base = resolve_form_id(game, target);
  FollowOrigin origin;  // no live player: only teammates come along
  // Read before activate_ref, which can move the player to another cell, so that origin keeps the
  // place the player left.
  if (const sim::RefState* player = game.sim.live_ref(PLAYER_REF)) {
    origin.kind = player->cell ? 1 : 0;
    origin.cell = player->cell.value_or(0);
    origin.x = player->pos[0];
    origin.y = player->pos[1];
  }

  // The world is asked only when this finds nothing. If the world then reports an error, the call
  // ends before any event or last activation is recorded.
  std::optional<sim::Activation> found = inventory_case(game, target, base);
  if (!found) {
    sim::SimResult<sim::Activation> world = sim::activate_ref(game.sim, actor, target, false);
    if (!world) return fail_text(world.error().message());
    found = std::move(*world);
  }
  const sim::Activation& outcome = *found;
  const JsonValue json = game_json_value(outcome);

  // The reward goes to the player alone, and a multiplier of 0, below 0 or NaN switches it off.
  if (actor == PLAYER_REF && outcome.unlocked_with && game.pick_lock_xp_mult > 0) award_pick_lock(game, target);
  record_last_activation(game, actor, target);
  if (actor == PLAYER_REF) {
    // The player is listed at most once by this code, however many activations happen before the
    // list is emptied.
    if (std::ranges::find(game.activating_actors, PLAYER_REF) == game.activating_actors.end())
      game.activating_actors.push_back(PLAYER_REF);
    if (const auto* talk = std::get_if<act::Talk>(&outcome.result)) game.talk_requests.push_back(talk->actor);
  }
  // Recorded ahead of the follow-up work, so in the log the activation stands before the children
  // and items it leads to.
  record_event(game, event::ReferenceActivated{outcome_text(json), target, actor});

  if (std::holds_alternative<act::Activated>(outcome.result)) {
    std::uint32_t& count = game.activation_counts[target];
    // Stops at the largest 32-bit value instead of wrapping round to 0.
    if (count < std::numeric_limits<std::uint32_t>::max()) ++count;
    drink_water(game, actor, target);
    if (base && has_signature(game, *base, {"ACTI"}) && !game.data.unanimated_activators.contains(*base)) {
      const sim::RefState* live = game.sim.live_ref(target);
      // The animation moves away from the current state: an open reference closes, a closed one
      // opens. A reference with no live state is taken as closed.
      const bool open = live == nullptr || !live->open;
      // An error here leaves the recorded event and the raised count in place, so a caller must
      // not read it as nothing having happened. The children are not queued in that case.
      if (Result<bool> toggled = play_open_close_anim(game, target, open); !toggled)
        return std::unexpected(std::move(toggled.error()));
    }
  }
  // Reached for every kind of outcome, not just for Activated.
  queue_activate_children(game, target);

  if (const auto* t = std::get_if<act::Teleported>(&outcome.result)) {
    // Only the player brings followers along; for another actor the new cell and position are
    // simply noted.
    if (actor != PLAYER_REF) note_reference_moved(game, actor, t->cell, t->pos);
    else player_through_door(game, target, *t, origin);
  } else if (const auto* p = std::get_if<act::PickedUp>(&outcome.result)) {
    record_event(game, event::ItemsAdded{actor, p->item, p->count, false});
    on_item_added(game, actor, p->item, {}, target);
  } else if (const auto* d = std::get_if<act::Disarmed>(&outcome.result); d != nullptr && actor == PLAYER_REF) {
    disarmed_by_player(game, *d);
  }
  return json;
}

// Nothing is activated here. Each child gets a log entry and a place in due_children, and a
// reference without children is left alone.
void queue_activate_children(Game& game, FormId reference) {
  const auto& children = game.sim.world_data->activate_children;
  auto it = children.find(reference);
  if (it == children.end()) return;
  for (const snap::ActivateChild& child : it->second) {
    // The event carries the delay as the data has it, while the due time uses the adjusted one.
    record_event(game, event::ActivationScheduled{reference, child.ref, child.delay});
    // A NaN delay counts as none too, so that the child still comes due.
    const double delay = child.delay > 0 ? static_cast<double>(child.delay) : 0.0;
    // The due time is absolute: at game time 100 a delay of 2.5 comes due at 102.5, and a delay of
    // -1 at 100.
    game.due_children.push_back(DueChild{delay + game.time, reference, child.ref});
  }
}

namespace {
constexpr std::uint8_t ENTRY_POINT_WATER_RADS = 26;
}

// Called for every Activated outcome, so a source whose base is not a water object simply returns.
void drink_water(Game& game, FormId drinker, FormId source) {
  const std::optional<FormId> base = resolve_form_id(game, source);
  if (!base) return;
  auto water = game.data.water_objects.find(*base);
  if (water == game.data.water_objects.end()) return;
  const FormId water_type = water->second;
  // Set before the effect is looked up, so the player's drink time is updated even when the water
  // has no effect.
  if (drinker == PLAYER_REF) game.last_drink_time = game.time;

  // Starting from 1.0 makes the result a factor: with no perk acting it stays 1.0 and changes
  // nothing.
  const PerkValue rads = perk_entry_point_value(game, drinker, ENTRY_POINT_WATER_RADS, {}, std::nullopt, 1.0);
  if (!rads.steps.empty()) {
    // A perk that acts in several steps is named once in the log line, at the place of its first
    // step.
    std::vector<FormId> perks;
    for (const auto& [value, perk] : rads.steps)
      if (std::ranges::find(perks, perk) == perks.end()) perks.push_back(perk);
    std::string labels;
    for (FormId perk : perks) {
      if (!labels.empty()) labels += ", ";
      labels += form_label(game.data, perk);
    }
    log::info("ziz_game::game",
              fmt::format("perks: drinking from 0x{:08X}: rads x {:.4f} ({})", source, rads.value, labels));
  }
  const std::optional<FormId> effect = water_form_effect(game, water_type);
  if (!effect) {
    log::info("ziz_game::game",
              fmt::format("drink: 0x{:08X}'s water 0x{:08X} has no actor effect", source, water_type));
    return;
  }
  MagicItemOptions options;
  // A negative or NaN factor becomes 0, so the multiplier passed on is never below 0: -0.5 gives
  // 0, while 0.5 stays 0.5.
  options.negative_rad_level_mult = std::isnan(rads.value) ? 0.0 : std::fmax(rads.value, 0.0);
  (void)apply_magic_item(game, {.item = *effect, .caster = drinker, .target = drinker}, false, options);
}

}  // namespace ziz::game
