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
CommandResult not_mine() { return CommandResult{CommandResult::NotMine{}}; }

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
  if (max < min) return number(-1);
  const std::uint64_t n = std::uint64_t{max - min} + 1;
  const std::uint64_t threshold = (std::uint64_t{1} << 32) % n;
  auto [it, inserted] = seed_easing_state(game).generators.try_emplace(unit_key(game));
  if (inserted) it->second = SeedGenerator::seeded(DEFAULT_SEED);
  std::mt19937& twister = *it->second.twister;
  for (;;) {
    const std::uint64_t product = n * twister();
    if ((product & 0xFFFFFFFFu) >= threshold) return number(static_cast<double>(std::uint64_t{min} + (product >> 32)));
  }
}

CommandResult seeded_random(Game& game, std::string_view name, Args args) {
  if (name == "setseed" || name == "setrandomizerseed") {
    reseed(game, u32_pattern(num_or_zero(args, 0)));
    return number(0);
  }
  if (name == "setformseed" || name == "setseedusingform") {
    reseed(game, form_seed(args));
    return number(0);
  }
  if (name == "getseed" || name == "getrandomizerseed") {
    const auto& generators = seed_easing_state(std::as_const(game)).generators;
    auto it = generators.find(unit_key(game));
    return number(it == generators.end() ? -1 : static_cast<double>(it->second.seed));
  }
  if (name == "advanceseed") {
    auto& generators = seed_easing_state(game).generators;
    auto it = generators.find(unit_key(game));
    if (it == generators.end()) return number(0);
    const double x = num_or_zero(args, 0);
    const auto count = saturate_cast<unsigned long long>(std::min(x, 1'000'000.0));
    it->second.twister->discard(count);
    return number(1);
  }
  if (name == "getrandompercentseeded") return range_draw(game, 1, 100);
  return range_draw(game, u32_pattern(num_or_zero(args, 0)), u32_pattern(num_or_zero(args, 1)));
}

CommandResult easing(Args args) {
  if (args.size() < 2) return number(-1);
  const double curve = args[1].is_num() ? num_or_zero(args, 1) : -1;
  if (!(curve >= 0 && curve <= 9) || std::trunc(curve) != curve) return number(-1);
  const double mode = args.size() > 2 ? num_or_zero(args, 2) : 0;
  if (!(mode >= 0 && mode <= 2)) return number(-1);
  const std::string_view curve_name = EASING_CURVES[saturate_cast<std::size_t>(curve)].name;
  return number(apply_easing(num_or_zero(args, 0), curve_name, saturate_cast<std::int64_t>(mode)));
}

using readers::nonzero;

// Both directions are written as SetAlly and SetEnemy write them, so the
// change lasts as theirs does.
CommandResult ally_enemy(Game& game, std::string_view name, Args args) {
  const std::optional<FormId> a = arg_form_id(args, 0);
  const std::optional<FormId> b = arg_form_id(args, 1);
  if (!a || !b) return number(0);
  set_ally_or_enemy(game, *a, *b, name.starts_with("setally"), nonzero(args, 2), nonzero(args, 3));
  return number(0);
}

// The receiver's live position, else its placed one; (0, 0, 0) for none.
CommandResult position_array(Game& game, std::optional<FormId> receiver) {
  std::array<float, 3> pos{};
  if (receiver) {
    if (const sim::RefState* live = game.sim.live_ref(*receiver)) pos = live->pos;
    else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(*receiver)) pos = placed->pos;
  }
  return CommandResult{new_array_from_values(
      game, {ScriptValue::num(pos[0]), ScriptValue::num(pos[1]), ScriptValue::num(pos[2])})};
}

CommandResult condition_print(Game& game, std::optional<FormId> receiver) {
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

CommandResult response_strings(Game& game, Args args) {
  const std::optional<FormId> info = arg_form_id(args, 0);
  const InfoView view = info ? dialogue_info_lookup(game, *info) : InfoView{};
  if (!view) return CommandResult{ScriptValue::array(0)};
  std::vector<ScriptValue> texts;
  for (const snap::DialogueResponse& r : view->responses) texts.push_back(ScriptValue::str(r.text_a));
  return CommandResult{new_array_from_values(game, std::move(texts))};
}

// Adds to a numeric INI setting through the get and set commands, so the
// change lands wherever they keep settings.
CommandResult mod_numeric_ini_setting(Game& game, const CommandContext& context, bool explicit_receiver,
                                      FormId explicit_ref, Args args) {
  const auto* text = !args.empty() ? args[0].as_str() : nullptr;
  const ScriptValue name = ScriptValue::str(text != nullptr ? text->text : std::string());
  const CommandResult got =
      call_function_by_name(game, context, "getnumericinisetting", explicit_receiver, explicit_ref, {name});
  const auto* value = std::get_if<ScriptValue>(&got.v);
  if (value == nullptr || value->as_num() == nullptr) return number(0);
  // The get command answers -1 for a setting whose text is no number as
  // well: that setting has no number to add to, and keeps its text.
  if (value->as_num()->value == -1) {
    const CommandResult text =
        call_function_by_name(game, context, "getstringinisetting", explicit_receiver, explicit_ref, {name});
    const auto* t = std::get_if<ScriptValue>(&text.v);
    if (t != nullptr && t->as_str() != nullptr && !parse_f64(t->as_str()->text)) return number(0);
  }
  const double sum = value->as_num()->value + num_or_zero(args, 1);
  CommandResult set = call_function_by_name(game, context, "setnumericinisetting", explicit_receiver, explicit_ref,
                                            {name, ScriptValue::num(sum)});
  if (!std::holds_alternative<ScriptValue>(set.v)) return number(0);
  return set;
}

enum class Family : std::uint8_t { Random, Easing, AllyEnemy, Equipment, Timers, Character, Other };

struct Command {
  std::string_view name;
  Family family;
};

constexpr std::array<Command, 51> COMMANDS{{
    {"setseed", Family::Random},
    {"setrandomizerseed", Family::Random},
    {"setformseed", Family::Random},
    {"setseedusingform", Family::Random},
    {"getseed", Family::Random},
    {"getrandomizerseed", Family::Random},
    {"advanceseed", Family::Random},
    {"randseeded", Family::Random},
    {"generateseededrandomnumber", Family::Random},
    {"getrandompercentseeded", Family::Random},
    {"applyeasingalt", Family::Easing},
    {"easealt", Family::Easing},
    {"setallytemp", Family::AllyEnemy},
    {"setallyshowoff", Family::AllyEnemy},
    {"setenemytemp", Family::AllyEnemy},
    {"setenemyshowoff", Family::AllyEnemy},
    {"getequippeditems", Family::Equipment},
    {"getequippeditemrefs", Family::Equipment},
    {"getequippedweaponref", Family::Equipment},
    {"getoccupiedequipslots", Family::Equipment},
    {"getequippeditemsasbitmask", Family::Equipment},
    {"getnumbrokenequippeditems", Family::Equipment},
    {"getnumbrokeneq", Family::Equipment},
    {"getequippeditemrefforitem", Family::Equipment},
    {"getbaseequippedweight", Family::Equipment},
    {"getcalculatedequippedweight", Family::Equipment},
    {"getcalculatedmaxcarryweight", Family::Equipment},
    {"unequipitems", Family::Equipment},
    {"setontimerstarthandler", Family::Timers},
    {"setonauxtimerstarthandler", Family::Timers},
    {"setontimerupdatehandler", Family::Timers},
    {"setonauxtimerupdatehandler", Family::Timers},
    {"auxtimertimetocountdown", Family::Timers},
    {"getcalculatedperkpoints", Family::Character},
    {"getcalculatedperkpointsearnedperlevel", Family::Character},
    {"getcalculatedskillpoints", Family::Character},
    {"getcalculatedskillpointsearnedperlevel", Family::Character},
    {"getchallengeprogress", Family::Character},
    {"getnumactorsinrangefromref", Family::Character},
    {"isjumping", Family::Character},
    {"isanimplayingexcond", Family::Character},
    {"setispcamurderer", Family::Character},
    {"getpchassleepwaitoverride", Family::Character},
    {"setpchassleepwaitoverride", Family::Character},
    {"getradiationextradata", Family::Character},
    {"setradiationextradata", Family::Character},
    {"getposarray", Family::Other},
    {"conditionprint", Family::Other},
    {"topicinfogetresponsestrings", Family::Other},
    {"modnumericinisetting", Family::Other},
    {"isoutsidemainthread", Family::Other},
}};

constexpr bool table_matches_names() {
  std::size_t i = 0;
  for (std::string_view n : SEED_EASING_NAMES) {
    if (i >= COMMANDS.size() || COMMANDS[i].name != n) return false;
    ++i;
  }
  return i == COMMANDS.size();
}
static_assert(table_matches_names());

}  // namespace

CommandResult seed_easing_commands(Game& game, const CommandContext& context, std::string_view name,
                                   bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                   Args args) {
  if (name.size() < 7 || name.size() > 38) return not_mine();
  const auto it = std::ranges::find(COMMANDS, name, &Command::name);
  if (it == COMMANDS.end()) return not_mine();
  switch (it->family) {
    case Family::Random: return seeded_random(game, name, args);
    case Family::Easing: return easing(args);
    case Family::AllyEnemy: return ally_enemy(game, name, args);
    case Family::Equipment: return equipment_command(game, name, receiver, args);
    case Family::Timers: return timer_handler_command(game, name, receiver, args);
    case Family::Character: return character_command(game, context, name, receiver, args);
    case Family::Other:
      if (name == "getposarray") return position_array(game, receiver);
      if (name == "conditionprint") return condition_print(game, receiver);
      if (name == "topicinfogetresponsestrings") return response_strings(game, args);
      if (name == "modnumericinisetting")
        return mod_numeric_ini_setting(game, context, explicit_receiver, explicit_ref, args);
      return number(0);  // isoutsidemainthread: every command runs on the game's thread
  }
  return not_mine();
}

}  // namespace ziz::game
