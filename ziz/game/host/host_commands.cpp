/*
 * Runs a small set of script commands directly on the game state, ahead of the general lookup by
 * name. host_command matches the name and hands the call to one handler, or returns nothing so
 * that the caller goes on looking. The player commands, SetDefaultOpen and ModScale check the
 * receiver first, then the arguments, and only then act. A check that does not hold becomes a
 * Failed result with a text for the script's caller, while success answers 0, except for the
 * world-to-screen call, which answers with its on-screen flag. Where a helper is shared with the
 * built-in functions, call_args first turns the values into the form it reads.
 */
#include "ziz/game/host/host_commands.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/actor_values.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/functions/locks.hpp"
#include "ziz/game/actors/life_death.hpp"
#include "ziz/game/functions/object_queries.hpp"
#include "ziz/game/actors/reputation.hpp"
#include "ziz/game/functions/revision.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/host/game_host.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

using script::CallReceiver;
using script::CommandResult;

namespace {

CommandResult failed(std::string text) { return CommandResult{CommandResult::Failed{std::move(text)}}; }
CommandResult zero() { return CommandResult{ScriptValue::num(0)}; }

// The player always counts as known. A reference that is not live still passes if the world data
// places it; without world data only the player and live references do.
bool world_knows(const Game& game, FormId id) {
  return id == PLAYER_REF || game.sim.live_ref(id) != nullptr ||
         (game.sim.world_data != nullptr && game.sim.world_data->placed_ref(id) != nullptr);
}

// The player commands accept no receiver, or one the world knows; they act
// on the player whatever it is.
std::optional<std::string> player_receiver_error(const Game& game, const CallReceiver& receiver) {
  if (std::holds_alternative<CallReceiver::None>(receiver.v)) return std::nullopt;
  if (const auto* r = std::get_if<CallReceiver::Ref>(&receiver.v); r && r->id == 0) return std::nullopt;
  if (const auto* n = std::get_if<CallReceiver::Num>(&receiver.v); n && n->value == 0) return std::nullopt;
  // A number other than 0 can still have form id 0. receiver_form then gives nothing, and the
  // receiver is refused, unlike a plain 0.
  const std::optional<FormId> id = receiver_form(receiver);
  if (!id || !world_knows(game, *id)) return std::string("invalid calling reference");
  return std::nullopt;
}

// Both bounds are inclusive. KillAll with two arguments gives "KillAll expects 0..=1 arguments",
// and ModPCAttribute with one gives "ModPCAttribute expects 2 arguments". The name appears as the
// script spelled it.
std::optional<std::string> count_error(std::string_view name, std::size_t n, std::size_t least, std::size_t most) {
  if (n >= least && n <= most) return std::nullopt;
  if (least == most) return fmt::format("{} expects {} arguments", name, least);
  return fmt::format("{} expects {}..={} arguments", name, least, most);
}

// Saturates at the ends of the range, so 3000000000 becomes 2147483647; a plain cast of such a
// value is undefined.
std::int32_t whole_i32(double x) { return saturate_cast<std::int32_t>(x); }

// The command's values as the built-in functions read their arguments.
std::vector<script::CallArg> call_args(const std::vector<ScriptValue>& args) {
  // A value that is not a reference, number or text is left out, which would shift the ones after
  // it. Positions here match those in args because player_command refuses arrays beforehand.
  std::vector<script::CallArg> out;
  for (const ScriptValue& a : args) {
    if (const auto* r = a.as_ref()) out.push_back(script::CallArg{script::CallArg::Number{true, r->id, 0}});
    else if (const auto* n = a.as_num()) out.push_back(script::CallArg{script::CallArg::Number{false, 0, n->value}});
    else if (const auto* t = a.as_str()) out.push_back(script::CallArg{script::CallArg::Text{t->text}});
  }
  return out;
}

// ModPCAttribute actor value, amount: the player's attribute base rises by
// the amount. The actor value is a name or a number; a reference names none.
CommandResult mod_pc_attribute(GameHost& host, const std::vector<ScriptValue>& args) {
  Game& game = host.game;
  const std::vector<script::CallArg> values = call_args(args);
  std::string name;
  // player_command has already held the count to 2. Any other caller must do the same, since
  // args[0] is read without a test.
  if (const auto* t = args[0].as_str()) {
    name = t->text;
  } else if (const auto* n = args[0].as_num()) {
    // A number becomes text so that names and numbers go through the same parser.
    name = fmt::format("{}", n->value);
  } else if (const Result<std::string_view> text = arg_string(values, 0); !text) {
    return failed(text.error().message);  // a reference: no text to name a value by
  }
  const Result<std::uint16_t> code = parse_paid_actor_value(game, name);
  if (!code) return failed(code.error().message);
  const Result<double> amount = arg_number(values, 1);
  if (!amount) return failed(amount.error().message);
  const std::int32_t delta = whole_i32(*amount);
  // Values outside Strength to Luck are answered with 0 and change nothing. The amount was read
  // before this, so an unreadable amount fails even for a value that would be ignored.
  if (*code < av::STRENGTH || *code > av::LUCK) return zero();
  // The base also stays as it is when revision_attribute holds for this unit and attribute.
  if (revision_attribute(unit_label(host.unit), *code)) return zero();
  if (auto raised = mod_actor_value_base(game, PLAYER_REF, *code, delta); !raised) return failed(raised.error().message);
  return zero();
}

// The checks shared by all the player commands come first, then one branch for each command.
// SetPCExpelled has no branch of its own: it is what remains at the end, so a new command must
// return before that point.
CommandResult player_command(GameHost& host, std::string_view name, const CallReceiver& receiver,
                             const std::vector<ScriptValue>& args) {
  Game& game = host.game;
  if (auto e = player_receiver_error(game, receiver)) return failed(std::move(*e));
  const std::string lower = ascii_lowercase(name);
  const bool advance = lower == "advlevel" || lower == "advancepclevel";
  const bool name_menu = lower == "shownamemenu";
  const bool expel = lower == "setpcexpelled";
  const bool attribute = lower == "modpcattribute";
  const bool reputation = lower == "removereputationexact";
  const bool kill_all = lower == "killall" || lower == "killallactors";
  // The zero bounds stand for the commands that take no arguments, which are the level and name
  // menu ones.
  std::size_t least = 0, most = 0;
  if (kill_all) most = 1;
  if (expel || attribute) least = most = 2;
  if (reputation) least = most = 3;
  if (auto e = count_error(name, args.size(), least, most)) return failed(std::move(*e));
  // Infinities and NaN are stopped here, before any handler turns a number into an integer.
  for (const ScriptValue& a : args) {
    const auto* n = a.as_num();
    if (a.is_array() || (n != nullptr && !std::isfinite(n->value)))
      return failed("unsupported player command argument");
  }
  if (advance) {
    // A level still pending comes first, so repeated calls add up: from level 5 the first call
    // sets 6 and the second 7.
    const std::int64_t current = game.pending_level.value_or(game.player.level.value_or(game.sim.player_level()));
    // The sum is made in 64 bits, because adding 1 to the largest 32-bit level would overflow.
    const std::int64_t level = std::min<std::int64_t>(current + 1, std::numeric_limits<std::int32_t>::max());
    game.pending_level = static_cast<std::int32_t>(level);
    // The request has only 16 bits and is held within 1 to 65535, while pending_level keeps the
    // full value. Level 70000 gives a request of 65535, and a level below 1 gives 1.
    game.level_up_request = static_cast<std::uint16_t>(std::clamp<std::int64_t>(level, 1, 65535));
    open_menu(game, LEVEL_UP_MENU);
    return zero();
  }
  if (name_menu) {
    open_menu(game, NAME_MENU);
    return zero();
  }
  if (attribute) return mod_pc_attribute(host, args);
  if (kill_all) {
    std::optional<FormId> killer;
    if (!args.empty()) {
      const auto* r = args[0].as_ref();
      if (r == nullptr) return failed("KillAllActors killer argument must be a reference");
      // A null reference is accepted and means no killer, the same as leaving the argument out.
      // Any other must be known to the world.
      if (r->id != 0) {
        if (!world_knows(game, r->id)) return failed("invalid killer reference");
        killer = r->id;
      }
    }
    (void)kill_all_actors(game, killer);
    return zero();
  }
  if (reputation) {
    const std::vector<script::CallArg> values = call_args(args);
    const CallResult r = remove_reputation_exact(game, values);
    if (!r) return failed(r.error().message);
    return zero();
  }
  // SetPCExpelled faction, flag: the faction as GetPCExpelled reads it, an
  // editor id included.
  const std::vector<script::CallArg> values = call_args(args);
  const Result<FormId> faction = faction_arg(game.data, values);
  if (!faction) return failed(faction.error().message);
  // The flag as the built-in functions read a number: a reference gives its
  // id, a text is no number.
  const Result<double> flag = arg_number(values, 1);
  if (!flag) return failed(flag.error().message);
  const std::int32_t on = whole_i32(*flag);
  // Any flag but 0 expels. Repeating a call changes nothing, whether the faction is already in the
  // set or already gone from it.
  if (on != 0) game.player.expelled_from.insert(*faction);
  else game.player.expelled_from.erase(*faction);
  return zero();
}

// The calling reference of SetDefaultOpen: the explicit receiver, else the
// run's own reference.
std::variant<FormId, std::string> target_of(GameHost& host, const CallReceiver& receiver, std::string_view name) {
  // A receiver that is written but empty is an error here and does not fall back on the run's own
  // reference, which serves only calls written without one. ModScale finds its target the same
  // way.
  if (!std::holds_alternative<CallReceiver::None>(receiver.v)) {
    if (auto id = receiver_form(receiver)) return *id;
    return std::string("invalid calling reference");
  }
  if (host.self_reference) return *host.self_reference;
  return fmt::format("{} requires a calling reference", name);
}

CommandResult set_default_open(GameHost& host, const CallReceiver& receiver, const std::vector<ScriptValue>& args) {
  auto target = target_of(host, receiver, "SetDefaultOpen");
  if (auto* e = std::get_if<std::string>(&target)) return failed(std::move(*e));
  if (args.size() != 1) return failed("setdefaultopen expects 1 argument");
  const auto* n = args[0].as_num();
  if (n == nullptr || !std::isfinite(n->value)) return failed("SetDefaultOpen expects a numeric defaultOpen argument");
  // Any number that does not convert to 0 sets the flag. The simulation can still refuse the
  // reference, and its error becomes the command's.
  auto set = sim::set_default_open(host.game.sim, std::get<FormId>(target), whole_i32(n->value) != 0);
  if (!set) return failed(fmt::format("{}", set.error()));
  return zero();
}

CommandResult mod_scale_command(GameHost& host, const CallReceiver& receiver, const std::vector<ScriptValue>& args) {
  auto target = target_of(host, receiver, "ModScale");
  if (auto* e = std::get_if<std::string>(&target)) return failed(std::move(*e));
  if (args.size() != 1) return failed("ModScale expects 1 argument");
  const auto* n = args[0].as_num();
  if (n == nullptr) return failed("ModScale expects a numeric delta argument");
  // Builds the call as the built-in function expects it, with the target as explicit receiver, so
  // that mod_scale does the work and its error text comes back unchanged.
  ScriptCall call;
  call.receiver = std::get<FormId>(target);
  call.self_ref = host.self_reference;
  call.action_ref = host.action_reference;
  call.quest = host.quest;
  const std::array<script::CallArg, 1> delta{script::CallArg{script::CallArg::Number{false, 0, n->value}}};
  const CallResult r = mod_scale(host.game, call, delta);
  if (!r) return failed(r.error().message);
  return zero();
}

// JohnnyGuitar's world-to-screen call of old: the screen x, screen y and
// depth go to the calling script's variables of the names in arguments 1
// to 3, and the answer is whether the point is on screen; without a camera
// view all four are 0.
CommandResult legacy_world_to_screen(GameHost& host, const std::vector<ScriptValue>& args) {
  std::array<double, 3> projected{0, 0, 0};
  double result = 0;
  if (const std::optional<Camera>& camera = host.game.render_camera) {
    auto coordinate = [&](std::size_t i) {
      // A coordinate that is missing or not a number counts as 0 and does not fail the call.
      const auto* n = i < args.size() ? args[i].as_num() : nullptr;
      return n != nullptr ? static_cast<float>(n->value) : 0.0f;
    };
    const auto* mode_arg = args.size() > 6 ? args[6].as_num() : nullptr;
    // Saturating keeps a huge mode number from wrapping round to 0 or 1, so it ends up as edge
    // mode 2.
    const std::int64_t mode = mode_arg != nullptr ? saturate_cast<std::int64_t>(mode_arg->value) : 0;
    // Edge modes 0 and 1 pull points onto the edge; every other mode, a
    // negative one too, leaves them where they fall.
    const std::uint32_t edge = mode == 0 ? 0 : mode == 1 ? 1 : 2;
    const ScreenPoint p = world_to_screen(*camera, {coordinate(3), coordinate(4), coordinate(5)}, edge);
    projected = {p.sx, p.sy, p.depth};
    result = p.on_screen ? 1 : 0;
  }
  // Each output stands alone: an argument that is not text, or names no local variable, is skipped
  // and the others are still written. With two arguments only the screen x and y are stored.
  for (std::size_t i = 0; i < 3 && i < args.size(); ++i) {
    const auto* s = args[i].as_str();
    if (s == nullptr) continue;
    const std::optional<std::uint16_t> index = host.local_var_index(s->text);
    if (!index) continue;
    script::VarRef var{std::nullopt, script::VarSlot::Local{*index, script::VarLetter::Float}};
    // A variable that cannot be set ends the command with the host's stored failure text; the ones
    // before it keep their new values.
    if (!host.set_var(var, script::Value::num(projected[i]))) return failed(host.take_var_failure());
  }
  return CommandResult{ScriptValue::num(result)};
}

}  // namespace

// Names match whatever their case. An empty result means the name is not handled here, which
// differs from Failed: call_command takes a failure as the final answer and looks no further.
std::optional<CommandResult> host_command(GameHost& host, std::string_view name, const CallReceiver& receiver,
                                          const std::vector<ScriptValue>& args) {
  if (iequals(name, "jglegacyworldtoscreen")) return legacy_world_to_screen(host, args);
  // The player commands are the ones that run without a calling reference.
  if (is_referenceless_command(name)) return player_command(host, name, receiver, args);
  if (is_set_default_open(name)) return set_default_open(host, receiver, args);
  if (iequals(name, "modscale")) return mod_scale_command(host, receiver, args);
  return std::nullopt;
}

}  // namespace ziz::game
