// The record tables of the game data, each with one entry spelled out in
// bare bytes as the table's own wire summary lays it out (key, then the
// record field by field), so that a reader and a writer sharing one wrong
// field order would still fail here. Where the element record's own layout
// differs from the summary (the actor-value texts' fourth text, the cell
// records' signed second number), the bytes follow the element record.

#include <gtest/gtest.h>

#include "testing/snap_gamedata_writer.hpp"
#include "ziz/snap/gamedata/items.hpp"
#include "ziz/snap/gamedata/leveled.hpp"
#include "ziz/snap/gamedata/messages.hpp"
#include "ziz/snap/gamedata/misc_records.hpp"
#include "ziz/snap/gamedata/packages.hpp"
#include "ziz/snap/gamedata/perks.hpp"
#include "ziz/snap/gamedata/small_records.hpp"
#include "ziz/snap/gamedata/tables_values.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;

// One entry keyed 0x19, then `record`.
Bytes entry(std::initializer_list<std::uint8_t> record) {
  Bytes out{0x01, 0x19};
  out.insert(out.end(), record);
  return out;
}

template <class F>
auto one(const Bytes& bytes, F&& read) {
  auto table = read_all(bytes, read);
  EXPECT_TRUE(table) << table.error().message;
  EXPECT_EQ(table->size(), 1u);
  return table->at(0x19);
}

TEST(RecordTables, TextTables) {
  // Message: optional text "T", absent text, two button texts, no condition
  // lists (the counts need not agree), flag, optional id 5, absent id.
  EXPECT_EQ(one(entry({0x01, 0x01, 'T', 0x00, 0x02, 0x01, 'A', 0x01, 'B', 0x00, 0x01, 0x01, 0x05, 0x00}),
                read_message_map),
            (MessageData{"T", std::nullopt, {"A", "B"}, {}, true, 5, std::nullopt}));
  // Note: absent text, type 2, text "x", absent text, id 127, absent id, quests [129].
  EXPECT_EQ(one(entry({0x00, 0x02, 0x01, 0x01, 'x', 0x00, 0x01, 0x7F, 0x00, 0x01, 0x81, 0x01}), read_note_map),
            (NoteData{std::nullopt, 2, "x", std::nullopt, 127, std::nullopt, {129}}));
  // Terminal: absent text, "S", bytes 1 2 3, id 4, one menu item ("a", "",
  // flags 9, note 6, absent submenu, no conditions, wide number 2^35).
  EXPECT_EQ(one(entry({0x00, 0x01, 'S', 0x01, 0x02, 0x03, 0x01, 0x04, 0x01, 0x01, 'a', 0x00, 0x09, 0x07, 0x06, 0x00,
                       0x00, 0x01, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),
                read_terminal_map),
            (TerminalData{std::nullopt, "S", 1, 2, 3, 4,
                          {TerminalMenuItem{"a", "", 9, 6, std::nullopt, {}, std::uint64_t{1} << 35}}}));
  // A terminal with no menu items.
  EXPECT_TRUE(one(entry({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}), read_terminal_map).items.empty());
  // Actor-value texts: three texts, then the fourth behind its presence byte
  // (any non-zero byte: present; zero: no text follows).
  EXPECT_EQ(one(entry({0x01, 'a', 0x01, 'b', 0x00, 0x05, 0x01, 'd'}), read_actor_value_text_map),
            (ActorValueTexts{"a", "b", "", "d"}));
  EXPECT_EQ(one(entry({0x00, 0x00, 0x00, 0x00}), read_actor_value_text_map),
            (ActorValueTexts{"", "", "", std::nullopt}));
}

TEST(RecordTables, ItemTables) {
  // Ingestible: value -20, flags 2, withdrawal effect 5, chance 0.5
  // (00 00 00 3F), absent sound, equipment type -2.
  EXPECT_EQ(one(entry({0x27, 0x02, 0x01, 0x05, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x03}), read_ingestible_map),
            (IngestibleData{-20, 2, 5, 0.5f, std::nullopt, -2}));
  // Item data: 7, kind -1, form 8, short 9, absent, short 10, absent, form 11.
  EXPECT_EQ(one(entry({0x07, 0x01, 0x01, 0x08, 0x01, 0x09, 0x00, 0x01, 0x0A, 0x00, 0x01, 0x0B}),
                read_item_record_map),
            (ItemData{7, -1, 8, 9, std::nullopt, 10, std::nullopt, 11}));
  // The four-numbers-and-a-short entries of field 55: one entry, then a key
  // with none.
  auto lists = read_all(Bytes{0x02, 0x19, 0x01, 0x01, 0x02, 0x03, 0x04, 0x01, 0x05, 0x00, 0x1A, 0x00},
                        read_effect_list_map);
  ASSERT_TRUE(lists) << lists.error().message;
  EXPECT_EQ(lists->at(0x19), (std::vector<EffectItem>{EffectItem{1, 2, 3, 4, 5, {}}}));
  EXPECT_TRUE(lists->at(0x1A).empty());
  // Destructible: health 50, targetable (0x80), one stage (bytes 1 2 3 4,
  // -1 a second, explosion 6, no debris, count 2, model "m"); then none.
  const auto d = one(entry({0x64, 0x80, 0x01, 0x01, 0x02, 0x03, 0x04, 0x01, 0x01, 0x06, 0x00, 0x04, 0x01, 0x01, 'm'}),
                     read_destructible_map);
  EXPECT_EQ(d, (DestructionData{50, true, {DestructionStage{1, 2, 3, 4, -1, 6, std::nullopt, 2, "m"}}}));
  EXPECT_TRUE(one(entry({0x00, 0x00, 0x00}), read_destructible_map).stages.empty());
  // Leveled list: chance 5, flag, three entries, one count, flags 7; the
  // entries count 2, 1 and 1.
  const auto l = one(entry({0x05, 0x01, 0x03, 0x01, 0x10, 0x02, 0x20, 0x03, 0x30, 0x01, 0x02, 0x07}),
                     read_leveled_list_map);
  EXPECT_EQ(l, (LeveledListData{5, true, {{1, 0x10}, {2, 0x20}, {3, 0x30}}, {2}, 7}));
  EXPECT_EQ((std::array{leveled_entry_count(l, 0), leveled_entry_count(l, 1), leveled_entry_count(l, 2)}),
            (std::array<std::uint16_t, 3>{2, 1, 1}));
}

TEST(RecordTables, ActorAndRecordTables) {
  // Cell data of field 70: owner 3, a signed number (zigzag 3: -2), four flags.
  EXPECT_EQ(one(entry({0x01, 0x03, 0x01, 0x03, 0x7F, 0x00, 0x01, 0x00}), read_four_flag_record_map),
            (FourFlagRecord{3, -2, true, false, true, false}));
  // Field 78: two flags, a float (1.0), an id list.
  EXPECT_EQ(one(entry({0x01, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x02, 0x05, 0x06}), read_idle_marker_map),
            (IdleSet{true, false, 1.0f, {5, 6}}));
  // Field 90: a name and a flag.
  EXPECT_EQ(one(entry({0x01, 'W', 0x02}), read_id_name_flag_table), (NameFlag{"W", true}));

  // The three lists of these records: six zero bytes are three pairs of
  // absent ids; all present takes six tag bytes and six numbers.
  for (const auto& [bytes, want] : std::initializer_list<std::pair<Bytes, std::array<PackageEventForms, 3>>>{
           {Bytes(6, 0), {}},
           {{1, 1, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6},
            {PackageEventForms{1, 2}, PackageEventForms{3, 4}, PackageEventForms{5, 6}}}}) {
    EXPECT_EQ(read_all(bytes, read_package_event_forms_array3).value(), want);
  }
  // An item count written as the varint 1 is -1.
  EXPECT_EQ(read_all(Bytes{0x01, 0x15, 0x01}, read_u32_i32_pair_list).value(),
            (std::vector<U32I32Pair>{{0x15, -1}}));
  EXPECT_TRUE(read_all(Bytes{0x00}, read_perk_entry_list).value().empty());
  EXPECT_EQ(read_all(Bytes{0x01, 0x15, 0x80, 0x80, 0x80, 0x80, 0x10}, read_u32_i32_pair_list).error().message,
            "out of range for i32");
}

}  // namespace
}  // namespace ziz::snap
