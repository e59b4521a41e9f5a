/*
 * Checks the quest readers from two sides. Records built here go out through the test writer and
 * must read back equal, and truncation_fault must find nothing to report on the same bytes.
 * Hand-spelled bytes then pin the field order without the writer's help. The last test feeds
 * values that cannot be read and compares the error message that comes out of read_quest.
 */
#include "ziz/snap/gamedata/quests.hpp"

#include <gtest/gtest.h>

#include "testing/snap_gamedata2_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;

// Folds both outcomes into one string, "ok" or the error's message, so a table of cases needs a
// single comparison per row.
template <class F>
std::string error_of(const Bytes& in, F&& read) {
  auto res = read_all(in, read);
  return res ? "ok" : res.error().message;
}

Condition stage_done(std::uint32_t quest, std::int32_t stage) {
  Condition c;
  c.function = 58;
  c.params = {ArgValue(Value(quest))};
  c.operand = static_cast<double>(stage);
  c.cmp = Cmp::GreaterOrEqual;
  return c;
}

// Sets every field of the record, leaning on the edges: a negative stage index, INT32_MAX and
// INT32_MIN as keys, default-made entries and the largest 32-bit id.
QuestData courier() {
  QuestData q;
  q.form_id = 0x0A104C12;
  q.editor_id = "VMS01";
  q.name = "Ain't That a Kick in the Head";
  q.flags = 0x11;
  q.priority = 70;
  q.delay = 5.0f;
  q.script = 0x104C13;
  q.conditions = {stage_done(0x104C00, 10)};
  // Stage -5 has no log entries and must still come back as a key with an empty list.
  q.stages = {{-5, {}},
              {10, {QuestStageEntry{1, {}, "Woke up.", 3, std::nullopt}, QuestStageEntry{}}},
              {INT32_MAX, {QuestStageEntry{0, {stage_done(1, 2)}, std::nullopt, std::nullopt, 0x14}}}};
  q.objectives = {{10, IndexedEntry{10, "Talk to Sunny", {ConditionedTarget{0x104C20, false, {}}}}},
                  {INT32_MIN, IndexedEntry{}}};
  q.numbers = {INT32_MIN, 0, 7};
  q.extra_form = 0xFFFFFFFF;
  return q;
}

TEST(Quests, TableInFormOrder) {
  QuestData other;
  other.form_id = 0x2;
  // Key 0x300 comes twice, out of order, and differs from the form_id inside its records: the
  // table key and the record's own id are separate values.
  const std::vector<std::pair<FormId, QuestData>> entries{{0x300, courier()}, {0x2, other}, {0x300, other}};
  SnapWriter w;
  testing::write_quest_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_quest_map).value(), testing::ordered_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_quest_map), std::nullopt);

  SnapWriter one;
  testing::write_quest(one, courier());
  EXPECT_EQ(read_all(one.data(), read_quest).value(), courier());
  EXPECT_EQ(testing::truncation_fault(one.data(), read_quest), std::nullopt);
}

TEST(Quests, StagesAndObjectivesKeepTheLaterOfAnIndex) {
  const std::vector<std::pair<std::int32_t, std::vector<QuestStageEntry>>> stages{
      {20, {QuestStageEntry{1, {}, "first", {}, {}}}}, {-1, {}}, {20, {QuestStageEntry{2, {}, "second", {}, {}}}}};
  SnapWriter s;
  testing::write_stage_table(s, stages);
  EXPECT_EQ(read_all(s.data(), read_stage_table).value(), testing::ordered_of(stages));

  const std::vector<std::pair<std::int32_t, IndexedEntry>> objectives{
      {5, IndexedEntry{5, "old", {}}}, {5, IndexedEntry{5, "new", {}}}};
  SnapWriter o;
  testing::write_objective_table(o, objectives);
  // Spells the winner out instead of asking ordered_of, so the rule that the later entry replaces
  // the earlier is checked on its own.
  EXPECT_EQ(read_all(o.data(), read_objective_table).value().at(5).text, "new");
}

TEST(Quests, WireForms) {
  // Form 5, no editor ID, name "n" behind presence byte 2, flags 1,
  // priority 2, no delay (followed at once by the script's presence byte),
  // script 3, then empty conditions, stages, objectives and numbers, no form.
  auto q = read_all(Bytes{0x05, 0x00, 0x02, 0x01, 'n', 0x01, 0x02, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00},
                    read_quest)
               .value();
  // Fields not set here must match their defaults: the zero bytes read as absent values and empty
  // lists.
  QuestData want;
  want.form_id = 5;
  want.name = "n";
  want.flags = 1;
  want.priority = 2;
  want.script = 3;
  EXPECT_EQ(q, want);
  // The numbers list is zigzag: 01 is -1.
  EXPECT_EQ(read_all(Bytes{0x02, 0x01, 0x04}, read_i32_list).value(), (std::vector<std::int32_t>{-1, 2}));
}

TEST(Quests, Faults) {
  struct Case {
    const char* name;
    Bytes in;
    std::string expect;
  };
  // A valid quest up to and including its empty condition list, so the next value read is the
  // stage count. One count(0) after it skips the stages, and a second skips the objectives, which
  // brings each case to the list it wants to break.
  const SnapWriter head = SnapWriter().u32(1).present(false).present(false).u8(0).u8(0).present(false)
                              .present(false).count(0);
  const Case cases[] = {
      // Nothing after the form id is read: the bytes that follow would not do.
      {"form id past 32 bits", SnapWriter().varint(4294967296ull).u8(0xFF).take(), "out of range for u32"},
      {"stage index past 32 bits", SnapWriter(head).count(1).varint(4294967296ull).take(), "out of range for i32"},
      {"objective index past 32 bits", SnapWriter(head).count(0).count(1).varint(4294967296ull).take(),
       "out of range for i32"},
      {"number past 32 bits", SnapWriter(head).count(0).count(0).count(1).varint(4294967296ull).take(),
       "out of range for i32"},
      {"editor ID not UTF-8", {0x01, 0x01, 0x01, 0xFE}, "bad UTF-8"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.in, read_quest), c.expect) << c.name;
}

}  // namespace
}  // namespace ziz::snap
