#include "ziz/snap/gamedata/tables_dialogue.hpp"

#include <gtest/gtest.h>

#include "testing/snap_game_data_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;
using testing::truncation_fault;

template <class F>
std::string error_of(const Bytes& in, F&& read) {
  auto res = read_all(in, read);
  return res ? std::string("(read)") : res.error().message;
}

Condition get_is_id(FormId form) {
  Condition c;
  c.function = 72;
  c.run_on = RunOnSubject{};
  c.params = {ArgValue(std::in_place_index<0>, Value(std::uint32_t{form}))};
  c.operand = 1.0;
  return c;
}

DialogueInfo full_info() {
  DialogueInfo i;
  i.link_a = 1;
  i.participant = 0x14;
  i.conditions = {get_is_id(0x104C0C)};
  i.value_a = UINT64_MAX;
  i.speaker = 0x104C0C;
  i.flag_b = true;
  i.durations = {16, 0};
  i.number = 0xFFFFFFFF;
  i.kind = 1;
  i.byte_b = 0xFF;
  i.flags = INFO_RANDOM | INFO_RANDOM_END;
  i.prompt = "Tell me about the town.";
  DialogueResponse a;
  a.byte_a = 3;
  a.signed_value = INT32_MIN;
  a.id_a = 0;
  a.flag = true;
  a.text_a = "Howdy.";
  a.speaker_idle = 0x1000;
  DialogueResponse b;
  b.signed_value = INT32_MAX;
  b.text_b = "Notes";
  b.listener_idle = 0x2000;
  i.responses = {a, b, DialogueResponse{}};
  i.choices = {1};
  i.link_from_topics = {2, 3};
  i.follow_ups = {};
  i.list_4 = {4};
  i.id_d = 7;
  i.flag_c = true;
  i.id_f = 8;
  return i;
}

TopicData full_topic() {
  TopicData t;
  t.number = 42;
  t.second_text = "GREETING";
  t.kind_byte = 2;
  t.setting_byte = 0xFF;
  t.float_value = 50.5f;
  t.first_ids = {0x10};
  t.triples = {{1u, std::nullopt, -2}, {std::nullopt, 0xFFFFFFFFu, INT32_MIN}, {}};
  t.closing_text = "";
  t.pair = {UINT64_MAX, 3};
  return t;
}

CameraShot full_shot() {
  CameraShot s;
  s.text = "Kill cam";
  s.action = ShotAction::A3;
  s.actor_1 = ShotActor::A2;
  s.actor_2 = ShotActor::A1;
  s.flags = 0x80000001;
  s.numbers = {1, -2, 0.5f, 4, 5, 6};
  s.link = 0x55;
  return s;
}

ConditionedList full_conditioned_list() {
  ConditionedList c;
  c.id_1 = 3;
  c.byte = 0x7F;
  c.ids = {1, 2};
  c.conditions = {get_is_id(5), get_is_id(6)};
  return c;
}

// A table of two records and a repeated key: read back whole, the later of a
// key wins, and every cut fails with the end-of-data error.
TEST(DialogueTables, RoundTripAndTruncation) {
  const auto check = [](const char* name, auto record, auto write, auto read) {
    using V = decltype(record);
    const std::vector<std::pair<FormId, V>> entries{{1, V{}}, {2, record}, {1, record}};
    SnapWriter w;
    testing::write_form_table(w, entries, write);
    auto got = read_all(w.data(), read);
    ASSERT_TRUE(got) << name << ": " << got.error().message;
    EXPECT_EQ(*got, testing::table_of(entries)) << name;
    EXPECT_EQ(truncation_fault(w.data(), read), std::nullopt) << name;
  };
  check("infos", full_info(), testing::write_dialogue_info, read_dialogue_info_table);
  check("topics", full_topic(), testing::write_topic_data, read_topic_table);
  check("shots", full_shot(), testing::write_camera_shot, read_camera_shot_table);
  check("conditioned lists", full_conditioned_list(), testing::write_conditioned_list,
        read_conditioned_list_table);

  SnapWriter w;
  const std::vector<std::pair<std::optional<FormId>, std::vector<std::uint32_t>>> tree{
      {std::nullopt, {1, 2}}, {0u, {3}}, {1u, {}}};
  testing::write_table(w, tree,
                       [](SnapWriter& ww, const std::optional<FormId>& k) { ww.opt_u32(k); },
                       testing::write_u32_list);
  EXPECT_EQ(read_all(w.data(), read_idle_tree).value(), testing::table_of(tree));
  EXPECT_EQ(truncation_fault(w.data(), read_idle_tree), std::nullopt);
}

TEST(DialogueInfo, WireShapes) {
  // An empty info: tags and counts only; value_a's tag 0 is followed at once
  // by value_b's tag.
  SnapWriter w;
  testing::write_dialogue_info(w, DialogueInfo{});
  EXPECT_EQ(w.data(), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  SnapWriter v;
  v.u8(0).u8(0).count(0).u8(0x80).varint(UINT64_MAX).u8(0);
  DialogueInfo rest;
  rest.speaker = 9;
  SnapWriter tail;
  testing::write_dialogue_info(tail, rest);
  // The two tags, link and participant and the condition count take the
  // first five bytes of an empty info; splice the rest of `rest` after ours.
  const Bytes& t = tail.data();
  Bytes in = v.take();
  in.insert(in.end(), t.begin() + 5, t.end());
  auto info = read_all(in, read_dialogue_info);
  ASSERT_TRUE(info) << info.error().message;
  EXPECT_EQ(info->value_a, UINT64_MAX);
  EXPECT_EQ(info->value_b, std::nullopt);
  EXPECT_EQ(info->speaker, 9u);
}

TEST(DialogueInfo, ResponseSeconds) {
  DialogueInfo i;
  i.durations = {16, 0};
  EXPECT_DOUBLE_EQ(response_seconds(i, 0), 2.1);
  EXPECT_DOUBLE_EQ(response_seconds(i, 1), 1.1);
  EXPECT_DOUBLE_EQ(response_seconds(i, 2), 1.1);  // no entry
}

TEST(DialogueTopic, TripleTagsAndSignedValues) {
  // Three zero tags are the whole triple; 0x80 counts as present; varint 3
  // is -2.
  const Bytes in = SnapWriter().count(2).u8(0).u8(0).u8(0).u8(0x80).u32(7).u8(0).u8(1).varint(3).take();
  auto got = read_all(in, read_topic_triple_list);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(*got, (std::vector<TopicTriple>{{}, {7u, std::nullopt, -2}}));
}

TEST(ConditionedList, EmptyRecordIsFiveBytes) {
  SnapWriter w;
  testing::write_conditioned_list(w, ConditionedList{});
  EXPECT_EQ(w.data(), (Bytes{0, 0, 0, 0, 0}));
}

TEST(IdleAnimations, NamesAnAnimationFile) {
  const struct {
    std::optional<std::string> file;
    bool names;
  } cases[] = {
      {"Characters\\idle.kf", true}, {"idle.KF", true}, {".kf", true}, {std::nullopt, false},
      {"", false}, {"idle.nif", false}, {"idlekf", false}, {"kf", false},
  };
  for (const auto& c : cases) {
    IdleData idle;
    idle.animation_file = c.file;
    EXPECT_EQ(names_animation_file(idle), c.names) << c.file.value_or("(absent)");
  }
}

TEST(DialogueTables, Faults) {
  const auto shot_with = [](std::uint64_t action, std::uint64_t actor_2) {
    return SnapWriter().count(1).u32(1).u8(0).varint(action).varint(0).varint(actor_2).take();
  };
  const auto response_with = [](std::uint64_t signed_value) {
    return SnapWriter().count(1).u8(0).u8(0).varint(signed_value).take();
  };
  struct Case {
    const char* name;
    std::string got;
    std::string expect;
  };
  const Case cases[] = {
      {"action 4", error_of(shot_with(4, 0), read_camera_shot_table), "ShotAction: no variant 4"},
      {"actor 3", error_of(shot_with(3, 3), read_camera_shot_table), "ShotActor: no variant 3"},
      // 2,147,483,647 is read, then the data ends at the response's id tag.
      {"i32 max", error_of(response_with(4'294'967'294ull), read_response_list),
       "1 bytes past the end at 8"},
      {"i32 past max", error_of(response_with(4'294'967'296ull), read_response_list),
       "out of range for i32"},
      {"topic triple i32", error_of(SnapWriter().count(1).u8(0).u8(0).u8(1).varint(1ull << 32).take(),
                                    read_topic_triple_list),
       "out of range for i32"},
      {"info flags past 16 bits",
       error_of([] {
         SnapWriter w;
         w.u8(0).u8(0).count(0).u8(0).u8(0).u8(0).u8(0).u8(0).count(0).u32(0).u8(0).u8(0).varint(65536);
         return w.take();
       }(),
                read_dialogue_info),
       "out of range for u16"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expect) << c.name;
}

}  // namespace
}  // namespace ziz::snap

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

IdleData idle_named(const char* file, bool flag_a = false) {
  IdleData idle;
  if (file) idle.animation_file = file;
  idle.flag_a = flag_a;  // the test's stand-in for conditions that fail
  return idle;
}

TEST(IdleTree, PicksTheFirstIdleWhoseConditionsHold) {
  // Top level -> 10 (a parent, holds) and 20 (a leaf). 10 -> 11 (fails),
  // 12 (no animation file), 13. 30 is both a parent and an idle: it is
  // searched, not taken. 40 and 41 form a loop.
  const OptFormTable<std::vector<std::uint32_t>> tree{
      {std::nullopt, {1}}, {1u, {10, 20}}, {10u, {11, 12, 13}}, {2u, {30, 21}}, {30u, {}},
      {3u, {40}}, {40u, {41}}, {41u, {40, 42}}, {4u, {99, 43}}};
  const FormTable<IdleData> idles{
      {10, idle_named(nullptr)}, {11, idle_named("a.kf", true)}, {12, idle_named("b.nif")},
      {13, idle_named("c.KF")}, {20, idle_named("d.kf")}, {21, idle_named("e.kf")},
      {30, idle_named("f.kf")}, {40, idle_named(nullptr)}, {41, idle_named(nullptr)},
      {42, idle_named("g.kf")}, {43, idle_named("h.kf")}};
  const auto holds = [](FormId, const IdleData& idle) { return !idle.flag_a; };
  EXPECT_EQ(pick_idle(tree, idles, 1, holds), 13u);
  EXPECT_EQ(pick_idle(tree, idles, 10, holds), 13u);
  EXPECT_EQ(pick_idle(tree, idles, 2, holds), 21u);  // 30 is an empty parent
  EXPECT_EQ(pick_idle(tree, idles, 3, holds), 42u);  // the loop back to 40 is skipped
  EXPECT_EQ(pick_idle(tree, idles, 4, holds), 43u);  // a leaf without a record is passed over
  EXPECT_EQ(pick_idle(tree, idles, 5, holds), std::nullopt);
  EXPECT_EQ(pick_idle(tree, idles, 1, [](FormId, const IdleData&) { return false; }), std::nullopt);

  // A chain deeper than the search goes ends without an answer.
  OptFormTable<std::vector<std::uint32_t>> chain;
  FormTable<IdleData> chain_idles{{100'000, idle_named("deep.kf")}};
  for (FormId p = 1; p < 100'000; ++p) {
    chain[p] = {p + 1};
    chain_idles[p + 1] = idle_named(nullptr);
  }
  chain[99'999] = {100'000};
  chain_idles[100'000] = idle_named("deep.kf");
  EXPECT_EQ(pick_idle(chain, chain_idles, 1, holds), std::nullopt);
  EXPECT_EQ(pick_idle(chain, chain_idles, 99'990, holds), 100'000u);
}

TEST(IdleTree, SearchesAParentListedTwiceOnce) {
  // Each of 24 parents lists the next one twice; the last holds no idle
  // that can play. Searched anew each time it is met, a parent would cost
  // twice the one below it: 2^24 searches for one pick.
  constexpr FormId LEVELS = 24;
  OptFormTable<std::vector<std::uint32_t>> tree;
  FormTable<IdleData> idles;
  for (FormId p = 1; p < LEVELS; ++p) {
    tree[p] = {p + 1, p + 1};
    idles[p + 1] = idle_named(nullptr);
  }
  tree[LEVELS] = {100};
  idles[100] = idle_named("x.nif");
  std::size_t asked = 0;
  const auto holds = [&](FormId, const IdleData&) { return ++asked < 1'000'000; };
  EXPECT_EQ(pick_idle(tree, idles, 1, holds), std::nullopt);
  EXPECT_LE(asked, 2 * LEVELS);

  // A later list of the top parent still finds what lies past the shared part.
  tree[1].push_back(200);
  idles[200] = idle_named("y.kf");
  asked = 0;
  EXPECT_EQ(pick_idle(tree, idles, 1, holds), 200u);
  EXPECT_LE(asked, 2 * LEVELS + 1);
}

}  // namespace
}  // namespace ziz::snap
