/*
 * Calls the dialogue commands by their script names on a small made-up data set and checks both
 * what they answer and what state they leave. Most tests walk a table of steps in order against
 * one game, so a later step reads what an earlier one wrote. The fixture builds a new game for
 * every test, so edits don't carry over from one test to the next. One test stands apart and
 * compares processor times to show that a rewrite does not grow dearer with the number of edited
 * infos.
 */
#include "ziz/game/extender/nvse_dialogue/nvse_dialogue_commands.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

// n, r_ and s build arguments; num and str build the expected answers.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r_(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult str(std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; }

// Topics TOP_A (priority 10) and TOP_B (priority 20) are top-level
// ordinary topics; PLAIN is not top-level. GREET holds infos HELLO (of
// QUEST) and BYE.
constexpr FormId TOP_A = 0x00D80001, TOP_B = 0x00D80002, PLAIN = 0x00D80003, GREET = 0x00D80004,
                 HELLO = 0x00D80010, BYE = 0x00D80011, QUEST = 0x00D80020, OTHER_QUEST = 0x00D80021;

// Bit 0x02 of setting_byte is what makes TOP_A and TOP_B top-level. BYE stays at its defaults, so
// it belongs to no quest.
testing::DataParts dialogue_parts() {
  testing::DataParts p;
  auto topic = [](float priority, std::uint8_t flags, std::uint64_t order) {
    snap::TopicData t;
    t.float_value = priority;
    t.setting_byte = flags;
    t.pair = {order, 0};
    return t;
  };
  p.data.dialogue_records[TOP_A] = topic(10, 0x02, 1);
  p.data.dialogue_records[TOP_B] = topic(20, 0x02, 2);
  p.data.dialogue_records[PLAIN] = topic(99, 0x00, 3);
  p.data.dialogue_records[GREET] = topic(0, 0x00, 4);
  snap::DialogueInfo hello;
  // The quest filter of gettopicinfo matches on this link.
  hello.link_a = QUEST;
  hello.flags = 0x0001;
  hello.prompt = "Hi there";
  hello.responses = {snap::DialogueResponse{.text_a = "One"}, snap::DialogueResponse{.text_a = "Two"}};
  hello.durations = {3, 3};
  hello.choices = {TOP_A};
  p.data.dialogue_entries[HELLO] = hello;
  p.data.dialogue_entries[BYE] = {};
  p.data.topic_infos[GREET] = {HELLO, BYE};
  return p;
}

// One call and its expected answer. The order of a table matters, since its steps share one game.
struct Step {
  const char* name;
  std::vector<ScriptValue> args;
  CommandResult answer;
};

struct DialogueGame : ::testing::Test {
  testing::DataGame g{dialogue_parts()};
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  }
  // Collects the values of the array a command answers with. An answer that is no array fails the
  // test here, so a caller that expects an empty list still tells an empty array from a missing
  // one.
  std::vector<ScriptValue> refs(std::vector<ScriptValue> args, std::string_view name) {
    const CommandResult r = run(name, std::move(args));
    std::vector<ScriptValue> out;
    const auto* a = std::get<ScriptValue>(r.v).as_array();
    EXPECT_NE(a, nullptr);
    if (a != nullptr)
      for (const auto& [k, v] : script::array_get(g.game.arrays, a->id)->entries) out.push_back(v);
    return out;
  }
  // Reads the info through the lookup that takes script edits into account, not straight from the
  // loaded data.
  const snap::DialogueInfo& hello() { return *dialogue_info_lookup(g.game, HELLO); }
};

// A call without a value reads and a call with one writes. The two flag writes each replace one
// byte and keep the other: 0x0001 becomes 0x0401, then 0x0404. A response index of 1.5 is taken as
// 1, while 2 and -1 fall outside the two responses and are refused.
TEST_F(DialogueGame, InfoFlagsPromptsResponsesAndSaidState) {
  const Step steps[] = {
      {"topicinfosetflagslow", {r_(HELLO), n(4)}, num(0)},  // the high byte
      {"topicinfosetflagslow", {r_(HELLO)}, num(4)},
      {"topicinfosetflagshigh", {r_(HELLO)}, num(1)},
      {"topicinfosetflagshigh", {r_(HELLO), n(4)}, num(0)},
      {"topicinfosetflagshigh", {r_(HELLO)}, num(4)},
      {"topicinfosetprompt", {r_(HELLO)}, str("Hi there")},
      {"topicinfosetprompt", {r_(HELLO), s("")}, str("")},
      {"topicinfosetprompt", {r_(HELLO)}, str("")},
      {"topicinfosetprompt", {r_(TOP_A), s("x")}, str("")},
      {"topicinfosetnthresponsestring", {r_(HELLO), n(1.5), s("Zwölf")}, num(1)},
      {"topicinfosetnthresponsestring", {r_(HELLO), n(2), s("x")}, num(0)},
      {"topicinfosetnthresponsestring", {r_(HELLO), n(-1), s("x")}, num(0)},
      {"topicinfosetresponsestrings", {r_(HELLO), n(1)}, num(0)},
      {"getsaidonce", {r_(HELLO)}, num(0)},
      {"topicinfosetsaidonce", {r_(HELLO), n(1)}, num(0)},
      {"topicinfosetsaidonce", {r_(HELLO)}, num(1)},
      {"setsaidonce", {r_(HELLO), n(0), n(0)}, num(0)},
      {"getsaidonce", {r_(HELLO)}, num(0)},
      {"setsaidonce", {r_(HELLO), n(1), n(1)}, num(0)},  // the said records themselves
      {"getsaidonce", {r_(HELLO)}, num(1)},
      {"getsaidonce", {r_(TOP_A)}, num(0)},
      {"getparenttopic", {r_(HELLO)}, CommandResult{ScriptValue::ref(GREET)}},
      {"getparenttopic", {n(5)}, CommandResult{ScriptValue::ref(0)}},
  };
  for (const Step& step : steps) EXPECT_EQ(run(step.name, step.args), step.answer) << step.name;
  EXPECT_EQ(hello().flags, 0x0404);  // bits 2 and 10: said once, no goodbye
  EXPECT_TRUE(hello().flag_a);
  EXPECT_FALSE(hello().flag_b);
  EXPECT_EQ(hello().responses[1].text_a, "Zwölf");
  // The new text also resets the duration, counted in characters and not in UTF-8 bytes: "Zwölf"
  // has 5 characters but 6 bytes.
  EXPECT_EQ(hello().durations[1], 5u);
  EXPECT_EQ(g.game.data.dialogue_entries.at(HELLO).prompt, "Hi there");  // the game data stays
  // Adding or removing a command means changing this count.
  EXPECT_EQ(NVSE_DIALOGUE_NAMES.size(), 16u);
}

// Rewriting a response of an info already edited costs the same however many
// other infos scripts have edited.
TEST(DialogueEditCost, ARewrittenResponseDoesNotCopyTheOtherEdits) {
  // Times 200 rewrites of a single info in a game where the given number of infos already carry
  // edits.
  const auto rewrite_time = [](std::uint32_t edited) {
    constexpr FormId FIRST = 0x00D90000;
    testing::DataParts p;
    for (std::uint32_t i = 0; i < edited; ++i)
      p.data.dialogue_entries[FIRST + i].responses = {snap::DialogueResponse{.text_a = "Line"}};
    testing::DataGame g{p};
    const auto set = [&](FormId info, std::string text) {
      const std::vector<ScriptValue> args{r_(info), n(0), s(std::move(text))};
      return call_function_by_name(g.game, CommandContext{}, "topicinfosetnthresponsestring", false, 0, args);
    };
    // Every info gets its first edit before the clock starts, so the cost of making an edit entry
    // stays out of the measurement.
    for (std::uint32_t i = 0; i < edited; ++i) EXPECT_EQ(set(FIRST + i, "Edited"), num(1));
    const auto start = ziz::testing::process_cpu_time();
    for (int i = 0; i < 200; ++i) EXPECT_EQ(set(FIRST, "Again"), num(1));
    const auto spent = ziz::testing::process_cpu_time() - start;
    EXPECT_EQ(dialogue_info_lookup(g.game, FIRST)->responses[0].text_a, "Again");
    return spent;
  };
  const auto small = rewrite_time(250);
  const auto large = rewrite_time(4000);
  // 16 times the edited infos: the same rewrites cost about the same; a copy
  // of every edit per rewrite, 16 times as much.
  EXPECT_LT(large, 4 * ziz::testing::at_least_a_tick(small));
}

TEST_F(DialogueGame, ChoicesAndRelatedTopics) {
  // These steps answer 0 whether they change a list or refuse to, so only the lists read back
  // afterwards show what happened.
  const Step steps[] = {
      {"topicinfoaddchoice", {r_(HELLO), r_(TOP_B), n(1)}, num(0)},   // the length appends
      {"dialogresponseaddrelatedtopic", {r_(HELLO), r_(PLAIN), n(1), n(2)}, num(0)},  // past the end
      {"dialogresponseaddrelatedtopic", {r_(HELLO), r_(PLAIN), n(1), n(0)}, num(0)},
      {"dialogresponseaddrelatedtopic", {r_(HELLO), r_(BYE), n(2)}, num(0)},  // follow-ups take nothing
      {"dialogresponseaddrelatedtopic", {r_(HELLO), r_(PLAIN), n(3)}, num(0)},
      {"topicinforeplacechoice", {r_(HELLO), r_(GREET), n(-3)}, num(0)},
      {"topicinforeplacechoice", {r_(HELLO), r_(GREET), n(std::numeric_limits<double>::infinity())}, num(0)},
  };
  // A kind that is no number names no list: the link-from topics stay.
  const std::vector<ScriptValue> links = refs({r_(HELLO), n(0)}, "dialogresponserelatedgetall");
  EXPECT_EQ(run("dialogresponseaddrelatedtopic", {r_(HELLO), r_(PLAIN), n(std::numeric_limits<double>::quiet_NaN())}),
            num(0));
  EXPECT_EQ(refs({r_(HELLO), n(0)}, "dialogresponserelatedgetall"), links);
  for (const Step& step : steps) EXPECT_EQ(run(step.name, step.args), step.answer) << step.name;
  // The choices start as TOP_A; TOP_B is appended, PLAIN at 2 is refused, and PLAIN at 0 gives
  // PLAIN, TOP_A, TOP_B. The replacement at -3 lands on the first entry and turns PLAIN into
  // GREET; the one at infinity changes nothing.
  EXPECT_EQ(refs({r_(HELLO), n(1)}, "dialogresponserelatedgetall"),
            (std::vector<ScriptValue>{r_(GREET), r_(TOP_A), r_(TOP_B)}));
  EXPECT_TRUE(refs({r_(HELLO), n(2)}, "dialogresponserelatedgetall").empty());
  EXPECT_TRUE(refs({r_(HELLO), n(3)}, "dialogresponserelatedgetall").empty());  // an empty array, not id 0

  // Without a quest the topic's infos all come back in stored order; with one, only those linked
  // to it.
  EXPECT_EQ(refs({r_(GREET)}, "gettopicinfo"), (std::vector<ScriptValue>{r_(HELLO), r_(BYE)}));
  EXPECT_EQ(refs({r_(GREET), r_(QUEST)}, "gettopicinfo"), (std::vector<ScriptValue>{r_(HELLO)}));
  EXPECT_TRUE(refs({r_(GREET), r_(OTHER_QUEST)}, "gettopicinfo").empty());
}

// The top-level list runs from high priority to low and is rebuilt when a priority or a flag byte
// changes.
TEST_F(DialogueGame, TopicFlagsAndPrioritiesReorderTheTopLevel) {
  const Step steps[] = {
      {"topicsetpriority", {r_(TOP_A)}, num(10)},
      {"topicsetpriority", {r_(TOP_A), n(std::numeric_limits<double>::infinity())}, num(10)},
      {"topicsetflags", {r_(PLAIN)}, num(0)},
  };
  for (const Step& step : steps) EXPECT_EQ(run(step.name, step.args), step.answer) << step.name;
  // The infinite priority above counts as no value, so that step was a read as well and made no
  // edits object.
  EXPECT_EQ(g.game.dialogue_edits, nullptr);  // reads change nothing

  EXPECT_EQ(run("topicsetpriority", {r_(TOP_A), n(50)}), num(0));
  // Priority 50 now beats the 20 of TOP_B.
  EXPECT_EQ(g.game.dialogue_edits->top_level_topics, (std::vector<FormId>{TOP_A, TOP_B}));
  EXPECT_EQ(run("topicsetflags", {r_(PLAIN), n(0x102)}), num(0));  // only the low byte counts
  EXPECT_EQ(run("topicsetflags", {r_(PLAIN)}), num(2));
  // 0x102 keeps only 0x02, which makes PLAIN top-level, and its priority of 99 puts it first.
  EXPECT_EQ(g.game.dialogue_edits->top_level_topics, (std::vector<FormId>{PLAIN, TOP_A, TOP_B}));
  EXPECT_EQ(run("topicsetflags", {r_(TOP_A), n(0)}), num(0));
  EXPECT_EQ(g.game.dialogue_edits->top_level_topics, (std::vector<FormId>{PLAIN, TOP_B}));
}

}  // namespace
}  // namespace ziz::game
