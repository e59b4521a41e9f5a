/*
 * Checks name resolution, slot numbering and variable declarations against a fake host with six
 * forms and a fixture library. Each test builds its own context, with or without given unit lists,
 * feeds it words and compares results, lists and diagnostics. Many tables run on one context, so
 * slots taken by earlier rows carry over to later ones.
 */
#include "ziz/script/compile/names.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "testing/script_print.hpp"

#include "testing/compile_fixture.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::FakeNameHost;
constexpr std::uint32_t REFR = record_signature("REFR");
constexpr std::uint32_t GLOB = record_signature("GLOB");
constexpr std::uint32_t QUST = record_signature("QUST");

// The text carries no quote marks of its own; the token's kind alone says whether it was quoted.
LineToken w(std::string t) { return {std::move(t), LineTokenKind::Word}; }
LineToken q(std::string t) { return {std::move(t), LineTokenKind::Quoted}; }

// Two forms are there for special cases: 0x1A2B3 has no editor id and can only be reached by
// number, and 0x700 is called x like a local variable, which shows which of the two wins.
class Names : public ::testing::Test {
 protected:
  Names() {
    host.add(0x1A2B3, "", "REFR")
        .add(0xAB0, "MyRef", "REFR")
        .add(0xA, "GameHour", "GLOB")
        .add(0x500, "MyQuest", "QUST",
             std::vector<VarDecl>{{1, "stage", VarType::Int{}}, {2, "Timer", VarType::FloatOrRef{}}})
        .add(0x600, "NoScript", "REFR")
        .add(0x700, "x", "REFR");
  }

  GenContext context(std::optional<UnitLists> lists = std::nullopt) {
    GenContext c = new_gen_context(tables, host, std::move(lists));
    // Replaces any variables that came with the lists, so a test that needs those must put them
    // back, as Declarations does.
    c.variables = {{1, "x", VarType::Int{}}, {2, "f", VarType::FloatOrRef{}}, {3, "r", VarType::FloatOrRef{}}};
    return c;
  }

  // Members are initialised in this order, and the tables are built from lib, so lib must stay
  // first.
  ScriptLibrary lib = testing::script_fixture_library();
  NameTables tables = build_name_tables(lib);
  FakeNameHost host;
};

TEST_F(Names, ReferenceNames) {
  // The same five digits fail bare and succeed in quotes, where short ids are allowed. 0001A2B4 is
  // well formed, but the host has no such form.
  const std::pair<const char*, std::optional<FormFacts>> cases[] = {
      {"MyRef", FormFacts{0xAB0, REFR}},
      {"myref", FormFacts{0xAB0, REFR}},
      {"\"MyRef\"", FormFacts{0xAB0, REFR}},
      {"GameHour", FormFacts{0xA, GLOB}},
      {"0001A2B3", FormFacts{0x1A2B3, REFR}},
      {"\"0001A2B3\"", FormFacts{0x1A2B3, REFR}},
      {"1A2B3", std::nullopt},
      {"\"1A2B3\"", FormFacts{0x1A2B3, REFR}},
      {"\"\"1a2b3\"\"", FormFacts{0x1A2B3, REFR}},
      {"0001A2B4", std::nullopt},
      {"\"Missing\"", std::nullopt},
      {"\"\"", std::nullopt},
      {"\"", std::nullopt},
      {"", std::nullopt},
  };
  GenContext c = context();
  // One context serves all rows because resolving a name adds nothing to its lists.
  for (const auto& [text, want] : cases) EXPECT_EQ(resolve_reference_name(c, text), want) << text;
}

TEST_F(Names, ThePlayerNeedsNoHost) {
  GenContext c = context();
  for (const char* text : {"PlayerRef", "PLAYER", "\"player\""})
    EXPECT_EQ(resolve_reference_name(c, text), (FormFacts{PLAYER_REF, REFR})) << text;
  // No query means that the name was settled before the host's editor ids were searched.
  EXPECT_TRUE(host.editor_id_queries.empty());
}

TEST_F(Names, ListedReferencesAreFoundBeforeTheHost) {
  // The list gives only the form id. The name MYQUEST still resolves without an editor id query,
  // so it must come from the names gathered for listed references.
  UnitLists lists{{}, {RefSlot::Form{0x500}}, true};
  GenContext c = context(lists);
  EXPECT_EQ(resolve_reference_name(c, "MYQUEST"), (FormFacts{0x500, QUST}));
  EXPECT_TRUE(host.editor_id_queries.empty());
}

TEST_F(Names, Operands) {
  using O = ClassicOperand;
  struct Case {
    LineToken token;
    std::optional<ClassicOperand> want;
  };
  // The order of the rows matters, as slots are handed out on first use: MyRef takes 1, GameHour
  // 2, MyQuest 3 and the form x 4. Later uses of MyRef, quoted or in lower case, find slot 1
  // again.
  const Case cases[] = {
      {w("5"), O::Number{"5"}},
      {w(".5"), O::Number{".5"}},
      {w("-1."), O::Number{"-1."}},
      {w("-2.25"), O::Number{"-2.25"}},
      {w("."), std::nullopt},
      {w("-"), std::nullopt},
      {w("x"), O::LocalVar{1, false}},
      {w("F"), O::LocalVar{2, true}},
      {w("r"), O::LocalVar{3, true}},
      {w("MyRef"), O::FormRef{1}},
      {w("GameHour"), O::GlobalVar{2}},
      {q("MyRef"), O::FormRef{1}},
      {w("myref"), O::FormRef{1}},
      {w("MyQuest.timer"), O::RemoteVar{3, 2, true}},
      {w("MyQuest.Stage"), O::RemoteVar{3, 1, false}},
      {q("x"), O::FormRef{4}},  // a string is never a variable
      {q("5"), std::nullopt},
      {w("Nothing"), std::nullopt},
      {LineToken{"=", LineTokenKind::OtherChar}, std::nullopt},
      {LineToken{"-", LineTokenKind::Operator}, std::nullopt},
  };
  GenContext c = context();
  for (const auto& [token, want] : cases) EXPECT_EQ(resolve_operand(c, token), want) << token.text;
  // Four entries for all the rows: repeated names share one, and both variables of MyQuest go
  // through the same slot.
  EXPECT_EQ(c.references, (std::vector<RefSlot>{RefSlot::Form{0xAB0}, RefSlot::Form{0xA}, RefSlot::Form{0x500},
                                                 RefSlot::Form{0x700}}));
  // Words that resolve to nothing are not reported here; resolve_operand leaves that to its
  // caller.
  EXPECT_TRUE(c.diagnostics.empty());
}

TEST_F(Names, NumberLiterals) {
  for (const char* yes : {"0", "12", "1.5", "3.", ".5", "-1", "-.5", "-1."}) EXPECT_TRUE(is_number_literal(yes)) << yes;
  // "-." fails because, once the minus is removed, a point without digits is left; "--1" fails
  // because only one minus is removed.
  for (const char* no : {"", ".", "-", "-.", "+5", "1.2.3", "1e5", "--1", "1-", "..5"})
    EXPECT_FALSE(is_number_literal(no)) << no;
}

TEST_F(Names, RemoteVariableDiagnostics) {
  struct Case {
    const char* text;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"x.stage", "remote_variable_on_local_ref", "x.stage"},  // though a form x exists
      {"Nobody.stage", "unresolved_name", "Nobody"},
      {"MyQuest.nothing", "unresolved_remote_variable", "MyQuest.nothing"},
      {"NoScript.v", "unresolved_remote_variable", "NoScript.v"},
  };
  for (const auto& c : cases) {
    // A new context for each row, so that the single expected diagnostic can be compared as the
    // whole list.
    GenContext ctx = context();
    ctx.line = 3;
    EXPECT_FALSE(resolve_operand(ctx, w(c.text))) << c.text;
    EXPECT_EQ(ctx.diagnostics, (std::vector<Diagnostic>{{c.message, c.code, 3, true}})) << c.text;
    // Even where the form itself was found, as with MyQuest.nothing, no slot may be left behind.
    EXPECT_TRUE(ctx.references.empty()) << c.text;
  }
}

TEST_F(Names, ReferenceSlots) {
  // Both entries start without names, so the first use of each form claims its entry instead of
  // adding one.
  UnitLists lists{{}, {RefSlot::Form{0x600}, RefSlot::Form{0xAB0}}, true};
  GenContext c = context(lists);
  c.line = 8;
  EXPECT_EQ(add_reference(c, RefSlot::Form{0xAB0}, "MyRef"), 2);   // the unnamed entry gets the name
  EXPECT_EQ(add_reference(c, RefSlot::Form{0xAB0}, "MYREF"), 2);
  EXPECT_EQ(add_reference(c, RefSlot::Form{0xAB0}, "00000AB0"), 3);  // another spelling, another slot
  EXPECT_EQ(add_reference(c, RefSlot::Local{3}, "r"), 4);
  // Claims entry 1 although entries 3 and 4 were added before it: the number is the position in
  // the list, not the order of use.
  EXPECT_EQ(add_reference(c, RefSlot::Form{0x600}, "NoScript"), 1);
  EXPECT_EQ(c.reference_names, (std::vector<std::optional<std::string>>{"noscript", "myref", "00000ab0", "r"}));
  // Only the two added entries are reported; claiming a listed one is silent. 0xAB0 appears in
  // decimal, as 2736.
  const std::vector<Diagnostic> want{{"Form(2736) as 00000AB0", "reference_added", 8, false},
                                     {"Local(3) as r", "reference_added", 8, false}};
  EXPECT_EQ(c.diagnostics, want);

  // Without given lists, adding a reference is the normal case and reports nothing.
  GenContext bare = context();
  add_reference(bare, RefSlot::Form{1}, "a");
  EXPECT_TRUE(bare.diagnostics.empty());
}

// Compiled code numbers references and variables in 16 bits: the 65536th
// of either fails the compile instead of wrapping to one that names
// another.
TEST_F(Names, ListsStopWhereTheirNumbersDo) {
  GenContext c = context();
  c.line = 4;
  // Each form id equals the slot it should get, so i serves as both. ASSERT stops at the first
  // mismatch instead of reporting thousands.
  for (std::uint32_t i = 1; i <= 0xFFFF; ++i)
    ASSERT_EQ(add_reference(c, RefSlot::Form{i}, fmt::format("{:08X}", i)), i);
  EXPECT_TRUE(c.diagnostics.empty());
  // 0x10000 cut to 16 bits would be 0. The full list returns 0 as well, but with an error and
  // without growing.
  EXPECT_EQ(add_reference(c, RefSlot::Form{0x10000}, "00010000"), 0);
  // The search for a held entry comes before the size check, so a full list still answers for what
  // it has.
  EXPECT_EQ(add_reference(c, RefSlot::Form{0xFFFF}, "0000ffff"), 0xFFFF);  // one already held is found
  EXPECT_EQ(c.references.size(), 0xFFFFu);
  EXPECT_EQ(c.diagnostics, (std::vector<Diagnostic>{{"more than 65535 references: 00010000", "syntax", 4, true}}));

  c.diagnostics.clear();
  // One variable with a high number is enough, since the limit depends on the highest number and
  // not on the count: y gets 0xFFFF, and z has none left.
  c.variables = {{0xFFFE, "w", VarType::Int{}}};
  declare_variable(c, "y", VarKind::Int);
  EXPECT_TRUE(c.diagnostics.empty());
  declare_variable(c, "z", VarKind::Int);
  EXPECT_EQ(c.diagnostics, (std::vector<Diagnostic>{{"more than 65535 variables: z", "syntax", 4, true}}));
}

TEST_F(Names, CallTargets) {
  GenContext strict = context();
  EXPECT_EQ(resolve_call_target(strict, "R"), 1);
  // The slot stores variable number 3, not a form, and R matches r without regard to case.
  EXPECT_EQ(strict.references.back(), RefSlot{RefSlot::Local{3}});
  EXPECT_EQ(resolve_call_target(strict, "MyRef"), 2);
  EXPECT_EQ(resolve_call_target(strict, "1A2B3"), std::nullopt);
  EXPECT_EQ(resolve_call_target(strict, "Nobody"), std::nullopt);

  // Empty lists still count as given. That alone makes the five-digit id acceptable, which the
  // context without lists refused above.
  GenContext lenient = context(UnitLists{});
  EXPECT_EQ(resolve_call_target(lenient, "1a2b3"), 1);
  EXPECT_EQ(lenient.references.back(), RefSlot{RefSlot::Form{0x1A2B3}});
  EXPECT_EQ(resolve_call_target(lenient, "01A2B3"), std::nullopt);  // six digits: only five are short ids here
}

TEST_F(Names, Functions) {
  struct Case {
    LineToken token;
    std::optional<FunctionRef> want;
  };
  // The rows with Disable show the rule for a variable of the same name: it wins for "Disable" and
  // ".Disable", while "MyRef.Disable" is still the function. "Player.Disable.x" fails because the
  // split at the first point leaves "Disable.x".
  const Case cases[] = {
      {w("GetActorValue"), FunctionRef{std::nullopt, testing::OP_GET_ACTOR_VALUE, 1, true}},
      {w("player.additem"), FunctionRef{"player", testing::OP_ADD_ITEM, 2, true}},
      {w(".GetPos"), FunctionRef{std::nullopt, testing::OP_GET_POS, 1, true}},
      {w(".Disable"), std::nullopt},  // no reference part: the variable wins
      {w("SetScale"), FunctionRef{std::nullopt, testing::OP_SET_SCALE, 1, true}},
      {w("MessageBox"), FunctionRef{std::nullopt, testing::OP_MESSAGE_BOX, std::nullopt, true}},
      {w("GetDistance"), FunctionRef{std::nullopt, testing::OP_GET_DISTANCE, 3, true}},
      {w("Ar_Size"), FunctionRef{std::nullopt, testing::OP_AR_SIZE, 1, true}},
      {w("PrintC"), std::nullopt},   // withheld from classic calls
      {w("NoEntry"), std::nullopt},  // named, but no definition
      {w("Unknown"), std::nullopt},
      {q("Disable"), std::nullopt},
      {w("Disable"), std::nullopt},  // the unit's variable
      {w("MyRef.Disable"), FunctionRef{"MyRef", testing::OP_DISABLE, 0, false}},
      {w("Player.Disable.x"), std::nullopt},
  };
  GenContext c = context();
  // Number 4 follows the fixture's three variables. The lower-case name also shows that the clash
  // ignores case.
  c.variables.push_back({4, "disable", VarType::Int{}});
  for (const auto& [token, want] : cases) EXPECT_EQ(resolve_function(c, token), want) << token.text;
}

TEST_F(Names, FunctionParameterBlockSetting) {
  // Disable has no parameters in the Functions test; the trailer encoding alone turns has_params
  // on.
  lib.functions.at(testing::OP_DISABLE).trailer_encodings = {TrailerEnc::Int32};
  GenContext c = context();
  EXPECT_TRUE(resolve_function(c, w("Disable"))->has_params);
  // Changed after the context was built and still seen, so the definitions are read from lib
  // itself. The explicit false outweighs the arguments that AddItem takes.
  lib.functions.at(testing::OP_ADD_ITEM).optional_flag_17 = false;
  EXPECT_FALSE(resolve_function(c, w("AddItem"))->has_params);
}

TEST_F(Names, Declarations) {
  // The numbers are out of order on purpose: the next one must be 6, after the highest, and not 3,
  // after the count.
  UnitLists lists{{{5, "a", VarType::Int{}}, {2, "x", VarType::Int{}}}, {}, true};
  GenContext c = context(lists);
  // context() has put the fixture's variables in place of the listed ones, so they are set again
  // before the first lookup.
  c.variables = lists.variables;
  c.line = 6;
  declare_variable(c, "x", VarKind::Float);    // keeps Int, warns
  declare_variable(c, "x", VarKind::Int);      // the same type: quiet
  declare_variable(c, "s", VarKind::Float);    // new: number 6
  declare_variable(c, "S", VarKind::String);   // becomes a string variable quietly
  declare_variable(c, "s", VarKind::Array);    // string to array warns
  declare_variable(c, "Target", VarKind::Ref);
  declare_variable(c, "target", VarKind::Float);  // FloatOrRef either way
  // The name keeps its first spelling, s, although it was declared again as S, and x keeps Int
  // after the clash with Float.
  const std::vector<VarDecl> want_vars{{5, "a", VarType::Int{}},
                                       {2, "x", VarType::Int{}},
                                       {6, "s", VarType::Other{"string_var"}},
                                       {7, "Target", VarType::FloatOrRef{}}};
  EXPECT_EQ(c.variables, want_vars);
  // Still noted as a ref after the later float declaration, which the shared type FloatOrRef could
  // not show.
  EXPECT_TRUE(c.ref_variable_names.contains("target"));
  // Four diagnostics from seven declarations: the repeated x, the change of s from float to string
  // and the second target are all silent.
  const std::vector<Diagnostic> want{
      {"x: declared Float, the unit's variable list says Int", "variable_type_differs", 6, false},
      {"s", "variable_added", 6, false},
      {"s: declared Array, the unit's variable list says Other(\"string_var\")", "variable_type_differs", 6, false},
      {"Target", "variable_added", 6, false},
  };
  EXPECT_EQ(c.diagnostics, want);
}

TEST_F(Names, VariablesNamedLikeCommands) {
  GenContext strict = context();
  declare_variable(strict, "AR_SIZE", VarKind::Int);
  GenContext lenient = context(UnitLists{});
  declare_variable(lenient, "ar_size", VarKind::Int);
  declare_variable(lenient, "GetPos", VarKind::Int);  // a game function's name is allowed
  // The same clash is flagged true without given lists and false with them. The line is 0 because
  // neither context sets one.
  EXPECT_EQ(strict.diagnostics, (std::vector<Diagnostic>{{"AR_SIZE", "variable_named_like_a_function", 0, true}}));
  // The clash is reported before the addition, since the name is checked first. GetPos brings only
  // the addition: clashes are looked for among the extender's commands alone.
  EXPECT_EQ(lenient.diagnostics,
            (std::vector<Diagnostic>{{"ar_size", "variable_named_like_a_function", 0, false},
                                     {"ar_size", "variable_added", 0, false},
                                     {"GetPos", "variable_added", 0, false}}));
  EXPECT_EQ(strict.variables.back(), (VarDecl{4, "AR_SIZE", VarType::Int{}}));  // declared all the same
}

// "string" is no declaration word; only "string_var" is.
TEST(VariableKinds, Words) {
  const std::pair<const char*, std::optional<VarKind>> cases[] = {
      {"short", VarKind::Int}, {"LONG", VarKind::Int}, {"int", VarKind::Int}, {"Float", VarKind::Float},
      {"ref", VarKind::Ref}, {"reference", VarKind::Ref}, {"string_var", VarKind::String},
      {"array_var", VarKind::Array}, {"string", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [word, kind] : cases) EXPECT_EQ(parse_variable_kind(word), kind) << word;
}

}  // namespace
}  // namespace ziz::script
