/*
 * Exercises the extra-data readers through tables of hand-built bodies: which reader accepts a
 * code, how many bytes each body takes, what a script extra holds, and how an inventory block
 * becomes items with per-list summaries. Each case builds its bytes with the writer helpers, looks
 * up a layout or calls a reader, and compares the value read or the exact error text. The
 * positions in those texts are byte offsets from the start of the body, so a change to a case's
 * fields moves the number it expects. Bodies that must read whole are also checked for where the
 * cursor stops.
 */
#include "ziz/save/fos/extra_data.hpp"

#include <gtest/gtest.h>

#include "testing/fos_writer.hpp"

namespace ziz::save {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::extra_entry;
using testing::FosBody;
using testing::FosInventoryItem;
using testing::FosRef;
using testing::FosScriptVar;

// Gives a save that has only its form id table filled. Index references count from 1 in that
// table: with {0x77}, FosRef::index(1) resolves to 0x77. The default empty table is enough for
// cases that use direct form references or expect packed values.
FosSave save_with_ids(std::vector<std::uint32_t> ids = {}) {
  FosSave save;
  save.form_ids = std::move(ids);
  return save;
}

// Covers a code taken by one reader and refused by another, such as 0x89, which the actor list
// takes and inventory does not, as well as 0x0E and 0xFF, which have no table entry and must give
// null for the reader asked.
TEST(ExtraDataLayouts, ReaderSetsDecideWhoAcceptsACode) {
  struct Case {
    std::uint8_t code;
    ExtraReader reader;
    bool accepted;
  };
  const Case cases[] = {
      {0x89, EXTRA_ACTOR, true},     {0x89, EXTRA_INVENTORY, false}, {0x2C, EXTRA_REFERENCE, true},
      {0x2C, EXTRA_ACTOR, false},    {0x35, EXTRA_ACTOR, true},      {0x35, EXTRA_REFERENCE, false},
      {0x74, EXTRA_PLAYER, true},    {0x46, EXTRA_PLAYER, false},    {0x4A, EXTRA_REFERENCE, false},
      {0x0D, EXTRA_INVENTORY, true}, {0x0D, EXTRA_PLAYER, false},    {0x0E, EXTRA_REFERENCE, false},
      {0xFF, EXTRA_ACTOR, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(extra_layout_for(c.code, c.reader) != nullptr, c.accepted)
        << std::hex << int(c.code) << " reader " << int(c.reader);
}

// The inventory and reference readers name the codes they read; the table
// must give each reader exactly those.
TEST(ExtraDataLayouts, ReaderSetsMatchTheCodesEachReaderReads) {
  // Both lists must stay in ascending order, because the accepted codes are gathered by counting
  // up and the vectors are compared element by element. A code added to the table for one of these
  // two readers has to be added here as well; the actor and player sets are not compared in full.
  const std::vector<int> inventory = {0x0D, 0x16, 0x17, 0x1C, 0x21, 0x22, 0x23, 0x24, 0x25,
                                      0x26, 0x28, 0x2F, 0x30, 0x3E, 0x4A, 0x6E, 0x8D};
  const std::vector<int> reference = {0x0D, 0x18, 0x1B, 0x1C, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x28,
                                      0x2A, 0x2C, 0x2E, 0x2F, 0x30, 0x39, 0x46, 0x49, 0x50, 0x56, 0x5B,
                                      0x60, 0x6C, 0x6E, 0x73, 0x74, 0x75, 0x7C, 0x8B, 0x92};
  for (const auto& [reader, codes] : {std::pair{EXTRA_INVENTORY, inventory}, std::pair{EXTRA_REFERENCE, reference}}) {
    std::vector<int> accepted;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never reach 256.
    for (int code = 0; code < 256; ++code)
      if (extra_layout_for(static_cast<std::uint8_t>(code), reader)) accepted.push_back(code);
    // Comparing whole vectors catches a code the table wrongly accepts as well as one it lacks.
    EXPECT_EQ(accepted, codes) << "reader " << int(reader);
  }
}

// Each body is written field by field as the format has it; the reader must
// stop exactly at its end, before the marker byte.
TEST(ExtraDataLayouts, BodiesConsumeExactlyTheirFields) {
  struct Case {
    std::uint8_t code;
    ExtraReader reader;
    FosBody body;
    // The scalar values expected in wire order. Skipped byte runs and list elements do not count
    // as words, so a body made only of a list expects none.
    std::vector<std::uint32_t> words;
  };
  const FosRef a = FosRef::form(0xA), b = FosRef::form(0xB);
  // A packed RefId is its three wire bytes read as a little-endian number. Form 0xA is stored as
  // 40 00 0A, which gives 0x0A0040.
  const std::uint32_t pa = 0x0A0040, pb = 0x0B0040;  // packed
  // Floats are expected as their bits, so 1.0f appears as 0x3F800000. For 0x18 the 12-byte run
  // between the RefId and the float takes 13 bytes with its separator but leaves no word, hence
  // two words from three fields.
  const Case cases[] = {
      {0x16, EXTRA_INVENTORY, FosBody(), {}},
      {0x24, EXTRA_REFERENCE, FosBody().u16s(0x1234), {0x1234}},
      {0x92, EXTRA_REFERENCE, FosBody().u32s(1).u32s(2), {1, 2}},
      {0x2F, EXTRA_INVENTORY, FosBody().u32s(7).u8s(8), {7, 8}},
      {0x75, EXTRA_ACTOR, FosBody().refs(a).refs(b).u8s(3), {pa, pb, 3}},
      {0x18, EXTRA_PLAYER, FosBody().refs(a).fill(12).sep().f32s(1.0f), {pa, 0x3F800000}},
      {0x8B, EXTRA_REFERENCE, FosBody().fill(12).sep().refs(a).u32s(5).u8s(6), {pa, 5, 6}},
      {0x2A, EXTRA_REFERENCE, FosBody().u8s(1).u8s(2).refs(a).u32s(3).u32s(4), {1, 2, pa, 3, 4}},
      {0x1B, EXTRA_REFERENCE, FosBody().vsvals(2).refs(a).refs(b), {}},
      {0x5E, EXTRA_ACTOR, FosBody().vsvals(1).refs(a).u8s(9), {}},
      {0x5F, EXTRA_ACTOR,
       FosBody().u16s(1).u32s(2).u32s(3).u8s(4).refs(a).vsvals(1).u8s(0).u8s(0).u8s(0).u8s(0).vsvals(2).refs(a).refs(b),
       {1, 2, 3, 4, pa}},
      // The actor list reads two reference lists under flag 0x10 ...
      {0x2E, EXTRA_ACTOR, FosBody().refs(a).refs(b).u32s(0x10).vsvals(1).refs(a).vsvals(0), {pa, pb, 0x10}},
      {0x2E, EXTRA_ACTOR, FosBody().refs(a).refs(b).u32s(0x01), {pa, pb, 0x01}},
      // ... the reference list never does.
      {0x2E, EXTRA_REFERENCE, FosBody().refs(a).refs(b).u32s(0x10), {pa, pb, 0x10}},
  };
  // An empty id table will do, since RefIds in these bodies stay packed and are not resolved to
  // forms.
  const FosSave save = save_with_ids();
  // One set of values for all, as a list reads its entries: each body must
  // read into it as into fresh values, whatever the one before left.
  ExtraValues v;
  for (const auto& c : cases) {
    // The marker goes on a copy, so that c.body.size() is still the length of the body alone. A
    // reader that takes one field too many would run into 0xEE or past it, and one that takes too
    // few would stop short.
    FosBody in = c.body;
    in.u8(0xEE);
    FosReader r(in.data());
    const ExtraDataLayout* layout = extra_layout_for(c.code, c.reader);
    ASSERT_NE(layout, nullptr) << std::hex << int(c.code);
    auto read = read_extra_body(save, r, *layout, c.reader, v);
    ASSERT_TRUE(read) << std::hex << int(c.code) << ": " << read.error().message;
    EXPECT_EQ(r.position(), c.body.size()) << std::hex << int(c.code);
    // Only the first `count` slots are compared with the case, as the array always has six.
    EXPECT_EQ(std::vector<std::uint32_t>(v.words.begin(), v.words.begin() + v.count), c.words)
        << std::hex << int(c.code);
    ExtraValues fresh;
    // A second reader is needed because the first has already moved past the body.
    FosReader again(in.data());
    ASSERT_TRUE(read_extra_body(save, again, *layout, c.reader, fresh));
    // All six slots are compared, including those past `count`. After 0x2A fills five words, the
    // 0x1B body that follows has none of its own, so any word left from 0x2A would show up here as
    // a difference from the fresh values.
    EXPECT_EQ(v.words, fresh.words) << std::hex << int(c.code);
    // The lists are kept between reads for their room, so they must be emptied each time: the two
    // references read for 0x1B must not still be there after 0x5E.
    EXPECT_EQ(v.refs, fresh.refs) << std::hex << int(c.code);
    EXPECT_EQ(v.ranked, fresh.ranked) << std::hex << int(c.code);
    EXPECT_EQ(v.limbs, fresh.limbs) << std::hex << int(c.code);
  }
}

// A body of numbers and RefIds that is cut short or has a wrong byte where
// a separator belongs fails at that field, with the error of its own read;
// one that ends at its last separator reads whole.
TEST(ExtraDataLayouts, ABodyNotWholeFailsAtItsField) {
  struct Case {
    const char* name;
    std::uint8_t code;
    FosBody body;
    std::string error;  // empty: it reads, to its end
  };
  const FosRef a = FosRef::form(0xA);
  // The offset tells which read failed. In 0x92 the first u32 and its bar take bytes 0 to 4, so a
  // second value cut to two bytes fails at 5, where it starts, while a whole one without its bar
  // fails at 9. In 0x2A the two u8 fields take 4 bytes and the RefId 3, which puts its separator
  // at 7; the last one is at 4 + 4 + 5 + 4 = 17.
  const Case cases[] = {
      {"ends at its last separator", 0x2A, FosBody().u8s(1).u8s(2).refs(a).u32s(3).u32s(4), ""},
      {"no bytes", 0x24, FosBody(), "2 bytes past the end at 0"},
      {"the last field without its separator", 0x92, FosBody().u32s(1).u32(2), "1 bytes past the end at 9"},
      {"the last field cut short", 0x92, FosBody().u32s(1).u16(2), "4 bytes past the end at 5"},
      {"a wrong byte after the first field", 0x2A, FosBody().u8s(1).u8(2).u8(','), "expected | at 3, found 0x2c"},
      {"a wrong byte after a RefId", 0x2A, FosBody().u8s(1).u8s(2).ref(a).u8(',').u32s(3).u32s(4),
       "expected | at 7, found 0x2c"},
      {"a wrong byte after the last field", 0x2A, FosBody().u8s(1).u8s(2).refs(a).u32s(3).u32(4).u8(','),
       "expected | at 17, found 0x2c"},
  };
  const FosSave save = save_with_ids();
  ExtraValues v;
  for (const auto& c : cases) {
    FosReader r(c.body.data());
    // The codes used in this table must all be ones the reference reader accepts, or the lookup
    // gives null and the test ends there.
    const ExtraDataLayout* layout = extra_layout_for(c.code, EXTRA_REFERENCE);
    ASSERT_NE(layout, nullptr) << c.name;
    auto read = read_extra_body(save, r, *layout, EXTRA_REFERENCE, v);
    if (c.error.empty()) {
      ASSERT_TRUE(read) << c.name << ": " << read.error().message;
      EXPECT_TRUE(r.at_end()) << c.name;
      // The expected words are written out here because a single case reads whole; another such
      // case would need its own expected words.
      EXPECT_EQ(std::vector<std::uint32_t>(v.words.begin(), v.words.begin() + v.count),
                (std::vector<std::uint32_t>{1, 2, 0x0A0040, 3, 4}))
          << c.name;
    } else {
      ASSERT_FALSE(read) << c.name;
      EXPECT_EQ(read.error().message, c.error) << c.name;
    }
  }
}

// References that do not resolve are not errors. Script index 9, past the one-entry table, leaves
// the script empty, and a bad reference in a variable gives `unresolved`, kept apart from the null
// reference, which is a `ref` without a form. A trailing reference or an init flag of 2 does fail
// the read.
TEST(ScriptExtra, ReadsVariablesAndChecksItsTail) {
  const FosSave save = save_with_ids({0x77});
  struct Case {
    const char* name;
    FosBody body;
    std::optional<ScriptExtra> expected;
    std::string error;
  };
  // In the truncated case the script RefId takes 4 bytes with its bar, the count 2 and the
  // variable's word 5, so its number starts at 11. Bit 31 of the word is clear, so 8 bytes of a
  // double are wanted there and only the 4 of a float follow.
  const Case cases[] = {
      {"variables of each kind",
       testing::fos_script_extra(FosRef::index(1),
                                 {{5, true, 0, FosRef::form(7)},
                                  {2, false, 1.5, {}},
                                  {3, true, 0, FosRef::bad()},
                                  {4, true, 0, FosRef::null()}},
                                 0, 1),
       ScriptExtra{0x77,
                   {{5, ScriptVarValue::of_ref(7)},
                    {2, ScriptVarValue::of_number(1.5)},
                    {3, ScriptVarValue::of_unresolved()},
                    {4, ScriptVarValue::of_ref(std::nullopt)}}},
       ""},
      {"a script that does not resolve", testing::fos_script_extra(FosRef::index(9), {}),
       ScriptExtra{std::nullopt, {}}, ""},
      {"trailing references", testing::fos_script_extra(FosRef::null(), {}, 1), std::nullopt,
       "non-empty trailing ref list in script extra"},
      {"init flag 2", testing::fos_script_extra(FosRef::null(), {}, 0, 2), std::nullopt,
       "unexpected script extra init flag 0x02"},
      {"truncated variable", FosBody().refs(FosRef::null()).vsvals(1).u32s(0).f32(1.0f), std::nullopt,
       "8 bytes past the end at 11"},
  };
  for (const auto& c : cases) {
    FosReader r(c.body.data());
    auto got = read_script_extra(save, r);
    // A case gives either an expected value or an error text, and the presence of the value
    // decides which is checked.
    if (c.expected) {
      ASSERT_TRUE(got) << c.name << ": " << got.error().message;
      EXPECT_EQ(*got, *c.expected) << c.name;
      EXPECT_TRUE(r.at_end()) << c.name;
    } else {
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error().message, c.error) << c.name;
    }
  }
}


// Reads three items: one without lists, one with three lists whose values must be merged at item
// level, and one whose form does not resolve but which is still kept with its list.
TEST(Inventory, SummarisesListsAndFoldsThemIntoTheItem) {
  const FosSave save = save_with_ids({0x100});
  const FosRef owner = FosRef::form(0xAB);
  // The second list of the middle item also holds 0x0D, 0x2F and 0x1C, which have no place in a
  // summary. They must still be read in full, or the entries and lists after them would be
  // misread.
  const FosBody inv = testing::fos_inventory({
      {FosRef::index(1), 3, {}},
      {FosRef::form(0x20), -1,
       {{extra_entry(0x21, FosBody().refs(owner)), extra_entry(0x25, FosBody().f32s(0.5f)),
         extra_entry(0x8D, FosBody().u8s(0x0B)),
         extra_entry(0x6E, FosBody().refs(FosRef::bad()).u32s(12)), extra_entry(0x24, FosBody().u16s(9))},
        {extra_entry(0x21, FosBody().refs(FosRef::null())), extra_entry(0x8D, FosBody().u8s(0x08)), extra_entry(0x17),
         extra_entry(0x4A, FosBody().u8s(4)), extra_entry(0x0D, testing::fos_script_extra(FosRef::null(), {})),
         extra_entry(0x2F, FosBody().u32s(1).u8s(2)), extra_entry(0x1C, FosBody().refs(owner))},
        {}}},
      {FosRef::bad(), 1, {{extra_entry(0x16)}}},
  });
  FosBody in = inv;
  in.u8(0xEE);
  FosReader r(in.data());
  auto items = read_inventory(save, r);
  ASSERT_TRUE(items) << items.error().message;
  // The block must end just before the marker, which shows that entries without a summary field
  // were consumed too.
  EXPECT_EQ(r.position(), inv.size());
  ASSERT_EQ(items->size(), 3u);

  const InventoryEntry& plain = (*items)[0];
  EXPECT_EQ(plain.item, 0x100u);
  EXPECT_EQ(plain.count, 3);
  EXPECT_TRUE(plain.extra_lists.empty());
  EXPECT_TRUE(plain.owner.is_absent());
  EXPECT_FALSE(plain.condition);
  EXPECT_FALSE(plain.equipped);
  EXPECT_EQ(plain.value_8d, 0);

  const InventoryEntry& rich = (*items)[1];
  EXPECT_EQ(rich.count, -1);
  ASSERT_EQ(rich.extra_lists.size(), 3u);
  // Built from the defaults and compared as a whole, so a field the first list does not set, such
  // as `equipped`, is checked as well.
  ExtraListSummary first;
  first.owner = ExtraRef::of(0xAB);
  first.condition = 0.5f;
  // The stored byte is 0x0B but the summary holds 3: bit 3 is not kept. For the same reason the
  // second list's 0x08 becomes 0.
  first.value_8d = 3;
  // The ammo reference is a bad one, so the pair has no form but keeps its number, 12.
  first.ammo.emplace(std::nullopt, 12);
  first.value_24 = 9;
  EXPECT_EQ(rich.extra_lists[0], first);
  const ExtraListSummary& second = rich.extra_lists[1];
  // A null owner is an entry without a form, not a missing entry. The 0x1C entry later in this
  // list carries form 0xAB and must not be taken for the owner.
  EXPECT_EQ(second.owner, ExtraRef::no_form());
  // Code 0x17 sets both flags, whereas 0x16, used by the third item, sets `equipped` alone.
  EXPECT_TRUE(second.equipped && second.equipped_secondary);
  EXPECT_EQ(second.value_4a, 4);
  EXPECT_EQ(second.value_8d, 0);
  // An empty list still gets a summary, all defaults, so the summaries stay in step with the lists
  // as stored.
  EXPECT_EQ(rich.extra_lists[2], ExtraListSummary{});
  // Item level: the later owner wins even without a form; a condition and
  // a non-zero 0x8D value survive lists that lack them.
  EXPECT_EQ(rich.owner, ExtraRef::no_form());
  EXPECT_EQ(rich.condition, 0.5f);
  // The second list's masked value is 0, which must not replace the 3 from the first.
  EXPECT_EQ(rich.value_8d, 3);
  EXPECT_TRUE(rich.ammo);
  EXPECT_EQ(rich.value_4a, 4);
  EXPECT_TRUE(rich.equipped);

  EXPECT_EQ((*items)[2].item, std::nullopt);
  EXPECT_TRUE((*items)[2].equipped);
  EXPECT_FALSE((*items)[2].extra_lists[0].equipped_secondary);
}

// Checks that a failure at any depth, from the item count down to a script extra inside a list,
// ends the whole read with an error text of its own.
TEST(Inventory, Failures) {
  const FosSave save = save_with_ids();
  // Wraps one extra-data list in a block with a single item, so that a case needs to spell out
  // only the entries that matter.
  auto one_list = [](std::vector<FosBody> list) {
    return testing::fos_inventory({{FosRef::form(1), 1, {std::move(list)}}});
  };
  struct Case {
    const char* name;
    FosBody body;
    std::string error;
  };
  // A code the inventory reader does not accept fails the block, since nothing tells where its
  // body ends. The count of 1000000 takes 4 bytes and a bar, and the error comes from the first
  // item's 3-byte form at 5, not from the count itself. For the list cut before its code, the
  // fields before it take 2 + 4 + 5 + 2 + 2 = 15 bytes.
  const Case cases[] = {
      {"an actor-only code", one_list({extra_entry(0x89, FosBody().refs(FosRef::null()))}),
       "extra data type 0x89 of unknown size"},
      {"a code no reader knows", one_list({extra_entry(0x0E)}), "extra data type 0x0e of unknown size"},
      {"a bad script extra", one_list({extra_entry(0x0D, testing::fos_script_extra(FosRef::null(), {}, 0, 5))}),
       "unexpected script extra init flag 0x05"},
      {"item count past the bytes", FosBody().vsval(1000000).sep(), "3 bytes past the end at 5"},
      // An item's form, count and lists, each cut or without its separator.
      {"an item's form without its separator", FosBody().vsvals(1).ref(FosRef::form(1)).u8(',').u32s(1).vsvals(0),
       "expected | at 5, found 0x2c"},
      {"an item's count cut short", FosBody().vsvals(1).refs(FosRef::form(1)).u16(5), "4 bytes past the end at 6"},
      {"an item's count without its separator", FosBody().vsvals(1).refs(FosRef::form(1)).u32(5).u8(',').vsvals(0),
       "expected | at 10, found 0x2c"},
      {"an item that ends at its count", FosBody().vsvals(1).refs(FosRef::form(1)).u32(5), "1 bytes past the end at 10"},
      {"a list cut before its code", FosBody().vsvals(1).refs(FosRef::form(1)).u32s(1).vsvals(1).vsvals(1),
       "1 bytes past the end at 15"},
      {"a code without its separator",
       FosBody().vsvals(1).refs(FosRef::form(1)).u32s(1).vsvals(1).vsvals(1).u8(0x16).u8(','),
       "expected | at 16, found 0x2c"},
      {"wrong separator", FosBody().vsval(0).u8(','), "expected | at 1, found 0x2c"},
      {"bad vsval", FosBody().u8(0x03), "bad vsval at 0"},
  };
  for (const auto& c : cases) {
    FosReader r(c.body.data());
    auto got = read_inventory(save, r);
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.error().message, c.error) << c.name;
  }
  // A count of zero with its separator is a complete block and gives no items, not an error.
  const Bytes empty = {0x00, '|'};
  FosReader r(empty);
  EXPECT_EQ(read_inventory(save, r).value().size(), 0u);
}

}  // namespace
}  // namespace ziz::save
