/*
 * Checks the lookups against a small fixture library and a fake host with four forms, one of which
 * has script variables. The fixture's context() gives each test a fresh context with two local
 * variables, in lenient or normal mode. The last test builds its own context instead, because it
 * checks the numbering of declared variables from 1.
 */
#include "ziz/script/compile/lookups.hpp"

#include <gtest/gtest.h>

#include "testing/script_print.hpp"

#include "testing/compile_fixture.hpp"
#include "ziz/script/compile/names.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::FakeNameHost;

class Lookups : public ::testing::Test {
 protected:
  // The forms cover different cases: 0x1A2B has no name and is reached by its digits, MyQuest has
  // script variables, and MyRef and NoScript have none.
  Lookups() {
    host.add(0x1A2B, "", "REFR")
        .add(0xAB0, "MyRef", "REFR")
        .add(0x500, "MyQuest", "QUST", std::vector<VarDecl>{{1, "stage", VarType::Int{}}, {2, "list", VarType::Other{"array_var"}}})
        .add(0x600, "NoScript", "REFR");
  }
  GenContext context(bool lenient) {
    // Passing unit lists, even empty ones, is what makes the context lenient; nullopt makes a
    // normal one.
    GenContext c = new_gen_context(tables, host, lenient ? std::optional(UnitLists{}) : std::nullopt);
    c.variables = {{1, "local", VarType::Int{}}, {2, "arr", VarType::Other{"array_var"}}};
    return c;
  }

  // Must stay declared before tables, which is built from it: members are initialised in
  // declaration order.
  ScriptLibrary lib = testing::script_fixture_library();
  NameTables tables = build_name_tables(lib);
  FakeNameHost host;
};

TEST_F(Lookups, ParamTypeNames) {
  // Position 1 of OP_ADD_ITEM answers "int" through its numeric mark, while position 0 gives the
  // declared type name. The last two kinds of row show that an unknown position and an unknown
  // opcode both give an empty text.
  const std::tuple<std::uint16_t, std::size_t, const char*> cases[] = {
      {testing::OP_ADD_ITEM, 0, "ObjectID"},
      {testing::OP_ADD_ITEM, 1, "int"},     // marked numeric
      {testing::OP_SET_SCALE, 0, "float"},
      {testing::OP_ADD_ITEM, 2, ""},        // past the last parameter
      {testing::OP_GET_ACTOR_VALUE, 0, "Actor Value"},
      {testing::OP_NO_ENTRY, 0, ""},        // no definition
  };
  for (const auto& [op, pos, want] : cases) EXPECT_EQ(param_type_name(lib, op, pos), want) << op << " " << pos;
}

TEST_F(Lookups, ExtendedNames) {
  // The same name can go either way depending on its prefix. Alone, stage is extended because
  // nothing local has that name, but MyQuest.stage is classic because the quest's script declares
  // it. With three parts the middle must be a variable of the form's script: MyQuest.list.key
  // passes, MyQuest.none.key does not, and local.x.key fails because its head is a local variable
  // and not a form.
  const std::pair<const char*, bool> cases[] = {
      {"Unknown", true},
      {"_x1", true},
      {"GetActorValue", false},        // a game function
      {"getactorvalue", false},
      {"SetNameEx", false},            // an extender command
      {"Health", false},               // a member of actor_value
      {"ActionPoints", false},
      {"pickpocket", false},           // a member of crime_type
      {"stage", true},                 // a script's variable name is no enumeration member
      {"local", false},
      {"MyRef", false},
      {"Player", false},
      {"name.", false},                // empty name
      {"MyRef.5x", false},             // name starts with a digit
      {"a-b", false},
      {"", false},
      {"local.field", true},           // a member of a variable
      {"MyRef.anything", true},        // the reference has no script
      {"MyQuest.stage", false},        // the quest declares it
      {"MyQuest.Missing", true},
      {"Nobody.field", false},         // the prefix names nothing
      {"MyQuest.list.key", true},      // a member of the quest's variable
      {"MyQuest.none.key", false},
      {"local.x.key", false},
      {"NoScript.x.key", false},
      {"Nobody.x.key", false},
      {"MyQuest.list.GetPos", false},  // functions stay classic
  };
  // One context serves all rows, with the local variables local and arr already in place.
  GenContext c = context(false);
  for (const auto& [word, want] : cases) EXPECT_EQ(is_extended_name(c, word), want) << word;
}

TEST_F(Lookups, ShortFormIds) {
  // Leading zeros count as digits: 0001A2B has seven and is accepted, while 00001A2B has eight and
  // is refused although its value is the same. Signs are refused as well, and 1A2C fails only
  // because the host has no such form.
  const std::tuple<bool, const char*, std::optional<FormFacts>> cases[] = {
      {true, "1A2B", FormFacts{0x1A2B, record_signature("REFR")}},
      {true, "1a2b", FormFacts{0x1A2B, record_signature("REFR")}},
      {true, "0001A2B", FormFacts{0x1A2B, record_signature("REFR")}},
      {false, "1A2B", std::nullopt},  // lenient compiles only
      {true, "00001A2B", std::nullopt},  // eight digits are no short id
      {true, "-1A2B", std::nullopt},
      {true, "+1A2B", std::nullopt},
      {true, "1A2C", std::nullopt},  // no such form
      {true, "", std::nullopt},
      {true, "1G", std::nullopt},
  };
  for (const auto& [lenient, word, want] : cases) {
    const GenContext c = context(lenient);
    EXPECT_EQ(short_form_id(c, word), want) << word << " lenient " << lenient;
  }
}

TEST_F(Lookups, LineVariablesAreDeclaredOnTheirLines) {
  std::vector<ParsedLine> lines;
  for (auto [text, line] : {std::pair{"short a, b", 2}, {"set x to 1", 3}, {"float a", 4},
                            {"let ref r := f(int i = 2)", 5}, {"array_var q = g(float z = 1)", 6}}) {
    const std::string t = text;
    lines.push_back(*parse_line(SourceLine{lex_line(t), t, static_cast<std::uint64_t>(line)}));
  }
  UnitLists lists;
  // Built directly, since the two variables preset by context() would already take indexes 1 and
  // 2.
  GenContext c = new_gen_context(tables, host, lists);
  declare_line_variables(c, lines);
  // Indexes follow the order of declaration, with the line's own variable before its inline one: r
  // then i, q then z. The second declaration of a adds no entry and leaves it Int. Both ref and
  // float end up as FloatOrRef.
  const std::vector<VarDecl> want{{1, "a", VarType::Int{}},          {2, "b", VarType::Int{}},
                                  {3, "r", VarType::FloatOrRef{}},   {4, "i", VarType::Int{}},
                                  {5, "q", VarType::Other{"array_var"}}, {6, "z", VarType::FloatOrRef{}}};
  EXPECT_EQ(c.variables, want);
  std::vector<std::pair<std::string, std::uint64_t>> added;
  // Code, message and line are flattened into one pair, so a single comparison checks content and
  // order together.
  for (const Diagnostic& d : c.diagnostics) added.emplace_back(std::string(d.code) + " " + d.message, d.line);
  const std::vector<std::pair<std::string, std::uint64_t>> want_diags{
      {"variable_added a", 2}, {"variable_added b", 2},
      {"variable_type_differs a: declared Float, the unit's variable list says Int", 4},
      {"variable_added r", 5}, {"variable_added i", 5}, {"variable_added q", 6}, {"variable_added z", 6}};
  EXPECT_EQ(added, want_diags);
}

}  // namespace
}  // namespace ziz::script
