/*
 * Turns scripts given as text into a cooked game that tests can run. The sample game data takes
 * over a small function library, then learns the ids and names of the globals and scripts, and
 * each script is compiled and decoded against it before the whole is written. The order counts:
 * the library and the editor ids must be in the data before the name tables and the name host are
 * made from it. The caller's edit comes after the units are stored, so it sees them too.
 */
#include "testing/runs_fixture.hpp"

#include <cstdlib>

#include "testing/script_run.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/game/runs/compile.hpp"
#include "ziz/script/compile/generate.hpp"
#include "ziz/script/decode/decoder.hpp"

namespace ziz::testing {

namespace {

// The array bound counts the terminating NUL, so a four-letter literal such as "GLOB" fits and one
// of another length does not compile.
snap::Signature sig(const char (&s)[5]) {
  return {static_cast<std::uint8_t>(s[0]), static_cast<std::uint8_t>(s[1]), static_cast<std::uint8_t>(s[2]),
          static_cast<std::uint8_t>(s[3])};
}

// The key is taken from the name before the name is moved into the signature, so these steps
// cannot be swapped. An entry already in the library under the same lower-case name is replaced.
void command(script::ScriptLibrary& lib, std::string name, std::string tag = "") {
  const std::string key = ascii_lowercase(name);
  lib.named_signatures.insert_or_assign(
      key, script::NamedSignature{std::move(name), std::move(tag),
                                  {script::ParamSpec{"...", std::nullopt, "Variables", false}}, true, false});
}

}  // namespace

script::ScriptLibrary runs_test_library() {
  script::ScriptLibrary lib = vm_test_library();
  lib.block_names.insert_or_assign(0x7F00, "Function");
  // TempCloneForm too, for scripts that clone their newest clone again.
  for (const char* n : {"Call", "SetEventHandler", "SetEventHandlerAlt", "RemoveEventHandler", "DispatchEvent",
                        "DispatchEventAlt", "GetCurrentEventName", "TempCloneForm"})
    command(lib, n);
  script::FunctionEntry kill;
  kill.opcode = OP_KILL;
  kill.name = "Kill";
  kill.params = {script::ParamSpec{"Killer", std::string("optional"), "ObjectReferenceID", false}};
  kill.param_encodings = {script::ParamEnc::Operand{}};
  // A call by name needs both entries: the lower-case name leads to the opcode, and the opcode
  // leads to the parameters and their encodings.
  lib.opcodes_by_name.insert_or_assign("kill", OP_KILL);
  lib.functions.insert_or_assign(OP_KILL, kill);
  return lib;
}

std::unique_ptr<CookedGame> cooked_game_with_scripts(const std::vector<ScriptSource>& scripts,
                                                     const std::function<void(snap::GameData&)>& edit) {
  snap::GameData data = sample_game_data();
  const script::ScriptLibrary lib = runs_test_library();
  // Names are merged into those the sample already has, while the four tables below replace the
  // sample's tables whole.
  for (auto& [key, opcode] : lib.opcodes_by_name) data.script_library.opcodes_by_name.insert_or_assign(key, opcode);
  data.script_library.functions = lib.functions;
  data.script_library.block_names = lib.block_names;
  data.script_library.named_signatures = lib.named_signatures;
  data.script_library.script_var_names = lib.script_var_names;

  // Globals where scripts leave values for the tests to read.
  snap::SimData sim = sample_game_sim_data();
  const std::pair<std::uint32_t, const char*> globals[] = {{game_sample::CCC_GLOBAL, "iJIPCCCModIndex"},
                                                           {runs_sample::RUNS_A, "RunsA"},
                                                           {runs_sample::RUNS_B, "RunsB"},
                                                           {runs_sample::RUNS_C, "RunsC"}};
  // Each global is entered twice, in the game data by id and name and in the simulation data with
  // its type and a starting value of 0.
  for (const auto& [id, name] : globals) {
    data.record_types[id] = sig("GLOB");
    data.editor_ids[id] = name;
    data.forms_by_editor_id[ascii_lowercase(name)] = id;
    sim.global_ids.emplace(ascii_lowercase(name), id);
    sim.form_types.emplace(id, sig("GLOB"));
    sim.global_values.emplace(id, 0.0f);
  }
  // Every script is known by editor id before the first compiles, so that
  // they can name each other.
  for (const ScriptSource& s : scripts) {
    data.record_types[s.id] = sig("SCPT");
    data.editor_ids[s.id] = s.editor_id;
    data.forms_by_editor_id[ascii_lowercase(s.editor_id)] = s.id;
  }
  const script::NameTables tables = script::build_name_tables(data.script_library);
  const game::DataNameHost names(data);
  std::vector<snap::CompiledScript> units;
  for (const ScriptSource& s : scripts) {
    const script::CompiledScript compiled =
        script::compile_source(script::new_gen_context(tables, names, script::UnitLists{}), s.text);
    // Diagnostics that are not errors pass; an error ends the whole test process, not just the
    // running test.
    for (const script::Diagnostic& d : compiled.diagnostics)
      if (d.error) std::abort();  // a fixture script must compile
    snap::CompiledScript unit = game::assemble_compiled_unit(
        compiled, script::decode_bytecode(compiled.bytecode, data.script_library), s.editor_id, "SCPT", s.text);
    unit.header.owner = script::UnitOwner::Script{s.id};
    unit.display_name = std::make_shared<const std::string>(s.editor_id);
    units.push_back(std::move(unit));
  }
  for (std::size_t i = 0; i < units.size(); ++i) {
    // The size before the push is the index the unit is about to get: with 2 scripts already in
    // the sample, the first unit is 2 and the next 3. The name index uses the editor id as
    // spelled, unlike forms_by_editor_id, which is keyed in lower case.
    data.script_index[scripts[i].id] = data.scripts.size();
    data.script_index_by_name[scripts[i].editor_id] = data.scripts.size();
    data.scripts.push_back(std::move(units[i]));
  }
  if (edit) edit(data);
  return written_cooked_game(sim, sample_game_world_data(), data, sample_records(1));
}

}  // namespace ziz::testing
