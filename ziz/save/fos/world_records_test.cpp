/*
 * Builds small saves in memory and checks what the readers of created references, leveled lists,
 * encounter zones, factions, talking activators, containers, cells and quests make of them. A test
 * queues change forms (type, form, change flags, body) on a FosWriter, reads the result back and
 * runs the reader over it. errors_of gives one text per returned item, "<ok>" or the message, so
 * one list checks both the verdicts and, by its length, which forms were picked. A skipped form
 * adds no item, so the indexes used afterwards count picked forms only. Builder calls with a
 * trailing s (u8s, refs, vsvals) put a '|' separator after the value; those without it write the
 * bare bytes.
 */
#include "ziz/save/fos/world_records.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "testing/fos_writer.hpp"

namespace ziz::save {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::errors_of;
using testing::FosBody;
using testing::FosRef;
using testing::FosWriter;

using Errors = std::vector<std::string>;

// The leading part of a created reference: a three-byte cell reference, three position and three
// rotation floats, one byte, then the base reference. Only the base is followed by a separator, so
// the floats start at offset 3.
FosBody created_header(FosRef cell, FosRef base, std::array<float, 6> pos_rot = {1, 2, 3, 4, 5, 6}) {
  FosBody b;
  b.ref(cell);
  for (float f : pos_rot) b.f32(f);
  return b.u8(0).refs(base);
}

TEST(CreatedRefs, HeaderAndFiniteChecks) {
  FosWriter w;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The extra byte 7 after the header is no error for this reader.
  w.change_form(0, FosRef::created(1), 0, created_header(FosRef::form(0xCE11), FosRef::form(0xB45E)).u8(7).data());
  // A null cell leaves location empty and a bad base reference leaves base empty; the item itself
  // still reads as good.
  w.change_form(0, FosRef::created(2), 0x20, created_header(FosRef::null(), FosRef::bad()).data());
  // One NaN among the six floats refuses the whole reference.
  w.change_form(0, FosRef::created(3), 0, created_header(FosRef::form(1), FosRef::form(2), {1, 2, nan, 0, 0, 0}).data());
  // Three bytes hold just the cell reference, so the first float asks for four bytes at offset 3,
  // where the body ends.
  w.change_form(0, FosRef::created(4), 0, Bytes{0x40, 0, 1});
  w.change_form(0, 0x10, 0x2, created_header(FosRef::form(1), FosRef::form(2)).data());  // a plugin reference
  const auto items = read_created_refs(w.read_back());
  EXPECT_EQ(errors_of(items), (Errors{"<ok>", "<ok>", "created ref: non-finite position or rotation in created ref",
                                      "created ref: 4 bytes past the end at 3"}));
  EXPECT_EQ(items[0]->form_id, 0xFF000001u);
  EXPECT_EQ(items[0]->base, 0xB45Eu);
  // Stops the test here when there is no location, because the next lines dereference it.
  ASSERT_TRUE(items[0]->location);
  EXPECT_EQ(items[0]->location->cell, 0xCE11u);
  EXPECT_EQ(items[0]->location->position, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(items[0]->location->rotation, (std::array<float, 3>{4, 5, 6}));
  EXPECT_FALSE(items[1]->location);
  EXPECT_FALSE(items[1]->base);
}

TEST(LeveledLists, Entries) {
  FosWriter w;
  w.change_form(40, 0x60, 0x80000000,
                FosBody().vsvals(2).refs(FosRef::form(0xA)).u16s(1).u16s(2).f32s(0.5f)
                    .refs(FosRef::null()).u16s(3).u16s(4).f32s(1).data());
  // Without flag 0x80000000 the list is not picked, so its meaningless body is never reported.
  w.change_form(40, 0x61, 0x1, Bytes{0xFF});
  // A count of zero is valid; the one byte after it is what fails.
  w.change_form(40, 0x62, 0x80000000, FosBody().vsvals(0).u8(1).data());
  // The count takes four bytes and its separator one, so the first entry's reference fails at
  // offset 5. The error has to come from the missing entry, before memory is set aside for a
  // billion of them.
  w.change_form(40, 0x63, 0x80000000, FosBody().vsval_width(0x3FFFFFFF, 2).sep().data());  // a huge count
  const auto items = read_leveled_lists(w.read_back());
  EXPECT_EQ(errors_of(items), (Errors{"<ok>", "leveled list: bytes left after leveled list entries",
                                      "leveled list: 3 bytes past the end at 5"}));
  ASSERT_EQ(items[0]->entries.size(), 2u);
  EXPECT_EQ(items[0]->entries[0].form, 0xAu);
  EXPECT_EQ(items[0]->entries[0].value_a, 1);
  EXPECT_EQ(items[0]->entries[0].value_b, 2);
  EXPECT_EQ(items[0]->entries[0].condition, 0.5f);
  EXPECT_EQ(items[0]->entries[1].form, std::nullopt);
}

TEST(EncounterZones, FlagsAndTrailingBytes) {
  FosWriter w;
  // Four words share one separator at the end; zone_level is the fourth, 17.
  const FosBody level = FosBody().u32(1).u32(2).u32(3).u32(17).sep();
  w.change_form(32, 0x70, 0x80000000, level.data());
  w.change_form(32, 0x71, 0x80000000, FosBody().body(level).u8(0).data());
  w.change_form(32, 0x72, 0x2, FosBody().u8s(3).data());
  w.change_form(32, 0x73, 0x4, Bytes{0xFF});  // not picked
  const auto items = read_encounter_zones(w.read_back());
  EXPECT_EQ(errors_of(items), (Errors{"<ok>", "encounter zone: bytes left after encounter zone", "<ok>"}));
  EXPECT_EQ(items[0]->zone_level, 17u);
  EXPECT_EQ(items[0]->zone_flag, std::nullopt);
  // With flag 0x2 alone there is no level block, so zone_level keeps 0, and the stored byte 3
  // reads as true because it is not zero.
  EXPECT_EQ(items[2]->zone_level, 0u);
  EXPECT_EQ(items[2]->zone_flag, true);
}

TEST(Factions, RelationsFlagsAndSelection) {
  FosWriter w;
  // Three flags at once: one relation (faction, modifier 10, reaction 2) comes first, then the
  // faction flags 0x40, then two more words that must be consumed for the body to end cleanly.
  w.change_form(34, 0x80, 0x80000006,
                FosBody().vsvals(1).refs(FosRef::form(0xFAC)).u32s(10).u32s(2).u32s(0x40).u32s(0).u32s(0).data());
  // The body would be valid for flag 0x2, so it is flag 0x1 that keeps this form out.
  w.change_form(34, 0x81, 0x1 | 0x2, FosBody().u32s(0).data());  // flag 0x1: not picked
  w.change_form(34, 0x82, 0, Bytes{});                             // no flags: not picked
  w.change_form(34, 0x83, 0x2, FosBody().u32s(1).u8(9).data());
  const auto items = read_factions(w.read_back());
  EXPECT_EQ(errors_of(items), (Errors{"<ok>", "faction: bytes left after the faction record"}));
  ASSERT_EQ(items[0]->relations.size(), 1u);
  EXPECT_EQ(items[0]->relations[0].faction, 0xFACu);
  EXPECT_EQ(items[0]->relations[0].modifier, 10u);
  EXPECT_EQ(items[0]->relations[0].reaction, 2u);
  EXPECT_EQ(items[0]->faction_flags, 0x40u);
}

TEST(TalkingActivators, NameAndActor) {
  FosWriter w;
  // The word 5 that comes before the name is read past and not checked here.
  w.change_form(13, 0x90, 0x1 | 0x4 | 0x800000, FosBody().u32s(5).string("Radio").refs(FosRef::form(0xAC)).data());
  w.change_form(13, 0x91, 0x800000, FosBody().refs(FosRef::bad()).data());
  w.change_form(13, 0x92, 0x2, Bytes{});                                   // flag 0x2: not picked
  w.change_form(13, FosRef::created(1), 0x4, FosBody().string("x").data());  // created: not picked
  w.change_form(13, 0x93, 0x4, FosBody().string("").u8(0).data());
  const auto items = read_talking_activators(w.read_back());
  EXPECT_EQ(errors_of(items), (Errors{"<ok>", "<ok>", "talking activator: bytes left after talking activator"}));
  EXPECT_EQ(items[0]->name, "Radio");
  EXPECT_EQ(items[0]->actor, ExtraRef::of(0xAC));
  EXPECT_EQ(items[1]->name, std::nullopt);
  // A stored reference that names no form gives no_form(), which is distinct from a field that was
  // not stored.
  EXPECT_EQ(items[1]->actor, ExtraRef::no_form());
}

TEST(Containers, SelectionAndTrailingBytes) {
  FosWriter w;
  const FosBody inv = testing::fos_inventory({{FosRef::form(0xF00D), 4, {}}});
  w.change_form(0, 0xA0, 0x20, inv.data());
  // Two bytes after the inventory are accepted here with flag 0x10000000 set; the next form has
  // three, without that flag, and is refused.
  w.change_form(0, 0xA1, 0x20 | 0x10000000, FosBody().body(inv).u8(1).u8(2).data());
  w.change_form(0, 0xA2, 0x20, FosBody().body(inv).u8(1).u8(2).u8(3).data());
  w.change_form(0, FosRef::created(5), 0x20, inv.data());  // a created reference
  w.change_form(0, 0xA3, 0x20 | 0x2, inv.data());          // a moved reference: not a container here
  // Flag 0x8000000 also selects a container without 0x20: the form is picked and then refused at
  // its first byte, 0x03, which is no valid count.
  w.change_form(0, 0xA4, 0x8000000, FosBody().u8(0x03).data());
  const FosSave save = w.read_back();
  const auto items = read_containers(save);
  EXPECT_EQ(errors_of(items), (Errors{"<ok>", "<ok>", "container: 3 bytes left after container inventory",
                                      "container: bad vsval at 0"}));
  ASSERT_EQ(items[0]->inventory.size(), 1u);
  EXPECT_EQ(items[0]->inventory[0].item, 0xF00Du);
  EXPECT_EQ(items[0]->inventory[0].count, 4);
  // The created reference that read_containers skipped is still picked by read_created_refs. Only
  // the number of items is checked, since its body is an inventory and not a created header.
  EXPECT_EQ(read_created_refs(save).size(), 1u);
}

TEST(Cells, FieldsOwnerAndFog) {
  FosWriter w;
  w.change_form(7, 0xB0, 0x40000000 | 0x20000000 | 0x2 | 0x8,
                FosBody().u32(0xDEAD).u32s(12).u8s(1).refs(FosRef::form(0x0A)).data());
  // Fog takes nine bytes when an owner follows, so the owner's reference starts at offset 9.
  w.change_form(7, 0xB1, 0x80000000 | 0x8, FosBody().fill(9, 0xEE).refs(FosRef::form(0x0B)).data());
  w.change_form(7, 0xB2, 0x80000000 | 0x8, Bytes{1, 2, 3});
  w.change_form(7, 0xB3, 0x8, FosBody().refs(FosRef::null()).u8(0).data());
  // The length is right, 9 + 3 + 1 bytes, but the last one is 0 where the separator belongs, at
  // offset 12.
  w.change_form(7, 0xB4, 0x80000000 | 0x8, FosBody().fill(9, 0xEE).ref(FosRef::form(0x0B)).u8(0).data());
  w.change_form(7, 0xB5, 0x80000000, FosBody().fill(20).data());  // fog data is not checked
  w.change_form(7, 0xB6, 0x4, Bytes{});                           // bit 2: not picked
  const auto items = read_cells(w.read_back());
  EXPECT_EQ(errors_of(items), (Errors{"<ok>", "<ok>", "cell: cell bit 3 owner truncated after fog",
                                      "cell: 1 bytes left after cell", "cell: expected | at 12, found 0x00", "<ok>"}));
  EXPECT_EQ(items[0]->detach_value, 12u);
  EXPECT_EQ(items[0]->public_flags, 1);
  EXPECT_EQ(items[0]->owner, ExtraRef::of(0x0A));
  EXPECT_FALSE(items[0]->has_fog);
  EXPECT_EQ(items[1]->owner, ExtraRef::of(0x0B));
  EXPECT_TRUE(items[1]->has_fog);
  EXPECT_TRUE(items[5]->owner.is_absent());
}

TEST(Quests, AllBlocks) {
  FosWriter w;
  // Stage 10 has two entries of two bytes each; the second byte of the last entry is 1, and four
  // more bytes and a separator follow it. The entries are read past: the result keeps only the
  // stage number and whether it is done.
  const FosBody stages = FosBody()
                             .vsvals(2)
                             .u8s(10).u8s(1).vsvals(2).u8s(0).u8s(0).u8s(0).u8s(1).fill(4).sep()
                             .u8s(20).u8s(0).vsvals(0);
  FosBody vars;
  vars.vsvals(2);
  testing::fos_script_var(vars, {1, false, 2.5, {}});
  testing::fos_script_var(vars, {2, true, 0, FosRef::form(0x99)});
  // The two zero counts after the variables are lists that have to be empty; the pair 7, 8 follows
  // them.
  w.change_form(9, 0x12AB, 0x2 | 0x4 | 0x80000000 | 0x40000000 | 0x20000000,
                FosBody().u8s(3).f32s(0.5f).body(stages).body(vars).vsvals(0).vsvals(0)
                    .vsvals(1).u32s(7).u32s(8).data());
  // No variables, an empty first list, then a second list with a count of 1, which is refused.
  w.change_form(9, 0x12AC, 0x40000000, FosBody().vsvals(0).vsvals(0).vsvals(1).data());
  w.change_form(9, 0x12AD, 0x2, FosBody().u8s(1).u8(0).u8(0).data());
  w.change_form(9, 0x12AE, 0, Bytes{});  // every quest is read
  const auto items = read_quests(w.read_back());
  EXPECT_EQ(errors_of(items), (Errors{"<ok>", "quest 000012AC: a non-empty list after the variables",
                                      "quest 000012AD: 2 bytes left over", "<ok>"}));
  const QuestChange& q = *items[0];
  EXPECT_EQ(q.form_id, 0x12ABu);
  EXPECT_EQ(q.quest_flags, 3);
  EXPECT_EQ(q.delay, 0.5f);
  EXPECT_EQ(q.stages, (std::vector<QuestStage>{{10, true}, {20, false}}));
  EXPECT_EQ(q.variables, (std::vector<ScriptVar>{{1, ScriptVarValue::of_number(2.5)},
                                                 {2, ScriptVarValue::of_ref(0x99)}}));
  EXPECT_EQ(q.word_pairs, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{7, 8}}));
}

}  // namespace
}  // namespace ziz::save
