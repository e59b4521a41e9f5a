/*
 * Turns a validated snapshot into a running game: a fresh game is built first, then the saved
 * state is laid over it field by field. Plain fields are copied, while derived tables are rebuilt
 * right after the fields they are computed from, so the order of the statements matters. Repairs
 * that read the restored state come near the end. A failing step returns its error, and the local
 * game is dropped with it.
 */
#include "ziz/game/session/load.hpp"

#include "ziz/base/result.hpp"
#include "ziz/game/actors/positions.hpp"
#include "ziz/game/ai/load_ops.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/ai/shared_ops.hpp"
#include "ziz/game/functions/securitron_faces.hpp"
#include "ziz/game/session/new_game.hpp"
#include "ziz/game/session/validate.hpp"
#include "ziz/sim/world/enable.hpp"

namespace ziz::game {

namespace {

// A saved list of (key, value) pairs as an ordered map: the last entry of
// equal keys wins.
template <class K, class V>
std::map<K, V> map_from_list(const std::vector<std::pair<K, V>>& list) {
  std::map<K, V> out;
  for (const auto& [k, v] : list) out.insert_or_assign(k, v);
  return out;
}

}  // namespace

Result<Game> load_game(const snap::GameData& data, sim::World world, const GameConfig& config,
                       const GameSnapshot& s, const sim::PlacedActors* placed_actors) {
  // Checked before anything is built, so a rejected snapshot costs no new game.
  ZIZ_TRY(validate_snapshot(s));
  // The placed actors' bases are settled for the new game and again once the
  // state is in: one pass over the placed references, or none when the
  // caller found them, serves both.
  sim::PlacedActors found;
  // Must come before the world is moved into the new game. `found` is declared in this scope
  // because `actors` may refer to it until the placed references are settled again below.
  const sim::PlacedActors& actors = sim::placed_actors_of(*world.world_data, placed_actors, found);
  Game game = new_game(data, std::move(world), config, &actors);
  ZIZ_TRY(check_retired_scene_bases(game, s));

  game.retired_scene_bases = s.retired_scene_bases;
  // Only a starting value: restoring the form instances further down can raise it.
  game.clone_sequence_floor = s.clone_sequence_floor.value_or(0);
  game.arrays.strings = s.ext.strings;
  game.arrays.arrays = s.ext.arrays;
  game.arrays.next = s.ext.next;
  game.arrays.jip = s.ext.jip;
  ZIZ_TRY(restore_lambdas(game, s.lambdas));
  game.nx = s.nx;
  game.quests = s.quests;
  game.instances = map_from_list(s.instances);
  // Needs the saved quests in place, or every quest that starts with the game would look new to
  // the save.
  start_quests_new_to_save(game);
  game.extra = s.extra;
  // Reads the furniture entries of `extra` and then clears them, so it has to follow that copy.
  rebuild_furniture_users(game);
  game.player = s.player;
  set_leveled_player_level(game);
  game.form_lists = s.form_lists;
  game.loaded_cells = s.loaded_cells;
  game.moved = s.moved;
  game.menu = s.menu;
  game.loading = s.loading;
  game.message_box = s.message_box;
  game.boxes = s.boxes;
  game.queued = s.queued;
  repair_message_serials(game);
  game.speech = s.speech;
  game.planted = s.planted;
  restore_planted_marks(game);
  game.said = s.said;
  rebuild_said_counts(game);
  game.script_worn = s.script_worn;
  game.coop_checked = s.coop_checked;
  game.coop_presence = s.coop_presence;
  game.coop_checkpoint_gear = s.coop_checkpoint_gear;
  // Without the marker in the save, the saved days are ignored and the new game's own value stays.
  if (s.said_day_days_clock) game.said_day = s.said_day;
  game.dialogue = s.dialogue;
  game.frame = s.frame;
  game.time = s.time;
  game.pending_onload = PendingOnLoad(s.pending_onload);
  game.restored_onload = PendingOnLoad(s.restored_onload);
  game.forms = s.forms;
  // The second settling of the placed actors, now with the saved references and forms restored.
  placed_refs_of(game, true, actors);
  game.effects = s.effects;
  // Zero is never kept as the next effect number; a save holding 0 continues from 1.
  game.next_effect = s.next_effect == 0 ? 1 : s.next_effect;
  game.image_modifiers = s.image_modifiers;
  game.locks = s.locks;
  game.terminals = s.terminals;
  game.terminal_retries = s.terminal_retries;
  game.terminal_locks = s.terminal_locks;
  game.pipboy_radio_on = s.pipboy_radio_on;
  game.pipboy_station = s.pipboy_station;
  game.npc_radios = s.npc_radios;
  game.weather_shown = s.weather_shown;
  game.raining = s.raining;
  game.weather_percent.reset();
  game.weather_class.reset();
  game.grudges = map_from_list(s.grudges);
  game.forgiven = s.forgiven;
  game.nav_switches = s.nav_switches;
  game.due_children = s.due_children;
  game.menu_under = s.menu_under;
  game.tutorial = s.tutorial;
  game.say_to_unsaid = s.say_to_unsaid;
  game.queued_ref_events = s.queued_ref_events;
  game.door_open_seen = s.door_open_seen;
  restore_form_instances(game, s.form_instances);
  replace_object_anim_groups(game, s.object_groups);
  // Emptied first, so that no entry the new game made remains among the saved ones.
  game.extra_misc_stats.clear();
  game.extra_misc_stats.insert(s.extra_misc_stats.begin(), s.extra_misc_stats.end());
  game.jip10 = s.jip10;
  game.awareness.clear();
  // The second member starts empty; the scripted targets are filled in two statements below, which
  // need both this table and `forced_combat`.
  for (const auto& [actor, a] : s.awareness) game.awareness.emplace(actor, Awareness{a, {}});
  game.forced_combat = s.forced_combat;
  rebuild_scripted_targets(game, s.scripted_combat);
  // A save that lacks the set of fighters has it worked out from the rest of the snapshot.
  game.fighting = s.fighting ? *s.fighting : rebuild_after_load(s);
  auto coop = sort_coop_players(s.coop);
  if (!coop) return fail_text(check_coop_slots(coop.error()));
  game.coop = std::move(*coop);
  for (const auto& [actor, face] : s.securitron_faces) set_securitron_expression(game, actor, face);
  // A fade that was under way when the game was saved completes now.
  for (const auto& [moved, move] : s.fade_moves) ziz::ignore(move_reference_to(game, moved, move.marker, move.offset),
      "a faded reference whose marker is gone stays where it was saved");
  // Runs after the fade moves, so a reference named in both lists is moved first and then
  // disabled.
  for (FormId ref : s.fading_out) ziz::ignore(sim::set_enabled(game.sim, ref, false),
                                              "a faded reference the world no longer holds needs no disable");
  // Has to follow the copy of `restored_onload`, which would otherwise overwrite the runs queued
  // here.
  repair_loaded_game(game, s.template_onloads_run);
  // Set last, so the generator resumes at the saved position whatever the steps above drew from
  // it.
  game.rng.set_word_pos(ZIZ_TRY(read_rng_word_pos(s.rng_word_pos)));
  return game;
}

}  // namespace ziz::game
