/*
 * Extends the shared script library with extra commands and one game function, compiles source
 * text against it, and turns the compiled script back into text lines. The constructor builds the
 * name tables from the finished library, and each compile takes a new context over those tables
 * and the name host. Printing decodes the bytecode with that same library, so an entry added later
 * would be seen by the decoder but not by the name tables.
 */
#include "testing/gen_fixture.hpp"

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/script/compile/generate.hpp"
#include "ziz/script/decode/decoder.hpp"
#include "ziz/script/print.hpp"

namespace ziz::testing {

using namespace script;

namespace {

// Takes the type before the kind, while ParamSpec stores the kind first: param("which", "string",
// "X/Y/Z") becomes label "which", kind "X/Y/Z", type "string", not optional.
ParamSpec param(std::string label, std::string type, std::optional<std::string> kind = std::nullopt,
                bool optional = false) {
  return ParamSpec{std::move(label), std::move(kind), std::move(type), optional};
}

void add_command(ScriptLibrary& lib, std::string name, std::string source, std::vector<ParamSpec> params,
                 bool expr_args = false) {
  // The key is made before `name` is moved into the signature. Entries are keyed in lower case and
  // keep their spelling inside, so "SetPosEx" is stored under "setposex", and a second command
  // differing only in case replaces the first.
  const std::string key = ascii_lowercase(name);
  lib.named_signatures.insert_or_assign(
      key, NamedSignature{std::move(name), std::move(source), std::move(params), expr_args, false});
}

ScriptLibrary gen_library() {
  ScriptLibrary lib = script_fixture_library();
  // Commands of the extender and of plugins, with the parameter descriptions
  // the argument reader looks at.
  add_command(lib, "SetPosEx", "NVSE", {param("axis", "axis"), param("value", "float")});
  add_command(lib, "SetAxisKind", "NVSE", {param("which", "string", "X/Y/Z")});
  add_command(lib, "GetAVx", "NVSE", {param("value", "actor_value")});
  add_command(lib, "SetLabel", "NVSE", {param("text", "string", "string")});
  add_command(lib, "PluginCount", "JIP", {param("count", "int"), param("scale", "float")});
  add_command(lib, "SetBaseKarma", "NVSE", {param("karma", "float")});
  // The kind has to be given as nullopt here to reach the optional flag behind it.
  add_command(lib, "TakeForm", "NVSE", {param("target", "form"), param("n", "int", std::nullopt, true)});
  add_command(lib, "TakeTwo", "NVSE", {param("a", "int"), param("b", "int")});
  add_command(lib, "OptFirst", "NVSE", {param("a", "int", std::nullopt, true)});
  add_command(lib, "Ar_List", "NVSE", {param("elements (up to 20)", "any")}, true);
  add_command(lib, "Ar_Set", "NVSE", {param("array", "array"), param("value", "any")}, true);
  add_command(lib, "TestExpr", "NVSE", {param("expression", "any", "exp")}, true);
  add_command(lib, "GetPackageLocation", "NVSE", {});
  // Its fourth argument may be a group name, though no parameter of the
  // library names the group enumeration.
  add_command(lib, "SetOnPlayGroupEventHandler", "JIP",
              {param("handler", "form"), param("add", "int"), param("filter", "form"), param("group", "any")});
  lib.script_var_names["anim_group"] = {{0, "Idle"}, {17, "Forward"}};

  // A game function whose block ends in a 32-bit integer.
  FunctionEntry timer;
  timer.opcode = OP_SET_TIMER;
  timer.name = "SetTimer";
  timer.params = {param("Seconds", "Integer", std::nullopt, true)};
  timer.trailer_encodings = {TrailerEnc::Int32};
  // A game function needs both entries: the lower-case name leads to the opcode, and the opcode
  // leads to the function's description.
  lib.opcodes_by_name.insert_or_assign("settimer", OP_SET_TIMER);
  lib.functions.insert_or_assign(OP_SET_TIMER, timer);
  return lib;
}

}  // namespace

// Members are initialized in the order the struct declares them, so `library` must stay declared
// ahead of `tables`, which is built from it.
GenFixture::GenFixture() : library(gen_library()), tables(build_name_tables(library)) {
  host.add(FORM_QUEST, "MyQuest", "QUST",
           std::vector<VarDecl>{{1, "stage", VarType::Int{}}, {2, "timer", VarType::FloatOrRef{}}});
  host.add(FORM_DOOR, "Door", "REFR");
  host.add(FORM_GAME_HOUR, "GameHour", "GLOB");
  host.add(FORM_NO_EDID, "", "REFR");
  host.add(PLAYER_REF, "", "REFR");
}

GenContext GenFixture::context(bool lenient) const {
  GenContext c = new_gen_context(tables, host, lenient ? std::optional(UnitLists{}) : std::nullopt);
  // Set for both kinds of context, so strict and lenient compiles differ only in the lists handed
  // over above.
  c.check_fractions = true;
  return c;
}

CompiledScript GenFixture::compile(std::string_view source, bool lenient) const {
  return compile_source(context(lenient), source);
}

// Statements outside blocks come first, then the blocks in decoded order. Variables and references
// are taken from the compiled script itself, so the decoded statements are printed against the
// lists they were compiled with.
std::vector<std::string> GenFixture::print(const CompiledScript& compiled) const {
  const DecodedScript decoded = decode_bytecode(compiled.bytecode, library);
  PrintContext ctx{compiled.variables, compiled.references, &library, {}};
  std::vector<std::string> lines;
  for (const Stmt& s : decoded.top) print_stmt_lines(ctx, s, lines);
  for (const DecodedBlock& b : decoded.blocks) {
    lines.push_back(fmt::format("begin {}", b.event));
    for (const Stmt& s : b.body) print_stmt_lines(ctx, s, lines);
    lines.emplace_back("end");
  }
  // Decoder complaints become extra lines at the end, so a test that compares the whole list also
  // notices a script that decoded with diagnostics.
  for (const auto& d : decoded.diagnostics) lines.push_back(fmt::format("decoder: {} {}", d.code, d.message));
  return lines;
}

std::vector<std::string> diagnostic_lines(const std::vector<Diagnostic>& diagnostics) {
  std::vector<std::string> out;
  for (const Diagnostic& d : diagnostics) out.push_back(fmt::format("{} '{}' line {}", d.code, d.message, d.line));
  return out;
}

}  // namespace ziz::testing
