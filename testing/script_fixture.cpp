/*
 * Builds a small script library from a table of functions, then adds block names, value names and
 * extender commands. The work is done in build, which script_fixture runs on first use and whose
 * result it hands out from then on. PrintC, Ar_Size and GetNVSEVersion are entered both as
 * functions with opcodes and as named signatures, while Ar_Append and Sv_Split have a signature
 * alone.
 */
#include "testing/script_fixture.hpp"

#include <string>
#include <vector>

#include "ziz/base/ascii.hpp"

namespace ziz::testing {

namespace {

using script::FunctionEntry;
using script::ParamEnc;
using script::ParamSpec;
using script::TrailerEnc;

// One row of the function table. Parameters and encodings match by position, so both lists need
// the same length: SetStage has two parameters and two operands.
struct Fn {
  std::uint16_t opcode;
  const char* name;
  std::vector<ParamSpec> params;
  std::vector<ParamEnc> encodings;
  std::vector<TrailerEnc> trailer;
};

// Leaves the second field of the ParamSpec empty; a parameter is required unless the last argument
// says otherwise.
ParamSpec param(const char* label, const char* type, bool optional = false) {
  return ParamSpec{label, std::nullopt, type, optional};
}

script::ScriptLibrary build() {
  using namespace script_op;
  const ParamEnc op = ParamEnc::Operand{};
  const std::vector<Fn> fns = {
      {GET_POS, "GetPos", {param("axis", "Axis")}, {ParamEnc::Axis{}}, {}},
      {SET_STAGE, "SetStage", {param("quest", "Quest"), param("stage", "Integer")}, {op, op}, {}},
      {GET_ACTOR_VALUE, "GetActorValue", {param("actor value", "ActorValue")},
       {ParamEnc::Enum{ENUM_ACTOR_VALUE}}, {}},
      {MOD_ACTOR_VALUE, "ModActorValue", {param("actor value", "ActorValue"), param("amount", "Float")},
       {ParamEnc::Enum{ENUM_ACTOR_VALUE}, op}, {}},
      {ACTIVATE, "Activate", {param("activator", "ObjectReferenceID", true), param("run once", "Integer", true)},
       {op, op}, {}},
      {SHOW_MESSAGE, "ShowMessage", {param("message", "Message")}, {op},
       {TrailerEnc::FormatVars, TrailerEnc::Int32}},
      {PLAY_GROUP, "PlayGroup", {param("group", "AnimationGroup"), param("flags", "Integer")},
       {ParamEnc::Enum{ENUM_ANIM_GROUP}, op}, {}},
      {DISABLE, "Disable", {}, {}, {}},
      {MESSAGE_BOX, "MessageBox", {param("text", "String")}, {ParamEnc::String{}}, {TrailerEnc::FormatVars}},
      {GET_DISTANCE, "GetDistance", {param("target", "ObjectReferenceID")}, {op}, {}},
      {SET_TIMER, "SetTimer", {}, {}, {TrailerEnc::Int32}},
      {PRINT_C, "PrintC", {param("format", "String")}, {ParamEnc::String{}}, {TrailerEnc::FormatVars}},
      {AR_SIZE, "Ar_Size", {param("array", "Array")}, {op}, {}},
      {GET_VERSION, "GetNVSEVersion", {}, {}, {}},
  };

  script::ScriptLibrary lib;
  // Each row is stored under its opcode, and its lower-case name leads to that opcode: "setstage"
  // gives 0x1005, which gives the SetStage entry. The keys come from the row, as the entry itself
  // is moved away.
  for (const Fn& f : fns) {
    FunctionEntry e;
    e.opcode = f.opcode;
    e.name = f.name;
    e.params = f.params;
    e.param_encodings = f.encodings;
    e.trailer_encodings = f.trailer;
    lib.functions.emplace(f.opcode, std::move(e));
    lib.opcodes_by_name.emplace(ascii_lowercase(f.name), f.opcode);
  }

  lib.block_names = {
      {script_block::GAME_MODE, "GameMode"},   {script_block::MENU_MODE, "MenuMode"},
      {script_block::ON_ACTIVATE, "OnActivate"}, {script_block::ON_ADD, "OnAdd"},
      {script_block::ON_DEATH, "OnDeath"},
  };
  lib.blocks_with_args = {script_block::ON_ADD, script_block::ON_DEATH};

  // The first number is the value's code, not its place in the list, so gaps are fine: 16 is
  // "Health" though it stands second. The same table also holds a script's variables by index, as
  // for MyQuestScript.
  lib.script_var_names[ENUM_ACTOR_VALUE] = {{0, "Aggression"}, {16, "Health"}, {23, "Karma"}, {24, "Experience"}};
  lib.script_var_names[ENUM_ANIM_GROUP] = {{0, "Idle"}, {1, "DynamicIdle"}, {4, "Forward"}, {30, "Jump Start"}};
  lib.script_var_names["MyQuestScript"] = {{1, "stage_done"}, {2, "counter"}};

  // Extender commands the compiler finds by name.
  auto command = [&](const char* name, std::vector<ParamSpec> params) {
    // Sets the name and parameters and leaves the signature's other fields at their defaults. The
    // key is in lower case, while text_1 keeps the spelling.
    script::NamedSignature sig;
    sig.text_1 = name;
    sig.params = std::move(params);
    lib.named_signatures.emplace(ascii_lowercase(name), std::move(sig));
  };
  command("PrintC", {param("format", "String")});
  command("Ar_Size", {param("array", "Array")});
  command("Ar_Append", {param("array", "Array"), param("value", "Any")});
  command("Sv_Split", {param("text", "String"), param("delimiters", "String")});
  command("GetNVSEVersion", {});
  return lib;
}

}  // namespace

const script::ScriptLibrary& script_fixture() {
  // A local static is initialised once, on the first call, even with several threads, so the
  // returned reference stays good for later calls.
  static const script::ScriptLibrary LIBRARY = build();
  return LIBRARY;
}

}  // namespace ziz::testing
