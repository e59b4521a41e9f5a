/*
 * These tests drive the animation-list and generic-list commands against a small made-up game.
 * parts() builds the records, the NvseLists fixture puts them into a game, and run() hands a
 * command straight to the module's entry, while the cost, text-budget and cloning tests go through
 * call_function_by_name. Most tests edit with a command and then check both its answer and what
 * the readers, or the game's own tables, hold afterwards. The steps inside a test build on each
 * other: an edit stays in the game until the test ends.
 */
#include "ziz/game/extender/nvse_lists/nvse_lists.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

// NPC_REF is a placed reference with NPC as its base, so a command given NPC_REF shows whether it
// resolves to the base's list.
constexpr FormId RACE = 0x8000, HAIR_A = 0x8001, HAIR_B = 0x8002, EYES = 0x8003;
constexpr FormId NPC = 0x8100, TEMPLATE_NPC = 0x8101, NPC_REF = 0x8200;
constexpr FormId PACKAGE_A = 0x8300, PACKAGE_B = 0x8301, SPELL_A = 0x8400;
constexpr FormId HEAD_A = 0x8500, HEAD_B = 0x8501, LIST = 0x8600, EMPTY_LIST = 0x8601, ANIMATED = 0x8700;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
// n, s and r above make arguments; num, ref and str wrap the same kinds of value as a command's
// expected answer.
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult str(std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; }

testing::DataParts parts() {
  testing::DataParts p;
  p.add_record(RACE, "RACE", {{"HNAM", R"(["0x00008001","0x00008002"])"}, {"ENAM", "\"0x00008003\""}});
  // Head parts come from repeated PNAM fields. The first has a name before its id and the second
  // has no id at all; the type 10 list is expected to hold 0x8500 and 0x8501 only, so a field
  // without an id is skipped.
  p.add_record(NPC, "NPC_",
               {{"PNAM", "\"HeadA 0x00008500\""}, {"PNAM", "\"no id\""}, {"PNAM", "\"0x00008501\""},
                {"SPLO", "\"0x00008400\""}});
  p.add_record(TEMPLATE_NPC, "NPC_", {{"SPLO", "\"0x00008401\""}});
  // Packages are read from the actor base's data and not from the record's fields, so they are set
  // here.
  snap::ActorBaseData npc;
  npc.signature = testing::sig("NPC_");
  npc.packages = {PACKAGE_A};
  p.data.actor_bases[NPC] = npc;
  snap::ActorBaseData templ;
  templ.signature = testing::sig("NPC_");
  templ.packages = {PACKAGE_B};
  p.data.actor_bases[TEMPLATE_NPC] = templ;
  p.place(NPC_REF, NPC, "ACHR", CELL);
  // Both lists get the FLST type, but only LIST gets members below. EMPTY_LIST must therefore read
  // as an empty list and not as a form that has none.
  p.set_type(LIST, "FLST");
  p.set_type(EMPTY_LIST, "FLST");
  p.data.form_lists[LIST] = {HAIR_A, HAIR_B};
  // The empty second name is dropped on reading: the list is idle.kf, Walk.kf, run.kf, and index 1
  // is Walk.kf.
  p.add_record(ANIMATED, "STAT", {{"KFFZ", R"(["idle.kf","","Walk.kf","run.kf"])"}});
  return p;
}

// GoogleTest makes a new fixture object for each test, so edits made in one test do not reach the
// next.
class NvseLists : public ::testing::Test {
 protected:
  testing::DataGame g{parts()};
  Game& game = g.game;
  // Without a receiver the call carries id 0 and an empty optional, as for a function called on
  // nothing.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {},
                    std::optional<FormId> receiver = std::nullopt) {
    return nvse_lists_commands(
        game, DispatchCall{CommandContext{}, name, receiver.has_value(), receiver.value_or(0), receiver, args});
  }
};

TEST_F(NvseLists, AnimationListEdits) {
  EXPECT_EQ(animation_list(game, ANIMATED), (std::vector<std::string>{"idle.kf", "Walk.kf", "run.kf"}));
  EXPECT_EQ(run("getnthanimation", {n(1), r(ANIMATED)}), str("Walk.kf"));
  // With three names the last index is 2, so 3 is past the end and answers empty text. The next
  // line gets the same answer because text is not taken as an index, even when it reads "1".
  EXPECT_EQ(run("getnthanimation", {n(3), r(ANIMATED)}), str(""));
  EXPECT_EQ(run("getnthanimation", {s("1"), r(ANIMATED)}), str(""));
  // The receiver stands in for a missing form.
  EXPECT_EQ(run("getnthanimation", {n(0)}, ANIMATED), str("idle.kf"));
  // With neither a form argument nor a receiver there is no list to look in, and the answer is the
  // number 0 instead of empty text.
  EXPECT_EQ(run("getnthanimation", {n(0)}), num(0));

  EXPECT_EQ(run("addanimation", {s("WALK.KF"), r(ANIMATED)}), num(0));  // there already, without case
  // The refused duplicate still left an edit behind, a copy of the record's three names; at()
  // would throw if none were stored.
  EXPECT_EQ(nvse_lists_state(game).animation_list_edits.at(ANIMATED).files.size(), 3u);
  EXPECT_EQ(run("addanimation", {s("jump.kf"), r(ANIMATED)}), num(0));
  EXPECT_EQ(run("delanimation", {s("IDLE.kf"), r(ANIMATED)}), num(0));
  // Deleting ignores case as well, keeps the order of the other names, and the added name stands
  // at the end.
  EXPECT_EQ(animation_list(game, ANIMATED), (std::vector<std::string>{"Walk.kf", "run.kf", "jump.kf"}));
  EXPECT_EQ(run("delanimations", {r(ANIMATED)}), num(0));
  // The emptied edit stays stored and hides the record's KFFZ names; dropping the entry instead
  // would bring all three back.
  EXPECT_TRUE(animation_list(game, ANIMATED).empty());
  EXPECT_EQ(run("getnthanimation", {n(0), r(ANIMATED)}), str(""));
  // A placed reference edits its base's list.
  EXPECT_EQ(run("addanimation", {s("x.kf")}, NPC_REF), num(0));
  EXPECT_EQ(animation_list(game, NPC), (std::vector<std::string>{"x.kf"}));
}

// A script adds animation after animation to one form: each call costs the
// same however many names the list already holds.
TEST_F(NvseLists, AddingAnimationsCostsTheSameAtAnyLength) {
  // Adds count different names and returns the processor time spent. ANIMATED starts with its
  // record's three names, so its final size is three more than the count.
  const auto add_all = [&](FormId form, int count) {
    const auto start = ziz::testing::process_cpu_time();
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(call_function_by_name(game, CommandContext{}, "addanimation", false, 0,
                                      {s(fmt::format("Special\\Idle{:05}.kf", i)), r(form)}),
                num(0));
    const auto spent = ziz::testing::process_cpu_time() - start;
    EXPECT_EQ(animation_list(game, form).size(), static_cast<std::size_t>(count) + (form == ANIMATED ? 3 : 0));
    return spent;
  };
  const auto small = add_all(NPC, 1000);
  const auto large = add_all(ANIMATED, 8000);
  // Eight times the calls should take about 8 times as long when each call costs the same, but
  // about 64 times if each call read the whole list. The bound of 24 lies between the two and
  // leaves room for noise.
  EXPECT_LT(large, 24 * ziz::testing::at_least_a_tick(small));
  // A name held in other letters is not added again.
  EXPECT_EQ(call_function_by_name(game, CommandContext{}, "addanimation", false, 0,
                                  {s("SPECIAL\\idle07999.KF"), r(ANIMATED)}),
            num(0));
  EXPECT_EQ(animation_list(game, ANIMATED).size(), 8003u);
}

// An animation list holds at most what one array may hold: past its text
// budget nothing is added, and a name taken out makes room again.
TEST_F(NvseLists, AnAnimationListHoldsWhatAnArrayHolds) {
  // Sixteen names of this size fit the text budget and a seventeenth goes over it. Each name is
  // two digits plus each - 2 letters, so exactly that many bytes.
  const std::size_t each = script::ARRAY_TEXT_BYTES_CAP / 16;
  const auto name = [&](int i) { return fmt::format("{:02}", i) + std::string(each - 2, 'x'); };
  const auto call = [&](std::string_view command, std::string file) {
    return call_function_by_name(game, CommandContext{}, command, false, 0, {s(std::move(file)), r(NPC)});
  };
  const auto nth = [&](double i) {
    return call_function_by_name(game, CommandContext{}, "getnthanimation", false, 0, {n(i), r(NPC)});
  };
  ziz::testing::CapturingSink sink;
  // The call that is refused answers 0 like the others, so only the list and the log show that
  // name 16 was left out.
  for (int i = 0; i < 17; ++i) EXPECT_EQ(call("addanimation", name(i)), num(0));
  EXPECT_EQ(nth(15), str(name(15)));
  EXPECT_EQ(nth(16), str(""));
  const std::vector<log::Event> warned = sink.events("ziz_game::nvse_lists", log::Level::warn);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_EQ(warned[0].message, fmt::format("AddAnimation: an array holding {} bytes of text is more than the {} it may hold",
                                           17 * each, script::ARRAY_TEXT_BYTES_CAP));
  // Taking out name 3 frees exactly one name's bytes, so name 16 now fits. Later names move down
  // by one: index 3 holds name 4 and index 15 holds name 16.
  EXPECT_EQ(call("delanimation", name(3)), num(0));
  EXPECT_EQ(call("addanimation", name(16)), num(0));
  EXPECT_EQ(nth(3), str(name(4)));
  EXPECT_EQ(nth(15), str(name(16)));
  EXPECT_EQ(nth(16), str(""));
}

TEST_F(NvseLists, GenericListsByType) {
  struct Case {
    std::int64_t type;
    FormId form;
    // No value means the form has no list of this type; an empty vector means it has one without
    // entries.
    std::optional<std::vector<FormId>> want;
  };
  const std::vector<Case> cases = {
      {0, RACE, {{HAIR_A, HAIR_B}}},
      {1, RACE, {{EYES}}},
      {0, NPC, std::nullopt},  // a race's list of an NPC
      {5, NPC, {{PACKAGE_A}}},
      {6, NPC, {{SPELL_A}}},
      {7, NPC, {{}}},
      {10, NPC, {{HEAD_A, HEAD_B}}},
      {10, RACE, std::nullopt},
      {13, LIST, {{HAIR_A, HAIR_B}}},
      {13, EMPTY_LIST, {{}}},
      {4, NPC, std::nullopt},
      {6, 0x14, {{}}},  // the player counts as an NPC without a record
  };
  for (const Case& c : cases) EXPECT_EQ(generic_list_entries(game, c.type, c.form), c.want) << c.type;
  // A script gets the same null reference for a list the form does not have and for an index past
  // the end, as with index 2 of the two hairs below.
  EXPECT_EQ(run("genericgetform", {n(0), r(NPC), n(0)}), ref(0));
  EXPECT_EQ(run("genericgetform", {n(0), r(RACE), n(1)}), ref(HAIR_B));
  EXPECT_EQ(run("genericgetform", {n(0), r(RACE), n(2)}), ref(0));
  // Packages of a reference are its base's.
  EXPECT_EQ(run("genericgetform", {n(5), r(NPC_REF), n(0)}), ref(PACKAGE_A));

  // A clone (and a clone of it) has the lists of the record it was made from.
  const auto clone_of = [&](FormId source) {
    const std::vector<ScriptValue> args{r(source)};
    return std::get<ScriptValue>(call_function_by_name(game, CommandContext{}, "tempcloneform", false, 0, args).v)
        .as_ref()
        ->id;
  };
  // Only the race and the NPC are cloned, so cases for other forms are skipped. Cases that want no
  // list count too: a clone must not gain a list its source lacks.
  for (const FormId source : {RACE, NPC}) {
    const FormId clone = clone_of(source);
    const FormId clone_of_clone = clone_of(clone);
    for (const Case& c : cases) {
      if (c.form != source) continue;
      for (const FormId copy : {clone, clone_of_clone})
        EXPECT_EQ(generic_list_entries(game, c.type, copy), c.want) << c.type << " of a clone of " << source;
    }
  }
}

TEST_F(NvseLists, GenericEditsAreStoredWhereTheReadersLook) {
  // An index past the list's end is refused with -1: 1 in an empty list here, and 3 in a list of
  // two further down. Index 0 of an empty list is accepted.
  EXPECT_EQ(run("genericaddform", {n(13), r(EMPTY_LIST), r(HAIR_A), n(1)}), num(-1));
  EXPECT_EQ(run("genericaddform", {n(13), r(EMPTY_LIST), r(HAIR_A), n(0)}), num(0));
  EXPECT_EQ(form_list_members(game, EMPTY_LIST), (std::vector<FormId>{HAIR_A}));
  EXPECT_EQ(run("genericaddform", {n(13), r(LIST), r(EYES), n(3)}), num(-1));
  EXPECT_EQ(run("genericaddform", {n(13), r(LIST), r(EYES), n(-2)}), num(2));  // the new element's index
  // Adding at an index puts the form before the one that stood there: A, B, EYES becomes A, RACE,
  // B, EYES.
  EXPECT_EQ(run("genericaddform", {n(13), r(LIST), r(RACE), n(1)}), num(1));
  EXPECT_EQ(form_list_members(game, LIST), (std::vector<FormId>{HAIR_A, RACE, HAIR_B, EYES}));
  // The two failures answer differently: 0 when the thing to add is not a form, -1 when there is
  // no list to add to.
  EXPECT_EQ(run("genericaddform", {n(13), r(LIST), s("x"), n(0)}), num(0));
  EXPECT_EQ(run("genericaddform", {n(13), n(0), r(EYES), n(0)}), num(-1));

  // Without an index the first entry is deleted, and the deleted form is the answer.
  EXPECT_EQ(run("genericdeleteform", {n(0), r(RACE)}), ref(HAIR_A));
  EXPECT_EQ(generic_list_entries(game, 0, RACE), (std::vector<FormId>{HAIR_B}));
  EXPECT_EQ(run("genericdeleteform", {n(0), r(RACE), n(1)}), ref(0));
  // For a replacement, index -2 means an entry already there, here the only one, and the answer is
  // the form it replaced.
  EXPECT_EQ(run("genericreplaceform", {n(0), r(RACE), r(EYES), n(-2)}), ref(HAIR_B));
  EXPECT_EQ(run("genericdeleteform", {n(0), r(RACE), n(0)}), ref(EYES));
  EXPECT_EQ(run("genericdeleteform", {n(0), r(RACE), n(0)}), ref(0));
  EXPECT_EQ(run("genericreplaceform", {n(0), r(RACE), r(HAIR_A), n(-2)}), ref(0));  // the empty list gets one
  EXPECT_EQ(generic_list_entries(game, 0, RACE), (std::vector<FormId>{HAIR_A}));
  // Index 1 is past the single entry, so nothing changes; the next call still finds HAIR_A at
  // index 0.
  EXPECT_EQ(run("genericreplaceform", {n(0), r(RACE), r(HAIR_B), n(1)}), ref(0));
  EXPECT_EQ(run("genericreplaceform", {n(0), r(RACE), r(HAIR_B), n(0)}), ref(HAIR_A));

  // Packages go where the package readers look: under the base itself.
  EXPECT_EQ(run("genericaddform", {n(5), r(NPC_REF), r(PACKAGE_B), n(-2)}), num(1));
  // The script named the reference, but the override is keyed by the base NPC and starts with the
  // package the base already had.
  EXPECT_EQ(game.package_list_overrides.at(NPC), (std::vector<FormId>{PACKAGE_A, PACKAGE_B}));
  EXPECT_EQ(run("genericaddform", {n(10), r(NPC), r(HEAD_B), n(0)}), num(0));
  // Head-part edits are kept under the pair of list type and form. HEAD_B appears twice because
  // adding does not look for duplicates.
  EXPECT_EQ(module_state(game).record_list_edits.at({10, NPC}), (std::vector<FormId>{HEAD_B, HEAD_A, HEAD_B}));
}

// A clone made in the running game has its source's lists until a script
// edits them, a clone of a clone too; the edit is kept under the clone.
TEST_F(NvseLists, ClonesReadTheirSourcesLists) {
  constexpr FormId RACE_CLONE = 0xFF000010, RACE_CLONE_2 = 0xFF000011, NPC_CLONE = 0xFF000020,
                   ANIMATED_CLONE = 0xFF000030;
  // The parent links are written directly here, without the clone command. RACE_CLONE_2 points to
  // RACE_CLONE, so its lists are found only by following two links.
  game.instance_parents[RACE_CLONE] = RACE;
  game.instance_parents[RACE_CLONE_2] = RACE_CLONE;
  game.instance_parents[NPC_CLONE] = NPC;
  game.instance_parents[ANIMATED_CLONE] = ANIMATED;
  struct Case {
    std::int64_t type;
    FormId form;
    std::vector<FormId> want;
  };
  const std::vector<Case> cases = {
      {0, RACE_CLONE, {HAIR_A, HAIR_B}}, {0, RACE_CLONE_2, {HAIR_A, HAIR_B}}, {1, RACE_CLONE_2, {EYES}},
      {5, NPC_CLONE, {PACKAGE_A}},       {6, NPC_CLONE, {SPELL_A}},           {10, NPC_CLONE, {HEAD_A, HEAD_B}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(generic_list_entries(game, c.type, c.form), c.want) << c.type << " " << std::hex << c.form;
  EXPECT_EQ(run("genericgetform", {n(0), r(RACE_CLONE_2), n(1)}), ref(HAIR_B));
  EXPECT_EQ(run("getnthanimation", {n(1), r(ANIMATED_CLONE)}), str("Walk.kf"));

  // An edit of the clone starts from the source's list and leaves the source's alone.
  EXPECT_EQ(run("genericaddform", {n(0), r(RACE_CLONE), r(EYES), n(0)}), num(0));
  EXPECT_EQ(generic_list_entries(game, 0, RACE_CLONE), (std::vector<FormId>{EYES, HAIR_A, HAIR_B}));
  EXPECT_EQ(generic_list_entries(game, 0, RACE), (std::vector<FormId>{HAIR_A, HAIR_B}));
}

// A NaN list type names no list; it is not the race's hairs of type 0.
TEST_F(NvseLists, NanListTypeHasNoList) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(run("genericgetform", {n(nan), r(RACE), n(0)}), ref(0));
  EXPECT_EQ(run("genericaddform", {n(nan), r(RACE), r(EYES), n(0)}), num(-1));
  EXPECT_EQ(run("genericdeleteform", {n(nan), r(RACE), n(0)}), ref(0));
  // The refused add and delete must not have touched the type 0 list.
  EXPECT_EQ(generic_list_entries(game, 0, RACE), (std::vector<FormId>{HAIR_A, HAIR_B}));
}

}  // namespace
}  // namespace ziz::game
