/*
 * Turns a GameSnapshot into JSON by pairing each key with the member it comes from and the codec
 * that writes that member. The struct holds no code of its own, as Fields works from the list. Rec
 * hands a nested record on to the Shape of that record's type, so "sim" goes to
 * Shape<sim::SimState> in world_shape.hpp and from there down to references, inventories and
 * single stacks. List, FormMap and Tuple wrap another codec in the same way, which is why the
 * headers with the nested shapes are included here.
 */
#pragma once
// The root object of the game-state file: the 69 keys of the saved state in
// their order, each with when it is left out.

#include "ziz/game/json/actor_shape.hpp"
#include "ziz/game/json/extender_shape.hpp"
#include "ziz/game/json/player_shape.hpp"
#include "ziz/game/json/records_shape.hpp"
#include "ziz/game/json/scripts_shape.hpp"
#include "ziz/game/json/world_shape.hpp"
#include "ziz/game/state/snapshot.hpp"

namespace ziz::game::shape {

using GS = GameSnapshot;

// The order of this list is the order of the keys in the text, so moving an entry changes the
// output even when no value did. The quoted name is what reaches the file; the member pointer is
// checked by the compiler, so renaming a member alone leaves the format as it was. Always keeps
// its key whatever the value, as with "loading" when it is false, while a key under WhenSet can be
// absent and a reader must take that for unset. "format" and "rng_word_pos" appear here and again
// inside "sim" without a clash, since "sim" is an object of its own.
template <>
struct Shape<GameSnapshot>
    : Fields<Always<"format", &GS::format, Text>,
             WhenSet<"ext", &GS::ext, Rec>,
             WhenSet<"lambdas", &GS::lambdas, List<Rec>>,
             WhenSet<"nx", &GS::nx, FormMap<Rec>>,
             Always<"sim", &GS::sim, Rec>,
             WhenSet<"retired_scene_bases", &GS::retired_scene_bases, FormMap<Rec>>,
             WhenSet<"clone_sequence_floor", &GS::clone_sequence_floor, Num>,
             Always<"quests", &GS::quests, FormMap<Rec>>,
             Always<"instances", &GS::instances, List<InstanceEntry>>,
             Always<"extra", &GS::extra, FormMap<Rec>>,
             Always<"player", &GS::player, Rec>,
             Always<"form_lists", &GS::form_lists, FormMap<Forms>>,
             Always<"loaded_cells", &GS::loaded_cells, Forms>,
             Always<"moved", &GS::moved, Forms>,
             Always<"menu", &GS::menu, Num>,
             Always<"loading", &GS::loading, Bool>,
             Always<"message_box", &GS::message_box, Rec>,
             WhenSet<"boxes", &GS::boxes, Forms>,
             WhenSet<"queued", &GS::queued, List<Rec>>,
             WhenSet<"speech", &GS::speech, List<Rec>>,
             WhenSet<"planted", &GS::planted, List<Rec>>,
             WhenSet<"said", &GS::said, FormPairs>,
             WhenSet<"said_day", &GS::said_day, FormMap<FormMap<F64>>>,
             Always<"said_day_days_clock", &GS::said_day_days_clock, Bool>,
             WhenSet<"dialogue", &GS::dialogue, Rec>,
             Always<"frame", &GS::frame, Num>,
             Always<"time", &GS::time, F64>,
             WhenSet<"pending_onload", &GS::pending_onload, Forms>,
             WhenSet<"restored_onload", &GS::restored_onload, Forms>,
             Always<"template_onloads_run", &GS::template_onloads_run, Bool>,
             Always<"rng_word_pos", &GS::rng_word_pos, Text>,
             Always<"forms", &GS::forms, Rec>,
             WhenSet<"effects", &GS::effects, List<Rec>>,
             Always<"next_effect", &GS::next_effect, Num>,
             WhenSet<"image_modifiers", &GS::image_modifiers, List<Rec>>,
             WhenSet<"locks", &GS::locks, Rec>,
             WhenSet<"terminals", &GS::terminals, FormMap<Name<TERMINAL_STATE_NAMES>>>,
             WhenSet<"terminal_locks", &GS::terminal_locks, FormMap<Rec>>,
             WhenSet<"terminal_retries", &GS::terminal_retries, Forms>,
             Always<"pipboy_radio_on", &GS::pipboy_radio_on, Bool>,
             WhenSet<"pipboy_station", &GS::pipboy_station, Form>,
             WhenSet<"npc_radios", &GS::npc_radios, FormMap<Form>>,
             WhenSet<"weather_shown", &GS::weather_shown, Form>,
             Always<"raining", &GS::raining, Bool>,
             WhenSet<"grudges", &GS::grudges, List<GrudgeEntry>>,
             WhenSet<"forgiven", &GS::forgiven, FormMap<F64>>,
             WhenSet<"nav_switches", &GS::nav_switches, Rec>,
             WhenSet<"securitron_faces", &GS::securitron_faces, FormMap<Text>>,
             WhenSet<"fade_moves", &GS::fade_moves, FormMap<Rec>>,
             WhenSet<"fading_out", &GS::fading_out, Forms>,
             WhenSet<"coop", &GS::coop, List<Rec>>,
             WhenSet<"due_children", &GS::due_children, List<Rec>>,
             WhenSet<"menu_under", &GS::menu_under, Num>,
             WhenSet<"tutorial", &GS::tutorial, Forms>,
             WhenSet<"say_to_unsaid", &GS::say_to_unsaid, FormPairs>,
             WhenSet<"queued_ref_events", &GS::queued_ref_events, List<QueuedRefEventRow>>,
             WhenSet<"door_open_seen", &GS::door_open_seen, FormMap<Bool>>,
             WhenSet<"awareness", &GS::awareness, FormMap<Rec>>,
             WhenSet<"fighting", &GS::fighting, Forms>,
             WhenSet<"forced_combat", &GS::forced_combat, FormPairs>,
             WhenSet<"scripted_combat", &GS::scripted_combat, FormPairs>,
             WhenSet<"form_instances", &GS::form_instances, List<Tuple<Form, Rec>>>,
             WhenSet<"object_groups", &GS::object_groups, FormMap<Tuple<Num, Text>>>,
             WhenSet<"extra_misc_stats", &GS::extra_misc_stats, TextMap<F64>>,
             WhenSet<"jip10", &GS::jip10, Rec>,
             WhenSet<"script_worn", &GS::script_worn, FormMap<Bool>>,
             WhenSet<"coop_checked", &GS::coop_checked, FormMap<List<CoopCheckedRow>>>,
             WhenSet<"coop_presence", &GS::coop_presence, Rec>,
             WhenSet<"coop_checkpoint_gear", &GS::coop_checkpoint_gear,
                     FormMap<List<Tuple<Form, Num>>>>> {};

}  // namespace ziz::game::shape
