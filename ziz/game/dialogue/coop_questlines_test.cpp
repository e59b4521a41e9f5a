/*
 * Checks questline assignment from the bottom up: seed matching alone, then hand-made descriptors
 * and graphs, then whole game data with compiled scripts, and last the recording of stages for
 * co-op players. The early tests need no game, so a failure there points at matching or spreading
 * rather than at script reading. Expected masks are written as row bits, some by number and some
 * looked up by key.
 */
#include "ziz/game/dialogue/coop_questlines.hpp"

#include <chrono>
#include <limits>

#include <gtest/gtest.h>

#include "testing/coop_fixture.hpp"
#include "testing/cpu_time.hpp"
#include "ziz/game/dialogue/quest_stages.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::Body;
using testing::F;
using testing::int_arg;

// Shifts a 64-bit one, as the code under test does, so the result compares directly with a table
// mask.
constexpr std::uint64_t bit(std::size_t row) { return std::uint64_t{1} << row; }

// An unknown key gives the table's size, 24, whose bit belongs to no row, so a mistyped key fails
// the comparison instead of reading past the array.
std::size_t row_of(std::string_view key) {
  for (std::size_t i = 0; i < QUESTLINES.size(); ++i)
    if (QUESTLINES[i].key == key) return i;
  return QUESTLINES.size();
}

TEST(CoopQuestlines, ASeedNamesTheQuestsItBegins) {
  struct Case {
    std::string_view seed, editor_id;
    bool matches;
  };
  // The cases cover each way out of the matcher: equal length, too short, wrong text, a digit
  // after a digit, and a byte inside or at the start of a UTF-8 character.
  const Case cases[] = {
      {"VMS53", "VMS53", true},
      {"VMS53", "vms53", true},
      {"VMS53", "VMS53a", true},
      {"VMS53", "VMS53Boone", true},
      {"VMS53", "VMS531", false},  // another quest's number
      {"VMQ", "VMQ01", true},      // a seed ending in a letter takes digits
      {"VMS53", "VMS5", false},
      {"VMS53", "", false},
      {"VMS53", "XVMS53", false},
      {"VMS53", "VMS63a", false},
      {"VMS53", "VMS53\x80", false},  // the seed would end inside a character
      {"VMS53", "VMS53\xC3\xA9", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(questline_id_matches(c.seed, c.editor_id), c.matches) << c.seed << " " << c.editor_id;
}

// The default plugin is no add-on row's plugin, so a quest made with it can join by editor id
// alone. Tests name another plugin when that route matters.
QuestDescriptor quest(FormId form, std::string editor_id, std::string plugin = "FalloutNV.esm", bool start = false) {
  return QuestDescriptor{std::move(editor_id), std::move(plugin), form, start};
}

// Quests 0x12 and 0x17 are missing from the expected table, since a quest without a questline must
// have no entry rather than a zero mask.
TEST(CoopQuestlines, QuestsJoinRowsBySeedAndByPlugin) {
  const std::vector<QuestDescriptor> quests{
      quest(0x10, "vHDBattleController"),
      quest(0x11, "VMS53a", "MyMod.esp"),
      quest(0x12, "VMS531"),
      quest(0x13, "NVDLC01MQ", "DeadMoney.esm"),
      quest(0x14, "VMS53", "deadmoney.esm"),
      quest(0x15, "VMS29a"),  // Cass's seed, which Kings' "VMS29" would take by name
      quest(0x16, "VMS29b"),
      quest(0x17, ""),
      quest(0x18, "", "HonestHearts.esm"),
      quest(0x19, "VEndingBinks"),
      quest(0x1A, "VMQ01"),
  };
  // Rows 1 to 4 are the roads that share the ending quests. Row 0 is not among them, as the main
  // story up to the split does not list those ids.
  const std::uint64_t endings = bit(1) | bit(2) | bit(3) | bit(4);
  // The graph is empty, so these masks come from direct membership alone. 0x14 shows that seed and
  // plugin add up, with the plugin's case ignored, and 0x18 that a plugin is enough without an
  // editor id.
  EXPECT_EQ(assign_questlines(quests, {}), (QuestlineTable{
                                               {0x10, endings},
                                               {0x11, bit(18)},
                                               {0x13, bit(5)},
                                               {0x14, bit(5) | bit(18)},
                                               {0x15, bit(19)},
                                               {0x16, bit(13)},
                                               {0x18, bit(6)},
                                               {0x19, endings},
                                               {0x1A, bit(0)},
                                           }));
}

TEST(CoopQuestlines, StartedQuestsJoinTheirStartersQuestlines) {
  // The first three are seeds with a row each; the rest have no editor id and can gain bits only
  // by being started.
  constexpr FormId BOS = 0x10, OMERTAS = 0x11, BOOMERS = 0x12, FIRST = 0x20, SECOND = 0x21, THIRD = 0x22,
                   AT_START = 0x23, ALONE = 0x24;
  const std::vector<QuestDescriptor> quests{
      quest(BOS, "VMS55"),     quest(OMERTAS, "VMS21"), quest(BOOMERS, "VMS23"),
      quest(FIRST, ""),        quest(SECOND, ""),       quest(THIRD, ""),
      quest(AT_START, "", "FalloutNV.esm", true),       quest(ALONE, ""),
  };
  // FIRST has two starters, so its mask has to merge rows 10 and 14 and then pass both on through
  // SECOND to THIRD. The edge from SECOND back to FIRST makes a cycle, which must come to rest.
  const QuestStartGraph starts{
      {BOS, {FIRST, BOOMERS, AT_START}},
      {OMERTAS, {FIRST}},
      {FIRST, {SECOND}},
      {SECOND, {FIRST, SECOND, THIRD, BOS}},  // back to a member, to itself, to a seed: no change
      {ALONE, {THIRD}},                        // not a member: nothing to pass on
  };
  // BOOMERS keeps its own bit although BOS starts it, and BOS gains nothing from SECOND. AT_START
  // is absent because it is enabled at game start, and ALONE because nothing starts it.
  EXPECT_EQ(assign_questlines(quests, starts), (QuestlineTable{
                                                   {BOS, bit(10)},
                                                   {OMERTAS, bit(14)},
                                                   {BOOMERS, bit(11)},
                                                   {FIRST, bit(10) | bit(14)},
                                                   {SECOND, bit(10) | bit(14)},
                                                   {THIRD, bit(10) | bit(14)},
                                               }));
}

// A long chain of quests, each started by the one with the next higher id,
// from a seed at the top: all join the seed's questline, in time in
// proportion to the chain.
TEST(CoopQuestlines, ALongChainOfStartedQuestsJoinsInProportion) {
  // Builds a chain of n quests, checks its result and returns the processor time of the assignment
  // alone, leaving out the building of the input.
  const auto cost = [](FormId n) {
    constexpr FormId FIRST = 0x1000;
    std::vector<QuestDescriptor> quests;
    QuestStartGraph starts;
    for (FormId i = 0; i < n; ++i) {
      // The seed gets the highest id and each quest starts the one below it. Passes over the table
      // in ascending id order would then move the bit one quest at a time, the slowest case for
      // that approach.
      quests.push_back(quest(FIRST + i, i + 1 == n ? "VMS55" : ""));
      if (i > 0) starts[FIRST + i] = {FIRST + i - 1};
    }
    const auto started = ziz::testing::process_cpu_time();
    const QuestlineTable table = assign_questlines(quests, starts);
    const auto spent = ziz::testing::process_cpu_time() - started;
    EXPECT_EQ(table.size(), n);
    // The lowest id is the far end of the chain, so its bit proves that the whole length was
    // walked.
    EXPECT_EQ(table.at(FIRST), bit(10));
    return spent;
  };
  const auto small = cost(200);
  const auto large = cost(4'000);
  // The large chain is 20 times the small one, so proportional work costs about 20 times as much
  // and quadratic work about 400 times. The factor of 100 lies between them, and the tick and the
  // 50 ms absorb coarse clocks and noise.
  EXPECT_LT(large, 100 * ziz::testing::at_least_a_tick(small) + std::chrono::milliseconds(50));
}

script::Arg float_arg(double value) { return script::Arg(script::Arg::Float{value}); }

// Each target form stands for one rule of script reading, and its presence in or absence from the
// expected table shows which rule failed.
TEST(CoopQuestlines, TheScriptsOfAQuestStartTheQuestsTheyStartOrSetFirst) {
  constexpr FormId GOODSPRINGS = 0x7100, STARTED = 0x7101, FIRST_STAGE = 0x7102, LATER_STAGE = 0x7103,
                   BY_VARIABLE = 0x7104, NO_STAGES = 0x7105, BY_FLOAT = 0x7106, FROM_STAGE = 0x7107,
                   FROM_BEGIN = 0x7108, FROM_END = 0x7109, NEXT_PASS = 0x710A, NEGATIVE = 0x710B,
                   UNTOUCHED = 0x710C;
  constexpr FormId SCRIPT = 0x7200, STARTED_SCRIPT = 0x7201, INFO = 0x7300, NOT_A_QUEST = 0x7400;
  testing::CoopParts p;
  p.quest(GOODSPRINGS, "VMS16");
  for (FormId q : {STARTED, FIRST_STAGE, LATER_STAGE, BY_VARIABLE, NO_STAGES, BY_FLOAT, FROM_STAGE, FROM_BEGIN,
                   FROM_END, NEXT_PASS, NEGATIVE, UNTOUCHED})
    p.quest(q);
  // Two stages are needed to tell a first stage from a later one: 10 starts the quest, 20 does
  // not.
  for (FormId q : {FIRST_STAGE, LATER_STAGE, BY_VARIABLE}) {
    p.data.quests.at(q).stages[10] = {snap::QuestStageEntry{}};
    p.data.quests.at(q).stages[20] = {snap::QuestStageEntry{}};
  }
  p.data.quests.at(BY_FLOAT).stages[5] = {snap::QuestStageEntry{}};
  // The lowest int32 is the one stage that -1e12 can reach by saturating, so a match shows that
  // the value was clamped.
  p.data.quests.at(NEGATIVE).stages[std::numeric_limits<std::int32_t>::min()] = {snap::QuestStageEntry{}};
  // A form that exists but is no quest, so StartQuest on it must be ignored.
  p.item(NOT_A_QUEST);

  // A local variable has no value when scripts are read, so the call that uses it must not count,
  // whatever the quest's first stage.
  const script::Arg variable(script::Arg::Var{script::VarRef{std::nullopt, script::VarSlot::Local{1, script::VarLetter::Short}}});
  // The lower-case setstage checks that function names are compared without regard to case. The
  // call on UNTOUCHED lacks a stage argument and must be skipped without reading past the list.
  p.quest_script(GOODSPRINGS, SCRIPT,
                 Body{}
                     .call("StartQuest", {F{STARTED}})
                     .call("setstage", {F{FIRST_STAGE}, int_arg(10)})
                     .call("SetStage", {F{LATER_STAGE}, int_arg(20)})
                     .call("SetStage", {F{BY_VARIABLE}, variable})
                     .call("SetStage", {F{NO_STAGES}, int_arg(0)})
                     .call("SetStage", {F{BY_FLOAT}, float_arg(5.75)})
                     .call("SetStage", {F{NEGATIVE}, float_arg(-1e12)})  // saturates to the lowest stage
                     .call("SetStage", {F{UNTOUCHED}})
                     .call("StartQuest", {F{NOT_A_QUEST}}));
  p.stage_result(GOODSPRINGS, 10, Body{}.call("StartQuest", {F{FROM_STAGE}}));
  // Script index 999 lies past the script list and must add nothing, while the valid entry of the
  // same stage still counts.
  p.data.quests.at(GOODSPRINGS).stages[10].push_back(snap::QuestStageEntry{0, {}, std::nullopt, 999, std::nullopt});
  p.info(INFO, GOODSPRINGS);
  p.info_result(INFO, Body{}.call("StartQuest", {F{FROM_BEGIN}}));
  // The last argument selects the end result; the call above leaves it out and sets the begin
  // result. Both have to be read.
  p.info_result(INFO, Body{}.call("StartQuest", {F{FROM_END}}), true);
  // What a started quest starts joins in turn.
  p.quest_script(STARTED, STARTED_SCRIPT, Body{}.call("StartQuest", {F{NEXT_PASS}}));

  testing::DataGame g(p);
  const std::uint64_t goodsprings = bit(row_of("goodsprings"));
  // LATER_STAGE, BY_VARIABLE, NO_STAGES and UNTOUCHED are left out on purpose. NEXT_PASS is two
  // starts away from the seed, which shows that spreading works on graphs read from scripts.
  const QuestlineTable expected{
      {GOODSPRINGS, goodsprings}, {STARTED, goodsprings},    {FIRST_STAGE, goodsprings}, {BY_FLOAT, goodsprings},
      {NEGATIVE, goodsprings},    {FROM_STAGE, goodsprings}, {FROM_BEGIN, goodsprings},  {FROM_END, goodsprings},
      {NEXT_PASS, goodsprings},
  };
  // This overload works on the data alone and leaves the game's stored table unset, which the next
  // check relies on.
  EXPECT_EQ(coop_questlines(g.cooked->data), expected);

  // The game builds its table once, on the first request.
  EXPECT_FALSE(g.game.coop_questlines.has_value());
  const QuestlineTable& first = coop_questlines(g.game);
  EXPECT_EQ(first, expected);
  // Equal addresses show that the second request returned the stored table and did not build
  // another.
  EXPECT_EQ(&coop_questlines(g.game), &first);
}

// Setting a quest stage in a co-op game records the active players that
// follow none of the quest's questlines; the table is asked for only when
// some active player follows one.
TEST(CoopQuestlines, AStageSetRecordsThePlayersThatFollowNoneOfItsQuestlines) {
  constexpr FormId GOODSPRINGS = 0x7100, LOOSE = 0x7101, PERK_QUEST = 0x7102;
  testing::CoopParts p;
  p.quest(GOODSPRINGS, "VMS16").stages[10] = {snap::QuestStageEntry{}};
  p.quest(LOOSE, "SomeSideQuest").stages[10] = {snap::QuestStageEntry{}};
  p.quest(PERK_QUEST, "NVDLC03GenericPerkQUEST").stages[10] = {snap::QuestStageEntry{}};
  const std::uint64_t goodsprings = bit(row_of("goodsprings")), boone = bit(row_of("boone"));
  using Players = std::map<std::uint32_t, CoopSessionPlayer>;
  // The fields are id, questlines and active. Player 101 follows Goodsprings, 102 follows Boone
  // and 103 follows nothing; the fourth has id 0 and the fifth is inactive, so neither may appear
  // in a record.
  const Players followers{{0, {101, goodsprings, true}}, {1, {102, boone, true}}, {2, {103, 0, true}},
                          {3, {0, boone, true}},         {4, {104, boone, false}}};
  const Players no_questlines{{0, {103, 0, true}}};
  const Players inactive{{0, {104, boone, false}}};
  struct Case {
    const char* what;
    Players players;
    FormId quest;
    bool replay = false;
    std::set<std::uint64_t> recorded;  // none: no record of the stage at all
    bool table_built = false;
  };
  // On the Goodsprings quest 101 is left out and 102 and 103 are recorded; on the loose quest the
  // mask is zero, so 101 joins them. The last column shows whether the table had to be built,
  // which the early exits and a party without questlines avoid.
  const Case cases[] = {
      {"a questline's quest", followers, GOODSPRINGS, false, {102, 103}, true},
      {"a quest of no questline", followers, LOOSE, false, {101, 102, 103}, true},
      {"no player follows a questline", no_questlines, GOODSPRINGS, false, {103}, false},
      {"the perk quest", followers, PERK_QUEST, false, {}, false},
      {"a replayed session", followers, GOODSPRINGS, true, {}, false},
      {"no active player", inactive, GOODSPRINGS, false, {}, false},
  };
  for (const Case& c : cases) {
    // Each case gets a new game, since a table or record left by an earlier case would spoil both
    // checks.
    testing::DataGame g(p);
    g.game.coop_session_players = c.players;
    g.game.coop_replay = c.replay;
    // Goes through the ordinary way of setting a stage rather than calling the recorder, so the
    // link between them is tested too.
    ASSERT_TRUE(quest_stage_result(g.game, c.quest, 10)) << c.what;
    const auto record = g.game.coop_stage_records.find(c.quest);
    // No entry for the quest reads as an empty set. If there is one, at(10) throws unless it was
    // filed under the stage just set.
    const std::set<std::uint64_t> recorded =
        record == g.game.coop_stage_records.end() ? std::set<std::uint64_t>{} : record->second.at(10);
    EXPECT_EQ(recorded, c.recorded) << c.what;
    EXPECT_EQ(g.game.coop_questlines.has_value(), c.table_built) << c.what;
  }
}

}  // namespace
}  // namespace ziz::game
