/*
 * Lets a test write script units as a series of calls and attach them to quests, stages, infos and
 * objects. A Body collects the statements together with the reference list they point into, and
 * CoopParts compiles it into a script at the end of the game data's list. The position returned is
 * what stage entries and infos store, so scripts must not be reordered or removed afterwards. A
 * quest or info has to be added before something is attached to it, since the lookups throw for an
 * unknown id.
 */
#include "testing/coop_fixture.hpp"

#include <algorithm>
#include <cstdlib>

#include "testing/functions_fixture.hpp"
#include "ziz/game/functions/opcodes.hpp"

namespace ziz::testing {

std::uint16_t Body::entry(std::uint32_t form) {
  auto it = std::ranges::find(refs, form);
  if (it == refs.end()) it = refs.insert(refs.end(), form);
  // Entries count from 1: a new form added to a list of two gets 3, and asking for it again gives
  // 3 without adding it.
  return static_cast<std::uint16_t>(it - refs.begin() + 1);
}

// Adds the forms it needs to refs but no statement to top, so the call can also be placed inside a
// statement the test builds itself.
script::Call Body::make_call(std::string_view name, std::vector<Param> params, std::optional<std::uint32_t> on) {
  const std::optional<std::uint32_t> opcode = game::opcode_by_name(name);
  if (!opcode) std::abort();  // a test names a function of the registry
  script::Call c;
  c.opcode = static_cast<std::uint16_t>(*opcode);
  c.has_params = !params.empty();
  // Entered before the parameters, so on an empty list the target gets entry 1 and the first new
  // form among the parameters gets 2.
  if (on) c.on = entry(*on);
  for (Param& p : params) {
    if (const F* f = std::get_if<F>(&p))
      c.args.emplace_back(script::Arg::Ref{entry(f->id)});
    else
      c.args.push_back(std::get<script::Arg>(std::move(p)));
  }
  return c;
}

Body& Body::call(std::string_view name, std::vector<Param> params, std::optional<std::uint32_t> on) {
  top.emplace_back(script::Stmt::Call{make_call(name, std::move(params), on)});
  return *this;
}

CoopParts::CoopParts() { add_function_table(data); }

void CoopParts::base(std::uint32_t id, std::string_view signature, snap::BaseData base_data) {
  snap::BaseRecord b;
  b.form_id = id;
  b.signature = sig(signature);
  b.data = std::move(base_data);
  sim.bases.insert_or_assign(id, std::move(b));
  // The base is registered in the simulation's two tables here and in the game data by set_type
  // below.
  sim.form_types.insert_or_assign(id, sig(signature));
  set_type(id, signature);
}

snap::QuestData& CoopParts::quest(std::uint32_t id, std::string editor_id, std::uint8_t flags) {
  snap::QuestData q;
  q.form_id = id;
  q.name = "A quest";
  q.flags = flags;
  if (!editor_id.empty()) {
    // Copied, not moved, because name still needs the text on the next line.
    q.editor_id = editor_id;
    name(id, editor_id, "QUST");
  }
  set_type(id, "QUST");
  // Adding the same id again discards the earlier quest with its stages and script link.
  return data.quests.insert_or_assign(id, std::move(q)).first->second;
}

snap::DialogueInfo& CoopParts::info(std::uint32_t id, std::optional<std::uint32_t> quest,
                                    std::optional<std::uint32_t> speaker) {
  snap::DialogueInfo i;
  i.link_a = quest;
  i.speaker = speaker;
  set_type(id, "INFO");
  return data.dialogue_entries.insert_or_assign(id, std::move(i)).first->second;
}

std::uint64_t CoopParts::unit(script::UnitOwner owner, const Body& body) {
  snap::CompiledScript s = compiled_script("unit", {}, body.refs, {}, body.top);
  s.header.owner = std::move(owner);
  data.scripts.push_back(std::move(s));
  // The size after appending, less one, is the new unit's position: the fifth script gives 4.
  return data.scripts.size() - 1;
}

std::uint64_t CoopParts::quest_script(std::uint32_t quest, std::uint32_t script, const Body& body) {
  // The quest stores the script's form id, while the value returned is a position in the script
  // list.
  data.quests.at(quest).script = script;
  return object_script(script, {quest}, body);
}

std::uint64_t CoopParts::object_script(std::uint32_t script, std::vector<std::uint32_t> users, const Body& body) {
  snap::CompiledScript s = compiled_script("script", {}, body.refs, {}, body.top);
  s.header.owner = script::UnitOwner::Script{script};
  add_script(script, std::move(s));
  for (std::uint32_t user : users) data.base_scripts.insert_or_assign(user, script);
  // Counts on add_script having appended the script last.
  return data.scripts.size() - 1;
}

std::uint64_t CoopParts::stage_result(std::uint32_t quest, std::int32_t stage, const Body& body) {
  const std::uint64_t position = unit(script::UnitOwner::QuestStage{quest, stage, 0}, body);
  snap::QuestStageEntry entry;
  entry.script = position;
  // The stage is created on first use; a further call for it appends another log entry.
  data.quests.at(quest).stages[stage].push_back(std::move(entry));
  return position;
}

std::uint64_t CoopParts::info_result(std::uint32_t info, const Body& body, bool end) {
  const std::uint64_t position = unit(script::UnitOwner::DialogueResult{info, end}, body);
  // Each info has one slot for its end result and one for the other, so a second call with the
  // same flag replaces the stored position.
  snap::DialogueInfo& i = data.dialogue_entries.at(info);
  (end ? i.value_b : i.value_a) = position;
  return position;
}

// Gives a plain number the type that Param holds, so it can stand beside an F in a parameter list.
script::Arg int_arg(std::int32_t value) { return script::Arg(script::Arg::Int{value}); }

}  // namespace ziz::testing
