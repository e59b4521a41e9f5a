// The game-state half of table entry 81: reference types, quest flags,
// globals holding references, the difficulty, editor positions, quest
// delays, door targets, poison and the player's detection.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/runs/quests.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/form_traits/form_traits.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/jip_shared/quest_flags.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/builtins.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game::form_traits {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number, answers::reference;

using readers::number_arg;

// The player and the temporary inventory pairs are settled before the record table is asked, so
// for them the table's answer never counts. For other ids the table's type, which may be none,
// goes to live_ref_record_type for the final word.
std::optional<std::string> reference_record_type(const Game& game, FormId id) {
  if (id == PLAYER_REF) return "ACHR";
  if (temp_inventory_pair(game, id)) return "REFR";
  return live_ref_record_type(record_type(game.data, id), game, id);
}

// The position in the extender's form-type list; an armour addon answers
// as the armour it belongs with.
double ref_type(const Game& game, std::optional<FormId> receiver) {
  if (!receiver) return 0;
  // The id is taken through clone_source first, so the type is looked up for what that gives and
  // not for the receiver's own id.
  const std::optional<std::string> type = reference_record_type(game, clone_source(game, *receiver));
  if (!type) return 0;
  if (*type == "ARMA") return 24;
  return script::form_type_code(*type).value_or(0);
}

// Reads the second argument as a flag number, truncated toward zero: 2.9 gives 2, -0.5 gives 0 and
// -1 gives none. No upper limit is set here, so quest_flag and set_quest_flag are handed large
// numbers as they come.
std::optional<std::uint64_t> flag_index(Args args) {
  const std::optional<double> n = number_arg(args, 1);
  if (!n) return std::nullopt;
  const auto i = saturate_cast<std::int64_t>(std::trunc(*n));
  if (i < 0) return std::nullopt;
  return static_cast<std::uint64_t>(i);
}

FormId global_ref(const Game& game, Args args) {
  const std::optional<FormId> global = arg_form_id(args, 0);
  if (!global) return 0;
  const auto value = sim::global_value_f32(game.sim, *global);
  if (!value) return 0;
  // The global holds the id's 32 bits as its float.
  const auto id = std::bit_cast<std::uint32_t>(*value);
  // A global may just as well hold an ordinary number, and 1.0 would read as the id 0x3F800000.
  // The id is given back only when it is the player, a record or a live reference.
  const bool known = id == PLAYER_REF || record_type(game.data, id) || game.sim.live_ref(id) != nullptr;
  return known ? id : 0;
}

void set_global_ref(Game& game, Args args, std::optional<FormId> receiver) {
  const std::optional<FormId> global = arg_form_id(args, 0);
  if (!global) return;
  // The second argument wins over the receiver. With neither, the id is 0, whose bits are the
  // float 0.0, and global_ref reads that back as 0.
  const FormId id = arg_form_id(args, 1).value_or(receiver.value_or(0));
  ziz::ignore(sim::set_global(game.sim, *global, std::bit_cast<float>(id)),
              "a global no plugin defines refuses the value; nothing to report");
}

ScriptValue editor_position(Game& game, std::optional<FormId> receiver) {
  const snap::PlacedRef* placed = receiver ? sim::placed_ref(*game.sim.world_data, *receiver) : nullptr;
  // Without a receiver or a placed record the answer is the null reference, not an empty array, so
  // a script gets a different kind of value in that case.
  if (placed == nullptr) return ScriptValue::ref(0);
  constexpr float DEGREES = 57.29578f;
  // The order is what scripts index by: the cell, or 0 when there is none, then the position, then
  // the rotation. The placed rotation is in radians, so 1.570796 comes out as about 90.
  std::vector<ScriptValue> values{ScriptValue::ref(placed->cell().value_or(0u))};
  for (float p : placed->pos) values.push_back(ScriptValue::num(p));
  for (float r : placed->rot) values.push_back(ScriptValue::num(r * DEGREES));
  return new_array_from_values(game, std::move(values));
}

// Works out what is left of the delay: a delay of 5 with since_run at 2 gives 3. A quest with no
// entry in game.quests gives its whole delay.
double delay_elapsed(const Game& game, Args args) {
  const std::optional<FormId> quest = arg_form_id(args, 0);
  if (!quest) return 0;
  const auto run = game.quests.find(*quest);
  return quest_script_delay(game, *quest) - (run != game.quests.end() ? run->second.since_run : 0);
}

}  // namespace

CommandResult get_ref_type(Game& game, const DispatchCall& call) { return number(ref_type(game, call.receiver)); }

CommandResult get_quest_flag(Game& game, const DispatchCall& call) {
  const std::optional<std::uint64_t> flag = flag_index(call.args);
  return number(flag ? quest_flag(game, arg_form_id(call.args, 0).value_or(0), *flag) : 0);
}

CommandResult set_quest_flag_command(Game& game, const DispatchCall& call) {
  const std::optional<std::uint64_t> flag = flag_index(call.args);
  const std::optional<double> on = number_arg(call.args, 2);
  // A missing or negative flag number leaves the quest untouched, while a missing third argument
  // counts as off and clears the flag. The command answers 0 either way.
  if (flag) set_quest_flag(game, arg_form_id(call.args, 0).value_or(0), *flag, on && *on != 0);
  return number(0);
}

CommandResult get_global_ref(Game& game, const DispatchCall& call) { return reference(global_ref(game, call.args)); }

CommandResult set_global_ref_command(Game& game, const DispatchCall& call) {
  set_global_ref(game, call.args, call.receiver);
  return number(0);
}

CommandResult get_game_difficulty(Game& game, const DispatchCall&) {
  // A stored value above 4 is answered as 2. set_game_difficulty writes just 0 to 4, so this
  // matters for values that reached the field another way.
  return number(game.difficulty <= 4 ? game.difficulty : 2);
}

CommandResult set_game_difficulty(Game& game, const DispatchCall& call) {
  const std::optional<double> n = number_arg(call.args, 0);
  if (!n) return number(0);
  const auto level = saturate_cast<std::int64_t>(std::trunc(*n));
  // The range is tested on the wide integer, before the narrowing: 256 cast to eight bits would
  // become 0 and pass. 4.9 truncates to 4 and is taken, while 5 leaves the difficulty as it was.
  if (level >= 0 && level <= 4) game.difficulty = static_cast<std::uint8_t>(level);
  return number(0);
}

CommandResult get_editor_position(Game& game, const DispatchCall& call) {
  return CommandResult{editor_position(game, call.receiver)};
}

CommandResult get_session_time(Game& game, const DispatchCall&) { return number(game.time); }

CommandResult get_delay_elapsed(Game& game, const DispatchCall& call) { return number(delay_elapsed(game, call.args)); }

CommandResult get_teleport_door(Game& game, const DispatchCall& call) {
  // No receiver and a receiver without a teleport destination both end as the reference 0.
  const std::optional<DoorDestination> to = call.receiver ? door_teleport(game, *call.receiver) : std::nullopt;
  return reference(to ? to->door : 0);
}

CommandResult get_is_poisoned(Game& game, const DispatchCall& call) {
  return number(call.receiver && has_poison_effect(game, *call.receiver) ? 1 : 0);
}

CommandResult get_pc_detection_state(Game& game, const DispatchCall&) { return number(pc_detection_state(game)); }

}  // namespace ziz::game::form_traits
