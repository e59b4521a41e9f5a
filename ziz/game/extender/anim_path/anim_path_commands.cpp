/*
 * Runs script commands that start, stop and query animations by file path for an actor, and that
 * edit lists of replacement paths for actors and weapons. A call arrives through one of two
 * dispatchers, which run the handler listed beside its name; most handlers fall back to the player
 * when no receiver is given. A running animation is identified by actor, view and normalised path,
 * and that key ties together its active, timing and saved records in Game. When starting or
 * listing, the view is 0 for everyone but the player.
 */
#include "ziz/game/extender/anim_path/anim_path_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/anim/anim_clocks.hpp"
#include "ziz/game/anim/anim_paths.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/rules/group_requests.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/text_lists.hpp"

namespace ziz::game {

namespace {

using answers::number;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;


// The pointer leads into the caller's arguments and must not outlive them. Null stands for a
// missing argument as well as one that is not a number, which lets each caller pick its own
// default.
const double* num_arg(Args args, std::size_t i) {
  const auto* n = i < args.size() ? args[i].as_num() : nullptr;
  return n != nullptr ? &n->value : nullptr;
}
std::string text_arg(Args args, std::size_t i) {
  const auto* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr ? s->text : std::string();
}
// Everything but zero selects view 1: 0.5, -1 and NaN too, since NaN compares unequal to 0.
std::uint8_t view_of(double x) { return x != 0 ? 1 : 0; }

// Truncated toward zero, saturated to the i32 range; NaN gives 0.
std::int32_t saturate_i32(double x) {
  return saturate_cast<std::int32_t>(x);
}

ScriptValue text_array(Game& game, std::vector<std::string> texts) {
  return ScriptValue::array(
      script::new_array(game.arrays, script::ArrayKind::List, script::string_list_to_array_entries(std::move(texts))));
}

bool is_active(const Game& game, const ActiveAnimKey& key) {
  auto it = game.active_anims.find(key);
  return it != game.active_anims.end() && it->second.state == ActiveAnimStateKind::active;
}

// Arguments run path, view, priority, resume, weight, blend-in, and a seventh that refuses the
// call when it is non-empty text. Each refusal comes before the first write made here, so keep new
// checks above the counter increment.
CommandResult activate(Game& game, FormId actor, Args args, bool play_once) {
  const std::string path = text_arg(args, 0);
  std::uint8_t view = 0;
  if (actor == PLAYER_REF) view = num_arg(args, 1) != nullptr ? view_of(*num_arg(args, 1)) : player_view(game);
  const ActiveAnimKey key{actor, view, anim_path_key(path)};
  if (!anim_path_exists(path)) return number(0);
  // With play_once set, a path already active is started again and its record replaced; otherwise
  // a second start answers 0.
  if (!play_once && is_active(game, key)) return number(0);
  if (args.size() >= 7) {
    const auto* s = args[6].as_str();
    if (s != nullptr && !s->text.empty()) return number(0);
  }
  const double priority = num_arg(args, 2) != nullptr ? *num_arg(args, 2) : 1.0;
  double weight = 1;
  if (num_arg(args, 4) != nullptr)
    weight = *num_arg(args, 4);
  else if (auto saved = game.saved_anim_times.find(key); saved != game.saved_anim_times.end())
    weight = saved->second.weight;
  std::optional<double> blend_in;
  // Blend-in stays unset with fewer than six arguments. A sixth that is not a number counts as an
  // explicit 0, which the record does carry.
  if (args.size() >= 6) blend_in = num_arg(args, 5) != nullptr ? *num_arg(args, 5) : 0.0;
  if (!std::isfinite(priority) || !std::isfinite(weight)) return number(0);
  if (blend_in && !valid_blend_time(*blend_in)) return number(0);
  // The counter can reach 2^30 - 1 at most: from 2^30 - 2 one more start is accepted, and after
  // that each call is refused.
  if (game.anim_activation_counter > (1U << 30) - 2) return number(0);
  const std::uint32_t sequence = ++game.anim_activation_counter;
  double t0 = 0;
  if (!play_once) {
    // Saved time is taken up just when the fourth argument is a number equal to 0. If it is left
    // out or non-zero, the start is at time 0, as for a play-once start.
    const double* resume = num_arg(args, 3);
    if (resume != nullptr && *resume == 0)
      if (auto saved = game.saved_anim_times.find(key); saved != game.saved_anim_times.end()) t0 = saved->second.time;
  }
  // The path is stopped before its new weight, timing and record are written, so the stop acts on
  // the old run and not on the one begun here.
  anim_sequence_stop(game, actor, path);
  if (auto it = game.sequence_time_offsets.find({actor, key.path}); it != game.sequence_time_offsets.end())
    it->second += t0;
  const double w = std::clamp(weight, 0.0, 1.0);
  game.sequence_weights.insert_or_assign({actor, key.path}, w);
  const double c = peek_anim_clock(game, actor, view);
  game.anim_timings.insert_or_assign(key, AnimTiming{t0, c, !play_once});
  ActiveAnim record;
  record.state = ActiveAnimStateKind::active;
  record.path = path;
  if (blend_in) record.blend_in = static_cast<float>(*blend_in);
  // Added to a later clock reading, the offset gives the animation time. With t0 1.5 and a clock
  // of 10 it is -8.5, so at clock 12 the sum is 3.5: the saved 1.5 plus the 2 that passed.
  record.time_offset = t0 - c;
  record.sequence = sequence;
  record.priority = saturate_i32(priority);
  record.weight = static_cast<float>(w);
  record.blend_out = 0.2F;
  record.view = view;
  record.play_once = play_once;
  game.active_anims.insert_or_assign(key, std::move(record));
  std::vector<std::string>& activated = game.activated_anim_paths[actor];
  // An actor's list keeps a path once, in the spelling first used, because the comparison goes
  // through anim_paths_equal and not plain text.
  if (std::none_of(activated.begin(), activated.end(), [&](const std::string& p) { return anim_paths_equal(p, path); }))
    activated.push_back(path);
  return number(1);
}

CommandResult deactivate(Game& game, FormId actor, Args args) {
  const std::string path = text_arg(args, 0);
  std::uint8_t view = current_view(game, actor);
  const double blend_out = num_arg(args, 1) != nullptr ? *num_arg(args, 1) : 0.2;
  if (actor == PLAYER_REF) {
    const std::string key = anim_path_key(path);
    const auto other = static_cast<std::uint8_t>(1 - view);
    // The player's path may be running in the view that is not current. The switch happens just
    // when the current view lacks it and the other has it, so when both run, the current one is
    // stopped.
    if (!is_active(game, {actor, view, key}) && is_active(game, {actor, other, key})) view = other;
  }
  return number(deactivate_anim(game, actor, view, path, blend_out) ? 1 : 0);
}

bool group_matches(const Game& game, FormId actor, std::string_view group) {
  auto it = game.animation_states.find(actor);
  return it != game.animation_states.end() && it->second.current && iequals(*it->second.current, group);
}

// The weapon of setweaponanimationpath: a reference, or a whole number of
// at least 1; anything else is weapon 0.
FormId weapon_arg(Args args) {
  if (args.empty()) return 0;
  if (const auto* r = args[0].as_ref()) return r->id;
  if (const auto* n = args[0].as_num(); n != nullptr && n->value >= 1 && std::trunc(n->value) == n->value)
    return saturate_cast<FormId>(n->value);
  return 0;
}

// A weapon call names the weapon first, so view, enable and path sit at 0, 1, 2 for an actor and
// at 1, 2, 3 for a weapon. A missing enable counts as on.
CommandResult set_anim_path(Game& game, FormId owner, Args args, bool weapon) {
  const std::size_t base = weapon ? 1 : 0;
  const double* v = num_arg(args, base);
  const std::uint8_t view = v != nullptr ? view_of(*v) : 0;
  const double* e = num_arg(args, base + 1);
  const bool enable = e == nullptr || *e != 0;
  const std::string path = text_arg(args, base + 2);
  auto& table = weapon ? game.weapon_anim_paths : game.actor_anim_paths;
  std::vector<std::string>& list = table[{owner, view}];
  if (enable && expand_anim_path(path).empty()) return number(0);
  // Erasing first keeps a path at most once in the list and makes a repeated add move it to the
  // end: with A, B in the list, adding A gives B, A.
  std::erase_if(list, [&](const std::string& p) { return anim_paths_equal(p, path); });
  if (enable) list.push_back(path);
  const std::tuple<FormId, std::uint8_t, std::string> key{owner, view, anim_path_key(path)};
  const ScriptValue* condition = !weapon && enable && args.size() >= 5 ? &args[4] : nullptr;
  // A condition is stored for actors alone, from the fifth argument. A number there, or no
  // argument, clears the old condition, as does removing the path.
  if (condition != nullptr && !condition->is_num())
    game.anim_path_conditions.insert_or_assign(key, *condition);
  else
    game.anim_path_conditions.erase(key);
  return number(1);
}

}  // namespace

namespace {

CommandResult activate_anim(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return activate(game, actor, call.args, false);
}

CommandResult play_animation_path(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return activate(game, actor, call.args, true);
}

CommandResult deactivate_anim_command(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return deactivate(game, actor, call.args);
}

CommandResult get_active_anims(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);

  std::uint8_t view = 0;
  if (actor == PLAYER_REF) view = num_arg(call.args, 0) != nullptr ? view_of(*num_arg(call.args, 0)) : player_view(game);
  return CommandResult{text_array(game, active_anim_paths(game, actor, view))};
}

CommandResult is_anim_sequence_playing(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);

  const std::string path = text_arg(call.args, 0);
  const std::vector<std::string> paths = active_anim_paths_current_view(game, actor);
  return number(std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return anim_paths_equal(p, path); }) ? 1 : 0);
}

CommandResult is_anim_playing_alt(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return number(group_matches(game, actor, text_arg(call.args, 0)) ? 1 : 0);
}

CommandResult get_animations_by_anim_group(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);

  std::vector<std::string> out;
  // group_matches has found the actor's entry, so at() cannot throw in the branch below.
  if (group_matches(game, actor, text_arg(call.args, 0)))
    if (const auto& path = game.animation_states.at(actor).sequence_path) out.push_back(*path);
  return CommandResult{text_array(game, std::move(out))};
}

CommandResult get_playing_anim_sequence_paths(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);

  // The list has eight entries on each call; entry 0 alone can be filled, and the rest stay empty
  // text.
  std::vector<std::string> out(8);
  if (auto it = game.animation_states.find(actor); it != game.animation_states.end() && it->second.sequence_path)
    out[0] = *it->second.sequence_path;
  return CommandResult{text_array(game, std::move(out))};
}

CommandResult set_actor_animation_path(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  return set_anim_path(game, actor, call.args, false);
}

CommandResult set_weapon_animation_path(Game& game, const DispatchCall& call) {
  return set_anim_path(game, weapon_arg(call.args), call.args, true);
}

constexpr ModuleCommand COMMANDS[] = {
    {"activateanim", activate_anim},
    {"deactivateanim", deactivate_anim_command},
    {"getactiveanims", get_active_anims},
    {"isanimplayingalt", is_anim_playing_alt},
    {"playanimationpath", play_animation_path},
    {"setactoranimationpath", set_actor_animation_path},
    {"isanimsequenceplaying", is_anim_sequence_playing},
    {"setweaponanimationpath", set_weapon_animation_path},
    {"getanimationsbyanimgroup", get_animations_by_anim_group},
    {"getplayinganimsequencepaths", get_playing_anim_sequence_paths},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

constinit const CommandNames ANIM_PATH_COMMAND_NAMES = PACKED.names();

std::span<const ModuleCommand> anim_path_command_list() { return COMMANDS; }

CommandResult anim_path_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

namespace {

CommandResult play_anim_sequence(Game& game, const DispatchCall& call) {
  const auto* path = !call.args.empty() ? call.args[0].as_str() : nullptr;
  // There is no fallback to the player here, and the answer is 0 whether or not a request was
  // made.
  if (call.receiver && path != nullptr && !path->text.empty())
    play_anim_group(game, AnimGroupRequest{path->text, *call.receiver, ANIM_GROUP_NONE, 1});
  return number(0);
}

constexpr ModuleCommand SEQUENCE_COMMANDS[] = {{"playanimsequence", play_anim_sequence}};
constexpr auto SEQUENCE_PACKED = pack_command_names<packed_names_size(SEQUENCE_COMMANDS)>(SEQUENCE_COMMANDS);

}  // namespace

constinit const CommandNames ANIM_SEQUENCE_COMMAND_NAMES = SEQUENCE_PACKED.names();

std::span<const ModuleCommand> anim_sequence_command_list() { return SEQUENCE_COMMANDS; }

CommandResult anim_sequence_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(SEQUENCE_COMMANDS, game, call);
}

}  // namespace ziz::game
