/*
 * Bridges numeric opcodes to the extender commands that are looked up by name. One function
 * flattens the opcode lists of the registered modules into a single table. The other converts a
 * call's arguments to script values, then tries the names listed for the opcode in turn until a
 * module answers, and turns that answer or failure into an OpcodeCall.
 */
#include "ziz/game/extender/commands_by_opcode.hpp"

#include <string>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::span<const CommandOpcode> module_command_opcodes() {
  // Built once, on the first call, and kept for the life of the program, so the returned span
  // stays valid.
  static const std::vector<CommandOpcode> table = [] {
    std::vector<CommandOpcode> t;
    for (const ModuleNames& m : registered_module_names()) t.insert(t.end(), m.opcodes.begin(), m.opcodes.end());
    return t;
  }();
  return table;
}

OpcodeCall call_by_opcode_names(Game& game, const ScriptCall& call, std::optional<FormId> receiver,
                                CallArgs arguments) {
  // The arguments as a command by name takes them. A text and a 32-bit
  // integer pass as they are (a path or a name must not become 0); an axis
  // and a message's variables, which no command by name takes, count 0.
  std::vector<ScriptValue> values;
  values.reserve(arguments.size());
  for (const CallArg& a : arguments) {
    if (const auto* n = std::get_if<CallArg::Number>(&a.v))
      values.push_back(n->is_ref ? ScriptValue::ref(n->form_id) : ScriptValue::num(n->value));
    else if (const auto* c = std::get_if<CallArg::Code>(&a.v))
      values.push_back(ScriptValue::num(c->value));
    else if (const auto* t = std::get_if<CallArg::Text>(&a.v))
      values.push_back(ScriptValue::str(t->text));
    else if (const auto* i = std::get_if<CallArg::Int32>(&a.v))
      values.push_back(ScriptValue::num(i->value));
    else
      values.push_back(ScriptValue::num(0));
  }
  const CommandContext context{call.self_ref, call.action_ref, call.quest, call.mod_key};
  // Several names may share one opcode, so the order of this lookup decides which command gets the
  // first chance.
  for (const std::string& name : global_table_lookup(call.opcode)) {
    script::CommandResult r = call_function_by_name(game, context, ascii_lowercase(name), receiver.has_value(),
                                                    receiver.value_or(0), values);
    if (std::holds_alternative<script::CommandResult::NotMine>(r.v)) continue;
    // A failure ends the search just as a value does: it is logged under the name that was tried,
    // and the script goes on with 0.
    return std::visit(Overloaded{
                          [&](ScriptValue& v) -> OpcodeCall { return {true, std::move(v)}; },
                          [&](const script::CommandResult::Failed& failed) -> OpcodeCall {
                            record_event(game, event::FunctionFailed{opcode_text(call.opcode), name,
                                                                     std::string(call.unit()), failed.text});
                            return {true, ScriptValue::num(0)};
                          },
                          // Passed over above: the next module is asked.
                          [&](const script::CommandResult::NotMine&) -> OpcodeCall { return {}; },
                      },
                      r.v);
  }
  // No name was listed or no module took one, so the default OpcodeCall goes back.
  return {};
}

}  // namespace ziz::game
