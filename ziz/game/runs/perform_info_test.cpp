/*
 * Checks which lines perform_info cuts, what it stores in the new line, and the order of its
 * events, scripts and handlers. Most tests use a fake run machinery that supplies the info records
 * and lengths and notes the calls it receives. Where the JohnnyGuitar handler has to run, its
 * script copies its arguments into globals that the test reads back. The idle test does without
 * the fake and takes its responses from the game data.
 */
#include "ziz/game/runs/perform_info.hpp"

#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "testing/run_machinery_fake.hpp"
#include "testing/runs_fixture.hpp"
#include "ziz/game/dialogue/idle_requests.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId SPEAKER = 0x50, OTHER = 0x60, TOPIC = 0x70, INFO = 0x80, GATE = 0x90;

class PerformInfo : public ::testing::Test {
 protected:
  // FnInfo leaves the JohnnyGuitar handler's speaker, the length of its
  // line and its topic in the globals RunsA to RunsC.
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts(
      {{0x1234, "FnInfo",
        "scn FnInfo\nref speaker\nstring_var line\nref topic\nBegin Function {speaker, line, topic}\n"
        "  set RunsA to speaker\n  set RunsB to Sv_Length line\n  set RunsC to topic\nEnd\n"}});
  Game g = cooked->new_game();
  testing::FakeRuns& runs = testing::install_fake_runs(g);

  // Reduces the log to its event codes, so that a test can compare the order of events without
  // spelling out their contents.
  std::vector<std::uint32_t> codes() const {
    std::vector<std::uint32_t> out;
    for (const LoggedEvent& e : g.event_log) out.push_back(e.event.code());
    return out;
  }
  float global(FormId id) const { return sim::global_value(g.sim, id).value(); }
};

TEST_F(PerformInfo, AnUnknownInfoChangesNothing) {
  // A line of the same speaker is present because it would be the first thing cut; its survival
  // shows that the record is looked up before anything changes.
  g.speech.push_back(SpeechLine{.speaker = SPEAKER, .info = 1});
  perform_info(g, SPEAKER, std::nullopt, TOPIC, INFO, InfoMode::Plain, 0, std::nullopt);
  EXPECT_EQ(g.speech.size(), 1u);
  EXPECT_TRUE(g.event_log.empty());
}

TEST_F(PerformInfo, SaysTheLineAndCutsTheCompetingOnes) {
  // In order: begin script 0, end script 1, the responses, the quest and the flags. With flags 0
  // the end script must not run.
  runs.infos[INFO] = DialogueInfoRecord{0, 1, {"Hello there."}, 0x3300, 0};
  // The call below goes through GATE, so the key is GATE. The lines of OTHER and 0x61 share it,
  // while 0x63 has no `through` and is its own key.
  g.speech = {
      SpeechLine{.speaker = SPEAKER, .info = 1},                                                  // its own line
      SpeechLine{.speaker = OTHER, .target = PLAYER_REF, .info = 2, .greeting = true, .through = GATE},  // carried on
      SpeechLine{.speaker = 0x61, .target = 0x62, .info = 3, .conversation = 4, .through = GATE},        // cut
      SpeechLine{.speaker = 0x63, .info = 5},                                                      // elsewhere
  };
  perform_info(g, SPEAKER, PLAYER_REF, TOPIC, INFO, InfoMode::SayTo, 9, GATE);
  // Four lines, less the speaker's own and the one of 0x61, plus the new one, leave three. The new
  // line is last because it is appended.
  ASSERT_EQ(g.speech.size(), 3u);
  EXPECT_EQ(g.speech[0].speaker, OTHER);
  EXPECT_EQ(g.speech[1].speaker, 0x63u);
  const SpeechLine& said = g.speech[2];
  EXPECT_EQ(said.speaker, SPEAKER);
  EXPECT_EQ(said.target, PLAYER_REF);
  EXPECT_TRUE(said.say_to);
  EXPECT_FALSE(said.greeting);
  EXPECT_FALSE(said.conversation);  // only in a conversation
  // SayTo takes the length of the whole info, which the fake gives as 4 seconds.
  EXPECT_EQ(said.remaining, 4.0);
  EXPECT_EQ(said.through, GATE);
  EXPECT_FALSE(said.end_ran);
  EXPECT_EQ(runs.conversations, std::vector<std::size_t>{0});  // its place once the own line went
  EXPECT_EQ(runs.said, (std::vector<std::pair<FormId, FormId>>{{SPEAKER, INFO}}));
  EXPECT_EQ(runs.idles, (std::vector<std::pair<FormId, std::size_t>>{{INFO, 0}}));
  // The own line ends, the cut line ends its conversation; then the line is said.
  EXPECT_EQ(codes(), (std::vector<std::uint32_t>{46, 46, 55, 45, 21}));
  // Only the begin result script runs without the end flag, as the speaker with the info's quest.
  ASSERT_EQ(runs.index_runs.size(), 1u);
  EXPECT_EQ(runs.index_runs[0].script_index, 0u);
  EXPECT_EQ(runs.index_runs[0].context.own_reference, SPEAKER);
  EXPECT_EQ(runs.index_runs[0].context.running_quest, 0x3300u);
}

TEST_F(PerformInfo, RaisesDialogtopic) {
  runs.infos[INFO] = DialogueInfoRecord{};
  // The handler names a form that is no function script, so the failure it logs proves that the
  // event reached it. The failure is the last entry because dialogtopic is raised last.
  g.jip_handlers = {JipHandler{"dialogtopic", {}, ScriptValue::ref(0x99), 1}};
  perform_info(g, SPEAKER, std::nullopt, TOPIC, INFO, InfoMode::Plain, 0, std::nullopt);
  EXPECT_EQ(g.event_log.back().event,
            GameEvent(event::ScriptFailure{"JIP dialogtopic handler", "0x00000099 is not a function script"}));
}

TEST_F(PerformInfo, ConversationLinesAndTheEndScript) {
  // The fake leaves calls unanswered here, so FnInfo itself runs and fills the globals checked
  // below.
  runs.answers_calls = false;
  // There is no begin script, and flag 0x0008 lets end script 1 run at once.
  runs.infos[INFO] = DialogueInfoRecord{std::nullopt, 1, {"a", "b"}, std::nullopt, 0x0008};
  // The filter holds the speaker, the same reference perform_info passes when it dispatches the
  // subtitle event.
  g.jg_handlers.push_back(JgHandler{{ScriptValue::ref(SPEAKER)}, ScriptValue::ref(0x1234), 0, 8});
  perform_info(g, SPEAKER, OTHER, TOPIC, INFO, InfoMode::Conversation, 7, std::nullopt);
  const SpeechLine& said = g.speech.back();
  EXPECT_EQ(said.conversation, 7u);
  EXPECT_EQ(said.remaining, 1.5);  // the first response only
  EXPECT_TRUE(said.end_ran);
  // The single run is the end script, as the info has no begin script.
  ASSERT_EQ(runs.index_runs.size(), 1u);
  EXPECT_EQ(runs.index_runs[0].script_index, 1u);
  // The globals hold floats, so a form id comes back as its number: 0x50 as 80.
  EXPECT_EQ(global(testing::runs_sample::RUNS_A), static_cast<float>(SPEAKER));
  EXPECT_EQ(global(testing::runs_sample::RUNS_B), 1.0f);  // "a"
  EXPECT_EQ(global(testing::runs_sample::RUNS_C), static_cast<float>(TOPIC));
}

// The info's responses are stored out of their order: the idles come from
// response number 1, stored second, which the dialogue code says first.
TEST(PerformInfoIdles, TheFirstResponseInResponseOrderPlaysItsIdles) {
  constexpr FormId FIRST_NOD = 0x6000, FIRST_LISTEN = 0x6001, LATER_NOD = 0x6002, LATER_LISTEN = 0x6003;
  const std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({}, [&](snap::GameData& d) {
    for (FormId idle : {FIRST_NOD, FIRST_LISTEN, LATER_NOD, LATER_LISTEN}) d.idles[idle].animation_file = "nod.kf";
    // `byte_b` is the response number, so the entry stored first is number 2. Going by storage
    // order would queue the two LATER idles instead.
    snap::DialogueInfo& info = d.dialogue_entries[INFO];
    info.responses.resize(2);
    info.responses[0].byte_b = 2;
    info.responses[0].speaker_idle = LATER_NOD;
    info.responses[0].listener_idle = LATER_LISTEN;
    info.responses[1].byte_b = 1;
    info.responses[1].speaker_idle = FIRST_NOD;
    info.responses[1].listener_idle = FIRST_LISTEN;
  });
  Game g = cooked->new_game();  // no run machinery: the game's own dialogue records answer
  perform_info(g, SPEAKER, OTHER, TOPIC, INFO, InfoMode::Plain, 0, std::nullopt);
  // The speaker's idle is queued before the listener's, and the listener is the line's target.
  EXPECT_EQ(g.pending_idles, (std::vector<PendingIdle>{{SPEAKER, FIRST_NOD, IDLE_BY_SPEAKER, IDLE_MODE_DEFAULT},
                                                       {OTHER, FIRST_LISTEN, IDLE_BY_LISTENER, IDLE_MODE_DEFAULT}}));
}

TEST_F(PerformInfo, AnInfoWithoutResponses) {
  runs.answers_calls = false;
  // A default record has no responses, scripts or quest, so only the line, its events and the
  // handlers remain.
  runs.infos[INFO] = DialogueInfoRecord{};
  runs.spoken_length = 0;
  // An empty filter list does not keep the handler from running for this speaker.
  g.jg_handlers.push_back(JgHandler{{}, ScriptValue::ref(0x1234), 0, 8});
  perform_info(g, SPEAKER, std::nullopt, TOPIC, INFO, InfoMode::Greeting, 0, std::nullopt);
  EXPECT_EQ(g.speech.back().remaining, 0.0);
  EXPECT_TRUE(g.speech.back().greeting);
  // Without responses perform_info does not ask for dialogue idles at all.
  EXPECT_TRUE(runs.idles.empty());
  EXPECT_EQ(global(testing::runs_sample::RUNS_A), static_cast<float>(SPEAKER));  // the handler ran
  EXPECT_EQ(global(testing::runs_sample::RUNS_B), 0.0f);                         // with an empty line
}

}  // namespace
}  // namespace ziz::game
