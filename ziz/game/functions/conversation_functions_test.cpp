/*
 * Runs console source in a small game and checks the speech, dialogue and conversation state left
 * by the functions that make actors speak. The fixture prepares topics, lines and function
 * declarations; run then builds a new game from them for each case, so one case's speech does not
 * reach the next. Within a case the optional before hook sets the scene, the source runs against
 * its expected result and error, and the check hook inspects the game. The topics lead to
 * different infos, so the info on a line shows which topic was used.
 */
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/enable.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;

constexpr FormId GREETING = 0xB000, HI = 0xB001, CHAT = 0xB002, SILENT = 0xB003;
constexpr FormId HI_LINE = 0xB100, GREETING_LINE = 0xB101, CHAT_LINE = 0xB102;

// Builds an info with one response and one matching duration. The duration of 12 counts sixteenths
// of a second, 0.75 in all, which the Say test relies on.
snap::DialogueInfo line(std::uint8_t kind, std::uint8_t emotion) {
  snap::DialogueInfo i;
  i.kind = kind;
  snap::DialogueResponse r;
  r.byte_a = emotion;
  r.text_a = "Hello there.";
  i.responses = {r};
  i.durations = {12};
  return i;
}

// The settler and the dog of the actors' game with a few topics: HiTopic
// and GREETING say one line each, ChatTopic a line of conversation and
// SilentTopic nothing.
class ConversationFunctions : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  ConversationFunctions() {
    parts.add_script_library();
    parts.name(PLAYER_REF, "PlayerRef", "ACHR");
    parts.name(GREETING, "GREETING", "DIAL");
    parts.name(HI, "HiTopic", "DIAL");
    parts.name(CHAT, "ChatTopic", "DIAL");
    parts.name(SILENT, "SilentTopic", "DIAL");
    // The three emotions differ, so GetDialogueEmotion's answer shows which line it read: 4 for
    // HiTopic, 2 for the greeting.
    parts.data.dialogue_entries[HI_LINE] = line(0, 4);
    parts.data.dialogue_entries[GREETING_LINE] = line(0, 2);
    parts.data.dialogue_entries[CHAT_LINE] = line(1, 7);
    parts.data.topic_infos[HI] = {HI_LINE};
    parts.data.topic_infos[GREETING] = {GREETING_LINE};
    parts.data.topic_infos[CHAT] = {CHAT_LINE};
    // The topic is a known form with an empty list, so Say gets past its argument check and fails
    // only when it looks for a line.
    parts.data.topic_infos[SILENT] = {};
    // Each list must reach the last argument its function reads. Counted from 0, Say reads 1 and 3
    // as flags, SayTo 2 and 3, and StartConversation 4 and 5.
    parts.declare("Say", {"form", "Integer", "Integer", "Integer"});
    parts.declare("SayTo", {"form", "form", "Integer", "Integer"});
    parts.declare("StartConversation", {"form", "form", "Integer", "Integer", "Integer", "Integer"});
  }

  // One row of a test table. The members after check have defaults, so a plain row gives only
  // source and check and expects result 0 and no error; an empty check is allowed when the result
  // or error says enough.
  struct Case {
    const char* source;
    std::function<void(Game&)> check;
    std::function<void(Game&)> before = {};
    const char* error = nullptr;
    float result = 0;
  };
  void run(const Case& c) {
    // The rows share one loop, so the trace with the source text is what tells a failing row from
    // the others.
    SCOPED_TRACE(c.source);
    testing::DataGame g(parts);
    // Calling an empty std::function throws, so both hooks are tested before use.
    if (c.before) c.before(g.game);
    testing::expect_console_run(g.game, c.source, c.result, c.error);
    if (c.check) c.check(g.game);
  }

  // The game's one spoken line.
  static const SpeechLine& only_line(const Game& g) {
    EXPECT_EQ(g.speech.size(), 1u);
    return g.speech.front();
  }
  // Counts the lines logged as said, not those present in the speech list. This tells a line
  // started by the call from one that speaking_hi placed there beforehand, which logs nothing.
  static std::size_t lines_said(const Game& g) {
    return static_cast<std::size_t>(std::ranges::count_if(
        g.event_log, [](const LoggedEvent& e) { return e.event.as<event::InfoSaid>() != nullptr; }));
  }
  // Puts HiTopic in the settler's mouth as if it had been started earlier. Subtitles are on and
  // two_d is off, the opposite of what the repeated Say asks for, so both flags must visibly
  // change.
  static void speaking_hi(Game& g) {
    g.speech.push_back(SpeechLine{.speaker = SETTLER_REF, .topic = HI, .info = HI_LINE, .remaining = 2,
                                  .force_subtitles = true, .two_d = false});
  }
};

// Covers a new line with and without flags, a topic already being spoken, a topic with no line,
// and the two argument errors.
TEST_F(ConversationFunctions, SaySaysTheTopicWithTheScriptsFlags) {
  const Case cases[] = {
      {"SettlerRef.Say HiTopic 1 0 1",
       [](Game& g) {
         const SpeechLine& l = only_line(g);
         EXPECT_EQ(l.speaker, SETTLER_REF);
         EXPECT_EQ(l.target, std::nullopt);
         EXPECT_EQ(l.info, HI_LINE);
         // The duration 12 in sixteenths gives 0.75, so 1.85 is expected in all.
         EXPECT_DOUBLE_EQ(l.remaining, 1.1 + 12.0 / 16);
         EXPECT_TRUE(l.force_subtitles);
         EXPECT_TRUE(l.two_d);
         EXPECT_FALSE(l.say_to);
         EXPECT_FALSE(g.said.contains({SETTLER_REF, HI_LINE})) << "only say-once lines are booked";
       }},
      {"SettlerRef.Say HiTopic",
       [](Game& g) {
         EXPECT_FALSE(only_line(g).force_subtitles);
         EXPECT_FALSE(only_line(g).two_d);
       }},
      // A line already being said is not said again; its flags follow the call.
      {"SettlerRef.Say HiTopic 0 0 1",
       [](Game& g) {
         // No line was said, yet the flags changed: say finds the topic being spoken, skips
         // say_topic and still sets the options on the speaker's line.
         EXPECT_EQ(lines_said(g), 0u);
         EXPECT_FALSE(only_line(g).force_subtitles);
         EXPECT_TRUE(only_line(g).two_d);
       },
       speaking_hi},
      {"SettlerRef.Say SilentTopic 1",
       [](Game& g) {
         EXPECT_TRUE(g.speech.empty());
         EXPECT_TRUE(std::ranges::any_of(g.event_log, [](const LoggedEvent& e) {
           const auto* missed = e.event.as<event::NoLineForTopic>();
           // The failure is logged for the speaker and topic, while the script itself gets no
           // error and the usual 0.
           return missed != nullptr && missed->speaker == SETTLER_REF && missed->topic == SILENT;
         }));
       }},
      {"Say HiTopic", [](Game& g) { EXPECT_TRUE(g.speech.empty()); }, {}, "no calling reference"},
      {"SettlerRef.Say 0", [](Game& g) { EXPECT_TRUE(g.speech.empty()); }, {}, "parameter 1 is not a form"},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(ConversationFunctions, SayToAddressesTheTarget) {
  const Case cases[] = {
      {"SettlerRef.SayTo DogRef HiTopic 1 1",
       [](Game& g) {
         const SpeechLine& l = only_line(g);
         EXPECT_EQ(l.target, DOG_REF);
         EXPECT_TRUE(l.say_to);
         // The last argument, 1, asks for this look. In the next row it is 0 and the look stays
         // unset.
         EXPECT_EQ(l.look, SpeechLook::Speaker);
         EXPECT_TRUE(l.force_subtitles);
         // SayTo has no argument for two_d and clears it on the speaker's line.
         EXPECT_FALSE(l.two_d);
       }},
      {"SettlerRef.SayTo DogRef HiTopic 0 0", [](Game& g) { EXPECT_EQ(only_line(g).look, std::nullopt); }},
      // Already said: the second say flag is cleared, the line not said again.
      {"SettlerRef.SayTo DogRef HiTopic",
       [](Game& g) {
         EXPECT_EQ(lines_said(g), 0u);
         // speaking_hi turned subtitles on; the omitted third argument reads as 0 and turns them
         // off.
         EXPECT_FALSE(only_line(g).force_subtitles);
       },
       speaking_hi},
      {"SettlerRef.SayTo DogRef", [](Game& g) { EXPECT_TRUE(g.speech.empty()); }, {}, "parameter 2 is not a form"},
      {"SayTo DogRef HiTopic", {}, {}, "no calling reference"},
      // A co-op session's replay keeps its SayTo lines; nothing is said here.
      {"SettlerRef.SayTo DogRef HiTopic 1 1", [](Game& g) { EXPECT_TRUE(g.speech.empty()); },
       [](Game& g) { g.coop_replay = true; }},
  };
  for (const Case& c : cases) run(c);
}

// Follows the ways start_with_player can go: open the dialogue now, defer it while a dialogue
// result is pending, or queue it behind a dialogue that shows its topic list. The other rows stop
// earlier, at a disabled player, a replay or a missing argument.
TEST_F(ConversationFunctions, StartConversationWithThePlayer) {
  const Case cases[] = {
      {"SettlerRef.StartConversation PlayerRef HiTopic",
       [](Game& g) {
         // ASSERT keeps the lines below from reading an empty dialogue. It leaves only this check
         // function, so the remaining rows still run.
         ASSERT_TRUE(g.dialogue);
         EXPECT_EQ(g.dialogue->actor, SETTLER_REF);
         ASSERT_TRUE(g.dialogue->line);
         EXPECT_EQ(g.dialogue->line->info, HI_LINE);
         EXPECT_TRUE(actor_entry(g, SETTLER_REF)->talked_to_pc);
         EXPECT_EQ(g.conversations_started, 1u);
         EXPECT_TRUE(g.said.contains({SETTLER_REF, HI_LINE})) << "a greeting is booked";
       }},
      // Without a topic the greeting opens.
      {"SettlerRef.StartConversation PlayerRef",
       [](Game& g) { EXPECT_EQ(g.dialogue->line->info, GREETING_LINE); }},
      {"set ActorsResult to SettlerRef.StartConversation PlayerRef HiTopic",
       [](Game& g) { EXPECT_EQ(g.dialogue, std::nullopt); },
       [](Game& g) { ASSERT_TRUE(sim::set_enabled(g.sim, PLAYER_REF, false)); }},
      // A refusal of the dialogue is not the script's error.
      {"SettlerRef.StartConversation PlayerRef SilentTopic", [](Game& g) { EXPECT_EQ(g.dialogue, std::nullopt); }},
      {"SettlerRef.StartConversation PlayerRef HiTopic",
       [](Game& g) {
         EXPECT_EQ(g.dialogue, std::nullopt);
         // A pending dialogue_result makes the call store speaker and topic for later and open
         // nothing.
         EXPECT_EQ(g.deferred_conversation, (std::pair{SETTLER_REF, std::optional(HI)}));
       },
       [](Game& g) { g.dialogue_result = std::pair{CHAT, false}; }},
      {"SettlerRef.StartConversation PlayerRef",
       [](Game& g) {
         EXPECT_EQ(g.dialogue->actor, DOG_REF);
         // The dog's dialogue stays open and the settler waits in then. The topic is empty because
         // the call named none, so it must not turn into GREETING here.
         EXPECT_EQ(g.dialogue->then, (std::pair{SETTLER_REF, std::optional<FormId>()}));
       },
       [](Game& g) { g.dialogue = DialogueState{.actor = DOG_REF, .topic_list = true}; }},
      {"StartConversation PlayerRef", {}, {}, "no calling reference"},
      {"SettlerRef.StartConversation PlayerRef HiTopic",
       [](Game& g) {
         EXPECT_EQ(g.dialogue, std::nullopt);
         // The replay test is the function's first step, so nothing is counted as started either.
         EXPECT_EQ(g.conversations_started, 0u);
       },
       [](Game& g) { g.coop_replay = true; }},
      {"SettlerRef.StartConversation", {}, {}, "parameter 1 is not a form"},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(ConversationFunctions, StartConversationBetweenTwoActors) {
  const Case cases[] = {
      {"SettlerRef.StartConversation DogRef ChatTopic 0 0 0 1",
       [](Game& g) {
         const SpeechLine& l = only_line(g);
         EXPECT_EQ(l.target, DOG_REF);
         EXPECT_EQ(l.conversation, 1u);
         // Of the numbers 0 0 0 1, the third is argument 4 counted from 0, which at 0 makes the
         // speaker look at nobody; the last is argument 5, which puts both actors into the set.
         EXPECT_EQ(l.look, SpeechLook::Nobody);
         EXPECT_EQ(g.conversation_actors, (FormSet{SETTLER_REF, DOG_REF}));
       }},
      // Without the sixth argument the pair leaves the set, and so does an
      // actor no longer seen saying a conversation line.
      {"SettlerRef.StartConversation DogRef ChatTopic",
       [](Game& g) {
         // Left out, argument 4 reads as 1, so the look is not touched.
         EXPECT_EQ(only_line(g).look, std::nullopt);
         // The speaker and target are removed by name, and 0x1001 because no conversation line is
         // being spoken by it.
         EXPECT_TRUE(g.conversation_actors.empty());
       },
       [](Game& g) { g.conversation_actors = {SETTLER_REF, DOG_REF, 0x1001}; }},
      // A refused start leaves the set as it was.
      {"SettlerRef.StartConversation DogRef ChatTopic 0 0 0 1",
       [](Game& g) {
         EXPECT_TRUE(g.speech.empty());
         // 0x1001 speaks no line and would be dropped by the clean-up, so its presence shows that
         // a refused start returns before that step.
         EXPECT_EQ(g.conversation_actors, FormSet{0x1001});
       },
       [](Game& g) {
         g.conversation_actors = {0x1001};
         // The dead target is what makes the start fail.
         actor_entry_mut(g, DOG_REF).dead = true;
       }},
  };
  for (const Case& c : cases) run(c);
}

// The first row expects 0, since the settler is saying nothing. In the next two the line starts in
// the same source, just before the query, so it is still being spoken when read; the greeting row
// shows that a line of the player's dialogue counts as well as one started by Say.
TEST_F(ConversationFunctions, DialogueEmotionOfTheLineBeingSaid) {
  const Case cases[] = {
      {"set ActorsResult to SettlerRef.GetDialogueEmotion", {}},
      {"SettlerRef.Say HiTopic\nset ActorsResult to SettlerRef.GetDialogueEmotion", {}, {}, nullptr, 4},
      {"SettlerRef.StartConversation PlayerRef\nset ActorsResult to SettlerRef.GetDialogueEmotion", {}, {}, nullptr, 2},
      {"set ActorsResult to GetDialogueEmotion", {}, {}, "no calling reference"},
  };
  for (const Case& c : cases) run(c);
}

}  // namespace
}  // namespace ziz::game
