/*
 * Tests the opening of conversations on a small game whose topics hold both lines the rules must
 * pass over and lines they must pick. conversation_game builds that game, and each test changes
 * its state, calls one entry point and compares the resulting state and events. The runs member of
 * the fixture records the scripts, handler calls, idles and condition calls that would otherwise
 * leave no trace. Refusals are checked in tables, a fresh game for each case, so that no case sees
 * what another one changed.
 */
#include "ziz/game/dialogue/conversations.hpp"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;

// The error texts name these references by the editor ids the fixture gives them: RaiderRef,
// GuardRef and ThirdRef.
constexpr FormId SPEAKER = sample::RAIDER_REF, LISTENER = testing::game_sample::LEVELED_REF, THIRD = 0xB900;
// The activator has no actor of its own; a test that needs one sets talking_actor on it.
constexpr FormId ACTIVATOR = 0xB901, ACTIVATOR_BASE = 0xB902;
// EMPTY exists as a topic but lists no infos, so asking for it passes every earlier check and
// fails only at the choice of a line.
constexpr FormId GREETING = 0xB000, HELLO = 0xB001, CHAT = 0xB002, EMPTY = 0xB003;
// GREETING: a line whose condition fails, then the greeting, said in the
// order of its response numbers and running its end script at once.
constexpr FormId G_FAILS = 0xB100, G_HI = 0xB101;
// HELLO: a line other topics lead to, a line that is no conversation line,
// then the opening line. CHAT: a conversation line other topics lead to.
constexpr FormId H_LINKED = 0xB110, H_PLAIN = 0xB111, H_OPENS = 0xB112, C_LINKED = 0xB120;
// RANDOM: one random group whose middle member is no conversation line.
constexpr FormId RANDOM = 0xB004, R1 = 0xB130, R2 = 0xB131, R3 = 0xB132;
// Condition function numbers. The fixture files their answers under 0x1000 plus the number.
constexpr std::uint16_t PASSES = 1, FAILS = 2;
constexpr std::uint8_t CONVERSATION_LINE = 1;

// The operand is 0, so a function that answers 0 meets the condition and one that answers 1 does
// not.
snap::Condition condition(std::uint16_t function) {
  snap::Condition c;
  c.function = function;
  c.operand = 0.0;
  return c;
}

// The parameters come in the order number, emotion, while the record has the emotion in byte_a and
// the number in byte_b.
snap::DialogueResponse response(std::uint8_t number, std::uint8_t emotion, std::int32_t value, std::string text) {
  snap::DialogueResponse r;
  r.byte_a = emotion;
  r.byte_b = number;
  r.signed_value = value;
  r.text_a = std::move(text);
  return r;
}

// A line given topics in linked_from is one that HELLO must not open with; the same line under
// another topic still may.
snap::DialogueInfo conversation_line(std::vector<std::uint32_t> linked_from = {}) {
  snap::DialogueInfo i;
  i.kind = CONVERSATION_LINE;
  i.link_from_topics = std::move(linked_from);
  return i;
}

// Turning a topic off leaves it out of the load order altogether, which is how the errors for a
// missing topic are reached.
struct Options {
  bool greeting = true;
  bool hello = true;
  game::GameConfig config = game::GameConfig::conversion();
};

// Builds a new game on each call. The sample actors come from the shared fixture; the topics,
// infos, third actor and activator are added here.
testing::RulesGame conversation_game(const Options& o = {}) {
  auto g = testing::rules_game({.data =
                                    [&](snap::GameData& d) {
                                      // Sets only the name and the info list. A topic that the
                                      // code finds by editor id, as GREETING and HELLO are, also
                                      // needs its entry in forms_by_editor_id.
                                      auto topic = [&](FormId id, const char* name, std::vector<FormId> infos) {
                                        d.editor_ids[id] = name;
                                        d.topic_infos[id] = {infos.begin(), infos.end()};
                                      };
                                      topic(EMPTY, "EmptyTopic", {});
                                      topic(CHAT, "ChatTopic", {C_LINKED});
                                      d.editor_ids[SPEAKER] = "RaiderRef";
                                      d.editor_ids[LISTENER] = "GuardRef";
                                      d.editor_ids[THIRD] = "ThirdRef";
                                      if (o.greeting) {
                                        // The failing line comes first, so getting G_HI shows that
                                        // the conditions were tested and not just the first info
                                        // taken.
                                        topic(GREETING, "GREETING", {G_FAILS, G_HI});
                                        d.forms_by_editor_id["greeting"] = GREETING;
                                        d.record_types[GREETING] = {'D', 'I', 'A', 'L'};
                                      }
                                      if (o.hello) {
                                        // The two lines that may not open stand before the one
                                        // that may, so a missing rule would pick the wrong info.
                                        topic(HELLO, "HELLO", {H_LINKED, H_PLAIN, H_OPENS});
                                        d.forms_by_editor_id["hello"] = HELLO;
                                        // Without this entry HELLO counts as absent, even though
                                        // its editor id is known.
                                        d.dialogue_records[HELLO] = snap::TopicData{};
                                      }
                                      d.dialogue_entries[G_FAILS].conditions = {condition(FAILS)};
                                      snap::DialogueInfo& hi = d.dialogue_entries[G_HI];
                                      // Stored against the order of their numbers: number 2 lies
                                      // at index 0 and number 1 at index 1, so the speaking order
                                      // is {1, 0} and "Hey you." comes first.
                                      hi.responses = {response(2, 3, -10, "Later."), response(1, 5, 50, "Hey you.")};
                                      // Matched to the responses by storage index, so 16 belongs
                                      // to "Hey you." and 6 to "Later.".
                                      hi.durations = {6, 16};
                                      hi.flags = 0x0008;
                                      // The begin script is index 0 and the end script index 1, so
                                      // the order of the recorded runs shows which one went first.
                                      hi.value_a = 0;
                                      hi.value_b = 1;
                                      hi.link_a = testing::game_sample::START_QUEST;
                                      hi.list_4 = {CHAT, RANDOM, CHAT};  // the topics it adds
                                      d.dialogue_entries[H_LINKED] = conversation_line({CHAT});
                                      // A default info is not of the conversation kind, which is
                                      // the one reason HELLO passes over it.
                                      d.dialogue_entries[H_PLAIN] = snap::DialogueInfo{};
                                      d.dialogue_entries[H_OPENS] = conversation_line();
                                      d.dialogue_entries[H_OPENS].conditions = {condition(PASSES)};
                                      d.dialogue_entries[C_LINKED] = conversation_line({HELLO});
                                      topic(RANDOM, "RandomTopic", {R1, R2, R3});
                                      for (FormId id : {R1, R2, R3}) {
                                        // All three are flagged random and so form one group, but
                                        // R2 keeps the default kind and must drop out before the
                                        // draw.
                                        d.dialogue_entries[id] = id == R2 ? snap::DialogueInfo{} : conversation_line();
                                        d.dialogue_entries[id].flags = snap::INFO_RANDOM;
                                      }
                                      d.record_types[ACTIVATOR_BASE] = {'T', 'A', 'C', 'T'};
                                    },
                                .world =
                                    [](snap::WorldData& w) {
                                      auto place = [&](FormId id, FormId base, snap::Signature type) {
                                        snap::PlacedRef r;
                                        r.signature = type;
                                        r.base = base;
                                        // Everything placed here shares one cell, so a test that
                                        // needs distance has to move somebody.
                                        r.set_cell(sample::CELL);
                                        w.refs.insert_or_assign(id, r);
                                      };
                                      place(THIRD, sample::RAIDER, {'A', 'C', 'H', 'R'});
                                      place(ACTIVATOR, ACTIVATOR_BASE, {'R', 'E', 'F', 'R'});
                                    },
                                .config = o.config});
  g->quests[testing::game_sample::START_QUEST].running = true;
  g.runs->vanilla[0x1000 + PASSES] = 0;
  g.runs->vanilla[0x1000 + FAILS] = 1;
  // The lines of actor conversations as the performing code looks them up.
  for (FormId info : {H_OPENS, C_LINKED, R1, R3}) g.runs->infos[info] = DialogueInfoRecord{};
  return g;
}

// Success gives a text too, so a start that should have been refused shows up as a plain mismatch.
std::string error_of(const Result<FormId>& r) { return r ? std::string("no error") : r.error().message; }

// Each case prepares one obstacle and checks the error text, then that no conversation, speech,
// count or talked-to mark came of it.
TEST(StartConversation, RefusesAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(Game&)> before;
    FormId speaker = SPEAKER;
    std::optional<FormId> topic;
    std::string error;
    Options options = {};
  };
  const Case cases[] = {
      {"a conversation runs", [](Game& g) { g.dialogue = DialogueState{.actor = LISTENER}; }, SPEAKER, std::nullopt,
       "a conversation with GuardRef is running"},
      {"disabled", [](Game& g) { ASSERT_TRUE(sim::set_enabled(g.sim, SPEAKER, false)); }, SPEAKER, std::nullopt,
       "RaiderRef is not there to talk to"},
      {"dead", [](Game& g) { actor_entry_mut(g, SPEAKER).dead = true; }, SPEAKER, std::nullopt,
       "RaiderRef is not there to talk to"},
      {"unconscious, whatever its knock-down",
       [](Game& g) {
         // Both states are set at once to show that unconsciousness is tested before the
         // knock-down, which would have given another text.
         actor_entry_mut(g, SPEAKER).unconscious = true;
         actor_entry_mut(g, SPEAKER).knocked_out = KnockOut{.cause = KnockOutCause::Pushed};
       },
       SPEAKER, std::nullopt, "RaiderRef is unconscious"},
      {"pushed", [](Game& g) { actor_entry_mut(g, SPEAKER).knocked_out = KnockOut{.cause = KnockOutCause::Pushed}; },
       SPEAKER, std::nullopt, "RaiderRef is knocked down"},
      {"knocked down",
       [](Game& g) { actor_entry_mut(g, SPEAKER).knocked_out = KnockOut{.cause = KnockOutCause::KnockedDown}; },
       SPEAKER, std::nullopt, "RaiderRef is knocked down"},
      {"out of breath",
       [](Game& g) { actor_entry_mut(g, SPEAKER).knocked_out = KnockOut{.cause = KnockOutCause::Fatigue}; }, SPEAKER,
       std::nullopt, "RaiderRef is unconscious"},
      {"a disabled talking activator names its actor",
       [](Game& g) {
         // The disabled reference is the activator, yet the message names the actor whose voice it
         // carries.
         g.extra[ACTIVATOR].talking_actor = SPEAKER;
         ASSERT_TRUE(sim::set_enabled(g.sim, ACTIVATOR, false));
       },
       ACTIVATOR, std::nullopt, "RaiderRef is not there to talk to"},
      {"no GREETING in the load order", {}, SPEAKER, std::nullopt, "the load order has no GREETING topic",
       {.greeting = false}},
      {"nothing to say", {}, SPEAKER, EMPTY, "RaiderRef has no line of EmptyTopic to say"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = conversation_game(c.options);
    if (c.before) c.before(*g);
    const std::optional<DialogueState> before = g->dialogue;
    // Some cases create the actor's entry themselves, so its presence is noted before the call; a
    // refusal must not add one. The activator case is mapped to its actor, whose entry is the one
    // examined below.
    const bool had_entry = g->extra.contains(c.speaker == ACTIVATOR ? SPEAKER : c.speaker);
    EXPECT_EQ(error_of(start_conversation(*g, c.speaker, c.topic)), c.error);
    EXPECT_EQ(g->dialogue, before);
    EXPECT_EQ(g->conversations_started, 0u);
    EXPECT_TRUE(g->speech.empty());
    EXPECT_TRUE(g.events_of<event::ConversationStarted>().empty());
    const ActorEntry* e = actor_entry(*g, SPEAKER);
    EXPECT_EQ(e != nullptr, had_entry);
    if (e != nullptr) { EXPECT_FALSE(e->talked_to_pc); }
    // A missing line is the one refusal here that records an event. The others come before any
    // line is considered, so no condition function may have been called.
    if (c.error.find("no line") != std::string::npos) {
      EXPECT_EQ(g.events_of<event::NoLineForTopic>(), (std::vector<event::NoLineForTopic>{{SPEAKER, EMPTY}}));
    } else {
      EXPECT_TRUE(g.events_of<event::NoLineForTopic>().empty());
      EXPECT_TRUE(g.runs->function_calls.empty()) << "no info is tested";
    }
  }
}

TEST(StartConversation, TheGreetingIsSaidInResponseOrder) {
  auto g = conversation_game();
  // A request already waiting for this speaker, which the successful start has to remove.
  g->pending_approaches[SPEAKER] = CHAT;
  std::vector<std::optional<std::pair<FormId, bool>>> contexts;
  // The result context exists only while a script runs, so it is copied from inside the run.
  g.runs->on_index_run = [&](Game& game, std::size_t) { contexts.push_back(game.dialogue_result); };

  ASSERT_EQ(start_conversation(*g, SPEAKER, std::nullopt), G_HI);
  EXPECT_EQ(g->conversations_started, 1u);
  EXPECT_TRUE(g->pending_approaches.empty());
  ASSERT_NE(actor_entry(*g, SPEAKER), nullptr);
  EXPECT_TRUE(actor_entry(*g, SPEAKER)->talked_to_pc);
  // The greeting's first response is number 1, stored second: 16 sixteenths.
  const DialogueState want{.actor = SPEAKER, .line = DialogueLine{GREETING, G_HI, 0, 2.1}, .lines = 1};
  EXPECT_EQ(g->dialogue, want);
  // A greeting is booked as said though it is no say-once line.
  EXPECT_TRUE(g->said.contains({SPEAKER, G_HI}));

  EXPECT_EQ(g.events_of<event::ConversationStarted>(),
            (std::vector<event::ConversationStarted>{{SPEAKER, GREETING}}));
  const auto said = g.events_of<event::InfoSaid>();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].listener, PLAYER_REF);
  // A response lasts 1.1 seconds plus its sixteenths: 1.1 + 16/16 = 2.1 for the first and 1.1 +
  // 6/16 = 1.475 for the second, 3.575 for the whole line.
  EXPECT_DOUBLE_EQ(said[0].seconds, 1.1 + 6.0 / 16 + 2.1);
  // The last two values are the response number 1 and then its emotion 5.
  EXPECT_EQ(g.events_of<event::ResponseSaid>(), (std::vector<event::ResponseSaid>{{16, 2.1, SPEAKER, G_HI, 1, 5}}));
  // Its idles too: the response stored second.
  EXPECT_EQ(g.runs->idles, (std::vector<std::pair<FormId, std::size_t>>{{G_HI, 1}}));

  // Run-immediately: the begin script, then the end script, each on the
  // speaker for the info's quest, with the result context set around it.
  ASSERT_EQ(g.runs->index_runs.size(), 2u);
  // The loop index doubles as the expected script index, as the begin script is 0 and the end
  // script 1.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(g.runs->index_runs[i].script_index, i);
    EXPECT_EQ(g.runs->index_runs[i].context.own_reference, SPEAKER);
    EXPECT_EQ(g.runs->index_runs[i].context.running_quest, testing::game_sample::START_QUEST);
  }
  EXPECT_EQ(contexts, (std::vector<std::optional<std::pair<FormId, bool>>>{std::pair{GREETING, false},
                                                                           std::pair{GREETING, true}}));
  // There was no context before the greeting, so none may be left after both scripts.
  EXPECT_EQ(g->dialogue_result, std::nullopt);
  EXPECT_EQ(g.events_of<event::ResultScriptRun>().size(), 2u);

  // One conversation with the player at a time, named by its speaker.
  EXPECT_EQ(error_of(start_conversation(*g, LISTENER, std::nullopt)), "a conversation with RaiderRef is running");
  EXPECT_EQ(g->conversations_started, 1u);
}

TEST(StartConversation, TheGreetingCutsTheSpeakersLine) {
  auto g = conversation_game();
  // The speaker is in the middle of another line when the conversation opens; the greeting has to
  // end it and report it as dropped.
  g->speech.push_back(SpeechLine{.speaker = SPEAKER, .topic = CHAT, .info = C_LINKED, .remaining = 3});
  ASSERT_TRUE(start_conversation(*g, SPEAKER, std::nullopt));
  EXPECT_TRUE(g->speech.empty());
  EXPECT_EQ(g.events_of<event::ConversationDropped>(),
            (std::vector<event::ConversationDropped>{{SPEAKER, C_LINKED, true}}));
}

TEST(StartConversation, TheGreetingsTopicsBecomeKnownNewOnesFirst) {
  auto g = conversation_game();
  // The greeting names CHAT twice and RANDOM; the player knows EMPTY and CHAT.
  g->player.topics = {EMPTY, CHAT};
  ASSERT_TRUE(start_conversation(*g, SPEAKER, std::nullopt));
  // The named topics move to the front in the order of the list, CHAT once despite being named
  // twice, and EMPTY falls behind them. CHAT was known already, so only RANDOM makes an event.
  EXPECT_EQ(g->player.topics, (std::vector<FormId>{CHAT, RANDOM, EMPTY}));
  EXPECT_EQ(g.events_of<event::TopicAdded>(), (std::vector<event::TopicAdded>{{SPEAKER, RANDOM}}));
}

TEST(StartConversation, AnEmotionHandlerHearsTheFirstResponse) {
  auto g = conversation_game();
  auto handler = [](double emotion, FormId callable) {
    JgHandler h;
    h.kind = 6;
    h.filters = {script::ScriptValue::num(emotion)};
    h.callable = script::ScriptValue::ref(callable);
    return h;
  };
  // The greeting holds responses of both emotions, 5 and 3, but only the one said first is
  // announced, so the second handler must stay silent.
  g->jg_handlers = {handler(5, 0xC001), handler(3, 0xC002)};
  ASSERT_TRUE(start_conversation(*g, SPEAKER, std::nullopt));
  ASSERT_EQ(g.runs->calls.size(), 1u);
  EXPECT_EQ(g.runs->calls[0].callable, script::ScriptValue::ref(0xC001));
  using SV = script::ScriptValue;
  // The order is the text, an empty text, the emotion, the signed value and the response number.
  EXPECT_EQ(g.runs->calls[0].args,
            (std::vector<SV>{SV::str("Hey you."), SV::str(""), SV::num(5), SV::num(50), SV::num(1)}));
}

TEST(StartConversation, ATalkingActivatorsActorGreets) {
  auto g = conversation_game();
  g->extra[ACTIVATOR].talking_actor = SPEAKER;
  // Knocked down or not, the actor speaks through the activator.
  actor_entry_mut(*g, SPEAKER).knocked_out = KnockOut{.cause = KnockOutCause::Pushed};
  ASSERT_EQ(start_conversation(*g, ACTIVATOR, std::nullopt), G_HI);
  ASSERT_TRUE(g->dialogue);
  // The conversation belongs to the actor, and the activator is kept apart in through.
  EXPECT_EQ(g->dialogue->actor, SPEAKER);
  EXPECT_EQ(g->dialogue->through, ACTIVATOR);
  // The context served only the choice of the line and must not outlast the call.
  EXPECT_EQ(g->talking_activator_context, std::nullopt);
  EXPECT_TRUE(actor_entry(*g, SPEAKER)->talked_to_pc);
}

// Besides the error text, each case checks that the speech list is unchanged and no greeting was
// chosen.
TEST(StartConversationGreeting, RefusesAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(Game&)> before;
    FormId speaker = SPEAKER, listener = LISTENER;
    std::optional<FormId> topic;
    std::string error;
    Options options = {};
  };
  // The conversation number makes this a conversation line, which keeps its target as busy as its
  // speaker.
  const SpeechLine third_to_listener{.speaker = THIRD, .target = LISTENER, .topic = HELLO, .conversation = 1};
  const Case cases[] = {
      {"itself", {}, SPEAKER, SPEAKER, std::nullopt, "RaiderRef cannot talk to itself"},
      {"a dead speaker", [](Game& g) { actor_entry_mut(g, SPEAKER).dead = true; }, SPEAKER, LISTENER, std::nullopt,
       "RaiderRef is not there to talk"},
      {"a disabled listener", [](Game& g) { ASSERT_TRUE(sim::set_enabled(g.sim, LISTENER, false)); }, SPEAKER,
       LISTENER, std::nullopt, "GuardRef is not there to talk"},
      {"the speaker talks with the player", [](Game& g) { g.dialogue = DialogueState{.actor = SPEAKER}; }, SPEAKER,
       LISTENER, std::nullopt, "RaiderRef is already in a conversation"},
      {"the listener is spoken to in another conversation",
       [&](Game& g) { g.speech.push_back(third_to_listener); }, SPEAKER, LISTENER, std::nullopt,
       "GuardRef is already in a conversation"},
      {"a line outside conversations keeps no one busy",
       [&](Game& g) {
         SpeechLine plain = third_to_listener;
         // Without the number the same line binds nobody. The call then gets past both actors'
         // checks and fails only because EMPTY has no line.
         plain.conversation.reset();
         g.speech.push_back(plain);
       },
       SPEAKER, LISTENER, EMPTY, "RaiderRef has no line of EmptyTopic to say to GuardRef"},
      {"no HELLO in the load order", {}, SPEAKER, LISTENER, std::nullopt, "the load order has no HELLO topic",
       {.hello = false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = conversation_game(c.options);
    if (c.before) c.before(*g);
    // Copied after the preparation, since some cases put a line into the speech list themselves.
    const std::vector<SpeechLine> before = g->speech;
    EXPECT_EQ(error_of(start_conversation_greeting(*g, c.speaker, c.listener, c.topic)), c.error);
    EXPECT_EQ(g->speech, before);
    EXPECT_TRUE(g.events_of<event::GreetingChosen>().empty());
  }
}

// HELLO must pass over two lines, while CHAT may open with a line that other topics lead to: that
// rule holds for HELLO alone.
TEST(StartConversationGreeting, OpensWithAConversationLine) {
  struct Case {
    const char* name;
    std::optional<FormId> topic;
    FormId topic_said, info;
  };
  const Case cases[] = {
      // Neither the line HELLO is led to from nor the plain line opens.
      {"HELLO", std::nullopt, HELLO, H_OPENS},
      {"another topic's linked lines open", CHAT, CHAT, C_LINKED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = conversation_game();
    ASSERT_EQ(start_conversation_greeting(*g, SPEAKER, LISTENER, c.topic), c.info);
    EXPECT_EQ(g.events_of<event::GreetingChosen>(),
              (std::vector<event::GreetingChosen>{{SPEAKER, LISTENER, c.topic_said}}));
    ASSERT_EQ(g->speech.size(), 1u);
    const SpeechLine& line = g->speech[0];
    EXPECT_EQ(line.speaker, SPEAKER);
    EXPECT_EQ(line.target, LISTENER);
    EXPECT_EQ(line.topic, c.topic_said);
    EXPECT_EQ(line.info, c.info);
    // The first conversation of a new game gets number 1.
    EXPECT_EQ(line.conversation, 1u);
    EXPECT_EQ(g->dialogue, std::nullopt);  // no conversation with the player
    // Both are now busy with each other.
    EXPECT_EQ(error_of(start_conversation_greeting(*g, THIRD, LISTENER, std::nullopt)),
              "GuardRef is already in a conversation");
  }
}

TEST(StartConversationGreeting, AGroupOfOpeningLinesDrawsOnce) {
  auto g = conversation_game();
  const Uint128 before = g->rng.word_pos();
  // A refusal becomes 0, which is neither R1 nor R3, so it fails the next check instead of
  // stopping the test.
  const FormId chosen = start_conversation_greeting(*g, SPEAKER, LISTENER, RANDOM).value_or(0);
  EXPECT_TRUE(chosen == R1 || chosen == R3) << chosen;
  // R1 and R3 are left to choose from, and the choice moves the generator on by exactly one word:
  // one draw for the group, not one for each member.
  EXPECT_EQ(g->rng.word_pos().lo, before.lo + 1);
}

TEST(FarFromPlayer, SameCellWithinReachOrAnotherPlace) {
  struct Case {
    const char* name;
    FormId cell;
    float x;
    bool far;
  };
  // 300 units are still near and 301 are far. Exterior cells of one worldspace count as one place,
  // so a neighbouring cell at 200 units is near, while an interior is far even at distance 0.
  const Case cases[] = {
      {"301 units in the player's cell", sample::CELL, 301, true},
      {"300 units in the player's cell", sample::CELL, 300, false},
      {"200 units in a neighbouring exterior cell", sample::CELL_WEST, 200, false},
      {"an interior", sample::INTERIOR, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = conversation_game();
    g->sim.live_refs[PLAYER_REF] = sim::RefState{.cell = sample::CELL, .pos = {1000, 1000, 0}};
    // Only x differs from the player's position, so the distance equals the x of the case.
    g->sim.live_refs[SPEAKER] = sim::RefState{.cell = c.cell, .pos = {1000 + c.x, 1000, 0}};
    EXPECT_EQ(far_from_player(*g, SPEAKER), c.far);
  }
  auto g = conversation_game();
  // Without a live state the player has no known position here, and an unknown position counts as
  // not far.
  g->sim.live_refs.erase(PLAYER_REF);
  EXPECT_FALSE(far_from_player(*g, SPEAKER)) << "the player stands nowhere";
  g->sim.live_refs[PLAYER_REF] = sim::RefState{.cell = sample::INTERIOR};
  EXPECT_FALSE(far_from_player(*g, 0xBFFF)) << "a reference that stands nowhere";
  // The placed reference stands in its cell when it is not live.
  EXPECT_TRUE(far_from_player(*g, SPEAKER));
}

TEST(FarFromPlayer, AFarRequestWaitsWhileActorsTravel) {
  game::GameConfig travel = game::GameConfig::conversion();
  // This setting alone separates the travelling configuration from the default one.
  travel.package_updates = 1;
  struct Case {
    const char* name;
    game::GameConfig config;
    bool running = false;
    bool kept;
  };
  const Case cases[] = {
      {"actors travel", travel, false, true},
      {"actors do not travel", game::GameConfig::conversion(), false, false},
      {"a conversation runs", travel, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = conversation_game({.config = c.config});
    // Puts the speaker far away in every case, so only the setting and the running conversation
    // decide the outcome.
    g->sim.live_refs[PLAYER_REF] = sim::RefState{.cell = sample::INTERIOR};
    if (c.running) g->dialogue = DialogueState{.actor = LISTENER};
    // An older request waits already. One that is kept must replace its topic with CHAT; one that
    // is not must leave EMPTY in place.
    g->pending_approaches[SPEAKER] = EMPTY;
    EXPECT_EQ(defer_far_conversation(*g, SPEAKER, CHAT), c.kept);
    EXPECT_EQ(g->pending_approaches.at(SPEAKER), c.kept ? std::optional(CHAT) : std::optional(EMPTY));
  }
}

TEST(CurrentLineEmotion, TheResponseBeingSaid) {
  auto g = conversation_game();
  EXPECT_EQ(current_line_emotion(*g, SPEAKER), 0);
  ASSERT_TRUE(start_conversation(*g, SPEAKER, std::nullopt));
  EXPECT_EQ(current_line_emotion(*g, SPEAKER), 5);  // response 1
  // This is a position, not a response number: position 1 in the speaking order is response number
  // 2, with emotion 3.
  g->dialogue->line->response = 1;
  EXPECT_EQ(current_line_emotion(*g, SPEAKER), 3);  // response 2
  // The greeting has two responses, so position 2 is past the end and reads as no emotion.
  g->dialogue->line->response = 2;
  EXPECT_EQ(current_line_emotion(*g, SPEAKER), 0);
  // Outside the conversation with the player, the actor's spoken line.
  g->speech.push_back(SpeechLine{.speaker = LISTENER, .topic = GREETING, .info = G_HI});
  // The listener is not the actor of the running conversation, so the speech list is used. The
  // result is 5, from the response said first, not 3 from the one stored first.
  EXPECT_EQ(current_line_emotion(*g, LISTENER), 5);
  g->speech[0].info = H_PLAIN;  // no responses
  EXPECT_EQ(current_line_emotion(*g, LISTENER), 0);
}

}  // namespace
}  // namespace ziz::game
