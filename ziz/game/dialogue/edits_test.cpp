#include "ziz/game/dialogue/edits.hpp"

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "testing/copying_save.hpp"
#include "testing/cpu_time.hpp"
#include "testing/rules_fixture.hpp"
#include "ziz/game/dialogue/said.hpp"
#include "ziz/game/dialogue/selection.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/sim/world/world.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Topics, with their order numbers: X (1, 0) < P (2, 0) < Y (2, 5) < Q (2, 5,
// higher id) < NOWHERE (not in the topic table).
constexpr FormId X = 0xC001, P = 0xC002, Y = 0xC003, Q = 0xC004, NOWHERE = 0xC0FF;
constexpr FormId T = 0xC010, T2 = 0xC011, C1 = 0xC020, C2 = 0xC021, L1 = 0xC022;
constexpr FormId RANDOM_TOPIC = 0xC030;
// Infos: CHOOSER and SIBLING belong to P; LONE to no topic; EMPTY has empty lists.
constexpr FormId CHOOSER = 0xC100, SIBLING = 0xC101, LONE = 0xC102, EMPTY = 0xC103, F1 = 0xC104;
constexpr FormId TALKER = 0xC110, OTHER_TALKER = 0xC111, GHOST = 0xC1FF;
constexpr FormId A = 0xC201, B = 0xC202;

snap::TopicData topic(std::uint64_t first, std::uint64_t second) {
  snap::TopicData t;
  t.pair = {first, second};
  return t;
}

snap::DialogueInfo lines(std::vector<std::string> texts, std::vector<std::uint64_t> lengths) {
  snap::DialogueInfo i;
  for (std::string& text : texts) i.responses.push_back(snap::DialogueResponse{.text_a = std::move(text)});
  i.durations = std::move(lengths);
  return i;
}

testing::RulesGame edits_game() {
  return testing::rules_game({.data = [](snap::GameData& d) {
    d.dialogue_records[X] = topic(1, 0);
    d.dialogue_records[P] = topic(2, 0);
    d.dialogue_records[Y] = topic(2, 5);
    d.dialogue_records[Q] = topic(2, 5);
    d.dialogue_records[T] = topic(9, 9);
    d.dialogue_records[T2] = topic(9, 9);
    d.dialogue_entries[CHOOSER].choices = {C1, C2};
    d.dialogue_entries[CHOOSER].link_from_topics = {L1};
    d.dialogue_entries[CHOOSER].follow_ups = {F1};
    d.dialogue_entries[SIBLING] = {};
    d.dialogue_entries[LONE] = {};
    d.dialogue_entries[EMPTY] = {};
    d.dialogue_entries[F1] = {};
    d.topic_infos[P] = {CHOOSER, SIBLING};
    d.fallback_topic_infos[P] = {LONE};     // `topic_infos` speaks for P
    d.topic_links[T] = {Q, NOWHERE, X, Y};  // the game data's links from T
    d.dialogue_entries[TALKER] = lines({"Hi.", "Bye."}, {3, 4});
    d.dialogue_entries[OTHER_TALKER] = {};
    d.topic_infos[RANDOM_TOPIC] = {TALKER, OTHER_TALKER};
  }});
}

std::vector<std::uint32_t> list_of(const Game& g, FormId info, std::uint8_t kind) {
  return *related_list(*dialogue_info_lookup(g, info), kind);
}

bool edited(const Game& g, FormId info) { return g.dialogue_edits && g.dialogue_edits->infos.contains(info); }

TEST(DialogueEdits, AddRelatedTopicPositions) {
  struct Case {
    const char* name;
    FormId info;
    std::uint8_t kind;
    double position;
    bool allow_end;
    std::vector<std::uint32_t> after;  // the list of that kind; unchanged lists make no copy
  };
  const Case cases[] = {
      {"front", CHOOSER, CHOICES, 0, false, {T, C1, C2}},
      {"middle, cut to a whole number", CHOOSER, CHOICES, 1.9, false, {C1, T, C2}},
      {"at the length, refused without allow end", CHOOSER, CHOICES, 2, false, {C1, C2}},
      {"at the length, with allow end", CHOOSER, CHOICES, 2, true, {C1, C2, T}},
      {"past the length", CHOOSER, CHOICES, 3, true, {C1, C2}},
      {"negative appends even without allow end", CHOOSER, CHOICES, -1, false, {C1, C2, T}},
      {"NaN is position 0", CHOOSER, CHOICES, NaN, false, {T, C1, C2}},
      {"huge saturates and is refused", CHOOSER, CHOICES, 1e300, true, {C1, C2}},
      {"empty list takes position 0", EMPTY, CHOICES, 0, false, {T}},
      {"empty list refuses position 1", EMPTY, CHOICES, 1, false, {}},
      {"link-from topics", CHOOSER, LINK_FROM_TOPICS, 0, false, {T, L1}},
      {"follow-ups are judged but not written", CHOOSER, FOLLOW_UPS, 0, false, {F1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = edits_game();
    const std::vector<std::uint32_t> before = list_of(*g, c.info, c.kind);
    add_related_topic(*g, c.info, T, c.kind, c.position, c.allow_end);
    EXPECT_EQ(list_of(*g, c.info, c.kind), c.after);
    EXPECT_EQ(edited(*g, c.info), c.after != before);
    EXPECT_EQ(*related_list(g->data.dialogue_entries.at(c.info), c.kind), before);  // the game data stays
  }

  auto g = edits_game();
  add_related_topic(*g, GHOST, T, CHOICES, -1, true);
  add_related_topic(*g, CHOOSER, T, 3, -1, true);  // no such list
  EXPECT_FALSE(g->dialogue_edits);
}

TEST(DialogueEdits, LinkFromTopicsLinkTheInfosTopic) {
  auto g = edits_game();
  add_related_topic(*g, CHOOSER, T, LINK_FROM_TOPICS, -1, false);
  // P joins T's links, sorted by the order numbers, then the id; a topic
  // missing from the topic table goes last.
  const std::vector<FormId> sorted{X, P, Y, Q, NOWHERE};
  EXPECT_EQ(topic_links_lookup(*g, T), sorted);
  EXPECT_EQ(g->data.topic_links.at(T), (snap::IdList{Q, NOWHERE, X, Y}));

  add_related_topic(*g, SIBLING, T, LINK_FROM_TOPICS, -1, false);  // P is there already
  EXPECT_EQ(topic_links_lookup(*g, T), sorted);
  EXPECT_EQ(list_of(*g, SIBLING, LINK_FROM_TOPICS), (std::vector<std::uint32_t>{T}));

  // A topic with no links of its own starts from an empty list; adding a
  // topic to a choice list links nothing.
  add_related_topic(*g, CHOOSER, T2, CHOICES, -1, true);
  EXPECT_TRUE(topic_links_lookup(*g, T2).empty());
  add_related_topic(*g, CHOOSER, T2, LINK_FROM_TOPICS, 0, false);
  EXPECT_EQ(topic_links_lookup(*g, T2), (std::vector<FormId>{P}));

  // An info that no topic lists gets the topic but links nothing.
  add_related_topic(*g, LONE, Y, LINK_FROM_TOPICS, 0, false);
  EXPECT_EQ(list_of(*g, LONE, LINK_FROM_TOPICS), (std::vector<std::uint32_t>{Y}));
  EXPECT_FALSE(g->dialogue_edits->topic_links.contains(Y));
  EXPECT_EQ(info_topic(*g, LONE), std::nullopt);  // the second table is not asked for P
}

TEST(DialogueEdits, ReplaceChoice) {
  struct Case {
    const char* name;
    double index;
    std::vector<std::uint32_t> after;
  };
  const Case cases[] = {
      {"cut to a whole number", 1.9, {C1, T}},
      {"negative is entry 0", -3, {T, C2}},
      {"at the length", 2, {C1, C2}},
      {"NaN", NaN, {C1, C2}},
      {"infinite", -INF, {C1, C2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = edits_game();
    replace_choice(*g, CHOOSER, T, c.index);
    EXPECT_EQ(list_of(*g, CHOOSER, CHOICES), c.after);
    EXPECT_EQ(edited(*g, CHOOSER), (c.after != std::vector<std::uint32_t>{C1, C2}));
    EXPECT_EQ(topic_links_lookup(*g, T), (std::vector<FormId>{Q, NOWHERE, X, Y}));  // choices link nothing
  }
  auto g = edits_game();
  replace_choice(*g, EMPTY, T, 0);
  replace_choice(*g, GHOST, T, 0);
  EXPECT_FALSE(g->dialogue_edits);
}

TEST(DialogueEdits, InfoFlagsAsSelectionAndTheSaidRecordsSeeThem) {
  auto g = edits_game();
  // Said once by someone, but not a say-once info: it may be said again.
  g->said.insert({A, SIBLING});
  g->said_counts[SIBLING] = 1;
  EXPECT_EQ(check_info(*g, PLAYER_REF, std::nullopt, SIBLING, CHECK_ALL).kind, InfoCheck::Kind::Passed);

  set_info_flags(*g, SIBLING, 0x0105);
  const InfoView once = dialogue_info_lookup(*g, SIBLING);
  EXPECT_EQ(once->flags, 0x0105);
  EXPECT_TRUE(once->flag_a);  // say once
  EXPECT_TRUE(once->flag_b);  // goodbye
  EXPECT_EQ(check_info(*g, PLAYER_REF, std::nullopt, SIBLING, CHECK_ALL).kind, InfoCheck::Kind::SaidOnce);

  set_info_flags(*g, SIBLING, 0x0100);
  EXPECT_FALSE(dialogue_info_lookup(*g, SIBLING)->flag_a);
  EXPECT_FALSE(dialogue_info_lookup(*g, SIBLING)->flag_b);
  EXPECT_EQ(check_info(*g, PLAYER_REF, std::nullopt, SIBLING, CHECK_ALL).kind, InfoCheck::Kind::Passed);
  EXPECT_TRUE(once->flag_a);  // the view taken before kept its record
  EXPECT_EQ(g->data.dialogue_entries.at(SIBLING).flags, 0);

  // The said records book by the edited flags: once a day, and say once.
  record_said_info(*g, B, SIBLING, false);
  EXPECT_TRUE(g->said_day[B].contains(SIBLING));
  EXPECT_FALSE(g->said.contains({B, SIBLING}));
  set_info_flags(*g, LONE, INFO_SAY_ONCE);
  record_said_info(*g, B, LONE, false);
  EXPECT_TRUE(g->said.contains({B, LONE}));

  set_info_flags(*g, GHOST, 0x0105);
  EXPECT_FALSE(dialogue_info_lookup(*g, GHOST));
}

TEST(DialogueEdits, EditedRandomFlagsMakeAGroup) {
  auto g = edits_game();
  const auto draws = [&] {
    const auto before = g->rng.word_pos().lo;
    EXPECT_EQ(pick_say_info(*g, PLAYER_REF, std::nullopt, RANDOM_TOPIC).has_value(), true);
    return g->rng.word_pos().lo - before;
  };
  EXPECT_EQ(draws(), 0u);  // two plain infos: the first passes alone
  set_info_flags(*g, TALKER, snap::INFO_RANDOM);
  set_info_flags(*g, OTHER_TALKER, snap::INFO_RANDOM | snap::INFO_RANDOM_END);
  EXPECT_EQ(draws(), 1u);  // one random group of two
}

TEST(DialogueEdits, CopyOnWrite) {
  auto g = edits_game();
  set_info_flags(*g, CHOOSER, 1);
  const snap::DialogueInfo* in_place = edited_info(*g, CHOOSER);
  set_info_flags(*g, CHOOSER, 2);
  EXPECT_EQ(edited_info(*g, CHOOSER), in_place);  // the only holder edits in place
  EXPECT_EQ(in_place->flags, 2);

  const InfoView held = dialogue_info_lookup(*g, CHOOSER);
  add_related_topic(*g, CHOOSER, T, CHOICES, -1, true);
  replace_choice(*g, CHOOSER, T2, 0);
  EXPECT_EQ(held->choices, (std::vector<std::uint32_t>{C1, C2}));  // the held overlay is left as it was
  EXPECT_EQ(list_of(*g, CHOOSER, CHOICES), (std::vector<std::uint32_t>{T2, C2, T}));
  EXPECT_EQ(dialogue_info_lookup(*g, CHOOSER)->flags, 2);  // the copy has every earlier edit
}

TEST(DialogueEdits, TopicRecordsOverlayFirst) {
  auto g = edits_game();
  EXPECT_EQ(topic_record_lookup(*g, Y)->pair.second, 5u);
  edited_topic(*g, Y)->setting_byte = 9;
  EXPECT_EQ(topic_record_lookup(*g, Y)->setting_byte, 9);
  EXPECT_EQ(g->data.dialogue_records.at(Y).setting_byte, 0);
  EXPECT_FALSE(topic_record_lookup(*g, NOWHERE));
  EXPECT_EQ(edited_topic(*g, NOWHERE), nullptr);
  EXPECT_TRUE(topic_links_lookup(*g, NOWHERE).empty());
}

TEST(DialogueEdits, ResponseText) {
  struct Case {
    const char* name;
    double index;
    std::vector<std::string> texts;
    std::vector<std::uint64_t> lengths;
  };
  const Case cases[] = {
      {"two-byte character counts once", 1, {"Hi.", "h\xC3\xA9llo"}, {3, 5}},
      {"NaN is response 0", NaN, {"h\xC3\xA9llo", "Bye."}, {5, 4}},
      {"past the responses", 2, {"Hi.", "Bye."}, {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = edits_game();
    dialogue_edit_text(c.index, "h\xC3\xA9llo", *edited_info(*g, TALKER));
    const InfoView info = dialogue_info_lookup(*g, TALKER);
    std::vector<std::string> texts;
    for (const snap::DialogueResponse& r : info->responses) texts.push_back(r.text_a);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(info->durations, c.lengths);
    EXPECT_EQ(g->data.dialogue_entries.at(TALKER).responses[0].text_a, "Hi.");
  }

  // A response with no length entry gets its text alone; the line's timing
  // follows the new length.
  snap::DialogueInfo short_lengths = lines({"a", "b"}, {1});
  dialogue_edit_text(1, "four", short_lengths);
  EXPECT_EQ(short_lengths.responses[1].text_a, "four");
  EXPECT_EQ(short_lengths.durations, (std::vector<std::uint64_t>{1}));
  auto g = edits_game();
  dialogue_edit_text(0, std::string(32, 'x'), *edited_info(*g, TALKER));
  EXPECT_DOUBLE_EQ(response_duration(*g, A, TALKER, 0), 3.1);
}

TEST(DialogueEdits, SaidOnceByScript) {
  auto g = edits_game();
  g->said = {{A, CHOOSER}, {B, CHOOSER}, {A, SIBLING}};
  g->said_counts = {{CHOOSER, 2}, {SIBLING, 1}};

  set_said_once(*g, LONE, true, false);  // the override alone
  EXPECT_TRUE(info_said(*g, LONE));
  EXPECT_EQ(g->said.size(), 3u);
  set_said_once(*g, SIBLING, false, false);  // an override may also deny a said info
  EXPECT_FALSE(info_said(*g, SIBLING));

  set_said_once(*g, LONE, false, true);  // override gone; nobody said it
  EXPECT_FALSE(g->said_overrides.contains(LONE));
  EXPECT_FALSE(info_said(*g, LONE));

  set_said_once(*g, CHOOSER, false, true);  // every speaker's pair goes
  EXPECT_FALSE(info_said(*g, CHOOSER));
  EXPECT_EQ(g->said, (FormPairSet{{A, SIBLING}}));
  EXPECT_FALSE(g->said_counts.contains(CHOOSER));

  set_said_once(*g, LONE, true, true);
  set_said_once(*g, LONE, true, true);
  EXPECT_TRUE(g->said.contains({0, LONE}));
  EXPECT_EQ(g->said_counts[LONE], 1u);
  EXPECT_TRUE(info_said(*g, LONE));

  // Selection follows: a say-once info said by script is skipped.
  set_info_flags(*g, LONE, INFO_SAY_ONCE);
  EXPECT_EQ(check_info(*g, PLAYER_REF, std::nullopt, LONE, CHECK_ALL).kind, InfoCheck::Kind::SaidOnce);
  set_said_once(*g, LONE, false, false);
  EXPECT_EQ(check_info(*g, PLAYER_REF, std::nullopt, LONE, CHECK_ALL).kind, InfoCheck::Kind::Passed);
}

TEST(DialogueEdits, AGameLoadedFromItsSaveHasNoEdits) {
  auto g = edits_game();
  set_said_once(*g, LONE, true, true);
  set_said_once(*g, SIBLING, true, false);
  set_info_flags(*g, CHOOSER, 0x0105);
  const Result<GameSnapshot> saved = testing::save_game(*g);
  ASSERT_TRUE(saved) << saved.error().message;
  auto world = testing::build_world(g.cooked->sim, g.cooked->world, saved->sim);
  ASSERT_TRUE(world) << world.error().message;
  const Result<Game> loaded = load_game(g.cooked->data, std::move(*world), GameConfig::verification(), *saved);
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(loaded->said, g->said);
  EXPECT_EQ(loaded->said_counts, g->said_counts);
  EXPECT_TRUE(loaded->said_overrides.empty());
  EXPECT_FALSE(loaded->dialogue_edits);
  EXPECT_EQ(dialogue_info_lookup(*loaded, CHOOSER)->flags, 0);
}

TEST(DialogueEdits, AddKnownTopics) {
  struct Case {
    const char* name;
    std::vector<FormId> known, topics, added, after;
  };
  const Case cases[] = {
      {"repeats count once, known ones move up", {1, 2}, {3, 1, 3}, {3}, {3, 1, 2}},
      {"nothing to add", {1, 2}, {}, {}, {1, 2}},
      {"all new, in their order", {5}, {2, 1}, {2, 1}, {2, 1, 5}},
      {"all known, reordered", {1, 2, 3}, {3, 2}, {}, {3, 2, 1}},
      {"into an empty list", {}, {4, 4}, {4}, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FormId> known = c.known;
    EXPECT_EQ(add_known_topics(known, c.topics), c.added);
    EXPECT_EQ(known, c.after);
  }
}

// A player who knows many topics hears an info that names many: the topics
// move up in time in proportion, not in the square of the lists.
TEST(DialogueEdits, ManyKnownTopicsMoveUpInProportion) {
  const auto cost = [](FormId n) {
    std::vector<FormId> known;
    for (FormId t = 0; t < n; ++t) known.push_back(0x10000 + 2 * t);
    std::vector<FormId> topics;
    for (FormId t = 0; t < n; ++t) topics.push_back(0x10000 + t);
    const auto started = ziz::testing::process_cpu_time();
    const std::vector<FormId> added = add_known_topics(known, topics);
    const auto spent = ziz::testing::process_cpu_time() - started;
    EXPECT_EQ(added.size(), n / 2);
    EXPECT_EQ(known.size(), n + n / 2);
    EXPECT_EQ(known.front(), 0x10000u);
    return spent;
  };
  const auto small = cost(1'000);
  const auto large = cost(40'000);
  EXPECT_LT(large, 200 * ziz::testing::at_least_a_tick(small) + std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace ziz::game
