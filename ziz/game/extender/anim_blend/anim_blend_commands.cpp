/*
 * Carries out the script commands that blend, crossfade, weight, time and copy animations, edit
 * their text keys and report their attributes. A call enters through anim_blend_commands, which
 * picks a row of COMMANDS; a small wrapper takes the receiver, or the player if there is none, and
 * hands over to the function that does the work. They share tables in Game, many of them keyed by
 * actor, view and anim_path_key(path), so a raw path must be turned into its key before a lookup.
 * Starting an animation is left to the activateanim command, and weight, phase and time are
 * written afterwards onto the record it leaves.
 */
#include "ziz/game/extender/anim_blend/anim_blend_commands.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/anim/anim_clocks.hpp"
#include "ziz/game/anim/anim_paths.hpp"
#include "ziz/game/anim/overrides.hpp"
#include "ziz/game/extender/anim_path/anim_path_commands.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

using answers::number;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// Array id 0 stands for "no such animation" in the commands that otherwise answer an array of
// attributes.
CommandResult no_array() { return CommandResult{ScriptValue::array(0)}; }

// Null means missing or not a number, which lets a caller tell an absent argument from a 0. The
// pointer reaches into args and is good only as long as they are.
const double* num_arg(Args args, std::size_t i) {
  const auto* n = i < args.size() ? args[i].as_num() : nullptr;
  return n != nullptr ? &n->value : nullptr;
}
// The fallback also replaces an argument of the wrong kind. NaN and infinity are numbers and come
// through unchanged, so callers that cannot take them have to check.
double num_or(Args args, std::size_t i, double fallback) {
  const double* n = num_arg(args, i);
  return n != nullptr ? *n : fallback;
}
std::string text_arg(Args args, std::size_t i) {
  const auto* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr ? s->text : std::string();
}

std::int32_t saturate_i32(double x) {
  return saturate_cast<std::int32_t>(x);
}

// The player's view from a first-person argument, else its current one;
// view 0 for everyone else.
std::uint8_t blend_view(const Game& game, FormId actor, Args args, std::size_t i) {
  if (actor != PLAYER_REF) return 0;
  const double* n = num_arg(args, i);
  // Any number other than 0 means the first-person view, so a script can pass 1 or 5 alike.
  return n != nullptr ? (*n != 0 ? 1 : 0) : player_view(game);
}

CommandResult call_activate(Game& game, const CommandContext& context, FormId actor, const std::string& path,
                            std::uint8_t view, double priority, double resume, double weight,
                            std::optional<double> blend_in) {
  // The order of this list is the order in which activateanim reads its arguments. The blend time
  // comes last so that it can be left off: an absent one is not replaced by a number here, and the
  // command sees one argument fewer.
  std::vector<ScriptValue> list{ScriptValue::str(path), ScriptValue::num(view), ScriptValue::num(priority),
                                ScriptValue::num(resume), ScriptValue::num(weight)};
  if (blend_in) list.push_back(ScriptValue::num(*blend_in));
  return anim_path_commands(game, DispatchCall{context, "activateanim", true, actor, actor, list});
}

void update_record(Game& game, FormId actor, std::uint8_t view, const std::string& path, double priority,
                   std::optional<double> blend) {
  auto it = game.active_anims.find(ActiveAnimKey{actor, view, anim_path_key(path)});
  // No record means the animation was not started in this view, and then there is nothing to
  // update. Without a given blend time the record keeps the one it has.
  if (it == game.active_anims.end()) return;
  it->second.priority = saturate_i32(priority);
  if (blend) it->second.blend_in = static_cast<float>(*blend);
}

// Every argument is checked before the first write, so an answer of 0 means nothing was changed.
// After the checks the answer is 1, whatever activateanim answered; crossfade is the stricter one
// in this respect.
CommandResult blend_to_anim(Game& game, const CommandContext& context, FormId actor, Args args) {
  const std::string from = text_arg(args, 0);
  const std::string to = text_arg(args, 1);
  if (!anim_path_exists(to)) return number(0);
  const std::uint8_t view = blend_view(game, actor, args, 2);
  // There are two ways to lack a blend time. With fewer than four arguments it stays absent, while
  // a fourth argument that is not a number becomes 0.2. The start time has no fallback and is
  // simply absent in both cases.
  const std::optional<double> blend = args.size() >= 4 ? std::optional(num_or(args, 3, 0.2)) : std::nullopt;
  const std::optional<double> start = args.size() >= 5 && num_arg(args, 4) != nullptr ? std::optional(*num_arg(args, 4))
                                                                                      : std::nullopt;
  const double from_weight = num_or(args, 5, 0);
  const double to_weight = num_or(args, 6, 1);
  const double priority = num_or(args, 7, 1);
  const std::string sync = text_arg(args, 8);
  // NaN has to stop here: std::clamp would let it through into the stored weights, and the test
  // from_weight <= 0 below would be false for it.
  if (!std::isfinite(priority) || !std::isfinite(from_weight) || !std::isfinite(to_weight)) return number(0);
  if (blend && !valid_blend_time(*blend)) return number(0);
  if (start && !std::isfinite(*start)) return number(0);
  // Activation comes first because the next calls write to the active record and would otherwise
  // find none.
  call_activate(game, context, actor, to, view, priority, 1, to_weight, blend);
  update_record(game, actor, view, to, priority, blend);
  set_anim_weight(game, actor, view, to, to_weight);
  // The phase is taken while `from` is still active, because the sync path may be `from` itself
  // and sync_anim_phase needs its lead to be playing.
  const bool synced = sync_anim_phase(game, actor, view, sync, to);
  // A weight of 0 or less fades the old animation out; anything above keeps it running at that
  // weight beside the new one.
  if (from_weight <= 0)
    deactivate_anim(game, actor, view, from, blend.value_or(0.2));
  else
    set_anim_weight(game, actor, view, from, from_weight);
  // A start time counts only when no phase was taken over. Applied after a sync it would undo it.
  if (start && !synced) set_anim_time(game, actor, view, to, *start);
  return number(1);
}

// Works as blend_to_anim does but names no animation to leave: nothing is faded out here and the
// new one gets weight 1. Its arguments therefore sit at other positions, with the view second and
// the blend time third.
CommandResult blend_from_pose(Game& game, const CommandContext& context, FormId actor, Args args) {
  const std::string path = text_arg(args, 0);
  if (!anim_path_exists(path)) return number(0);
  const std::uint8_t view = blend_view(game, actor, args, 1);
  const std::optional<double> blend = args.size() >= 3 ? std::optional(num_or(args, 2, 0.2)) : std::nullopt;
  const std::optional<double> start = args.size() >= 4 && num_arg(args, 3) != nullptr ? std::optional(*num_arg(args, 3))
                                                                                      : std::nullopt;
  const double priority = num_or(args, 4, 1);
  const std::string sync = text_arg(args, 5);
  if (!std::isfinite(priority)) return number(0);
  if (blend && !valid_blend_time(*blend)) return number(0);
  if (start && !std::isfinite(*start)) return number(0);
  call_activate(game, context, actor, path, view, priority, 1, 1, blend);
  update_record(game, actor, view, path, priority, blend);
  const bool synced = sync_anim_phase(game, actor, view, sync, path);
  if (start && !synced) set_anim_time(game, actor, view, path, *start);
  return number(1);
}

CommandResult crossfade(Game& game, const CommandContext& context, FormId actor, Args args) {
  const std::string from = text_arg(args, 0);
  const std::string to = text_arg(args, 1);
  const std::uint8_t view = blend_view(game, actor, args, 2);
  // A crossfade needs something to fade from and something new to fade to. The old path must be
  // playing in the chosen view and the new one must not be playing there yet.
  if (!is_anim_playing_in_view(game, actor, view, from) || is_anim_playing_in_view(game, actor, view, to) ||
      !anim_path_exists(to))
    return number(0);
  const std::optional<double> blend = args.size() >= 4 ? std::optional(num_or(args, 3, 0.2)) : std::nullopt;
  const double priority = num_or(args, 4, 1);
  const double resume = num_or(args, 5, 1);
  const double to_weight = num_or(args, 6, 1);
  const std::string sync = text_arg(args, 7);
  if (!std::isfinite(priority) || !std::isfinite(to_weight)) return number(0);
  if (blend && !valid_blend_time(*blend)) return number(0);
  const CommandResult started = call_activate(game, context, actor, to, view, priority, resume, to_weight, blend);
  const auto* value = std::get_if<ScriptValue>(&started.v);
  const auto* n = value != nullptr ? value->as_num() : nullptr;
  // Nothing has touched `from` up to here, so when activateanim refuses or answers something other
  // than a nonzero number, the old animation simply plays on.
  if (n == nullptr || n->value == 0) return number(0);
  // As in blend_to_anim, the phase is read before `from` is deactivated, since it may be the lead.
  sync_anim_phase(game, actor, view, sync, to);
  deactivate_anim(game, actor, view, from, blend.value_or(0.2));
  set_anim_weight(game, actor, view, to, to_weight);
  return number(1);
}

CommandResult set_weight_command(Game& game, FormId actor, Args args) {
  const std::string key = anim_path_key(text_arg(args, 0));
  const double weight = num_or(args, 1, 1);
  if (!std::isfinite(weight)) return number(0);
  std::uint8_t view = 0;
  if (actor == PLAYER_REF) {
    const std::uint8_t v = player_view(game);
    const auto other = static_cast<std::uint8_t>(1 - v);
    // For the player the current view is used unless the animation is active in the other view
    // alone. With the view at 1 and a record only in view 0, `other` is 1 - 1 = 0 and that record
    // gets the weight.
    view = !game.active_anims.contains({actor, v, key}) && game.active_anims.contains({actor, other, key}) ? other : v;
  }
  const float w = static_cast<float>(std::clamp(weight, 0.0, 1.0));
  // try_emplace leaves an existing entry in place, so a saved time survives and only its weight
  // changes. The same weight goes to the saved entry, to the active record if there is one, and to
  // sequence_weights. A weight of 1.5 is stored as 1.
  game.saved_anim_times.try_emplace(ActiveAnimKey{actor, view, key}, SavedAnimTime{0, 1}).first->second.weight = w;
  if (auto it = game.active_anims.find({actor, view, key}); it != game.active_anims.end()) it->second.weight = w;
  game.sequence_weights.insert_or_assign({actor, key}, w);
  return number(0);
}

// ---- attributes --------------------------------------------------------------------

// The file name is the path's last component: empty components and "." are
// no components, so "a/b/" and "a/b/." name "b".
std::string file_stem_of_key(const std::string& key) {
  std::string slashed = key;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  std::string_view rest = slashed;
  std::string_view name;
  // Walks from the end until a real name turns up. For "a/b/." the first part is "." and is passed
  // over, which leaves "a/b" and then "b". The rest gets shorter on every pass, so the loop ends
  // even for a path made of slashes.
  while (!rest.empty() && name.empty()) {
    const std::size_t slash = rest.rfind('/');
    const std::string_view part = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    rest = rest.substr(0, slash == std::string_view::npos ? 0 : slash);
    if (part != ".") name = part;
  }
  if (name == "..") return {};
  const std::size_t dot = name.rfind('.');
  // Only the last dot splits off an extension, and a leading dot belongs to the name: "walk.kf"
  // gives "walk", "a.b.kf" gives "a.b" and ".kf" stays ".kf".
  if (dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

CommandResult attrs_command(Game& game, bool has_receiver, FormId actor, Args args) {
  const std::string path = text_arg(args, 0);
  // On an actor the path must be playing in its current view. Without a receiver the question is
  // about the animation itself, so no playing check is made.
  if (has_receiver && !is_anim_playing(game, actor, path)) return no_array();
  return CommandResult{anim_sequence_attributes(game, has_receiver, actor, path)};
}

CommandResult by_type_command(Game& game, FormId actor, Args args) {
  // actor_sequence_type answers -1, 0 or 1, so -2 matches nothing and a missing or non-numeric
  // argument ends in no_array. A script that passes -1 gets the first active path that is not the
  // actor's current sequence.
  std::int64_t wanted = -2;
  if (const double* n = num_arg(args, 0))
    wanted = saturate_cast<std::int64_t>(*n);
  for (const std::string& path : active_anim_paths_current_view(game, actor))
    if (actor_sequence_type(game, true, actor, path) == wanted)
      return CommandResult{anim_sequence_attributes(game, true, actor, path)};
  return no_array();
}

// ---- clocks, text keys, forms ------------------------------------------------------

template <class T>
void push_bounded(std::vector<T>& list, T item) {
  // A full list loses its oldest entry, so the newest request always gets in and the list does not
  // grow past the limit.
  if (list.size() >= ANIM_REQUEST_LIMIT) list.erase(list.begin());
  list.push_back(std::move(item));
}

CommandResult set_global_time(Game& game, FormId actor, Args args) {
  const std::uint8_t flag = args.size() >= 2 && num_or(args, 1, 0) != 0 ? 1 : 0;
  const double time = num_or(args, 0, 0);
  // The time is stored with the clock reading at which it was set. First-person time of the player
  // runs on its own clock on top of the game's: with game.time at 100 and first_person_clock at 5
  // the stamp is 105, but 100 for any other actor.
  const double stamp = game.time + (actor == PLAYER_REF && flag == 1 ? game.first_person_clock : 0.0);
  game.global_anim_times.insert_or_assign({actor, flag}, std::pair{time, stamp});
  return number(0);
}

CommandResult add_text_key(Game& game, Args args) {
  const std::string path = text_arg(args, 0);
  if (!anim_path_exists(path)) return number(0);
  // Starts from the keys in force without an actor and stores the whole list back under the scope
  // without an actor, so the added key joins the existing ones and does not replace them.
  std::vector<TextKey> keys = anim_text_keys_in_force(game, false, 0, path);
  // Each key added copies and sorts the list: the run pays for its length.
  if (!charge_work(game, keys.size() + 1)) return number(0);
  const double time = args.size() >= 2 ? num_or(args, 1, 0) : 0.0;
  std::string text = args.size() >= 3 ? text_arg(args, 2) : std::string();
  keys.push_back(TextKey{time, std::move(text)});
  // The sort is stable, so a key added at a time already in use comes after the ones that were
  // there.
  std::stable_sort(keys.begin(), keys.end(), [](const TextKey& a, const TextKey& b) { return a.time < b.time; });
  game.anim_text_keys.insert_or_assign({AnimScope{}, anim_path_key(path)}, std::move(keys));
  return number(1);
}

// Replaces the whole list where add_text_key extends it, and keeps the keys in the order given. It
// answers 0 whether or not it stored anything, so a script cannot tell a refusal from a success.
CommandResult set_text_keys(Game& game, bool has_receiver, FormId actor, Args args) {
  const std::string path = text_arg(args, 0);
  // An argument that gives no array counts as an empty one. Two empty lists have equal lengths and
  // pass, which stores an empty key list for the path.
  const std::vector<ScriptValue> times = array_arg_values(args, 1, game.arrays).value_or(std::vector<ScriptValue>{});
  const std::vector<ScriptValue> texts = array_arg_values(args, 2, game.arrays).value_or(std::vector<ScriptValue>{});
  if (times.size() != texts.size()) return number(0);
  if (!charge_work(game, times.size() + texts.size())) return number(0);
  // An actor's own keys are not replaced while it is playing that animation.
  if (has_receiver && is_anim_playing(game, actor, path)) return number(0);
  std::vector<TextKey> keys;
  keys.reserve(times.size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    const auto* t = times[i].as_num();
    const auto* s = texts[i].as_str();
    // An element of the wrong kind becomes time 0 or an empty text. It is not dropped, since that
    // would shift the later times against their texts.
    keys.push_back(TextKey{t != nullptr ? t->value : 0.0, s != nullptr ? s->text : std::string()});
  }
  const AnimScope scope = has_receiver ? AnimScope{actor} : AnimScope{};
  game.anim_text_keys.insert_or_assign({scope, anim_path_key(path)}, std::move(keys));
  return number(0);
}

CommandResult set_additive(Game& game, FormId actor, Args args) {
  const std::string path = text_arg(args, 0);
  const std::string base = args.size() >= 3 ? text_arg(args, 2) : std::string();
  // The base is optional, but one that is named must exist.
  if (!anim_path_exists(path) || (!base.empty() && !anim_path_exists(base))) return number(0);
  const std::uint8_t flag = actor == PLAYER_REF && args.size() >= 2 && num_or(args, 1, 0) != 0 ? 1 : 0;
  const double value = args.size() >= 4 ? num_or(args, 3, 0) : 0.0;
  const std::string key = anim_path_key(path);
  // The first table has one entry per actor and path, so the latest call wins whatever its view.
  // The second keeps the views apart: calls with flag 0 and then 1 leave one entry in the first
  // and two in the second.
  game.additive_anims.insert_or_assign({actor, key}, AdditiveAnim{base, flag, value});
  game.additive_anims_by_view.insert_or_assign({actor, flag, key}, AdditiveAnim{base, flag, value});
  return number(1);
}

CommandResult allow_attack(Game& game, FormId actor) {
  if (auto it = game.animation_states.find(actor); it != game.animation_states.end()) it->second.action = 0;
  auto& list = game.attack_allowed_actors;
  // An actor is listed once. Asking again does not move it to the back, so it can still be the
  // oldest entry and the first to go when the list is full.
  if (std::find(list.begin(), list.end(), actor) == list.end()) {
    if (list.size() >= ATTACK_ALLOWED_LIMIT) list.erase(list.begin());
    list.push_back(actor);
  }
  return number(0);
}

CommandResult force_fire(Game& game, FormId actor) {
  // The shot is queued as a pending action with the weapon held now. Without an equipped weapon
  // nothing is queued, and the answer is 0 either way.
  if (const std::optional<FormId> weapon = has_equipped_weapon(game, actor)) {
    if (game.pending_actions.size() >= ANIM_REQUEST_LIMIT) game.pending_actions.erase(game.pending_actions.begin());
    game.pending_actions.emplace_back(FireWeaponAction{actor, *weapon, false, {}});
  }
  return number(0);
}

// A form may come as a reference other than null or as a whole number of at least 1. So 20.5 and 0
// are refused, and NaN fails the first comparison.
std::optional<FormId> copy_form_arg(Args args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  if (const auto* r = args[i].as_ref()) return r->id != 0 ? std::optional(r->id) : std::nullopt;
  if (const auto* n = args[i].as_num(); n != nullptr && n->value >= 1 && std::trunc(n->value) == n->value)
    return saturate_cast<FormId>(n->value);
  return std::nullopt;
}

void copy_path_lists(std::map<std::pair<FormId, std::uint8_t>, std::vector<std::string>>& table, FormId source,
                     FormId target) {
  for (std::uint8_t view = 0; view < 2; ++view) {
    auto from = table.find({source, view});
    if (from == table.end()) continue;
    // The target keeps its own paths first and in order, and the source's new ones follow: {a, b}
    // with {b, c} added becomes {a, b, c}. Copying a form onto itself adds nothing, because every
    // key is already held.
    const std::vector<std::string> copy = from->second;
    std::vector<std::string>& to = table[{target, view}];
    // Two paths are the same animation exactly when their keys are equal.
    std::set<std::string> held;
    for (const std::string& p : to) held.insert(anim_path_key(p));
    for (const std::string& path : copy)
      if (held.insert(anim_path_key(path)).second) to.push_back(path);
  }
}

std::uint64_t path_list_work(const std::map<std::pair<FormId, std::uint8_t>, std::vector<std::string>>& table,
                             FormId source, FormId target) {
  // Counts the lists of both forms, since copy_path_lists makes a key for the target's paths as
  // well as for the source's. find is used so that counting creates no entries.
  std::uint64_t n = 0;
  for (std::uint8_t view = 0; view < 2; ++view)
    for (FormId form : {source, target})
      if (auto it = table.find({form, view}); it != table.end()) n += it->second.size();
  return n;
}

CommandResult copy_animations(Game& game, Args args) {
  const std::optional<FormId> source = copy_form_arg(args, 0);
  const std::optional<FormId> target = copy_form_arg(args, 1);
  if (!source || !target) return number(0);
  // The work is charged before the first table is touched, so a refusal leaves no half-finished
  // copy behind.
  if (!charge_work(game, path_list_work(game.actor_anim_paths, *source, *target) +
                             path_list_work(game.weapon_anim_paths, *source, *target)))
    return number(0);
  anim_override_table_add(game, *source, *target);
  // The table is ordered by form first: the source's entries lie together.
  std::vector<std::pair<std::tuple<FormId, std::uint8_t, std::string>, ScriptValue>> copies;
  // View 0 with an empty string is the smallest key a form can have, so lower_bound lands on the
  // source's first entry and the loop ends at the first entry of another form.
  for (auto it = game.anim_path_conditions.lower_bound({*source, 0, std::string()});
       it != game.anim_path_conditions.end() && std::get<0>(it->first) == *source; ++it)
    copies.emplace_back(std::tuple{*target, std::get<1>(it->first), std::get<2>(it->first)}, it->second);
  // The copies go in only after the scan, so the table does not change while it is being walked.
  // Where the target already has a condition for the same view and path, the source's takes its
  // place.
  for (auto& [key, value] : copies) game.anim_path_conditions.insert_or_assign(std::move(key), std::move(value));
  copy_path_lists(game.actor_anim_paths, *source, *target);
  copy_path_lists(game.weapon_anim_paths, *source, *target);
  return number(0);
}

}  // namespace

void set_anim_weight(Game& game, FormId actor, std::uint8_t view, std::string_view path, double weight) {
  const double w = std::clamp(weight, 0.0, 1.0);
  const std::string key = anim_path_key(path);
  // sequence_weights has no view in its key, so a weight set in one view also replaces the one
  // kept for the other. The active record belongs to one view and is changed only if it exists.
  // anim_sequence_attributes reads the record first and this table second.
  game.sequence_weights.insert_or_assign({actor, key}, w);
  if (auto it = game.active_anims.find({actor, view, key}); it != game.active_anims.end())
    it->second.weight = static_cast<float>(w);
}

void set_anim_time(Game& game, FormId actor, std::uint8_t view, std::string_view path, double time) {
  if (!std::isfinite(time)) return;
  const std::string key = anim_path_key(path);
  // Times are kept as an offset from a clock, so the animation runs on by itself: time 2 at clock
  // 10 stores -8, and at clock 11 that reads as 3. The table without views is measured on the
  // clock of view 0, the active record on the clock of its own view.
  const double c0 = reference_anim_clock(game, actor, 0);
  game.sequence_time_offsets.insert_or_assign({actor, key}, time - c0);
  const double c = peek_anim_clock(game, actor, view);
  const ActiveAnimKey k{actor, view, key};
  if (auto it = game.active_anims.find(k); it != game.active_anims.end()) {
    it->second.time_offset = time - c;
    game.anim_timings.insert_or_assign(k, AnimTiming{time, c, true});
  }
}

// Moves the follower to the same relative position in its cycle that the lead has in its own.
// False means no time was set, which tells the blend commands that they may still apply a start
// time.
bool sync_anim_phase(Game& game, FormId actor, std::uint8_t view, std::string_view lead, std::string_view follower) {
  if (lead.empty() || !is_anim_playing_in_view(game, actor, view, lead)) return false;
  double t = anim_path_time(game, actor, lead, view);
  if (!std::isfinite(t)) return false;
  const auto l = game.anim_files.find(anim_path_key(lead));
  const auto f = game.anim_files.find(anim_path_key(follower));
  if (l != game.anim_files.end() && f != game.anim_files.end()) {
    const double lspan = l->second.end_key_time - l->second.begin_key_time;
    const double fspan = f->second.end_key_time - f->second.begin_key_time;
    // Dividing by a span of 0 would give no usable phase. When a file is unknown or a span is too
    // short, the follower takes the lead's time as it is.
    if (std::isfinite(lspan) && std::isfinite(fspan) && lspan > 0.000001 && fspan > 0.000001) {
      // A lead running from 0 to 2 at time 5 gives 2.5 cycles and so phase 0.5; a follower from 1
      // to 5 then starts at 1 + 4 * 0.5 = 3. fmod keeps the sign, so a time before the first key
      // gives a negative phase, and -0.25 is turned into 0.75.
      double phase = std::fmod((t - l->second.begin_key_time) / lspan, 1.0);
      if (phase < 0) phase += 1;
      t = f->second.begin_key_time + fspan * phase;
    }
  }
  if (!std::isfinite(t)) return false;
  set_anim_time(game, actor, view, follower, t);
  return true;
}

bool is_anim_playing_in_view(const Game& game, FormId actor, std::uint8_t view, std::string_view path) {
  // Asks for the list of active paths and not for a record in active_anims.
  // anim_sequence_attributes therefore has a branch for a path that plays without a record.
  const std::vector<std::string> paths = active_anim_paths(game, actor, view);
  return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return anim_paths_equal(p, path); });
}

bool is_anim_playing(const Game& game, FormId actor, std::string_view path) {
  return is_anim_playing_in_view(game, actor, current_view(game, actor), path);
}

// Answers -1 when the path is not the actor's current sequence, 0 for the group "idle" in any
// letter case, and 1 for every other group. by_type_command relies on there being no further
// values.
int actor_sequence_type(const Game& game, bool enabled, FormId actor, std::string_view path) {
  if (!enabled) return -1;
  auto it = game.animation_states.find(actor);
  if (it == game.animation_states.end()) return -1;
  const AnimationState& state = it->second;
  if (!state.sequence_path || !anim_paths_equal(*state.sequence_path, path)) return -1;
  if (!state.current) return -1;
  return state.current->size() == 4 && iequals(*state.current, "idle") ? 0 : 1;
}

ScriptValue anim_sequence_attributes(Game& game, bool has_receiver, FormId actor, std::string_view path) {
  const std::string key = anim_path_key(path);
  AnimFile file;
  // These defaults serve a path that has no entry in anim_files, together with a name taken from
  // the path. A known file replaces the whole struct, this root name included.
  file.accum_root_name = "Bip01";
  if (auto it = game.anim_files.find(key); it != game.anim_files.end())
    file = it->second;
  else
    file.sequence_name = file_stem_of_key(key);
  std::string group;
  if (has_receiver)
    if (auto it = game.animation_states.find(actor); it != game.animation_states.end() && it->second.sequence_path &&
                                                     anim_paths_equal(*it->second.sequence_path, path))
      group = it->second.current.value_or(std::string());
  const std::vector<TextKey> text_keys = anim_text_keys_in_force(game, has_receiver, actor, path);
  const std::uint8_t v = current_view(game, actor);
  const ActiveAnimKey k{actor, v, key};
  // The weight comes from the active record if there is one, then from the last weight set for the
  // actor and path, and else stays 1. Without a receiver it is 1.
  double weight = 1;
  if (has_receiver) {
    if (auto it = game.active_anims.find(k); it != game.active_anims.end())
      weight = it->second.weight;
    else if (auto w = game.sequence_weights.find({actor, key}); w != game.sequence_weights.end())
      weight = w->second;
  }
  // The two lists run in parallel: the same index in textKeyTimes and textKeyValues belongs to one
  // key.
  std::vector<ScriptValue> times;
  std::vector<ScriptValue> texts;
  for (const TextKey& t : text_keys) {
    times.push_back(ScriptValue::num(t.time));
    texts.push_back(ScriptValue::str(t.text));
  }
  std::vector<script::ArrayElement> map;
  auto put = [&](const char* name, ScriptValue value) { map.emplace_back(script::ArrayKey(name), std::move(value)); };
  put("accumRootName", ScriptValue::str(file.accum_root_name));
  put("animGroupId", ScriptValue::num(-1));
  put("sequenceType", ScriptValue::num(actor_sequence_type(game, has_receiver, actor, path)));
  put("keyType", ScriptValue::num(file.cycle_type == 2 ? 0 : 1));
  put("animGroupName", ScriptValue::str(group));
  put("sequenceName", ScriptValue::str(file.sequence_name));
  put("seqWeight", ScriptValue::num(weight));
  put("cycleType", ScriptValue::num(static_cast<double>(file.cycle_type)));
  put("frequency", ScriptValue::num(file.frequency));
  put("beginKeyTime", ScriptValue::num(file.begin_key_time));
  put("endKeyTime", ScriptValue::num(file.end_key_time));
  // Scripts hold arrays by id, so the inner lists are created first and the map stores their ids.
  // Their keys count up from 0.
  put("textKeyTimes", ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::List, [&] {
        std::vector<script::ArrayElement> e;
        for (std::size_t i = 0; i < times.size(); ++i) e.emplace_back(script::ArrayKey(static_cast<double>(i)), times[i]);
        return e;
      }())));
  put("textKeyValues", ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::List, [&] {
        std::vector<script::ArrayElement> e;
        for (std::size_t i = 0; i < texts.size(); ++i) e.emplace_back(script::ArrayKey(static_cast<double>(i)), texts[i]);
        return e;
      }())));
  // The time entries exist only for an animation playing on a receiver, so a script has to expect
  // an answer without them.
  if (has_receiver && is_anim_playing(game, actor, path)) {
    double last = 0;
    double offset = 0;
    double calculated = 0;
    if (auto it = game.active_anims.find(k); it != game.active_anims.end()) {
      auto timing = game.anim_timings.find(k);
      // The record is there but its time is not being followed, so all three values carry the
      // marker and not a time that would look real.
      if (timing != game.anim_timings.end() && !timing->second.timed) {
        last = offset = calculated = UNTRACKED_ANIM_TIME;
      } else {
        offset = it->second.time_offset;
        // Undoes the subtraction made in set_anim_time: clock 10 with offset -8 gives 2.
        last = peek_anim_clock(game, actor, v) + offset;
        calculated = anim_path_time(game, actor, path, v);
      }
    } else {
      // Without a record the offset kept by actor and path applies. It was measured on the clock
      // of view 0, so that clock is read here whatever the current view.
      if (auto o = game.sequence_time_offsets.find({actor, key}); o != game.sequence_time_offsets.end()) offset = o->second;
      last = calculated = reference_anim_clock(game, actor, 0) + offset;
    }
    put("lastTime", ScriptValue::num(last));
    put("weightedLastTime", ScriptValue::num(last));
    put("lastScaledTime", ScriptValue::num(file.frequency * last));
    put("state", ScriptValue::num(1));
    put("offset", ScriptValue::num(offset));
    put("startTime", ScriptValue::num(file.begin_key_time));
    put("endTime", ScriptValue::num(file.end_key_time));
    put("calculatedTime", ScriptValue::num(calculated));
    put("multiplier", ScriptValue::num(1));
  }
  return ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::StringMap, std::move(map)));
}

namespace {

CommandResult blend_to_anim_command(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return blend_to_anim(game, call.context, actor, call.args);
}

CommandResult blend_to_anim_from_pose(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return blend_from_pose(game, call.context, actor, call.args);
}

CommandResult cross_fade_anims(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return crossfade(game, call.context, actor, call.args);
}

CommandResult set_anim_weight_command(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return set_weight_command(game, actor, call.args);
}

CommandResult get_anim_attrs(Game& game, const DispatchCall& call) {
  // Kept apart from the actor because a missing receiver also becomes the player, and the answer
  // differs between the two cases.
  const bool has_receiver = call.receiver.has_value();
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return attrs_command(game, has_receiver, actor, call.args);
}

CommandResult get_anim_by_type(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return by_type_command(game, actor, call.args);
}

CommandResult get_global_anim_time(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return number(reference_anim_clock(game, actor, num_or(call.args, 0, 0) != 0 ? 1 : 0));
}

CommandResult set_global_anim_time(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return set_global_time(game, actor, call.args);
}

CommandResult get_anim_current_time(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);

  // The result is dropped because the call is made for its effect on the game: an actor without a
  // clock base gets its clock read once before the time of its animation is asked for.
  if (!game.sequence_clock_bases.contains(actor)) reference_anim_clock(game, actor, 0);
  return number(anim_path_time(game, actor, text_arg(call.args, 0), current_view(game, actor)));
}

CommandResult set_anim_current_time(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);

  const std::string key = anim_path_key(text_arg(call.args, 0));
  const double time = num_or(call.args, 1, 0);
  // The change is queued, not made here. The first list records view 0 for every actor and the
  // second the actor's current view, and both hold the path's key, not the path as written.
  push_bounded(game.anim_time_requests, AnimTimeRequest{key, actor, 0, time});
  push_bounded(game.anim_time_requests_by_view, AnimTimeRequest{key, actor, current_view(game, actor), time});
  return number(0);
}

// The receiver is not passed on, so a key added by a call on an actor still goes to the scope
// without an actor.
CommandResult add_anim_text_key(Game& game, const DispatchCall& call) { return add_text_key(game, call.args); }

CommandResult set_anim_text_keys(Game& game, const DispatchCall& call) {
  const bool has_receiver = call.receiver.has_value();
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return set_text_keys(game, has_receiver, actor, call.args);
}

CommandResult set_anim_additive(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return set_additive(game, actor, call.args);
}

CommandResult allow_attack_command(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return allow_attack(game, actor);
}

CommandResult force_fire_weapon(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return force_fire(game, actor);
}

// Both forms come from the arguments, and a receiver has no influence on the copy.
CommandResult copy_animations_to_form(Game& game, const DispatchCall& call) { return copy_animations(game, call.args); }

// The one list that the published names, the command span and the dispatch are all drawn from, so
// a new command needs a row here and nothing else in those places. Two handlers appear twice
// because their commands have a second name.
constexpr ModuleCommand COMMANDS[] = {
    {"blendtoanim", blend_to_anim_command},
    {"blendtoanimfrompose", blend_to_anim_from_pose},
    {"crossfadeanims", cross_fade_anims},
    {"setanimweight", set_anim_weight_command},
    {"getanimattrs", get_anim_attrs},
    {"getanimationattributes", get_anim_attrs},
    {"getanimbytype", get_anim_by_type},
    {"getplayinganimbysequencetype", get_anim_by_type},
    {"getglobalanimtime", get_global_anim_time},
    {"setglobalanimtime", set_global_anim_time},
    {"getanimcurrenttime", get_anim_current_time},
    {"setanimcurrenttime", set_anim_current_time},
    {"addanimtextkey", add_anim_text_key},
    {"setanimtextkeys", set_anim_text_keys},
    {"setanimadditive", set_anim_additive},
    {"allowattack", allow_attack_command},
    {"forcefireweapon", force_fire_weapon},
    {"copyanimationstoform", copy_animations_to_form},
};
// The storage size is worked out from the same table at compile time, so it follows when a row is
// added.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler reject any initializer that would run at start-up, so other static
// initializers can read the names whatever their order.
constinit const CommandNames ANIM_BLEND_COMMAND_NAMES = PACKED.names();

// The span points at a static table and stays valid for the whole run of the program.
std::span<const ModuleCommand> anim_blend_command_list() { return COMMANDS; }

CommandResult anim_blend_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
