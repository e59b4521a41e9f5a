/*
 * Builds the script library and the table of forms that compiler tests look names up in. A game
 * function is reached in two steps, from its lowercase name to an opcode and from the opcode to
 * its entry, while extender commands sit in a separate map keyed by lowercase name. The same name
 * may therefore stand in both, as Ar_Size, PrintC and GetDistance do. FakeNameHost answers from
 * one map ordered by form id, which a test fills through chained add calls before it compiles.
 */
#include "testing/compile_fixture.hpp"

#include "ziz/base/ascii.hpp"

namespace ziz::testing {

using script::FunctionEntry;
using script::NamedSignature;
using script::ParamEnc;
using script::ParamSpec;
using script::TrailerEnc;

namespace {

// The argument order differs from the field order of ParamSpec, where the optional kind stands
// between label and type.
ParamSpec param(std::string label, std::string type, std::optional<std::string> kind = std::nullopt) {
  return ParamSpec{std::move(label), std::move(kind), std::move(type), false};
}

void add_function(script::ScriptLibrary& lib, FunctionEntry f) {
  lib.opcodes_by_name.insert_or_assign(ascii_lowercase(f.name), f.opcode);
  // The opcode is copied out first so that the map key does not refer into the entry being moved
  // from.
  const std::uint16_t op = f.opcode;
  lib.functions.insert_or_assign(op, std::move(f));
}

// text_1 the spelling, flag_4 takes extender expressions, flag_5 withheld
// from classic calls.
void add_command(script::ScriptLibrary& lib, std::string name, std::vector<ParamSpec> params, bool expr_args = false,
                 bool withheld = false) {
  // The key is made before name is moved into the signature, which keeps the spelling as given:
  // "Ar_Size" is stored under "ar_size".
  const std::string key = ascii_lowercase(name);
  lib.named_signatures.insert_or_assign(key, NamedSignature{std::move(name), "", std::move(params), expr_args, withheld});
}

}  // namespace

script::ScriptLibrary script_fixture_library() {
  script::ScriptLibrary lib;
  lib.block_names = {{BLOCK_GAME_MODE, "GameMode"},
                     {BLOCK_MENU_MODE, "MenuMode"},
                     {BLOCK_ON_ACTIVATE, "OnActivate"},
                     {BLOCK_ON_PACKAGE_DONE, "OnPackageDone"}};
  lib.blocks_with_args = {BLOCK_ON_ACTIVATE};

  // One entry is reused for each function. It has to be reset every time, because add_function
  // moves from it and a leftover field, such as the trailer of MessageBox, would otherwise reach
  // the next function.
  FunctionEntry f;
  f = {};
  f.opcode = OP_GET_ACTOR_VALUE;
  f.name = "GetActorValue";
  f.params = {param("Actor Value", "Actor Value")};
  f.param_encodings = {ParamEnc::Enum{"actor_value"}};
  add_function(lib, f);

  f = {};
  f.opcode = OP_GET_POS;
  f.name = "GetPos";
  f.params = {param("Axis", "Axis")};
  f.param_encodings = {ParamEnc::Axis{}};
  add_function(lib, f);

  f = {};
  f.opcode = OP_MESSAGE_BOX;
  f.name = "MessageBox";
  f.params = {param("Message", "String"), param("...", "Variables")};
  // Only the message has an encoding; the variables after it are covered by the trailer encoding
  // instead.
  f.param_encodings = {ParamEnc::String{}};
  f.trailer_encodings = {TrailerEnc::FormatVars};
  add_function(lib, f);

  f = {};
  f.opcode = OP_ADD_ITEM;
  f.name = "AddItem";
  f.params = {param("Item", "ObjectID"), param("Count", "Integer")};
  f.param_encodings = {ParamEnc::Operand{}, ParamEnc::Operand{}};
  // The first number is the parameter's position counted from 0 and the flag is true for a float:
  // Count is parameter 1 and an integer, while Scale in SetScale is parameter 0 and a float.
  f.numeric_kinds = {{1, false}};
  add_function(lib, f);

  f = {};
  f.opcode = OP_SET_SCALE;
  f.name = "SetScale";
  f.params = {param("Scale", "Float")};
  f.numeric_kinds = {{0, true}};
  f.arg_count = 1;
  add_function(lib, f);

  f = {};
  f.opcode = OP_DISABLE;
  f.name = "Disable";
  add_function(lib, f);

  f = {};
  f.opcode = OP_GET_DISTANCE;
  f.name = "GetDistance";
  f.params = {param("Target", "ObjectRef"), param("Mode", "Integer")};
  // One encoding more than there are described parameters, so the third position has an encoding
  // but no label or type.
  f.param_encodings = {ParamEnc::Operand{}, ParamEnc::Operand{}, ParamEnc::Operand{}};
  add_function(lib, f);

  f = {};
  f.opcode = OP_AR_SIZE;
  f.name = "Ar_Size";
  f.params = {param("array", "array_var")};
  add_function(lib, f);

  f = {};
  f.opcode = OP_PRINT_C;
  f.name = "PrintC";
  f.params = {param("format", "String", "format string")};
  add_function(lib, f);

  f = {};
  f.opcode = OP_IS_CRIME;
  f.name = "IsCrime";
  f.params = {param("Crime", "Crime Type")};
  f.param_encodings = {ParamEnc::Enum{"crime_type"}};
  add_function(lib, f);

  // Bypasses add_function, so the key must already be lowercase. The name resolves to 0x1FFF, but
  // looking that opcode up in functions finds nothing.
  lib.opcodes_by_name.insert_or_assign("noentry", OP_NO_ENTRY);

  // Enumeration members by value; a script's own variable names sit beside them.
  lib.script_var_names["crime_type"] = {{0, "Steal"}, {1, "Pickpocket"}, {2, "Trespass"}, {3, "Murder"}, {4, "Attack"}};
  lib.script_var_names["actor_value"] = {{16, "Health"}};
  lib.script_var_names["MyQuestScript"] = {{1, "stage"}};

  add_command(lib, "Ar_Size", {param("array", "array_var")});
  // The flags are positional: false for expression arguments, then true for withheld.
  add_command(lib, "PrintC", {param("format", "String", "format string")}, false, true);
  add_command(lib, "Call", {param("function", "ref"), param("...", "args")}, true);
  add_command(lib, "SetNameEx", {param("name", "String"), param("form", "ref")});
  add_command(lib, "Ar_Map", {param("pair", "pair", "pair (up to 20)")}, true);
  // The repeat count is part of the label here, whereas Ar_Map above carries it in the kind text.
  add_command(lib, "AddAll", {param("ref", "ref"), param("value (up to 3)", "float")});
  add_command(lib, "NoNames", {param("", "int"), param("", "float")});
  // Shares its name with the game function but takes one parameter and extender expressions, so
  // the two maps give different signatures for it.
  add_command(lib, "GetDistance", {param("a", "ref")}, true);
  return lib;
}

FakeNameHost& FakeNameHost::add(std::uint32_t id, std::string editor_id, std::string_view signature,
                                std::optional<std::vector<script::VarDecl>> variables) {
  // Adding an id again replaces the whole form, including its variables.
  forms_.insert_or_assign(id, Form{std::move(editor_id), script::record_signature(signature), std::move(variables)});
  return *this;
}

std::optional<script::FormFacts> FakeNameHost::find_by_editor_id(std::string_view name) const {
  // Recorded before the search, so queries that find nothing are kept too.
  editor_id_queries.emplace_back(name);
  // The scan ignores case and runs in id order, so of two forms with the same editor id the lower
  // id is found. Unnamed forms are skipped, or an empty query would match them.
  for (const auto& [id, form] : forms_)
    if (!form.editor_id.empty() && iequals(form.editor_id, name)) return script::FormFacts{id, form.signature};
  return std::nullopt;
}

std::optional<script::FormFacts> FakeNameHost::form_info(std::uint32_t form_id) const {
  auto it = forms_.find(form_id);
  if (it == forms_.end()) return std::nullopt;
  return script::FormFacts{form_id, it->second.signature};
}

std::optional<std::string> FakeNameHost::editor_id_of(std::uint32_t form_id) const {
  auto it = forms_.find(form_id);
  // An unknown form and a form without an editor id give the same answer.
  if (it == forms_.end() || it->second.editor_id.empty()) return std::nullopt;
  return it->second.editor_id;
}

bool FakeNameHost::form_exists(std::uint32_t form_id) const { return forms_.contains(form_id); }

std::optional<std::vector<script::VarDecl>> FakeNameHost::script_variables(std::uint32_t form_id) const {
  auto it = forms_.find(form_id);
  if (it == forms_.end()) return std::nullopt;
  // Empty both for an unknown form and for one added without variables; a form added with an empty
  // list gives a present but empty vector.
  return it->second.variables;
}

}  // namespace ziz::testing
