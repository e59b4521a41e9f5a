/*
 * Answers a set of script commands through one table that maps each name to its handler; the same
 * table supplies the packed names and the command list. The random commands share SeedEasingState,
 * which keeps one generator per calling unit. Setting a seed replaces that generator, draws and
 * advances move it forward, and a draw creates it with the default seed if there is none. The
 * remaining handlers cover easing, faction relations, positions, console text, dialogue responses
 * and INI settings, and mostly answer a fixed value when an argument does not fit.
 */
#include "ziz/game/extender/seed_easing/seed_easing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/easing.hpp"
#include "ziz/game/extender/ini_setting_commands.hpp"
#include "ziz/game/extender/seed_easing/actor_commands.hpp"
#include "ziz/game/extender/seed_easing/seeded_random.hpp"
#include "ziz/game/functions/faction_functions.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

SeedEasingState& seed_easing_state(Game& game) { return game.modules.get<SeedEasingState>(); }

const SeedEasingState& seed_easing_state(const Game& game) { return game.modules.get_or_empty<SeedEasingState>(); }

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number;

// A missing argument and a non-number both read as 0; handlers that must tell them apart check the
// argument themselves.
double num_or_zero(Args args, std::size_t i) {
  const auto* n = i < args.size() ? args[i].as_num() : nullptr;
  return n != nullptr ? n->value : 0;
}

// A number cut toward zero into the signed 32-bit range (NaN 0), then taken
// as its 32-bit pattern.
std::uint32_t u32_pattern(double x) { return static_cast<std::uint32_t>(saturate_cast<std::int32_t>(x)); }

// The generator of the calling unit: its compiled source's name, the
// console's being the empty one.
std::string unit_key(const Game& game) { return ascii_lowercase(game.calling_source.name.value_or("")); }

// The whole generator is replaced, so setting the same seed again restarts its sequence from the
// beginning. The key is in lower case, so the case of a unit's name does not split its generator
// in two.
void reseed(Game& game, std::uint32_t seed) { seed_easing_state(game).generators[unit_key(game)] = SeedGenerator::seeded(seed); }

// A form's id, or a whole number from 1 capped at 4294967295; else the
// default seed.
std::uint32_t form_seed(Args args) {
  if (!args.empty())
    if (const auto* r = args[0].as_ref()) return r->id;
  if (args.empty() || !args[0].is_num()) return DEFAULT_SEED;
  return value_form_id(&args[0]).value_or(DEFAULT_SEED);
}

// A draw of min..max (unsigned) by the widening-multiply rule: outputs whose
// low product word falls below 2^32 mod n are drawn again, so every value is
// equally likely.
CommandResult range_draw(Game& game, std::uint32_t min, std::uint32_t max) {
  // The comparison is unsigned, and equal bounds are allowed: n is then 1 and the result is that
  // one value.
  if (max < min) return number(-1);
  // The count needs 64 bits because the full range 0 to 4294967295 holds 2^32 values. In 32 bits
  // it would wrap to 0, and the remainder below would divide by zero.
  const std::uint64_t n = std::uint64_t{max - min} + 1;
  // For 1 to 100, n is 100 and 2^32 mod 100 is 96, so low words 0 to 95 are drawn again. For the
  // full range the threshold is 0 and nothing is repeated.
  const std::uint64_t threshold = (std::uint64_t{1} << 32) % n;
  // A unit that draws before setting a seed gets a generator here, so getseed reports the default
  // seed from then on.
  auto [it, inserted] = seed_easing_state(game).generators.try_emplace(unit_key(game));
  if (inserted) it->second = SeedGenerator::seeded(DEFAULT_SEED);
  // Taken only after the possible seeding above, since that assignment replaces the whole
  // generator.
  std::mt19937& twister = *it->second.twister;
  for (;;) {
    // With n at most 2^32 the product still fits in 64 bits. For 1 to 100, an output of 3000000000
    // gives 300000000000, whose high word is 69 and whose low word is far above 96, so the draw is
    // 1 + 69 = 70.
    const std::uint64_t product = n * twister();
    if ((product & 0xFFFFFFFFu) >= threshold) return number(static_cast<double>(std::uint64_t{min} + (product >> 32)));
  }
}

CommandResult set_seed(Game& game, const DispatchCall& call) {
  // A seed of -1 becomes 4294967295, while anything above 2147483647 is held at 2147483647. Seeds
  // between those two can still be reached through setformseed. Without an argument the seed is 0.
  reseed(game, u32_pattern(num_or_zero(call.args, 0)));
  return number(0);
}

CommandResult set_form_seed(Game& game, const DispatchCall& call) {
  reseed(game, form_seed(call.args));
  return number(0);
}

CommandResult get_seed(Game& game, const DispatchCall&) {
  // Read through the const state with find, so asking for the seed creates no generator. The
  // answer is the seed the generator started from, not its current position, and -1 cannot be
  // mistaken for a seed because seeds are unsigned.
  const auto& generators = seed_easing_state(std::as_const(game)).generators;
  auto it = generators.find(unit_key(game));
  return number(it == generators.end() ? -1 : static_cast<double>(it->second.seed));
}

CommandResult advance_seed(Game& game, const DispatchCall& call) {
  auto& generators = seed_easing_state(game).generators;
  auto it = generators.find(unit_key(game));
  // Without a generator there is nothing to advance: the command answers 0 and does not create
  // one, unlike a draw.
  if (it == generators.end()) return number(0);
  const double x = num_or_zero(call.args, 0);
  // The cap bounds the time spent in discard, which steps through the outputs, and negative counts
  // become 0. The count is in raw outputs: a draw that had to repeat used more than one, so
  // advancing by 1 does not always match one draw.
  const auto count = saturate_cast<unsigned long long>(std::min(x, 1'000'000.0));
  it->second.twister->discard(count);
  return number(1);
}

CommandResult rand_seeded(Game& game, const DispatchCall& call) {
  // Negative bounds turn into large unsigned ones. From -5 to 5 the minimum becomes 4294967291,
  // above the maximum, and the answer is -1; from 5 to -1 it draws from 5 to 4294967295.
  return range_draw(game, u32_pattern(num_or_zero(call.args, 0)), u32_pattern(num_or_zero(call.args, 1)));
}

CommandResult random_percent_seeded(Game& game, const DispatchCall&) { return range_draw(game, 1, 100); }

CommandResult easing(Game&, const DispatchCall& call) {
  const Args args = call.args;
  if (args.size() < 2) return number(-1);
  // A curve that is not a number becomes -1 and fails the check below; reading it as 0 would
  // silently pick the first curve.
  const double curve = args[1].is_num() ? num_or_zero(args, 1) : -1;
  // The range keeps the index into EASING_CURVES between 0 and 9, and its negated form also turns
  // NaN away. Fractions such as 2.5 are refused, not rounded.
  if (!(curve >= 0 && curve <= 9) || std::trunc(curve) != curve) return number(-1);
  const double mode = args.size() > 2 ? num_or_zero(args, 2) : 0;
  // The mode is less strict than the curve: a missing one is 0, and a fraction is cut, so 1.5 runs
  // as mode 1.
  if (!(mode >= 0 && mode <= 2)) return number(-1);
  const std::string_view curve_name = EASING_CURVES[saturate_cast<std::size_t>(curve)].name;
  return number(apply_easing(num_or_zero(args, 0), curve_name, saturate_cast<std::int64_t>(mode)));
}

using readers::nonzero;

// Both directions are written as SetAlly and SetEnemy write them, so the
// change lasts as theirs does.
template <bool Ally>
CommandResult ally_enemy(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> a = arg_form_id(args, 0);
  const std::optional<FormId> b = arg_form_id(args, 1);
  // Both forms are required. The answer is 0 whether or not the relation was written, so a script
  // cannot tell the two apart from the result.
  if (!a || !b) return number(0);
  set_ally_or_enemy(game, *a, *b, Ally, nonzero(args, 2), nonzero(args, 3));
  return number(0);
}

// The receiver's live position, else its placed one; (0, 0, 0) for none.
CommandResult position_array(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = call.receiver;
  // Starting from zeros means the array has three entries in every case, so a script can index it
  // without checking its size.
  std::array<float, 3> pos{};
  if (receiver) {
    if (const sim::RefState* live = game.sim.live_ref(*receiver)) pos = live->pos;
    else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(*receiver)) pos = placed->pos;
  }
  return CommandResult{new_array_from_values(
      game, {ScriptValue::num(pos[0]), ScriptValue::num(pos[1]), ScriptValue::num(pos[2])})};
}

CommandResult condition_print(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = call.receiver;
  if (!receiver) {
    game.console_output.emplace_back("ConditionPrint >> no reference");
  } else {
    char id[9];
    std::snprintf(id, sizeof id, "%08X", *receiver);
    game.console_output.push_back("ConditionPrint >> reference " + std::string(id) + " (" +
                                  form_label(game.data, *receiver) + ")");
  }
  return number(1);
}

CommandResult response_strings(Game& game, const DispatchCall& call) {
  const std::optional<FormId> info = arg_form_id(call.args, 0);
  const InfoView view = info ? dialogue_info_lookup(game, *info) : InfoView{};
  // A missing argument and an unknown info both answer array id 0. A known info without responses
  // answers a newly made empty array instead.
  if (!view) return CommandResult{ScriptValue::array(0)};
  std::vector<ScriptValue> texts;
  for (const snap::DialogueResponse& r : view->responses) texts.push_back(ScriptValue::str(r.text_a));
  return CommandResult{new_array_from_values(game, std::move(texts))};
}

// Adds to a numeric INI setting through the get and set commands, so the
// change lands wherever they keep settings.
CommandResult mod_numeric_ini_setting(Game& game, const DispatchCall& call) {
  // The receiver details are handed on unchanged to each inner command, so those run in the same
  // context as this one.
  const CommandContext& context = call.context;
  const bool explicit_receiver = call.explicit_receiver;
  const FormId explicit_ref = call.explicit_ref;
  const Args args = call.args;
  const auto* text = !args.empty() ? args[0].as_str() : nullptr;
  const ScriptValue name = ScriptValue::str(text != nullptr ? text->text : std::string());
  const CommandResult got =
      call_function_by_name(game, context, "getnumericinisetting", explicit_receiver, explicit_ref, {name});
  // The inner command can also end in something other than a value, such as a failure. Then, or
  // when the value is no number, nothing is written and the answer is 0.
  const auto* value = std::get_if<ScriptValue>(&got.v);
  if (value == nullptr || value->as_num() == nullptr) return number(0);
  // The get command answers -1 for a setting whose text is no number as
  // well: that setting has no number to add to, and keeps its text.
  if (value->as_num()->value == -1) {
    // Only the text can tell a stored -1 from a setting that is no number. For "abc" the parse
    // fails and the command stops; for "-1" it succeeds, and adding 3 writes 2.
    const CommandResult as_text =
        call_function_by_name(game, context, "getstringinisetting", explicit_receiver, explicit_ref, {name});
    const auto* t = std::get_if<ScriptValue>(&as_text.v);
    if (t != nullptr && t->as_str() != nullptr && !parse_f64(t->as_str()->text)) return number(0);
  }
  const double sum = value->as_num()->value + num_or_zero(args, 1);
  CommandResult set = call_function_by_name(game, context, "setnumericinisetting", explicit_receiver, explicit_ref,
                                            {name, ScriptValue::num(sum)});
  // When the write gives no value the command answers 0, so a failure of the inner command is not
  // passed on as one. Otherwise the caller gets the set command's own answer.
  if (!std::holds_alternative<ScriptValue>(set.v)) return number(0);
  return set;
}

// Every command runs on the game's thread.
CommandResult is_outside_main_thread(Game&, const DispatchCall&) { return number(0); }

// Names that share a handler are synonyms and behave alike. The packed names, the command list and
// the dispatch below are all built from this array, so a new command needs its entry only here.
constexpr ModuleCommand COMMANDS[] = {
    {"setseed", set_seed},
    {"setrandomizerseed", set_seed},
    {"setformseed", set_form_seed},
    {"setseedusingform", set_form_seed},
    {"getseed", get_seed},
    {"getrandomizerseed", get_seed},
    {"advanceseed", advance_seed},
    {"randseeded", rand_seeded},
    {"generateseededrandomnumber", rand_seeded},
    {"getrandompercentseeded", random_percent_seeded},
    {"applyeasingalt", easing},
    {"easealt", easing},
    {"setallytemp", ally_enemy<true>},
    {"setallyshowoff", ally_enemy<true>},
    {"setenemytemp", ally_enemy<false>},
    {"setenemyshowoff", ally_enemy<false>},
    {"getequippeditems", seed_easing::get_equipped_items},
    {"getequippeditemrefs", seed_easing::get_equipped_item_refs},
    {"getequippedweaponref", seed_easing::get_equipped_weapon_ref},
    {"getoccupiedequipslots", seed_easing::get_occupied_equip_slots},
    {"getequippeditemsasbitmask", seed_easing::get_occupied_equip_slots},
    {"getnumbrokenequippeditems", seed_easing::get_num_broken_equipped_items},
    {"getnumbrokeneq", seed_easing::get_num_broken_equipped_items},
    {"getequippeditemrefforitem", seed_easing::get_equipped_item_ref_for_item},
    {"getbaseequippedweight", seed_easing::get_base_equipped_weight},
    {"getcalculatedequippedweight", seed_easing::get_calculated_equipped_weight},
    {"getcalculatedmaxcarryweight", seed_easing::get_calculated_max_carry_weight},
    {"unequipitems", seed_easing::unequip_items},
    {"setontimerstarthandler", seed_easing::set_timer_start_handler},
    {"setonauxtimerstarthandler", seed_easing::set_timer_start_handler},
    {"setontimerupdatehandler", seed_easing::set_timer_update_handler},
    {"setonauxtimerupdatehandler", seed_easing::set_timer_update_handler},
    {"auxtimertimetocountdown", seed_easing::aux_timer_time_to_countdown},
    {"getcalculatedperkpoints", seed_easing::get_calculated_perk_points},
    {"getcalculatedperkpointsearnedperlevel", seed_easing::get_calculated_perk_points},
    {"getcalculatedskillpoints", seed_easing::get_calculated_skill_points},
    {"getcalculatedskillpointsearnedperlevel", seed_easing::get_calculated_skill_points},
    {"getchallengeprogress", seed_easing::get_challenge_progress},
    {"getnumactorsinrangefromref", seed_easing::get_num_actors_in_range},
    {"isjumping", seed_easing::is_jumping},
    {"isanimplayingexcond", seed_easing::is_anim_playing_ex_cond},
    {"setispcamurderer", seed_easing::set_is_pc_a_murderer},
    {"getpchassleepwaitoverride", seed_easing::get_sleep_wait_override},
    {"setpchassleepwaitoverride", seed_easing::set_sleep_wait_override},
    {"getradiationextradata", seed_easing::get_radiation_extra_data},
    {"setradiationextradata", seed_easing::set_radiation_extra_data},
    {"getposarray", position_array},
    {"conditionprint", condition_print},
    {"topicinfogetresponsestrings", response_strings},
    {"modnumericinisetting", mod_numeric_ini_setting},
    {"isoutsidemainthread", is_outside_main_thread},
};
// The size has to be computed first and passed as a template argument, because a constexpr object
// needs its storage fixed at compile time.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// With constinit the compiler rejects an initializer that would run at startup, so static
// initializers in other files can read the names whatever order they run in.
constinit const CommandNames SEED_EASING_NAMES = PACKED.names();

// The span points at the static table and stays valid for the whole run of the program.
std::span<const ModuleCommand> seed_easing_command_list() { return COMMANDS; }

CommandResult seed_easing_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
