#include "ziz/game/session/save.hpp"

#include <set>

#include "ziz/base/log.hpp"
#include "ziz/game/session/save_refs.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/pp/pp_state.hpp"
#include "ziz/game/json/code.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/session/validate.hpp"
#include "ziz/sim/world/state_taking.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// An entry that differs from a fresh one in anything it saves: an actor
// left Alert or in Combat (and since when) loads as it was, not Normal.
bool worth_saving(const AwarenessEntry& a) { return !(a == AwarenessEntry{}); }

ExtenderState extender_state(const Game& game) {
  const script::ArrayStore& store = game.arrays;
  ExtenderState ext;
  ext.strings = store.strings;
  ext.arrays = store.arrays;
  ext.next = store.next;
  ext.jip = store.jip;
  // The AX variables are not saved: the arrays they hold lose those holds in
  // the saved store, and one held by nothing else is not saved at all.
  if (const PpState& pp = pp_state(game); !pp.ax_variables.empty()) {
    script::ArrayStore saved;
    saved.arrays = std::move(ext.arrays);
    for (const auto& [key, variable] : pp.ax_variables)
      for (const std::optional<script::ScriptValue>& entry : variable.entries)
        if (entry) script::release_value(saved, *entry);
    ext.arrays = std::move(saved.arrays);
  }
  // Iteration positions last only while the game runs.
  ext.jip.refmap_cursors.clear();
  ext.jip.strmap_cursors.clear();
  return ext;
}

std::string_view choose_format(bool retired, bool lambdas) {
  if (retired) return lambdas ? GAME_STATE_FORMAT_RETIRED_LAMBDAS : GAME_STATE_FORMAT_RETIRED;
  return lambdas ? GAME_STATE_FORMAT_LAMBDAS : GAME_STATE_FORMAT;
}

}  // namespace

namespace {

// The doors whose live open state differs from the one the game last saw,
// read before a taking save moves the states out.
std::map<FormId, bool> doors_seen_changed(const Game& game) {
  std::map<FormId, bool> out;
  for (const auto& [id, seen] : game.door_open_seen) {
    const sim::RefState* live = game.sim.live_ref(id);
    if (live != nullptr && live->open != seen) out.emplace_hint(out.end(), id, seen);
  }
  return out;
}

}  // namespace

// Past the world's saved state it reads no live reference state, which a
// taking leaves none of.
GameSnapshot snapshot_game_with(const Game& game, const std::function<sim::SimState()>& world_state) {
  std::map<FormId, bool> doors_seen = doors_seen_changed(game);
  GameSnapshot s;
  s.sim = world_state();

  // Temporary reference copies last only as long as the game that made them.
  std::map<FormId, FormId> dropped;
  for (const auto& [id, copy] : game.temp_ref_copies)
    if (auto it = s.sim.refs.find(id); it != s.sim.refs.end()) dropped.emplace(id, it->second.base);
  // One pass over the saved states, however many copies there are.
  if (!dropped.empty()) s.sim.refs.erase_if([&](const auto& e) { return dropped.contains(e.first); });

  s.forms = game.forms;
  for (const auto& [id, owner] : game.owner_overrides) {
    if (auto it = s.sim.refs.find(id); it != s.sim.refs.end()) it->second.extra.owner = owner;
    else if (owner) s.forms.cell_owners.insert_or_assign(id, *owner);
    else s.forms.cell_owners.erase(id);
  }
  // A temporary owner lasts only as long as the game that gave it.
  for (const auto& [id, prior] : game.prior_ownership) {
    const std::optional<FormId> owner = prior.kind == 1 ? std::optional(prior.owner) : std::nullopt;
    if (auto it = s.sim.refs.find(id); it != s.sim.refs.end()) it->second.extra.owner = owner;
    else if (owner) s.forms.cell_owners.insert_or_assign(id, *owner);
    else s.forms.cell_owners.erase(id);
  }

  std::set<FormId> dropped_bases;
  for (const auto& [id, base] : dropped) dropped_bases.insert(base);
  // A base retired by an earlier save stays retired while a deleted created
  // reference still names it: without its provenance the next save could
  // not keep that reference, and its identity could be handed out again.
  std::set<FormId> deleted_bases;
  for (const auto& [id, base] : s.sim.deleted_created) deleted_bases.insert(base);
  for (const auto& [alias, desc] : game.retired_scene_bases)
    if (dropped_bases.contains(alias) || deleted_bases.contains(alias)) s.retired_scene_bases.emplace(alias, desc);
  for (FormId base : dropped_bases) {
    auto it = game.sim.scene_copies.find(base);
    if (it == game.sim.scene_copies.end()) continue;
    SceneDescriptor d;
    d.original = it->second.base;
    if (auto kind = game.data.record_types.find(d.original); kind != game.data.record_types.end())
      d.kind = kind->second;
    d.model_override = it->second.name;
    s.retired_scene_bases.insert_or_assign(base, std::move(d));
  }
  if (!s.retired_scene_bases.empty()) s.clone_sequence_floor = game.clone_sequence_floor;
  s.format = choose_format(!s.retired_scene_bases.empty(), !game.lambdas.empty());

  s.ext = extender_state(game);
  s.lambdas.reserve(game.lambdas.size());
  for (const LambdaEntry& e : game.lambdas) s.lambdas.push_back(SavedLambda{e.handle, e.unit, *e.expr, e.owner});
  for (const auto& [id, vars] : game.nx)
    if (!dropped.contains(id)) s.nx.emplace(id, vars);

  s.quests = game.quests;
  for (const auto& [id, entry] : game.extra) s.extra.emplace(id, entry.saved_part());
  s.player = game.player;
  s.form_lists = game.form_lists;
  s.loaded_cells = game.loaded_cells;
  s.moved = game.moved;
  s.menu = game.menu;
  s.loading = game.loading;
  s.message_box = game.message_box;
  s.boxes = game.boxes;
  s.queued = game.queued;
  s.speech = game.speech;
  s.planted = game.planted;
  s.said = game.said;
  s.said_day = game.said_day;
  s.dialogue = game.dialogue;
  s.frame = game.frame;
  s.time = game.time;
  s.pending_onload = game.pending_onload.refs();
  s.restored_onload = game.restored_onload.refs();
  s.effects = game.effects;
  s.next_effect = game.next_effect;
  s.image_modifiers = game.image_modifiers;
  s.locks = game.locks;
  s.terminals = game.terminals;
  s.terminal_locks = game.terminal_locks;
  s.terminal_retries = game.terminal_retries;
  s.pipboy_radio_on = game.pipboy_radio_on;
  s.pipboy_station = game.pipboy_station;
  s.npc_radios = game.npc_radios;
  s.weather_shown = game.weather_shown;
  s.raining = game.raining;
  s.forgiven = game.forgiven;
  s.nav_switches = game.nav_switches;
  s.securitron_faces = game.securitron_faces;
  s.fade_moves = game.fade_moves;
  // A fade-out under way is saved as done, as a load completes it: the game
  // loaded from this save then saves what this save holds.
  for (const auto& [id, deadline] : game.fading_out) {
    if (auto it = s.sim.refs.find(id); it != s.sim.refs.end()) it->second.enabled = false;
    else s.fading_out.insert(id);
  }
  s.coop = game.coop;
  for (CoopPartner& p : s.coop) p.extra = p.extra.saved_part();
  s.due_children = game.due_children;
  s.menu_under = game.menu_under;
  s.tutorial = game.tutorial;
  s.say_to_unsaid = game.say_to_unsaid;
  s.queued_ref_events = game.queued_ref_events;
  s.forced_combat = game.forced_combat;
  s.object_groups = game.object_groups;
  s.jip10 = game.jip10;
  s.script_worn = game.script_worn;
  s.coop_checked = game.coop_checked;
  s.coop_presence = game.coop_presence;
  s.coop_checkpoint_gear = game.coop_checkpoint_gear;

  s.instances.assign(game.instances.begin(), game.instances.end());
  s.grudges.assign(game.grudges.begin(), game.grudges.end());
  s.form_instances.assign(game.form_instances.begin(), game.form_instances.end());

  s.rng_word_pos = to_decimal(game.rng.word_pos());

  s.door_open_seen = std::move(doors_seen);

  for (const auto& [actor, a] : game.awareness)
    if (worth_saving(a)) s.awareness.emplace(actor, static_cast<const AwarenessEntry&>(a));
  if (!game.forced_combat.empty()) {
    FormPairSet pairs;
    for (const auto& [actor, a] : game.awareness)
      for (FormId target : a.scripted_targets) pairs.emplace(actor, target);
    s.scripted_combat = std::move(pairs);
  }
  s.fighting = game.fighting;
  s.extra_misc_stats.insert(game.extra_misc_stats.begin(), game.extra_misc_stats.end());

  s.said_day_days_clock = true;
  s.template_onloads_run = true;
  return s;
}

Result<GameSnapshot> checked_save(const Game& game, GameSnapshot s) {
  auto refuse = [](FormId ref, FormId base) {
    return fail("saving reference {} of temporary cloned base {} is not supported yet", hex_id(ref), hex_id(base));
  };
  // Most games hold no temporary clone: the walk over every saved state is
  // then spared.
  if (has_temporary_clone_bases(game)) {
    for (const auto& [id, state] : s.sim.refs)
      if (save_ref_lookup(game, s.sim.refs, s.retired_scene_bases, id, state.base) == SaveRefAnswer::Refuse)
        return refuse(id, state.base);
    for (const auto& [id, base] : s.sim.deleted_created)
      if (save_ref_lookup(game, s.sim.refs, s.retired_scene_bases, id, base) == SaveRefAnswer::Refuse)
        return refuse(id, base);
  }
  // A lambda whose code nests deeper than the file can hold (the decoder
  // takes deeper code than the file's reader) is left out: the save and the
  // rest of the game go on, and calling its handle later finds no lambda.
  std::erase_if(s.lambdas, [](const SavedLambda& l) {
    auto fits = check_lambda_code(l.lambda);
    if (fits) return false;
    log::warn("ziz_game::lambda_left_out", "save: a lambda whose code the file cannot hold is left out",
              {{"unit", l.unit}, {"handle", l.handle.value_or(0)}, {"reason", fits.error().message}});
    return true;
  });
  s.format = choose_format(!s.retired_scene_bases.empty(), !s.lambdas.empty());
  ZIZ_TRY(validate_snapshot(s));
  ZIZ_TRY(check_retired_scene_bases(game, s));

  bool session_edits = !game.combat_style_edits.empty() || !game.combat_style_copies.empty();
  for (auto it = game.instance_parents.begin(); !session_edits && it != game.instance_parents.end(); ++it)
    session_edits = combat_style_source(game, it->first).defined;
  if (session_edits)
    log::warn("ziz_game::combat_style_session",
              "save: combat-style edits and temporary copies are session-only; loading resets them and uses "
              "authored fallback styles");
  return s;
}

Result<GameSnapshot> save_game_taking_refs(Game& game) {
  return checked_save(game, snapshot_game_with(game, [&game] { return sim::take_snapshot_world(game.sim); }));
}

}  // namespace ziz::game
