/*
 * Runs the base-form commands by name against a small made-up game and compares their answers with
 * tables of expected ones. The records come from parts(), the fixture builds a game from them, and
 * run() sends a name with its arguments through the same dispatcher that scripts use. In tables
 * that call setters, the rows are steps whose order matters, because a later getter reads what an
 * earlier setter stored. Some tests then look into the game's field edits to see under which form
 * and key a value was kept.
 */
#include "ziz/game/extender/jg_base_form/jg_base_form_commands.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

// NPC_REF and CHEST_BOX_REF are placed references; the other ids name base records. The tests use
// the pairs to see which commands go from a reference to its base.
constexpr FormId BOOK = 0x9B00, BOOK_NO_SKILL = 0x9B01, NPC = 0x9B10, SHORT_NPC = 0x9B11, CREATURE = 0x9B12,
                 FLAT_CREATURE = 0x9B13, NPC_REF = 0x9B14, MUSIC = 0x9B20, QUIET_MUSIC = 0x9B21, FACTION = 0x9B30,
                 CHEST_BOX = 0x9B40, CHEST_BOX_REF = 0x9B41, SOUND = 0x9B42, RACE = 0x9B50, GUN = 0x9B60,
                 TEMPLATE = 0x9B70, STATIC = 0x9B80;

// The one-letter helpers build arguments, while num, ref and str below build whole answers. The
// kind matters in a comparison: ref(0) and num(0) are different answers, and the container tests
// rely on that.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult str(std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; }

// Field values are given as JSON text. A string field therefore carries its own quotes inside the
// raw literal, and a doubled backslash there is one backslash in the value.
testing::DataParts parts() {
  testing::DataParts p;
  // Skill 3 is the stored form; getbookskill answers 35 for it, which is 3 + 32. The -1 in the
  // next record means no skill and is answered as -1, without the offset.
  p.add_record(BOOK, "BOOK", {{"DATA", R"({"flags":5,"skill":3})"}});
  p.add_record(BOOK_NO_SKILL, "BOOK", {{"DATA", R"({"flags":0,"skill":-1})"}});
  p.add_record(NPC, "NPC_", {{"NAM6", "1.25"}});
  // A scale that is not above 0 makes an NPC_ answer 1, while FLAT_CREATURE below, with a BNAM of
  // 0, answers 0.
  p.add_record(SHORT_NPC, "NPC_", {{"NAM6", "-2"}});
  p.add_record(CREATURE, "CREA", {{"BNAM", "2"}, {"DATA", R"({"combat_skill":60})"}});
  p.add_record(FLAT_CREATURE, "CREA", {{"BNAM", "0"}});
  p.place(NPC_REF, NPC, "ACHR", CELL);
  p.add_record(MUSIC, "MUSC", {{"FNAM", R"("explore\\day.mp3")"}, {"ANAM", "-3.5"}});
  p.add_record(QUIET_MUSIC, "MUSC", {});
  // The two flag bytes are read as one number, flags1 lowest: 1 + 2 * 256 = 513.
  p.add_record(FACTION, "FACT", {{"DATA", R"({"flags1":1,"flags2":2})"}});
  // The sound is named by its id as hexadecimal text, the same id as SOUND.
  p.add_record(CHEST_BOX, "CONT", {{"SNAM", R"("0x00009B42")"}});
  p.place(CHEST_BOX_REF, CHEST_BOX, "REFR", CELL);
  p.add_record(SOUND, "SOUN", {});
  // The order of these fields is the data: NAM0 opens the head section and NAM1 the body, MNAM or
  // FNAM sets the sex, and INDX numbers the MODL after it. The list holds traps for a reader that
  // carries state too far: a body part before any sex, an index written as "+2", and a model that
  // follows FNAM before a new INDX.
  p.add_record(RACE, "RACE",
               {{"NAM0", "null"},
                {"MNAM", "null"},
                {"INDX", "2"},
                {"MODL", R"("head\\male2.nif")"},
                {"NAM1", "null"},
                {"INDX", "2"},  // before any sex: no part
                {"MODL", R"("body\\none.nif")"},
                {"MNAM", "null"},
                {"INDX", R"("+2")"},
                {"MODL", R"("body\\male2.nif")"},
                {"FNAM", "null"},
                {"MODL", R"("body\\noindex.nif")"},
                {"INDX", "2"},
                {"MODL", R"("body\\female2.nif")"}});
  // MOD4 is the field that the world model getter reads and its setter overrides.
  p.add_record(GUN, "WEAP", {{"MOD4", R"("weapons\\gun_world.nif")"}});
  p.add_record(TEMPLATE, "LGTM", {{"DATA", R"({"fog_near":12.5,"ambient_color":{"red":10}})"}});
  p.add_record(STATIC, "STAT", {});
  return p;
}

// GoogleTest makes a new fixture object for each test, so edits stored in one test cannot reach
// another.
class BaseFormCommands : public ::testing::Test {
 protected:
  testing::DataGame g{parts()};
  // `self` becomes the receiver in the command context, which getbasescale falls back on when it
  // gets no form argument.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> self = {}) {
    return call_function_by_name(g.game, CommandContext{self}, name, false, 0, args);
  }
  // Gives null when nothing is stored. A key is the field name, a slash and the path inside the
  // field; for a field that is one plain value the path is empty, as in "QNAM/".
  const ScriptValue* edit(FormId form, std::string_view key) { return g.game.field_edits.find(form, key); }
};

TEST_F(BaseFormCommands, SignAndBaseScale) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string_view name;
    std::vector<ScriptValue> args;
    std::optional<FormId> self;
    CommandResult answer;
  };
  // No row here stores anything, so these cases do not depend on their order. The NPC given as a
  // plain number shows that a number is taken as a form id, while the text "5" is not taken as a
  // number by Sign.
  const std::vector<Case> cases = {
      {"sign", {n(-0.1)}, {}, num(-1)},
      {"sign", {n(7)}, {}, num(1)},
      {"sign", {n(-0.0)}, {}, num(0)},
      {"sign", {n(NaN)}, {}, num(0)},
      {"sign", {s("5")}, {}, num(0)},
      {"getbasescale", {r(NPC)}, {}, num(1.25)},
      {"getbasedscale", {n(NPC)}, {}, num(1.25)},
      {"getbasescale", {r(SHORT_NPC)}, {}, num(1)},  // not above 0
      {"getbasescale", {r(CREATURE)}, {}, num(2)},
      {"getbasescale", {r(FLAT_CREATURE)}, {}, num(0)},
      {"getbasescale", {r(NPC_REF)}, {}, num(1.25)},  // a placed actor stands for its base
      {"getbasescale", {}, NPC_REF, num(1.25)},       // the receiver when no form is given
      {"getbasescale", {r(STATIC)}, {}, num(0)},
      {"getbasescale", {}, {}, num(0)},
      {"getcreaturecombatskill", {r(CREATURE)}, {}, num(60)},
      {"getcreaturecombatskill", {r(NPC)}, {}, num(0)},
  };
  // The name and arguments are printed on a mismatch, since all rows share this one line.
  for (const Case& c : cases) EXPECT_EQ(run(c.name, c.args, c.self), c.answer) << c.name << ::testing::PrintToString(c.args);
}

TEST_F(BaseFormCommands, BooksMusicAndFactionsReadTheOverlayFirst) {
  struct Step {
    std::string_view name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  // Flags keep their low byte: 258 is 256 + 2 and reads back as 2. Skills are cut to whole
  // numbers, so 45.7 gives 45, and the refused 47 and 31 lie just outside the range 32 to 45 and
  // must leave that 45 in place. A faction's -1 reads back as 4294967295, all 32 bits set.
  const std::vector<Step> steps = {
      {"getbookflags", {r(BOOK)}, num(5)},
      {"setbookflags", {r(BOOK), n(258)}, num(0)},
      {"getbookflags", {r(BOOK)}, num(2)},
      {"getbookskill", {r(BOOK)}, num(35)},
      {"getbookskill", {r(BOOK_NO_SKILL)}, num(-1)},
      {"getbookskill", {r(MUSIC)}, num(-1)},
      {"setbookskill", {r(BOOK), n(45.7)}, num(0)},
      {"getbookskill", {r(BOOK)}, num(45)},
      {"setbookskill", {r(BOOK), n(47)}, num(0)},
      {"setbookskill", {r(BOOK), n(31)}, num(0)},
      {"setbookskill", {r(BOOK)}, num(0)},  // the default -2 is refused
      {"getbookskill", {r(BOOK)}, num(45)},
      {"setbookskill", {r(BOOK), n(-1)}, num(0)},
      {"getbookskill", {r(BOOK)}, num(-1)},
      {"getmusictypepath", {r(MUSIC)}, str("Data\\Music\\explore\\day.mp3")},
      {"getmusictypepath", {r(QUIET_MUSIC)}, str("")},
      {"getmusictypedb", {r(MUSIC)}, num(-3.5)},
      {"getmusictypedb", {r(QUIET_MUSIC)}, num(-6)},
      {"getmusictypedb", {r(BOOK)}, num(0)},
      {"setmusictypedb", {r(QUIET_MUSIC), n(4)}, num(0)},
      {"getmusictypedb", {r(QUIET_MUSIC)}, num(4)},
      {"getfactionflags", {r(FACTION)}, num(513)},
      {"setfactionflags", {r(FACTION), n(-1)}, num(0)},
      {"getfactionflags", {r(FACTION)}, num(4294967295.0)},
      {"setfactionflags", {r(FACTION), n(0x10203)}, num(0)},
      {"getfactionflags", {r(FACTION)}, num(0x10203)},
      {"getfactionflags", {r(BOOK)}, num(0)},
  };
  for (const Step& st : steps) EXPECT_EQ(run(st.name, st.args), st.answer) << st.name << ::testing::PrintToString(st.args);
  // One set writes three keys. 0x10203 has low byte 3 and next byte 2, which go to the two byte
  // fields; the third byte fits neither, so the whole number is kept under flags32 for the getter.
  EXPECT_EQ(*edit(FACTION, "DATA/flags1"), n(3));
  EXPECT_EQ(*edit(FACTION, "DATA/flags2"), n(2));
  EXPECT_EQ(*edit(FACTION, "DATA/flags32"), n(0x10203));
  // Setters of a form of another type store nothing.
  run("setbookflags", {r(MUSIC), n(1)});
  run("setfactionflags", {r(BOOK), n(1)});
  EXPECT_EQ(edit(MUSIC, "DATA/flags"), nullptr);
  // The steps above left a DATA/flags edit on this book, so the check asks for the faction's own
  // key.
  EXPECT_EQ(edit(BOOK, "DATA/flags1"), nullptr);
}

TEST_F(BaseFormCommands, ContainerSounds) {
  struct Step {
    std::string_view name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  // Positions 0, 1 and 2 stand for SNAM, QNAM and RNAM. The setter's answer kind tells two
  // refusals apart: a form that is no container or a position out of range gives ref(0), while a
  // bad sound on a good container gives num(0) and stores nothing.
  const std::vector<Step> steps = {
      {"getcontainersound", {r(CHEST_BOX), n(0)}, ref(SOUND)},
      {"getcontainersound", {r(CHEST_BOX_REF), n(0)}, ref(SOUND)},  // resolved to the base
      {"getcontaineropensound", {r(CHEST_BOX_REF)}, ref(SOUND)},
      {"getcontainersound", {r(CHEST_BOX), n(1)}, ref(0)},
      {"getcontainersound", {r(CHEST_BOX), n(3)}, ref(0)},
      {"getcontainersound", {r(CHEST_BOX)}, ref(0)},
      {"setcontainersound", {r(CHEST_BOX_REF), n(1), r(SOUND)}, num(0)},
      {"getcontainerclosesound", {r(CHEST_BOX)}, ref(SOUND)},
      {"setcontainersound", {r(CHEST_BOX), n(2), r(STATIC)}, num(0)},  // no sound: nothing stored
      {"getcontainersound", {r(CHEST_BOX), n(2)}, ref(0)},
      {"setcontainersound", {r(BOOK), n(2), r(SOUND)}, ref(0)},
      {"setcontainersound", {r(CHEST_BOX), n(5), r(SOUND)}, ref(0)},
  };
  for (const Step& st : steps) EXPECT_EQ(run(st.name, st.args), st.answer) << st.name << ::testing::PrintToString(st.args);
  // The sound was set through the placed chest, yet the edit lies under the base, so other chests
  // of that base share it.
  EXPECT_EQ(*edit(CHEST_BOX, "QNAM/"), r(SOUND));
  EXPECT_EQ(edit(CHEST_BOX, "RNAM/"), nullptr);
}

TEST_F(BaseFormCommands, RaceModelPathsFollowSectionSexAndIndex) {
  struct Case {
    std::string_view name;
    std::vector<ScriptValue> args;
    std::string path;
  };
  // The index comes second and the sex third, with male when it is left out. 2.8 is cut to 2. The
  // head has no female part, so asking for one gives an empty path and does not fall back to the
  // male one.
  const std::vector<Case> cases = {
      {"getraceheadmodelpath", {r(RACE), n(2)}, "head\\male2.nif"},
      {"getraceheadmodelpath", {r(RACE), n(2), n(1)}, ""},
      {"getracebodymodelpath", {r(RACE), n(2)}, "body\\male2.nif"},
      {"getracebodymodelpath", {r(RACE), n(2.8), n(0)}, "body\\male2.nif"},
      {"getracebodymodelpath", {r(RACE), n(2), n(1)}, "body\\female2.nif"},
      {"getracebodymodelpath", {r(RACE), n(3), n(1)}, ""},
      {"getracebodymodelpath", {r(RACE)}, ""},  // index -1
      {"getracebodymodelpath", {r(BOOK), n(2)}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.name, c.args), str(c.path)) << c.name << ::testing::PrintToString(c.args);
}

TEST_F(BaseFormCommands, WeaponModelsAndLightingTemplates) {
  constexpr FormId GUN_CLONE = 0xFF000010;
  // The clone gets no record of its own; this parent link is what leads the getter to the gun's
  // path.
  g.game.instance_parents[GUN_CLONE] = GUN;
  struct Step {
    std::string_view name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  // Setting the clone's path must leave the gun's own path as it was, which the second read of GUN
  // checks. A colour trait is one byte, so 300 becomes 300 - 256 = 44, while the fog trait keeps
  // 300.5 whole. Trait 16 still takes a value and 17 is refused.
  const std::vector<Step> steps = {
      {"getweaponworldmodelpath", {r(GUN)}, str("weapons\\gun_world.nif")},
      {"getweaponworldmodelpath", {r(GUN_CLONE)}, str("weapons\\gun_world.nif")},
      {"getweaponworldmodelpath", {r(BOOK)}, str("")},
      {"setweaponworldmodelpath", {r(GUN_CLONE), s("clone.nif")}, num(1)},
      {"getweaponworldmodelpath", {r(GUN_CLONE)}, str("clone.nif")},
      {"getweaponworldmodelpath", {r(GUN)}, str("weapons\\gun_world.nif")},
      {"setweaponworldmodelpath", {r(BOOK), s("x.nif")}, num(0)},
      {"getlightingtemplatetraitnumeric", {r(TEMPLATE), n(10)}, num(12.5)},
      {"getlightingtemplatetraitnumeric", {r(TEMPLATE), n(1)}, num(10)},
      {"getlightingtemplatetraitnumeric", {r(TEMPLATE), n(2)}, num(0)},
      {"setlightingtemplatetraitnumeric", {r(TEMPLATE), n(1), n(300)}, num(0)},
      {"getlightingtemplatetraitnumeric", {r(TEMPLATE), n(1)}, num(44)},
      {"setlightingtemplatetraitnumeric", {r(TEMPLATE), n(10), n(300.5)}, num(0)},
      {"getlightingtemplatetraitnumeric", {r(TEMPLATE), n(10)}, num(300.5)},
      {"setlightingtemplatetraitnumeric", {r(TEMPLATE), n(16), n(-1)}, num(0)},
      {"getlightingtemplatetraitnumeric", {r(TEMPLATE), n(16)}, num(-1)},
      {"setlightingtemplatetraitnumeric", {r(TEMPLATE), n(17), n(5)}, num(0)},
      {"getlightingtemplatetraitnumeric", {r(TEMPLATE), n(17)}, num(0)},
      {"getlightingtemplatetraitnumeric", {r(BOOK), n(10)}, num(0)},
  };
  for (const Step& st : steps) EXPECT_EQ(run(st.name, st.args), st.answer) << st.name << ::testing::PrintToString(st.args);
  EXPECT_EQ(*edit(TEMPLATE, "DATA/ambient_color.red"), n(44));
  EXPECT_EQ(*edit(GUN_CLONE, "MOD4/"), s("clone.nif"));
}

// The getters take the record type of the id as given, and a TempCloneForm
// copy is in no form-type map: it answers as a form of no type. Only the
// weapon-model getter asks the copy's source.
TEST_F(BaseFormCommands, AClonePassesOnlyTheWeaponModelTest) {
  // Uses EXPECT and a fallback id of 0, because GoogleTest's ASSERT macros return without a value
  // and cannot stand in a lambda that returns one.
  const auto clone_of = [&](FormId source) {
    const CommandResult made = run("tempcloneform", {r(source)});
    const ScriptValue* v = std::get_if<ScriptValue>(&made.v);
    EXPECT_TRUE(v != nullptr && v->as_ref() != nullptr && v->as_ref()->id != source) << source;
    return v != nullptr && v->as_ref() != nullptr ? v->as_ref()->id : FormId{0};
  };
  // `more` holds the arguments after the form, so the source and its clone are asked the same
  // question.
  struct Case {
    std::string_view name;
    FormId source;
    std::vector<ScriptValue> more;
    CommandResult of_source, of_clone;
  };
  // The clone's answer is what the command gives for a form of the wrong type: 0 for most numbers,
  // -1 for a book's skill, and an empty text or reference elsewhere.
  const std::vector<Case> cases = {
      {"getbasescale", NPC, {}, num(1.25), num(0)},
      {"getbasedscale", CREATURE, {}, num(2), num(0)},
      {"getcreaturecombatskill", CREATURE, {}, num(60), num(0)},
      {"getbookflags", BOOK, {}, num(5), num(0)},
      {"getbookskill", BOOK, {}, num(35), num(-1)},
      {"getmusictypedb", MUSIC, {}, num(-3.5), num(0)},
      {"getmusictypepath", MUSIC, {}, str("Data\\Music\\explore\\day.mp3"), str("")},
      {"getfactionflags", FACTION, {}, num(513), num(0)},
      {"getcontainersound", CHEST_BOX, {n(0)}, ref(SOUND), ref(0)},
      {"getracebodymodelpath", RACE, {n(2)}, str("body\\male2.nif"), str("")},
      {"getlightingtemplatetraitnumeric", TEMPLATE, {n(10)}, num(12.5), num(0)},
      {"getweaponworldmodelpath", GUN, {}, str("weapons\\gun_world.nif"), str("weapons\\gun_world.nif")},
  };
  for (const Case& c : cases) {
    const FormId clone = clone_of(c.source);
    std::vector<ScriptValue> of_source{r(c.source)}, of_clone{r(clone)};
    of_source.insert(of_source.end(), c.more.begin(), c.more.end());
    of_clone.insert(of_clone.end(), c.more.begin(), c.more.end());
    EXPECT_EQ(run(c.name, of_source), c.of_source) << c.name;
    EXPECT_EQ(run(c.name, of_clone), c.of_clone) << c.name << " of a clone";
  }
  // The receiver fallback of the base scale takes the clone as given too.
  EXPECT_EQ(run("getbasescale", {}, clone_of(NPC)), num(0));
}

// Every command the module takes is listed, so the dispatcher finds it.
TEST_F(BaseFormCommands, EveryListedNameIsAnswered) {
  EXPECT_EQ(JG_BASE_FORM_NAMES.size(), 23u);
  // The commands run with no arguments and no receiver, so this also requires them to answer an
  // empty argument list.
  for (std::string_view name : JG_BASE_FORM_NAMES)
    EXPECT_FALSE(std::holds_alternative<CommandResult::NotMine>(run(name).v)) << name;
}

}  // namespace
}  // namespace ziz::game
