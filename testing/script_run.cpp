/*
 * Takes script source through compiling, decoding and executing against a fake host, and reads
 * variables back afterwards. The compiled variable list ties the steps together: run_script uses
 * its indices to set up the host's slots, and script_var uses the same indices to find a value
 * again. The host holds the values while ScriptRun holds the declarations, so a variable can be
 * read only with both from the same run. Evaluating a single expression is built on top of these
 * two by wrapping it in a small script.
 */
#include "testing/script_run.hpp"

#include <fmt/format.h>

#include "testing/compile_fixture.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/script/compile/generate.hpp"
#include "ziz/script/vm/vars.hpp"

namespace ziz::testing {

using namespace script;

ScriptLibrary vm_test_library() {
  ScriptLibrary lib;
  lib.block_names = {{0, "GameMode"}};
  // Files a command under its lower-case name while the signature keeps the written spelling, so
  // "Ar_Max" is found as "ar_max". The key has to be made before name is moved into the signature.
  // Adding a name twice replaces the earlier entry, so the tag given last wins.
  auto command = [&](std::string name, std::string tag) {
    std::string key = ascii_lowercase(name);
    lib.named_signatures.insert_or_assign(
        key, NamedSignature{std::move(name), std::move(tag), {ParamSpec{"...", std::nullopt, "Variables", false}}, true, false});
  };
  for (const char* n : {"Ar_Max", "Ar_Min", "V3Mult", "V3Lerp", "DegToRad", "RadToDeg", "Sv_PadEnd", "Sv_PadStart",
                        "Ar_RangeMath", "V3DotProduct", "QNormalizeAlt", "Sv_Capitalize", "ArrayToString",
                        "V3MultByScalar", "V3NormalizeAlt", "ScanCodeToChar", "QInterpolateAlt", "GetAngleQuadrant",
                        "QMultQuatQuatAlt", "V3CrossProductAlt", "QFromAxisAngleAlt", "GenerateBezierPoint",
                        "QMultQuatVector3Alt", "AnhUnknown"})
    command(n, "Anh");
  for (const char* n : {"Sv_Join", "Sv_Reverse", "Sv_TrimStr", "ItrUnknown"}) command(n, "ITR");
  // The interpreter's own functions and commands, as the game's library names
  // them, so that the compiler reads their arguments as expressions.
  for (const char* n :
       {"Sin", "Cos", "Tan", "Log", "Exp", "Pow", "ASin", "ACos", "ATan", "Sinh", "Cosh", "Tanh", "Ceil", "Sqrt", "Fmod",
        "Rand", "Log10", "Floor", "ATan2", "DATan2", "NumToHex", "IntToHex", "V3Length", "SquareRoot", "Print",
        "PrintC", "PrintV", "PrintD", "Assert", "DPrintV", "PrintVar", "GetDbMode", "MessageEx", "DebugPrint",
        "PrintDebug", "GetDebugMode", "SetDebugMode", "MessageBoxEx", "DebugPrintVar", "PrintToConsole", "Sv_Set",
        "Sv_Find", "Sv_Count", "Sv_Erase", "Sv_Split", "Sv_Length", "Sv_Insert", "Sv_Replace", "Sv_ToUpper",
        "Sv_ToLower", "Sv_Compare", "Sv_GetChar", "Sv_Destruct", "Sv_Construct", "Sv_SubString", "Sv_ToNumeric",
        "Sv_Percentify", "GetType", "IsFormValid", "GetNumItems", "IsReference", "GetModIndex", "GetNVSEBeta",
        "ListGetCount", "GetObjectType", "GetBaseObject", "GetNVSEVersion", "GetFormIDString", "GetNVSERevision",
        "GetPluginVersion", "GetSourceModIndex", "IsPluginInstalled", "TypeOf", "Ar_Null", "Ar_List", "Ar_Map",
        "Ar_Construct", "Ar_Init", "Ar_Range", "Ar_Size", "Ar_Packed", "Ar_HasKey", "Ar_Keys", "Ar_First", "Ar_Last",
        "Ar_Next", "Ar_Prev", "Ar_Find", "Ar_Append", "Ar_Insert", "Ar_InsertRange", "Ar_Erase", "Ar_Resize",
        "Ar_Copy", "Ar_DeepCopy", "Ar_Unique", "Ar_DeepEquals", "Ar_Dump", "Ar_DumpID", "Ar_DumpF",
        "Ar_BadNumericIndex", "Ar_BadStringIndex", "Ar_Sort", "Ar_SortAlpha", "Ar_CustomSort", "Ar_Generate",
        "Ar_ForEach", "Ar_Filter", "Ar_MapTo", "Ar_Any", "Ar_All", "Ar_FindWhere", "Ar_NotAFunction", "ToString",
        "ToNumber", "IntToBin", "Eval", "TestExpr", "GetBit", "SetBit", "ClearBit", "LeftShift", "RightShift",
        "LogicalAnd", "LogicalOr", "LogicalXor", "LogicalNot", "IsDigit", "IsLetter", "IsUpperCase", "IsPrintable",
        "IsPunctuation", "ToUpper", "ToLower", "CharToAscii", "AsciiToChar", "GetGameLoaded", "GetGameRestarted",
        "GetCurrentScript", "GetCallingScript", "SetFunctionValue", "Let", "QToEuler", "QFromEuler", "QNormalize",
        "V3Normalize", "QInterpolate", "QMultQuatQuat", "QFromAxisAngle", "V3CrossProduct", "QMultQuatVector3",
        "QToEulerEx", "V3CrossProductEx", "V3NormalizeEx", "V3NormEx", "IsActorDetected", "Probe", "Second", "Third",
        "Fourth", "Sine", "SinCosTanAndMore18", "ABCDEFGHIJKLMNOPQR"})
    command(n, "");
  command("JipTestCommand", "JIP");
  command("LuTestCommand", "LU");
  command("SetUIStringEx", "JIP");
  lib.script_var_names["actor_value"] = {{16, "Health"}, {23, "Karma"}, {5, ""}};
  return lib;
}

// Each stage needs the one before it, so the function returns early with what it has. An empty
// result therefore has two causes: compile errors, which are listed, or bytecode that decoded to
// no block, which leaves the error list empty.
ScriptRun run_script(std::string_view source, FakeHost& host, const ScriptLibrary& library, bool strict,
                     std::uint64_t step_limit) {
  ScriptRun run;
  NameTables tables = build_name_tables(library);
  FakeNameHost names;
  run.compiled = compile_source(new_gen_context(tables, names, UnitLists{}), source);
  // Warnings stay in compiled.diagnostics and do not stop the run; a single error does.
  for (const auto& d : run.compiled.diagnostics) {
    if (d.error) run.compile_errors.push_back(d.message);
  }
  if (!run.compile_errors.empty()) return run;
  run.decoded = decode_bytecode(run.compiled.bytecode, library);
  for (const VarDecl& v : run.compiled.variables) {
    // The slot letter is Float whatever the variable's declared kind. script_var builds its
    // reference the same way, so the two must change together or a read could ask for another slot
    // than the one declared here.
    VarRef ref{std::nullopt, VarSlot::Local{static_cast<std::uint16_t>(v.index), VarLetter::Float}};
    const auto* other = std::get_if<VarType::Other>(&v.kind.v);
    std::string type = other ? ascii_lowercase(other->name) : std::string();
    // Only string and array variables are declared in the host, as kinds 1 and 2. A number
    // variable has no VarType::Other, so its type text stays empty and matches neither;
    // "Array_Var" is lowered first and gives 2.
    if (type == "string_var") host.declare(ref, 1);
    else if (type == "array_var") host.declare(ref, 2);
    host.local_names[ascii_lowercase(v.name)] = static_cast<std::uint16_t>(v.index);
  }
  // Reference slots count from 1 while the vector counts from 0, so references[0] fills slot 1. An
  // entry that is not a form is passed over but still uses up its number, which keeps the later
  // slots in step.
  for (std::size_t i = 0; i < run.compiled.references.size(); ++i) {
    if (const auto* f = std::get_if<RefSlot::Form>(&run.compiled.references[i].v))
      host.slots[static_cast<std::uint16_t>(i + 1)] = Value::ref(f->form_id);
  }
  if (run.decoded.blocks.empty()) return run;
  VmContext ctx(host, library);
  ctx.strict = strict;
  ctx.step_limit = step_limit;
  run.result = exec_stmts(ctx, run.decoded.blocks.front().body);
  return run;
}

// Names match without regard to case, and the first declaration that matches decides. An unknown
// name and a failed read both come back as none, so a test cannot tell them apart here.
std::optional<ScriptValue> script_var(const ScriptRun& run, FakeHost& host, std::string_view name) {
  for (const VarDecl& v : run.compiled.variables) {
    if (!iequals(v.name, name)) continue;
    auto value = read_var(host, VarRef{std::nullopt, VarSlot::Local{static_cast<std::uint16_t>(v.index), VarLetter::Float}});
    if (!value) return std::nullopt;
    return *value;
  }
  return std::nullopt;
}

// For the expression 1 + 2 the body becomes "let caught := Ar_List (1 + 2)", and the declarations
// go above the block, where a script declares its variables. The run is strict, so an error inside
// the expression ends it and is returned instead of a value. The name caught is taken, so
// declarations should not use it again.
ExprOutcome eval_script_expr(std::string_view expr, FakeHost& host, const ScriptLibrary& library,
                             std::string_view declarations) {
  std::string source = fmt::format(
      "scn ExprTest\narray_var caught\n{}\nbegin GameMode\nlet caught := Ar_List ({})\nend\n", declarations, expr);
  ScriptRun run = run_script(source, host, library, true);
  ExprOutcome out;
  out.compile_errors = run.compile_errors;
  if (!run.result) return out;
  if (!*run.result) {
    out.error = run.result->error();
    return out;
  }
  auto caught = script_var(run, host, "caught");
  // Without an array in caught or a store in the host there is nothing to unwrap, and the outcome
  // goes back with value, error and compile errors all empty.
  if (!caught || !caught->is_array() || !host.store) return out;
  const ArrayEntry* e = array_get(*host.store, caught->as_array()->id);
  if (e != nullptr && !e->entries.empty()) out.value = e->entries.front().second;
  return out;
}

}  // namespace ziz::testing
