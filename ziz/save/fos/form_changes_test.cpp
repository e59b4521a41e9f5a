/*
 * Writes small saves with FosWriter, reads them back, and checks which change forms the readers
 * pick, what they decode and how they fail. errors_of gives one string per result, "<ok>" for a
 * decoded one, so a single comparison covers selection, order and failures. Indexes into items
 * therefore count picked forms, not written ones. The last test hands the readers a gathered list
 * in place of the save's whole index.
 */
#include "ziz/save/fos/form_changes.hpp"

#include <gtest/gtest.h>

#include "testing/fos_writer.hpp"

namespace ziz::save {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::errors_of;
using testing::FosBody;
using testing::FosRef;
using testing::FosWriter;

TEST(ChallengeChanges, BodiesAndSelection) {
  FosWriter w;
  // Two fields of five bytes, the low byte first: progress 5 and second value 0.
  const Bytes good = {5, 0, 0, 0, '|', 0, 0, 0, 0, '|'};
  Bytes longer = good;
  longer.push_back(0);
  w.change_form(50, 0x10, 0x2, good);
  w.change_form(50, 0x11, 0x2, longer);
  // The four value bytes are there but the separator is not, so the read fails one byte short at
  // offset 4.
  w.change_form(50, 0x12, 0x2, Bytes{5, 0, 0, 0});
  w.change_form(50, 0x13, 0x1, Bytes{0xFF});  // not picked, whatever its body
  w.change_form(43, 0x14, 0x2, good);          // another type
  const auto items = read_challenge_changes(w.read_back());
  EXPECT_EQ(errors_of(items), (std::vector<std::string>{"<ok>", "challenge: bytes left after challenge",
                                                        "challenge: 1 bytes past the end at 4"}));
  EXPECT_EQ(items[0]->form_id, 0x10u);
  EXPECT_EQ(items[0]->progress, 5u);
  EXPECT_EQ(items[0]->second_value, 0u);
}

TEST(ReputationChanges, AFailureDoesNotStopTheOthers) {
  FosWriter w;
  // The comma, 0x2c, stands at offset 4, where the separator is due.
  w.change_form(43, 0x20, 0x2, FosBody().f32(1.5f).u8(',').data());
  // Flags 0x6 hold 0x2 and one more bit. The form is still picked, since the test is for the bit
  // and not for equality.
  w.change_form(43, 0x21, 0x6, FosBody().f32s(-2.0f).f32s(3.25f).data());
  w.change_form(43, 0x22, 0x2, FosBody().f32s(1).f32s(2).u8(0).data());
  const auto items = read_reputation_changes(w.read_back());
  EXPECT_EQ(errors_of(items), (std::vector<std::string>{"reputation: expected | at 4, found 0x2c", "<ok>",
                                                        "reputation: bytes left after reputation"}));
  EXPECT_EQ(items[1]->form_id, 0x21u);
  EXPECT_EQ(items[1]->first_value, -2.0f);
  EXPECT_EQ(items[1]->second_value, 3.25f);
}

TEST(MiscItemChanges, FlagsChooseTheWords) {
  FosWriter w;
  // Flags 0, 4 and 5 lie outside 1 to 3, and the created form is turned away in spite of its valid
  // flags 1. That leaves 0x33, 0x34 and 0x35, in that order.
  w.change_form(22, 0x30, 0, Bytes{});
  w.change_form(22, 0x31, 4, Bytes{});
  w.change_form(22, 0x32, 5, Bytes{});
  w.change_form(22, 0x33, 3, FosBody().u32s(1).u32s(250).data());
  w.change_form(22, 0x34, 2, FosBody().u32s(99).data());
  w.change_form(22, FosRef::created(0x123), 1, FosBody().u32s(1).data());
  // Flags 1 call for a single word, so the second one is left over and fails the record.
  w.change_form(22, 0x35, 1, FosBody().u32s(1).u32s(2).data());
  const auto items = read_misc_item_changes(w.read_back());
  EXPECT_EQ(errors_of(items), (std::vector<std::string>{"<ok>", "<ok>", "misc: bytes left after misc record"}));
  EXPECT_EQ(items[0]->form_id, 0x33u);
  EXPECT_EQ(items[0]->change_flags, 3u);
  EXPECT_EQ(items[0]->flags_word, 1u);
  EXPECT_EQ(items[0]->value_word, 250u);
  EXPECT_EQ(items[1]->flags_word, std::nullopt);
  EXPECT_EQ(items[1]->value_word, 99u);
}

TEST(SaidInfosAndNotes, EmptyBodiesUnderFlag31) {
  FosWriter w;
  w.form_ids = {};
  w.change_form(8, 0x40, 0x80000000, Bytes{});
  w.change_form(8, 0x41, 0x80000000, Bytes{0});          // a body
  w.change_form(8, FosRef::null(), 0x80000000, Bytes{});  // form id 0
  // This is bit 30, so the empty body alone does not make the form count.
  w.change_form(8, 0x42, 0x40000000, Bytes{});
  // Other bits beside bit 31 do no harm, here and for 0x44 below.
  w.change_form(31, 0x43, 0x80000001, Bytes{});
  w.change_form(8, 0x44, 0xFFFFFFFF, Bytes{});
  const FosSave save = w.read_back();
  EXPECT_EQ(said_info_form_ids(save), (std::vector<std::uint32_t>{0x40, 0x44}));
  EXPECT_EQ(note_form_ids(save), (std::vector<std::uint32_t>{0x43}));
}

TEST(FormListChanges, EntriesKeepTheirPlaces) {
  FosWriter w;
  // The bytes 40 00 05 give form 5. The null reference gives no form but keeps its place as
  // nullopt.
  w.change_form(37, 0x50, 0x80000000, Bytes{0x02, 0, 0, 0, '|', 0x40, 0x00, 0x05, '|', 0x00, 0x00, 0x00, '|'});
  w.change_form(37, 0x51, 0x00000001, Bytes{0xFF});
  // The count takes 5 bytes and the two entries 4 each, so the third of the five promised entries
  // is missed at offset 13.
  w.change_form(37, 0x52, 0x80000000, FosBody().u32s(5).refs(FosRef::form(1)).refs(FosRef::form(2)).data());
  // A reference that cannot be resolved is no error in itself; the extra byte after it is what
  // fails the record.
  w.change_form(37, 0x53, 0x80000000, FosBody().u32s(1).refs(FosRef::bad()).u8(0).data());
  // The largest count with no entries must fail at offset 5, on the first entry, and not try to
  // make room for them all.
  w.change_form(37, 0x54, 0x80000000, FosBody().u32s(0xFFFFFFFF).data());
  const auto items = read_form_list_changes(w.read_back());
  EXPECT_EQ(errors_of(items),
            (std::vector<std::string>{"<ok>", "form list: 3 bytes past the end at 13",
                                      "form list: bytes left after form list entries",
                                      "form list: 3 bytes past the end at 5"}));
  EXPECT_EQ(items[0]->form_id, 0x50u);
  EXPECT_EQ(items[0]->entries, (std::vector<std::optional<std::uint32_t>>{0x5, std::nullopt}));
}

// A pass hands the readers the change forms it gathered, copied out of the
// save's index: only those are read, in the order handed, each body found
// through its copy's offset.
TEST(GatheredForms, OnlyTheFormsHandedAreRead) {
  FosWriter w;
  w.form_ids = {};
  w.change_form(50, 0x10, 0x2, FosBody().u32s(1).u32s(0).data());
  w.change_form(0, 0x11, 0x2, Bytes{0xFF});  // a reference, left out of the gathered forms
  w.change_form(8, 0x12, 0x80000000, Bytes{});
  w.change_form(50, 0x13, 0x2, FosBody().u32s(3).u32s(4).data());
  w.change_form(50, 0x14, 0x2, FosBody().u32s(7).data());  // short
  w.change_form(8, 0x15, 0x80000000, Bytes{});
  const FosSave save = w.read_back();
  const std::vector<ChangeForm>& all = save.change_forms;
  // This reverses the file order and leaves out 0x11 and the second info, 0x15. The challenge
  // results must then come as 0x14, 0x13 and 0x10.
  const std::vector<ChangeForm> gathered = {all[4], all[3], all[2], all[0]};

  const auto items = read_challenge_changes(save, gathered);
  // The short body has one whole field of 5 bytes, so its second value is missed at offset 5.
  EXPECT_EQ(errors_of(items), (std::vector<std::string>{"challenge: 4 bytes past the end at 5", "<ok>", "<ok>"}));
  EXPECT_EQ(items[1]->form_id, 0x13u);
  EXPECT_EQ(items[1]->progress, 3u);
  EXPECT_EQ(items[1]->second_value, 4u);
  EXPECT_EQ(items[2]->form_id, 0x10u);
  EXPECT_EQ(items[2]->progress, 1u);
  EXPECT_EQ(said_info_form_ids(gathered), (std::vector<std::uint32_t>{0x12}));
  // An empty span means no forms; it does not fall back to the save's own index.
  EXPECT_TRUE(read_challenge_changes(save, {}).empty());
  // The whole index, for comparison: every form of the type, in file order.
  EXPECT_EQ(said_info_form_ids(save), (std::vector<std::uint32_t>{0x12, 0x15}));
  EXPECT_EQ(read_challenge_changes(save).size(), 3u);
}

}  // namespace
}  // namespace ziz::save
