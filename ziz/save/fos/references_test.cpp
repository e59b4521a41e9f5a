/*
 * Checks how change-form bodies turn into moves, reference changes, placements, map markers and
 * placed grenades, and which forms are passed over, left out or turned into error items. Bodies
 * are built field by field with FosBody. The move block test reads them straight through a
 * FosReader, the in-place test adds them with add_change_form, and the other tests write whole
 * forms with a FosWriter and run the readers on the save that read_back returns. Error texts are
 * compared whole, byte offsets included, so a changed order or size of reads shows up. Several
 * tests put many forms in one save, because the readers reuse their objects from form to form.
 */
#include "ziz/save/fos/references.hpp"

#include <algorithm>
#include <bit>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "testing/fos_writer.hpp"

namespace ziz::save {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::extra_entry;
using testing::FosBody;
using testing::FosRef;
using testing::FosWriter;


// Three position numbers, then three rotation numbers. All six differ, so a swapped or shifted
// read shows, and all are exact in binary, so plain equality can compare them.
const std::array<float, 6> POS = {1, 2, 3, 0.5f, 0.25f, 0.125f};

// The block is a 3-byte reference, six 4-byte numbers, seven more bytes with 0x08, then a '|', and
// with 0x04 a count, its '|' and the counted bytes. The offsets in the errors follow from that:
// the sixth number starts at 3 + 5 * 4 = 23, and without 0x08 the '|' is due at 3 + 24 = 27.
TEST(MoveBlock, ReadsByTheChangeFlags) {
  FosSave save;
  // Saved indexes count from 1: index(1) gives 0xCE11, and index(2) is already past this one-entry
  // array.
  save.form_ids = {0xCE11};
  const RefPlace place{0xCE11, {1, 2, 3}, {0.5f, 0.25f, 0.125f}};
  struct Case {
    const char* name;
    std::uint32_t flags;
    FosBody body;
    // When empty, the read must fail with exactly the text in `error`.
    std::optional<MoveBlock> expected;
    std::string error;
  };
  // In the 0x04 failures the block up to its '|' takes 28 bytes. The count is byte 28 and its '|'
  // byte 29, so the counted bytes start at 30, where three are asked for and two are left. A
  // missing '|' after the count is reported at 29.
  const Case cases[] = {
      {"no move flags", 0x01, FosBody(), MoveBlock{}, ""},
      {"moved", 0x02, testing::fos_move_block(0x02, FosRef::index(1), POS), MoveBlock{place, false}, ""},
      {"cell changed skips 7 bytes", 0x08, testing::fos_move_block(0x08, FosRef::index(1), POS),
       MoveBlock{place, true}, ""},
      {"0x04 skips its counted bytes", 0x04, testing::fos_move_block(0x04, FosRef::index(1), POS, {1, 2, 3}),
       MoveBlock{place, false}, ""},
      {"a null cell still reads the numbers", 0x02, testing::fos_move_block(0x02, FosRef::null(), POS),
       MoveBlock{std::nullopt, false}, ""},
      {"cell of unknown kind", 0x02, testing::fos_move_block(0x02, FosRef::bad(), POS), std::nullopt,
       "reference of unknown kind 3"},
      {"cell past the form ids", 0x02, testing::fos_move_block(0x02, FosRef::index(2), POS), std::nullopt,
       "reference 2 past the form ID array"},
      {"no separator", 0x02, FosBody().ref(FosRef::null()).fill(24).u8('x'), std::nullopt,
       "expected | at 27, found 0x78"},
      {"cut short in the numbers", 0x02, FosBody().ref(FosRef::index(1)).fill(22), std::nullopt,
       "4 bytes past the end at 23"},
      {"a changed cell's seven bytes cut short", 0x08, FosBody().ref(FosRef::index(1)).fill(27), std::nullopt,
       "7 bytes past the end at 27"},
      {"cut short before the separator", 0x02, FosBody().ref(FosRef::index(1)).fill(24), std::nullopt,
       "1 bytes past the end at 27"},
      {"0x04's counted bytes cut short", 0x04, FosBody().ref(FosRef::index(1)).fill(24).sep().vsvals(3).fill(2),
       std::nullopt, "3 bytes past the end at 30"},
      {"0x04's count without its separator", 0x04, FosBody().ref(FosRef::index(1)).fill(24).sep().vsval(3),
       std::nullopt, "1 bytes past the end at 29"},
  };
  for (const auto& c : cases) {
    FosReader r(c.body.data());
    auto got = read_move_block(save, c.flags, r);
    if (c.expected) {
      ASSERT_TRUE(got) << c.name << ": " << got.error().message;
      EXPECT_EQ(*got, *c.expected) << c.name;
      // A good read must also use up the block exactly. In a change form more fields follow it,
      // and a reader left a byte off would take them from the wrong place.
      EXPECT_TRUE(r.at_end()) << c.name;
    } else {
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error().message, c.error) << c.name;
    }
  }
}

// A body's parts come in a fixed order, each present by its change flag: move block, form flags
// (0x01), scale (0x10), extra list (0x40), inventory (0x20), animation (0x00800000 or 0x10000000).
// A change is visited only if the flags select the form and something in it is worth keeping.
TEST(RefChanges, PickAndKeepRules) {
  const auto inventory = testing::fos_inventory({{FosRef::form(0xF), 2, {}}});
  struct Case {
    const char* name;
    std::uint32_t flags;
    FosBody body;
    std::function<void(const RefChange&)> check;  // null: no result
  };
  // Form flags 0x00800001 are kept with an empty list while 0x1 is not, so bit 0x00800000 decides
  // there. With change flag 0x01 alone even that bit gives nothing. A fault in the move block or
  // the list drops the whole form, even when the scale before the list was read.
  const Case cases[] = {
      {"inventory flag alone is outside the selection", 0x20, inventory, nullptr},
      {"form flags alone select nothing", 0x01, FosBody().u32s(0x00800000), nullptr},
      {"scale alone is kept", 0x10, FosBody().f32s(1.5f),
       [](const RefChange& c) {
         EXPECT_EQ(c.scale, 1.5f);
         // Without a list the owner is absent, which is a state of its own in ExtraRef and not an
         // empty optional like the other fields.
         EXPECT_TRUE(c.owner.is_absent());
         EXPECT_FALSE(c.inventory);
       }},
      {"kept form flags with an empty list", 0x41, FosBody().u32s(0x00800001).vsvals(0),
       [](const RefChange& c) { EXPECT_EQ(c.form_flags, 0x00800001u); }},
      {"other form flags with an empty list", 0x41, FosBody().u32s(0x1).vsvals(0), nullptr},
      {"a code only inventories know", 0x40, FosBody().extra_list({extra_entry(0x4A, FosBody().u8s(1))}), nullptr},
      {"inventory after the list", 0x60, FosBody().extra_list({}).body(inventory),
       [](const RefChange& c) {
         ASSERT_TRUE(c.inventory);
         ASSERT_EQ(c.inventory->size(), 1u);
         EXPECT_EQ((*c.inventory)[0].count, 2);
       }},
      {"no inventory without a list", 0x30, FosBody().f32s(1.0f).body(inventory),
       [](const RefChange& c) { EXPECT_FALSE(c.inventory); }},
      {"a truncated list leaves the form out", 0x10 | 0x40, FosBody().f32s(1.0f).vsvals(2).extra(0x21), nullptr},
      {"animation OPEN", 0x00800000, FosBody().vsvals(1).string("OPEN"),
       [](const RefChange& c) {
         // The text is kept as it was saved, while the door state is matched without regard to
         // case and on the whole word: OPEN gives true, Close gives false, and opened keeps its
         // text but sets no door state.
         EXPECT_EQ(c.anim_group, "OPEN");
         EXPECT_EQ(c.door_open, true);
       }},
      {"animation Close", 0x00800000, FosBody().vsvals(1).string("Close"),
       [](const RefChange& c) { EXPECT_EQ(c.door_open, false); }},
      {"animation opened", 0x10000000, FosBody().vsvals(1).string("opened"),
       [](const RefChange& c) {
         EXPECT_EQ(c.anim_group, "opened");
         EXPECT_FALSE(c.door_open);
       }},
      {"animation count 0", 0x00800000, FosBody().vsvals(0).string("open"), nullptr},
      {"a move block passed over to the scale", 0x12,
       FosBody().body(testing::fos_move_block(0x02, FosRef::form(0xCE11), POS)).f32s(3.0f),
       [](const RefChange& c) { EXPECT_EQ(c.scale, 3.0f); }},
      {"a changed cell's move block with counted bytes", 0x1C,
       FosBody().body(testing::fos_move_block(0x0C, FosRef::null(), POS, {9, 9})).f32s(4.0f),
       [](const RefChange& c) { EXPECT_EQ(c.scale, 4.0f); }},
      {"a move block whose cell does not resolve leaves the form out", 0x12,
       FosBody().body(testing::fos_move_block(0x02, FosRef::bad(), POS)).f32s(3.0f), nullptr},
      {"a move block cut short leaves the form out", 0x12, FosBody().ref(FosRef::null()).fill(20), nullptr},
      {"a broken animation block keeps the form", 0x00800010, FosBody().f32s(2.0f).vsvals(1).u16(40),
       [](const RefChange& c) {
         // The animation's length says 40 and no text follows. The animation comes last, so its
         // fault costs only itself and the scale read before it stays.
         EXPECT_EQ(c.scale, 2.0f);
         EXPECT_FALSE(c.anim_group);
       }},
  };
  for (const auto& c : cases) {
    FosWriter w;
    w.change_form(0, 0x1234, c.flags, c.body.data());
    const auto changes = testing::ref_changes(w.read_back());
    if (!c.check) {
      // The visitor is told of no errors, so a body that fails to read and one with nothing to
      // keep look the same here: no change at all.
      EXPECT_TRUE(changes.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(changes.size(), 1u) << c.name;
    EXPECT_EQ(changes[0].form_id, 0x1234u);
    EXPECT_EQ(changes[0].change_flags, c.flags);
    SCOPED_TRACE(c.name);
    c.check(changes[0]);
  }
}

// Entries that RefChange has no field for stand before the kept ones and between them and the
// inventory. If one of those were skipped by a wrong length, the kept fields or the inventory
// after it would be misread.
TEST(RefChanges, ReadsEveryKeptExtraAndSkipsTheRest) {
  FosWriter w;
  // The second script entry names its script by index(1), which this one-entry array turns into
  // 0x5C1.
  w.form_ids = {0x5C1};
  const FosRef key = FosRef::form(0x4E1);
  const FosBody body =
      FosBody()
          .body(testing::fos_move_block(0x02, FosRef::form(0xCE11), POS))
          .u32s(0x00800000)
          .extra_list({
              extra_entry(0x2E, FosBody().refs(key).refs(key).u32s(0x10)),  // fixed part only
              extra_entry(0x0D, testing::fos_script_extra(FosRef::form(0x51), {})),
              extra_entry(0x0D, testing::fos_script_extra(FosRef::index(1), {{1, false, 4.0, {}}})),
              extra_entry(0x21, FosBody().refs(FosRef::created(3))),
              extra_entry(0x2A, FosBody().u8s(1).u8s(2).refs(key).u32s(30).u32s(40)),
              extra_entry(0x50, FosBody().u8s(7).u8s(8)),
              extra_entry(0x56, FosBody().f32s(55.5f)),
              extra_entry(0x5B, FosBody().refs(FosRef::bad()).u32s(2)),
              extra_entry(0x18, FosBody().refs(key).fill(12).sep().f32s(1)),
              extra_entry(0x1B, FosBody().vsvals(2).refs(key).refs(key)),
              extra_entry(0x8B, FosBody().fill(12).sep().refs(key).u32s(1).u8s(1)),
              extra_entry(0x92, FosBody().u32s(1).u32s(2)),
          })
          .body(testing::fos_inventory({}));
  // Bit 0x10 is not set, so the list is expected right after the form flags and the scale must
  // stay empty.
  w.change_form(0, 0x002BCDEF, 0x02 | 0x01 | 0x40 | 0x20, body.data());
  w.change_form(0, FosRef::created(1), 0x10, FosBody().f32s(1).data());  // created: not here
  w.change_form(1, 0x1235, 0x10, FosBody().f32s(1).data());              // an actor: not here
  const auto changes = testing::ref_changes(w.read_back());
  ASSERT_EQ(changes.size(), 1u);
  const RefChange& c = changes[0];
  EXPECT_EQ(c.form_id, 0x002BCDEFu);
  ASSERT_TRUE(c.script);
  // Of the two script entries the second one is the result, with its one variable. The first, 0x51
  // without variables, leaves no trace.
  EXPECT_EQ(*c.script, (ScriptExtra{0x5C1, {{1, ScriptVarValue::of_number(4.0)}}}));
  // A created reference gets its form ID above the base: number 3 becomes 0xFF000003.
  EXPECT_EQ(c.owner, ExtraRef::of(0xFF000003));
  EXPECT_EQ(c.lock, (RefLock{1, 2, 0x4E1, 30, 40}));
  EXPECT_EQ(c.terminal, (std::pair<std::uint8_t, std::uint8_t>{7, 8}));
  EXPECT_EQ(c.destructible_health, 55.5f);
  // The reference in the 0x5B entry is of unknown kind, yet the stage after it is kept and the
  // form is not dropped. Only the move block's cell has to resolve.
  EXPECT_EQ(c.destructible_stage, 2u);
  // An inventory that was read but holds nothing is an empty vector, which is not the same as no
  // inventory.
  ASSERT_TRUE(c.inventory);
  EXPECT_TRUE(c.inventory->empty());
  EXPECT_FALSE(c.scale);
}

// The forms of a save are read one after another: a form with every extra
// must leave nothing behind in the sparse ones that follow it, nor one left
// out halfway, whether the visitor reads the change or takes it away.
TEST(RefChanges, EachFormReadsAsIfAlone) {
  const FosRef key = FosRef::form(0x4E1);
  // Sets every optional field of RefChange, the door state through the animation's word, so that
  // any field not reset shows in the next form.
  const FosBody rich =
      FosBody()
          .body(testing::fos_move_block(0x02, FosRef::form(0xCE11), POS))
          .u32s(0x00800000)
          .f32s(2.0f)
          .extra_list({
              extra_entry(0x0D, testing::fos_script_extra(FosRef::form(0x51), {{1, false, 4.0, {}}})),
              extra_entry(0x21, FosBody().refs(FosRef::form(0x77))),
              extra_entry(0x2A, FosBody().u8s(1).u8s(2).refs(key).u32s(30).u32s(40)),
              extra_entry(0x50, FosBody().u8s(7).u8s(8)),
              extra_entry(0x56, FosBody().f32s(55.5f)),
              extra_entry(0x5B, FosBody().refs(key).u32s(2)),
              extra_entry(0x1B, FosBody().vsvals(2).refs(key).refs(key)),
          })
          .body(testing::fos_inventory({{FosRef::form(0xF), 2, {{extra_entry(0x25, FosBody().f32s(0.5f))}}},
                                        {FosRef::form(0xE), -1, {}}}))
          .vsvals(1)
          .string("Open");
  struct Form {
    std::uint32_t flags;
    FosBody body;
  };
  // The rich form comes back ahead of sparse forms that lack different fields. The cut-short one
  // fails only after its scale of 1.0 was read, so the Close form behind it also shows whether a
  // half-read form leaks.
  const Form forms[] = {
      {0x02 | 0x01 | 0x10 | 0x40 | 0x20 | 0x00800000, rich},
      {0x10, FosBody().f32s(1.5f)},
      {0x02 | 0x01 | 0x10 | 0x40 | 0x20 | 0x00800000, rich},
      {0x60, FosBody().extra_list({}).body(testing::fos_inventory({{FosRef::form(0xD), 3, {}}}))},
      {0x02 | 0x01 | 0x10 | 0x40 | 0x20 | 0x00800000, rich},
      {0x10 | 0x40 | 0x20, FosBody().f32s(1.0f).vsvals(2).extra(0x21)},  // cut short: left out
      {0x00800000, FosBody().vsvals(1).string("Close")},
      {0x02 | 0x01 | 0x10 | 0x40 | 0x20 | 0x00800000, rich},
      {0x41, FosBody().u32s(0x00800001).vsvals(0)},
      {0x60, FosBody().extra_list({}).body(testing::fos_inventory({}))},
  };
  FosWriter all;
  std::vector<RefChange> alone;
  for (std::size_t i = 0; i < std::size(forms); ++i) {
    const std::uint32_t id = 0x1000 + static_cast<std::uint32_t>(i);
    all.change_form(0, id, forms[i].flags, forms[i].body.data());
    // Each form also goes into a save of its own. What is read there, with no form before it, is
    // the expected value.
    FosWriter one;
    one.change_form(0, id, forms[i].flags, forms[i].body.data());
    for (RefChange& c : testing::ref_changes(one.read_back())) alone.push_back(std::move(c));
  }
  // Only the cut-short form is missing: ten forms give nine changes. The last form, with an empty
  // list and an empty inventory, still counts as a change.
  ASSERT_EQ(alone.size(), std::size(forms) - 1);
  // Guards the comparison below, which would also pass if the rich form read as empty both times.
  ASSERT_TRUE(alone[0].inventory && alone[0].anim_group && alone[0].script && alone[0].lock);

  const FosSave save = all.read_back();
  std::vector<RefChange> read;  // copied, as the conversion reads them
  for_each_ref_change(save, [&](const RefChange& c) { read.push_back(c); });
  // Moving a change out takes its inventory's memory along, so the decoder must cope with a vector
  // that is gone as well as with one still full of the last form's items.
  std::vector<RefChange> taken = testing::ref_changes(save);  // moved out of the one change
  for (const std::vector<RefChange>* got : {&read, &taken}) {
    ASSERT_EQ(got->size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ((*got)[i], alone[i]);
    }
  }
}

// A body read where it lies must give what the field-by-field read gives,
// or leave the body to it: whole, cut short anywhere, or with any one byte
// spoiled, and over an inventory room that the forms before left full of
// other items.
TEST(RefChanges, TheInPlaceReadAgreesWithTheCheckedRead) {
  FosSave save;
  // Index 2 is the lock's key, 0x4E1. Index 3, used by an owner below, is past the end on purpose.
  save.form_ids = {0xCE11, 0x4E1};
  const FosRef key = FosRef::index(2);
  struct Body {
    const char* name;
    std::uint32_t flags;
    FosBody body;
    bool in_place;  // whole, the in-place read takes it
  };
  // The second body holds a reference of unknown kind and an index past the array inside list
  // entries. Neither makes a body unreadable, so the in-place read must take them too. The last
  // body is refused because a script entry and an item's extra lists vary in size.
  const Body bodies[] = {
      {"moved, scaled, owned, holding an item", 0x02 | 0x10 | 0x40 | 0x20,
       FosBody()
           .body(testing::fos_move_block(0x02, FosRef::index(1), POS))
           .f32s(1.5f)
           .extra_list({extra_entry(0x21, FosBody().refs(FosRef::form(0x14)))})
           .body(testing::fos_inventory({{FosRef::form(0xF), 7, {}}})),
       true},
      {"every fixed-size entry, two items and an animation", 0x02 | 0x01 | 0x10 | 0x40 | 0x20 | 0x00800000,
       FosBody()
           .body(testing::fos_move_block(0x02, FosRef::null(), POS))
           .u32s(0x00800000)
           .f32s(2.0f)
           .extra_list({
               extra_entry(0x2A, FosBody().u8s(1).u8s(2).refs(key).u32s(30).u32s(40)),
               extra_entry(0x50, FosBody().u8s(7).u8s(8)),
               extra_entry(0x56, FosBody().f32s(55.5f)),
               extra_entry(0x5B, FosBody().refs(FosRef::bad()).u32s(2)),
               extra_entry(0x18, FosBody().refs(key).fill(12).sep().f32s(1)),
               extra_entry(0x92, FosBody().u32s(1).u32s(2)),
               extra_entry(0x21, FosBody().refs(FosRef::index(3))),
           })
           .body(testing::fos_inventory({{FosRef::form(0xF), 2, {}}, {FosRef::index(2), -1, {}}}))
           .vsvals(1)
           .string("Open"),
       true},
      {"a changed cell's counted bytes, then the scale", 0x1C,
       FosBody().body(testing::fos_move_block(0x0C, FosRef::index(1), POS, {9, 9})).f32s(4.0f), true},
      {"a script and an item's extra list", 0x10 | 0x40 | 0x20,
       FosBody()
           .f32s(1.0f)
           .extra_list({extra_entry(0x0D, testing::fos_script_extra(FosRef::form(0x51), {{1, false, 4.0, {}}}))})
           .body(testing::fos_inventory({{FosRef::form(0xF), 2, {{extra_entry(0x25, FosBody().f32s(0.5f))}}}})),
       false},
  };
  // What earlier forms leave in the room: more items than any body here
  // holds, each with every field set.
  std::vector<InventoryEntry> left(5);
  // Five entries also give the copies of this vector capacity for the two items of the largest
  // body. The in-place read takes an inventory only if it fits there, so an empty room would make
  // it refuse.
  for (InventoryEntry& e : left) {
    e.item = 0x99;
    e.count = 3;
    e.extra_lists.resize(2);
    e.condition = 0.5f;
    e.owner = ExtraRef::of(0x77u);
    e.ammo.emplace(0x88u, 4u);
    e.value_4a = 1;
    e.equipped = true;
    e.value_8d = 2;
  }
  for (const Body& b : bodies) {
    SCOPED_TRACE(b.name);
    const Bytes whole = b.body.data();
    std::vector<Bytes> variants;
    // The prefixes come first, so variant n is the first n bytes and variant whole.size() is the
    // untouched body. The spoilt copies follow: a body of 40 bytes would give 41 prefixes and 120
    // spoilt copies.
    for (std::size_t n = 0; n <= whole.size(); ++n) variants.emplace_back(whole.begin(), whole.begin() + n);
    for (std::size_t i = 0; i < whole.size(); ++i)
      for (std::uint8_t spoilt : {std::uint8_t{'x'}, std::uint8_t{'|'}, std::uint8_t{0xFF}}) {
        // An 'x' breaks a separator, a '|' puts one where data belongs, and 0xFF makes large
        // counts, lengths and odd floats. Where the byte already had that value the variant is
        // just the whole body again.
        Bytes v = whole;
        v[i] = spoilt;
        variants.push_back(std::move(v));
      }
    for (std::size_t k = 0; k < variants.size(); ++k) {
      SCOPED_TRACE(k);
      // A fresh copy for each variant, so that the form added next is its only one and the
      // reference to it stays valid while both reads run.
      FosSave one = save;
      ChangeForm head;
      head.form_id = 0x1234;
      head.change_flags = b.flags;
      ASSERT_TRUE(add_change_form(one, head, variants[k]));
      const ChangeForm& cf = one.change_forms.back();
      RefChange fast, checked;
      // Each read gets its own copy, because it may hand the vector over to the change's inventory
      // and leave the room without its items.
      std::vector<InventoryEntry> fast_room = left, checked_room = left;
      ExtraValues fast_values, checked_values;
      const std::optional<bool> in_place = detail::decode_ref_change_in_place(one, cf, fast, fast_room, fast_values);
      const Result<bool> read = detail::decode_ref_change(one, cf, checked, checked_room, checked_values);
      // Only for the whole body is it fixed which read takes it. For a cut or spoilt one the
      // in-place read may refuse, and then there is nothing to compare.
      if (k == whole.size()) {
        EXPECT_EQ(in_place.has_value(), b.in_place);
      }
      if (!in_place) continue;
      // An answer from the in-place read means the checked read must succeed as well: a body that
      // fails there must have been refused here.
      ASSERT_TRUE(read) << read.error().message;
      EXPECT_EQ(*in_place, *read);
      // A spoilt float may read as a NaN, equal only by its bits.
      for (auto field : {&RefChange::scale, &RefChange::destructible_health})
        if ((fast.*field).has_value() && (checked.*field).has_value() &&
            std::bit_cast<std::uint32_t>(*(fast.*field)) == std::bit_cast<std::uint32_t>(*(checked.*field)))
          fast.*field = checked.*field = 0.0f;
      // Floats with the same bits were set to zero just above, since a NaN never equals itself.
      // For example 1.5 is 0x3FC00000, and with its top byte spoilt to 0xFF it is 0xFFC00000, a
      // NaN. Floats that differ in their bits were left alone and still fail here.
      EXPECT_EQ(fast, checked);
    }
  }
}

// Types 1 and 2 carry one more byte with its '|' between the move block and the form flags, which
// type 0 lacks.
TEST(RefPlacements, PicksPlacedFormsAndReportsFailures) {
  FosWriter w;
  const auto move = testing::fos_move_block(0x02, FosRef::form(0xCE11), POS);
  w.change_form(0, 0x100, 0x03, FosBody().body(move).u32s(9).data());
  w.change_form(1, 0x101, 0x02, FosBody().body(move).u8s(0xAA).data());  // actor byte
  w.change_form(2, 0x102, 0x03, FosBody().body(move).u8s(0xAA).u32s(5).data());
  // This body and the next would read well, so it is the form ID that keeps them out and not a
  // failure.
  w.change_form(0, PLAYER_REF, 0x02, move.data());
  w.change_form(0, FosRef::created(9), 0x02, move.data());
  w.change_form(0, 0x103, 0x10, FosBody().f32s(1).data());  // no bit of 0x0F
  w.change_form(4, 0x104, 0x02, move.data());                // not a reference type
  w.change_form(0, 0x0001ABCD, 0x02, Bytes{1, 2});
  const auto items = testing::ref_placements(w.read_back());
  // Of the eight forms four pass is_placement. The unreadable one is among them, because it is
  // picked by its header before its body is looked at.
  ASSERT_EQ(items.size(), 4u);
  ASSERT_TRUE(items[0]);
  EXPECT_EQ(items[0]->form_id, 0x100u);
  EXPECT_EQ(items[0]->change_type, 0);
  EXPECT_EQ(items[0]->form_flags, 9u);
  ASSERT_TRUE(items[0]->place);
  EXPECT_EQ(items[0]->place->cell, 0xCE11u);
  ASSERT_TRUE(items[1]) << items[1].error().message;
  EXPECT_EQ(items[1]->change_type, 1);
  EXPECT_FALSE(items[1]->form_flags);
  ASSERT_TRUE(items[2]) << items[2].error().message;
  EXPECT_EQ(items[2]->form_flags, 5u);
  ASSERT_FALSE(items[3]);
  EXPECT_EQ(items[3].error().message, "reference 0001ABCD: 3 bytes past the end at 0");
}

// Placements are read one after another: neither a form's flags and place
// nor a failure may stay for the form after it.
TEST(RefPlacements, EachFormReadsAsIfAlone) {
  // for_each_ref_placement reads every placement into one Result, so each form here lacks
  // something that the one before it set.
  FosWriter w;
  w.change_form(0, 0x100, 0x03,
                FosBody().body(testing::fos_move_block(0x02, FosRef::form(0xCE11), POS)).u32s(9).data());
  w.change_form(1, 0x101, 0x08, FosBody().body(testing::fos_move_block(0x08, FosRef::null(), POS)).u8s(0xAA).data());
  // Fails at the cell reference, before any field is read, so the next placement has to turn the
  // failure back into a value.
  w.change_form(0, 0x102, 0x02, Bytes{1, 2});
  w.change_form(2, 0x103, 0x02,
                FosBody().body(testing::fos_move_block(0x02, FosRef::form(0xCE12), POS)).u8s(0xAA).data());
  const auto items = testing::ref_placements(w.read_back());
  ASSERT_EQ(items.size(), 4u);
  ASSERT_TRUE(items[0]);
  ASSERT_TRUE(items[1]) << items[1].error().message;
  EXPECT_EQ(items[1]->form_id, 0x101u);
  EXPECT_FALSE(items[1]->form_flags);
  EXPECT_FALSE(items[1]->place);  // the null cell
  EXPECT_TRUE(items[1]->cell_changed);
  ASSERT_FALSE(items[2]);
  ASSERT_TRUE(items[3]) << items[3].error().message;
  EXPECT_EQ(items[3]->change_type, 2);
  ASSERT_TRUE(items[3]->place);
  EXPECT_EQ(items[3]->place->cell, 0xCE12u);
  // The last form to set this was 0x101, two forms back, with a failure in between.
  EXPECT_FALSE(items[3]->cell_changed);
}

// A placement whose place reads but whose actor byte or form flags are cut
// short or lack their '|' is a failure item naming that field's fault, and
// the placement after it reads whole.
TEST(RefPlacements, AFieldAfterThePlaceThatDoesNotReadFailsItsOwnPlacement) {
  const auto move = testing::fos_move_block(0x02, FosRef::form(0xCE11), POS);  // 28 bytes with its '|'
  struct Case {
    const char* name;
    std::uint8_t type;
    std::uint32_t flags;
    Bytes after_place;
    std::string error;
  };
  // The place ends at byte 28. Type 0 has its form flags there, so their '|' is due at 32. An
  // actor has its extra byte at 28, the '|' at 29 and the form flags from 30.
  const Case cases[] = {
      {"form flags cut short", 0, 0x03, {9, 0, 0}, "reference 00000100: 4 bytes past the end at 28"},
      {"form flags without their bar", 0, 0x03, {9, 0, 0, 0, 'x'},
       "reference 00000100: expected | at 32, found 0x78"},
      {"an actor byte at the very end", 1, 0x02, {0xAA}, "reference 00000100: 1 bytes past the end at 29"},
      {"an actor's form flags cut short", 2, 0x03, {0xAA, '|', 5}, "reference 00000100: 4 bytes past the end at 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FosWriter w;
    w.change_form(c.type, 0x100, c.flags, FosBody().body(move).bytes(c.after_place).data());
    w.change_form(0, 0x101, 0x03, FosBody().body(move).u32s(7).data());
    const auto items = testing::ref_placements(w.read_back());
    ASSERT_EQ(items.size(), 2u);
    ASSERT_FALSE(items[0]);
    EXPECT_EQ(items[0].error().message, c.error);
    ASSERT_TRUE(items[1]) << items[1].error().message;
    EXPECT_EQ(items[1]->form_id, 0x101u);
    EXPECT_EQ(items[1]->form_flags, 7u);
    ASSERT_TRUE(items[1]->place);
    EXPECT_EQ(items[1]->place->cell, 0xCE11u);
  }
}

// The look-ahead is told each placement once, in the order they are
// visited and as far ahead of each as it was promised (the ones it keeps
// for their visits are no more than that), however few placements there
// are and whatever forms lie between them; nothing else is told.
TEST(RefPlacements, EachIsToldAheadOnceBeforeItsVisit) {
  const auto move = testing::fos_move_block(0x02, FosRef::form(0xCE11), POS);
  struct Case {
    const char* name;
    std::uint32_t placements;
    bool others_between;
  };
  constexpr std::uint32_t AHEAD = REF_PLACEMENT_AHEAD;
  // With 8 told ahead, the counts tried are 0, 1, 7, 8 and 19, the last one twice. The small ones
  // end during the first round of telling, before any visit.
  for (const Case& t : std::initializer_list<Case>{{"none", 0, true},
                                                   {"one", 1, false},
                                                   {"fewer than told ahead", AHEAD - 1, true},
                                                   {"as many as told ahead", AHEAD, false},
                                                   {"many in a row", 2 * AHEAD + 3, false},
                                                   {"many among other forms", 2 * AHEAD + 3, true}}) {
    SCOPED_TRACE(t.name);
    FosWriter w;
    std::vector<std::uint32_t> placed;
    for (std::uint32_t i = 0; i < t.placements; ++i) {
      // Puts one or two forms that are no placements before each placement, so that an index into
      // the change forms cannot pass for a count of placements.
      if (t.others_between) {
        w.change_form(0, 0x200 + i, 0x10, FosBody().f32s(1).data());  // no bit of 0x0F
        if (i % 3 == 0) w.change_form(4, 0x300 + i, 0x02, move.data());  // not a reference type
      }
      const std::uint32_t id = 0x100 + i;
      // The unreadable one is told and visited like the rest.
      const Bytes body = i == 5 ? Bytes{1, 2} : FosBody().body(move).u8s(0xAA).data();
      w.change_form(static_cast<std::uint8_t>(i % 2), id, 0x02, body);
      placed.push_back(id);
    }
    // Ends the save with a form to be passed over, so the search for the next placement has to run
    // off the end. In the case without placements it is the only form.
    if (t.others_between) w.change_form(0, 0x400, 0x10, FosBody().f32s(1).data());
    const FosSave save = w.read_back();
    std::vector<std::uint32_t> told, visited;
    bool told_before_visit = true;
    for_each_ref_placement(
        save, [&](std::uint32_t id) { told.push_back(id); },
        [&](const Result<RefPlacement>& p) {
          // A failure item carries no form ID of its own, so its ID is taken from its position in
          // the expected order.
          const std::uint32_t id = p ? p->form_id : placed.at(visited.size());
          // Eight are told at the start and one more before each visit, so at visit v, counted
          // from 0, v + 9 are told, up to the total. With 19 placements that is 9 at the first
          // visit and all 19 from visit 10 on. The size is checked first because it guards the
          // index into `told`.
          told_before_visit = told_before_visit && told.size() > visited.size() && told[visited.size()] == id &&
                              told.size() == std::min<std::size_t>(visited.size() + AHEAD + 1, placed.size());
          visited.push_back(id);
        });
    EXPECT_EQ(told, placed);
    EXPECT_EQ(visited, placed);
    EXPECT_TRUE(told_before_visit);
  }
}

TEST(MapMarkers, MarkerListsGiveResultsAndUnreadableOnesErrors) {
  struct Case {
    const char* name;
    std::uint32_t form_id;
    std::uint32_t flags;
    FosBody body;
    std::optional<std::uint8_t> flags_out;  // a result with these marker flags
    std::string error;                      // or this error item
  };
  // Entry 0x2C holds the marker's single flag byte.
  const auto marker = [](std::uint8_t v) { return extra_entry(0x2C, FosBody().u8s(v)); };
  // The truncated list has its count and '|' at bytes 0 and 1, the code and '|' at 2 and 3 and the
  // flag byte at 4, so the missing '|' is reported at 5. In that case, with the unknown code and
  // with bytes left over, a flag byte was already there, but the error takes its place: a list
  // gives one item or none.
  const Case cases[] = {
      {"a marker", 0x10, 0xA0000000, FosBody().extra_list({marker(3)}), 3, ""},
      {"plain flags", 0x10, 0x80000000,
       FosBody().extra_list({extra_entry(0x74, FosBody().refs(FosRef::bad())), marker(1)}),
       1, ""},
      {"the later value wins", 0x10, 0x80000000, FosBody().extra_list({marker(1), marker(3)}), 3, ""},
      {"other flags", 0x10, 0x80000001, FosBody().extra_list({marker(3)}), std::nullopt, ""},
      {"a created form", 0xFF000001, 0x80000000, FosBody().extra_list({marker(3)}), std::nullopt, ""},
      // The reference list's other entries are passed over by their layouts.
      {"an owner after", 0x10, 0x80000000,
       FosBody().extra_list({marker(3), extra_entry(0x21, FosBody().refs(FosRef::null()))}), 3, ""},
      {"an owner and a lock before", 0x10, 0x80000000,
       FosBody().extra_list({extra_entry(0x21, FosBody().refs(FosRef::form(0x20))),
                             extra_entry(0x2A, FosBody().u8s(1).u8s(2).refs(FosRef::null()).u32s(0).u32s(0)), marker(2)}),
       2, ""},
      {"no flag byte", 0x10, 0x80000000, FosBody().extra_list({extra_entry(0x21, FosBody().refs(FosRef::null()))}),
       std::nullopt, ""},
      // A list that does not read is reported, not lost.
      {"a code of unknown size", 0x10, 0x80000000, FosBody().extra_list({marker(3), extra_entry(0x89, FosBody())}),
       std::nullopt, "map marker 00000010: extra data type 0x89 of unknown size"},
      {"an empty body", 0x10, 0x80000000, FosBody(), std::nullopt, "map marker 00000010: 1 bytes past the end at 0"},
      {"only a 0x74 entry", 0x10, 0x80000000, FosBody().extra_list({extra_entry(0x74, FosBody().refs(FosRef::null()))}),
       std::nullopt, ""},
      {"count 0", 0x10, 0x80000000, FosBody().extra_list({}), std::nullopt, ""},
      {"truncated", 0x10, 0x80000000, FosBody().vsvals(1).extra(0x2C).u8(3), std::nullopt,
       "map marker 00000010: 1 bytes past the end at 5"},
      {"bytes left over", 0x0001ABCD, 0x80000000, FosBody().extra_list({marker(3)}).u8(0).u8(0), std::nullopt,
       "map marker 0001ABCD: 2 bytes left after extra list"},
  };
  for (const auto& c : cases) {
    FosWriter w;
    // Splits a created ID back into its number, as 0xFF000001 into 1, because the writer takes
    // created and plugin references in different forms.
    w.change_form(0, c.form_id >= CREATED_FORM_BASE ? FosRef::created(c.form_id & 0xFFFFFF) : FosRef::form(c.form_id),
                  c.flags, c.body.data());
    const auto items = collect_map_markers(w.read_back());
    // Neither flags nor an error expected: the form must give no item at all, not an empty one.
    if (!c.flags_out && c.error.empty()) {
      EXPECT_TRUE(items.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(items.size(), 1u) << c.name;
    if (c.flags_out) {
      ASSERT_TRUE(items[0]) << c.name << ": " << items[0].error().message;
      EXPECT_EQ(items[0]->marker_flags, *c.flags_out) << c.name;
      EXPECT_EQ(items[0]->form_id, c.form_id) << c.name;
    } else {
      ASSERT_FALSE(items[0]) << c.name;
      EXPECT_EQ(items[0].error().message, c.error) << c.name;
    }
  }
}

// Picks type 4 forms with a bit of 0x0F that are not created ones. After the optional move block
// comes one byte with its '|', then the form flags if 0x01 is set.
TEST(PlacedGrenades, PickAndRead) {
  FosWriter w;
  w.change_form(4, 0x10, 0x01, Bytes{0x00, '|', 0x2A, 0, 0, 0, '|'});
  w.change_form(4, 0x11, 0x10, Bytes{});             // no bit of 0x0F
  w.change_form(4, FosRef::created(0x10), 0x01, Bytes{0x00, '|', 0x2A, 0, 0, 0, '|'});
  w.change_form(4, 0x12, 0x02 | 0x01, testing::fos_move_block(0x02, FosRef::form(0xCE11), POS).u8s(0).u32s(7).data());
  w.change_form(4, 0x13, 0x02, testing::fos_move_block(0x02, FosRef::bad(), POS).data());
  // The byte and its '|' are there but the form flags are not, so four bytes are missed at offset
  // 2.
  w.change_form(4, 0x14, 0x01, Bytes{0x00, '|'});
  const auto items = read_pgre_changes(w.read_back());
  // Six forms are written and two are passed over. The two that do not read stay in the list as
  // errors, in file order.
  ASSERT_EQ(items.size(), 4u);
  ASSERT_TRUE(items[0]);
  EXPECT_EQ(items[0]->form_id, 0x10u);
  EXPECT_EQ(items[0]->form_flags, 42u);
  // Without a move flag the block is the default one: no place and no changed cell.
  EXPECT_EQ(items[0]->move, MoveBlock{});
  EXPECT_EQ(items[0]->change_type, 4);
  ASSERT_TRUE(items[1]);
  EXPECT_EQ(items[1]->form_flags, 7u);
  ASSERT_TRUE(items[1]->move.place);
  EXPECT_EQ(items[1]->move.place->position, (std::array<float, 3>{1, 2, 3}));
  // These errors carry only the prefix pgre and no form ID, unlike those of placements and map
  // markers, so only the position in the list tells which form failed.
  EXPECT_EQ(items[2].error().message, "pgre: reference of unknown kind 3");
  EXPECT_EQ(items[3].error().message, "pgre: 4 bytes past the end at 2");
}

}  // namespace
}  // namespace ziz::save
