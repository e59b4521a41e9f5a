// "set <variable> to <value>" typed at the console, and the test that sends
// a console line with an expression to the statement evaluator instead.

#include <string_view>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/console/commands.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/functions/console/support.hpp"
#include "ziz/game/functions/console/words.hpp"
#include "ziz/game/functions/console_refs.hpp"
#include "ziz/game/runs/globals.hpp"
#include "ziz/game/runs/script_variables.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/script/library_helpers.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

// Characters between double quotes do not count, so "a-b" in quotes has no operator while a-b
// does. A quote left open hides the rest of the text.
bool has_operator_char(std::string_view text) {
  constexpr std::string_view OPERATORS = "+-*/%()<>=&|";
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && OPERATORS.find(c) != std::string_view::npos) return true;
  }
  return false;
}

// A yes sends the line to the statement evaluator. The command is judged first, then each
// argument, and the first unexplained operator decides.
bool needs_console_eval(const Game& game, std::string_view line, std::string_view command,
                        std::span<const std::string> args) {
  const std::optional<std::uint16_t> opcode = script::opcode_by_name(game.data.script_library, command);
  if (has_operator_char(command)) return true;
  if (!opcode) {
    // For a command the script library does not know, the first word of the whole line is judged
    // too.
    const std::vector<std::string> words = split_console_words(line);
    if (!words.empty() && has_operator_char(words[0])) return true;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // A word is excused before its characters are looked at, and the order matters: -5 holds a
    // minus but reads as a number, a string parameter may hold any character, and a reference name
    // may contain an operator character. What remains, such as 5+x, is an expression.
    if (!word.empty() && word.front() == '"') continue;
    if (parse_f64(word)) continue;
    if (opcode) {
      const auto kind = game.data.script_library.param_encoding(*opcode, i);
      if (kind && std::holds_alternative<script::ParamEnc::String>(kind->v)) continue;
    }
    if (resolve_console_ref(game, word)) continue;
    if (has_operator_char(word)) return true;
  }
  return false;
}

Result<ConsoleLines> console_set_variable(Game& game, const ConsoleCall& call, ConsoleWords words) {
  if (words.size() != 3 || !iequals(words[1], "to")) return fail("set <variable> to <value>");
  ScriptVarValue value;
  // A number is tried first, so digits that could also be read as a form id are taken as a number.
  if (auto x = parse_f64(words[2])) value = ScriptVarValue::num(*x);
  else value = ScriptVarValue::ref(ZIZ_TRY(form_from_text(game, words[2])));

  const std::string& first = words[0];
  std::optional<FormId> owner;
  std::string_view name = first;
  // The first dot splits owner from variable, with text needed on both sides: a.b gives owner a
  // and name b, while .b and a. are kept whole as a name.
  if (const std::size_t dot = first.find('.'); dot != std::string::npos && dot != 0 && dot + 1 != first.size()) {
    owner = ZIZ_TRY(form_from_text(game, std::string_view(first).substr(0, dot)));
    name = std::string_view(first).substr(dot + 1);
  } else {
    // Without an owner, a global goes before a variable of the selected reference with the same
    // name. It must also have a value in the running game, or the search moves on to the
    // selection.
    if (const std::optional<FormId> global = sim::global_by_name(*game.sim.sim, first);
        global && game.sim.sim->global_values.contains(*global)) {
      // A form id keeps all its bits; a number is the global's 32-bit float,
      // and one the save cannot write leaves the global as it was.
      const std::optional<float> number = sim::storable_f32(value.number);
      // Stays a success when neither branch below runs, so a number that cannot be stored is not
      // reported as an error.
      sim::SimResult<void> set;
      if (value.is_ref()) set = sim::set_global_form_id(game.sim, *global, value.form_id);
      else if (number) set = set_global_tracked(game, *global, *number);
      if (!set) return world_error(set.error());
      // The value is read back, so the printed line shows what the global holds after rounding, or
      // its old value if nothing was stored.
      auto back = sim::global_value(game.sim, *global);
      if (!back) return world_error(back.error());
      return ConsoleLines{fmt::format("{} = {}", first, value_text(game, CallValue::num(*back)))};
    }
    if (!call.selected) return fail("No global {}, and no reference selected", first);
    owner = call.selected;
  }

  // Each path to here has set the owner or returned, so it can be dereferenced. A form without a
  // script ends with its own message.
  const std::optional<ScriptOwner> key = quest_script(game, *owner);
  if (!key) return fail_text(no_script_message(game, *owner));
  // A script id with no compiled script is treated like an undeclared variable, so the index is
  // never taken from missing data.
  const snap::CompiledScript* compiled = script_by_id(game.data, key->script);
  const std::optional<std::uint16_t> found =
      compiled != nullptr ? declared_var_index(name, compiled->header.vars) : std::nullopt;
  if (!found) return fail_text(no_variable_message(game.data, key->script, name));
  const InstanceOwner instance = script_owner_instance(*key);
  const std::uint16_t index = *found;
  set_script_var(game, instance, key->script, index, value, "console", false);
  // Read back from the instance, so the printed value and its type, reference or number, are the
  // stored ones.
  const ScriptVarValue back = find_script_var(game, instance, index);
  const CallValue shown = back.is_ref() ? CallValue::ref(back.form_id) : CallValue::num(back.number);
  return ConsoleLines{fmt::format("{}.{} = {}", ref_label(game, *owner), name, value_text(game, shown))};
}

}  // namespace ziz::game
