/*
 * Checks the lookup tables built from a library, the context made from them, and the diagnostics
 * and lists it gives back. Small libraries are put together by hand where names must collide or be
 * absent, while the shared fixture serves the ordinary cases. A fake host answers the questions
 * about forms. Libraries, tables and host are locals declared before the contexts, because the
 * contexts just point at them.
 */
#include "ziz/script/compile/gen_context.hpp"

#include <gtest/gtest.h>

#include "testing/script_print.hpp"

#include "testing/compile_fixture.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::FakeNameHost;

TEST(NameTables, BlockNamesAreLowerCasedWithThePackageEndAlias) {
  const ScriptLibrary lib = testing::script_fixture_library();
  const NameTables t = build_name_tables(lib);
  EXPECT_EQ(t.library, &lib);
  EXPECT_EQ(t.block_names.at("gamemode"), testing::BLOCK_GAME_MODE);
  EXPECT_EQ(t.block_names.at("onactivate"), testing::BLOCK_ON_ACTIVATE);
  // The keys are lower case and the map compares exactly, so a caller has to lower a name before
  // looking it up.
  EXPECT_FALSE(t.block_names.contains("GameMode"));
  EXPECT_EQ(t.block_names.at("onpackagedone"), testing::BLOCK_ON_PACKAGE_DONE);
  EXPECT_EQ(t.block_names.at("onpackageend"), testing::BLOCK_ON_PACKAGE_DONE);

  ScriptLibrary other;
  other.block_names = {{3, "ONPACKAGEDONE"}, {4, "OnPackageEnd"}, {5, "gamemode"}, {6, "GameMode"}};
  // The alias is set after all the library's names are in. "OnPackageEnd" first enters with 4 and
  // is then overwritten with 3, the type of "ONPACKAGEDONE".
  const NameTables u = build_name_tables(other);
  EXPECT_EQ(u.block_names.at("onpackageend"), 3);  // the alias replaces an own entry
  EXPECT_EQ(u.block_names.at("gamemode"), 6);      // the later of two equal lowered names

  ScriptLibrary plain;
  // The alias depends on the package-done block: without that entry nothing is added for it.
  plain.block_names = {{0, "GameMode"}};
  EXPECT_FALSE(build_name_tables(plain).block_names.contains("onpackageend"));
}

TEST(NameTables, EnumerationsAndActorValues) {
  ScriptLibrary lib;
  FunctionEntry f;
  f.param_encodings = {ParamEnc::Enum{"Crime_Type"}, ParamEnc::Operand{}, ParamEnc::Enum{"actor_value"}};
  lib.functions.emplace(1, f);
  // The same entry is reused with new encodings; the first function keeps its own copy in the map.
  // No name table is called "missing", so this name must leave no enumeration behind.
  f.param_encodings = {ParamEnc::Enum{"missing"}};
  lib.functions.emplace(2, f);
  lib.script_var_names["Crime_Type"] = {{0, "Steal"}, {3, "Murder"}, {7, "STEAL"}};
  lib.script_var_names["actor_value"] = {{99, "Health"}, {200, "Custom AV"}};
  lib.script_var_names["MyQuestScript"] = {{1, "counter"}};  // no parameter names it
  const NameTables t = build_name_tables(lib);
  // These are Crime_Type and actor_value. "missing" and the always requested anim_group have no
  // name table here, and MyQuestScript is not named by a parameter.
  EXPECT_EQ(t.enums.size(), 2u);
  ASSERT_TRUE(t.enums.contains("Crime_Type"));  // the enumeration keeps its spelling
  // Members are lowered; of two equal lowered names the later value wins.
  EXPECT_EQ(t.enums.at("Crime_Type"), (LowerMap{{"steal", 7}, {"murder", 3}}));

  const LowerMap& av = t.enums.at("actor_value");
  // Built-in names are stored without spaces, so "action points" is not found while "actionpoints"
  // is. The library's own members keep theirs, as "custom av" shows. Two spellings may share a
  // code: both forms of the last one give 61.
  const std::pair<const char*, std::optional<std::uint16_t>> cases[] = {
      {"health", 99},              // the library's own value stays
      {"custom av", 200},
      {"aggression", 0},
      {"actionpoints", 12},
      {"action points", std::nullopt},
      {"speedmultiplier", 21},
      {"xp", 24},
      {"leftmobilitycondition", 29},
      {"variable10", 71},
      {"damagethreshold", 76},
      {"critchance", 14},
      {"poisonresist", 19},
      {"detectliferange", 51},
      {"fireresist", 52},
      {"electricresist", 58},
      {"frostresist", 59},
      {"energyresist", 60},
      {"empresist", 61},
      {"empresistance", 61},
  };
  for (const auto& [name, code] : cases) {
    auto it = av.find(name);
    // A missing name is compared as nullopt, so one table can hold both the names that must exist
    // and the one that must not.
    EXPECT_EQ(it == av.end() ? std::nullopt : std::optional(it->second), code) << name;
  }
  // 85 is the 77 names plus the eight aliases. "Health" falls together with a built-in name and
  // adds nothing, "Custom AV" adds one, which makes 86.
  EXPECT_EQ(av.size(), 85u + 1u);  // the built-ins and the library's extra member

  // Without a library enumeration the built-ins form one.
  EXPECT_EQ(build_name_tables(ScriptLibrary{}).enums.at("actor_value").size(), 85u);
}

TEST(GenContext, UnitListsBringVariablesAndNamedReferences) {
  const ScriptLibrary lib = testing::script_fixture_library();
  const NameTables t = build_name_tables(lib);
  FakeNameHost host;
  host.add(0x100, "MyRef", "REFR").add(0x200, "myref", "REFR").add(0x300, "", "REFR").add(0x400, "Other", "QUST");

  UnitLists lists{{VarDecl{1, "x", VarType::Int{}}},
                  {RefSlot::Form{0x100}, RefSlot::Form{0x200}, RefSlot::Local{1}, RefSlot::Form{0x300},
                   RefSlot::Form{0x400}, RefSlot::Form{0x999}},
                  false};
  // The lists are copied into the parameter, so the originals remain intact for the comparisons
  // below.
  const GenContext c = new_gen_context(t, host, lists);
  EXPECT_EQ(c.variables, lists.variables);
  EXPECT_EQ(c.references, lists.references);
  // Form 0x100 takes "myref" first, and 0x200 lowers to the same key and is passed over. The local
  // entry is no form, and the host does not know 0x999. All of them still keep their places in
  // references, since a slot is a position.
  EXPECT_EQ(c.ref_names, (ziz::HashMap<std::string, std::uint32_t>{{"myref", 0x100}, {"other", 0x400}}));
  EXPECT_TRUE(c.lists_given);
  EXPECT_FALSE(c.lenient);
  EXPECT_FALSE(c.check_fractions);
  // Comparing addresses shows that the context shares the tables instead of copying them.
  EXPECT_EQ(&c.block_names(), &t.block_names);

  const GenContext bare = new_gen_context(t, host, std::nullopt);
  EXPECT_FALSE(bare.lists_given);
  EXPECT_FALSE(bare.lenient);
  EXPECT_TRUE(bare.variables.empty());
  EXPECT_TRUE(bare.ref_names.empty());
  // Passing empty lists is not the same as passing none: UnitLists is lenient by default, whereas
  // a context made without lists is strict.
  EXPECT_TRUE(new_gen_context(t, host, UnitLists{}).lenient);
}

TEST(GenContext, DiagnosticsTakeTheCurrentLineAndTheirSeverity) {
  const ScriptLibrary lib;
  const NameTables t = build_name_tables(lib);
  FakeNameHost host;
  GenContext strict = new_gen_context(t, host, std::nullopt);
  GenContext lenient = new_gen_context(t, host, UnitLists{});
  for (GenContext* c : {&strict, &lenient}) {
    // The line moves from 4 to 9 between the reports, which shows that each diagnostic keeps the
    // number that was current when it was pushed.
    c->line = 4;
    push_diagnostic(*c, DiagnosticCode::OutsideALoop, "break");
    push_diagnostic(*c, DiagnosticCode::UnmatchedMarker, "Else");
    c->line = 9;
    // The severity given here overrides the one the code would have, so this is a warning in both
    // contexts.
    push_diagnostic(*c, DiagnosticCode::UnknownFunction, false, "Foo");
    const std::optional<int> none = give_up(*c, DiagnosticCode::Syntax, "missing )");
    EXPECT_FALSE(none);
  }
  // The unmatched marker is a warning even in the strict compile, while the loop error turns into
  // one only when lenient. The last entry comes from give_up.
  const std::vector<Diagnostic> want_strict{{"break", "outside_a_loop", 4, true},
                                            {"Else", "unmatched_marker", 4, false},
                                            {"Foo", "unknown_function", 9, false},
                                            {"missing )", "syntax", 9, true}};
  EXPECT_EQ(strict.diagnostics, want_strict);
  EXPECT_FALSE(lenient.diagnostics[0].error);  // a warning when lenient
  EXPECT_TRUE(testing::has_error(strict.diagnostics));

  // Removes the error from give_up, which stays an error in a lenient compile too. Three of the
  // four diagnostics remain, the number checked at the end.
  lenient.diagnostics.pop_back();  // only warnings left: a success
  EXPECT_FALSE(testing::has_error(lenient.diagnostics));
  lenient.bytecode = {1, 2};
  lenient.variables.push_back(VarDecl{1, "v", VarType::Int{}});
  // Moves the lists out, so the context is not read again after this.
  const CompiledScript done = take_compiled(std::move(lenient));
  EXPECT_EQ(done.bytecode, (Bytes{1, 2}));
  EXPECT_EQ(done.variables.size(), 1u);
  EXPECT_EQ(done.diagnostics.size(), 3u);
}

}  // namespace
}  // namespace ziz::script
