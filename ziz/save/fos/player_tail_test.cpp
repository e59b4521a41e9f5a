/*
 * Builds byte strings with the testing writer and checks that each scanner finds its block in
 * them, or gives an empty result when the shape is spoiled. The scanners return plain values and
 * optionals, so a rejected candidate shows up as an empty list or no value and not as an error.
 * Most tests run a table of named cases against one or two scanners, then add bodies that need
 * more building. One pair depends on order: the end that find_teammate_perks returns is what
 * find_active_effects must be given.
 */
#include "ziz/save/fos/player_tail.hpp"

#include <bit>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "testing/fos_writer.hpp"

namespace ziz::save {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::FosAv;
using testing::FosBody;
using testing::FosRef;

using Ranked = std::vector<std::pair<FosRef, std::uint8_t>>;

// The one entry is what FosRef::index(1) resolves to, so index references count from 1.
// FosRef::form(0xA1) carries its value itself and needs no entry here.
FosSave save_with_forms() {
  FosSave save;
  save.form_ids = {0x01000AAA};
  return save;
}

// Each case runs through two scanners: find_av_entry_list is told where the list ends, while
// find_base_av_overrides has to find the marker first. Both must agree on the entries.
TEST(AvEntryList, FindsTheLongestListEndingAtTheMarker) {
  // Stored little-endian, the float is 00 00 7C 08 and its field's own '|' follows. The 08 reads
  // as a one-byte count, 8 >> 2 = 2, with the 7C before it as the separator a count needs. Exactly
  // two entries follow, so a count of 2 fits as well as the true count of 3.
  const float both_ways = std::bit_cast<float>(0x087C0000u);  // its last two bytes read as count 2, '|'
  struct Case {
    const char* name;
    FosBody before;  // the bytes before the marker
    std::vector<AvEntry> expected;
    std::optional<std::size_t> count_start;
  };
  // A count is accepted at offset 0 or after a '|'. That is why the u32s(9) cases expect offset 5,
  // four bytes and their separator, and why u32(9) without one finds nothing.
  const Case cases[] = {
      {"a list at offset 0", testing::fos_av_list({{3, 1.5f}, {7, -2}}), {{3, 1.5f}, {7, -2}}, 0},
      {"a list after a field", FosBody().u32s(9).body(testing::fos_av_list({{76, 4}})), {{76, 4}}, 5},
      {"the longer of two readings wins",
       FosBody().u32s(9).body(testing::fos_av_list({{1, both_ways}, {2, 1}, {3, 1}})),
       {{1, both_ways}, {2, 1}, {3, 1}}, 5},
      {"index 77", FosBody().u32s(9).body(testing::fos_av_list({{77, 1}})), {}, {}},
      {"an index twice", FosBody().u32s(9).body(testing::fos_av_list({{4, 1}, {4, 2}})), {}, {}},
      {"an infinite value",
       FosBody().u32s(9).body(testing::fos_av_list({{4, std::numeric_limits<float>::infinity()}})), {}, {}},
      {"no '|' before the count", FosBody().u32(9).body(testing::fos_av_list({{4, 1}})), {}, {}},
      {"the marker at offset 0", FosBody(), {}, {}},
  };
  for (const auto& c : cases) {
    // The marker goes onto a copy, so c.before.size() remains the offset where the list ends and
    // the marker starts.
    FosBody body = c.before;
    body.bytes(testing::fos_av_marker());
    const auto list = find_av_entry_list(body.data(), c.before.size());
    if (c.count_start) {
      ASSERT_TRUE(list) << c.name;
      EXPECT_EQ(list->entries, c.expected) << c.name;
      EXPECT_EQ(list->count_start, *c.count_start) << c.name;
    } else {
      EXPECT_FALSE(list) << c.name;
    }
    EXPECT_EQ(find_base_av_overrides(body.data()), c.expected) << c.name;
  }

  // 64 entries need the two-byte count; the first marker is the one that counts.
  std::vector<FosAv> many;
  // A one-byte count holds at most 63, so 64 is the smallest list that needs two bytes. The
  // indices must differ, since an index that appears twice rejects the list.
  for (std::uint8_t i = 0; i < 64; ++i) many.push_back({i, 1});
  FosBody two = FosBody().u32s(9).body(testing::fos_av_list(many)).bytes(testing::fos_av_marker());
  two.body(testing::fos_av_list({{1, 1}})).bytes(testing::fos_av_marker());
  EXPECT_EQ(find_base_av_overrides(two.data()).size(), 64u);
  // 64 is written as 64 << 2 | 1 = 0x0101, bytes 01 01, and with its '|' it ends at 3, so it
  // starts at 0. A count of 65 would need the bytes 05 01, so the same position gives nothing.
  EXPECT_EQ(vsval_count_before(FosBody().vsvals(64).data(), 3, 64), 0u);
  EXPECT_EQ(vsval_count_before(FosBody().vsvals(64).data(), 3, 65), std::nullopt);
}

// Bytes after the fields don't matter, but the fields themselves must be whole: one byte missing
// at their end, or another value at offset 1 where a '|' belongs, loses the magazine. A first
// argument of 0xFFFFFFFF also gives no value, even though 24 is still there.
TEST(WeaponMagazine, ReadsTheLastOfTheLeadingFields) {
  EXPECT_EQ(find_weapon_magazine(testing::fos_magazine_fields(0, 24).bytes(Bytes{9, 9}).data()), 24u);
  EXPECT_EQ(find_weapon_magazine(testing::fos_magazine_fields(0xFFFFFFFF, 24).data()), std::nullopt);
  Bytes short_tail = testing::fos_magazine_fields(0, 24).take();
  short_tail.pop_back();
  EXPECT_EQ(find_weapon_magazine(short_tail), std::nullopt);
  Bytes no_separator = testing::fos_magazine_fields(0, 24).take();
  no_separator[1] = 0;
  EXPECT_EQ(find_weapon_magazine(no_separator), std::nullopt);
}

TEST(NotesAndPowerArmor, FoundAfterTheLastDeadDeadMarker) {
  FosSave save = save_with_forms();
  const FosRef a = FosRef::form(0xA1), b = FosRef::index(1);
  // The filler is 0x01, which is never a '|', so the padding cannot supply a separator to a false
  // match. Leaving out the marker keeps the block itself intact, which shows that both scanners
  // depend on the marker.
  const auto tail = [](std::initializer_list<FosBody> blocks, bool marker = true) {
    FosBody t;
    t.fill(30, 1);
    if (marker) t.bytes(testing::fos_deaddead());
    for (const auto& block : blocks) t.body(block);
    return t.fill(10, 1).take();
  };
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<std::uint32_t> notes;
    std::optional<bool> power_armor;
  };
  // The two scanners judge the same block separately. A flag of 2 loses the flag but keeps the
  // notes, and a null note loses the notes but keeps the flag. With two matching blocks the notes
  // come from the first one alone, while the flag is given up as ambiguous.
  const Case cases[] = {
      {"notes in order, each once", tail({testing::fos_notes_block(1, {a, b, a})}), {0xA1, 0x01000AAA}, true},
      {"flag 0", tail({testing::fos_notes_block(0, {a})}), {0xA1}, false},
      {"flag 2 is no value", tail({testing::fos_notes_block(2, {a})}), {0xA1}, std::nullopt},
      {"a null note rejects the candidate", tail({testing::fos_notes_block(1, {a, FosRef::null()})}), {}, true},
      {"two matches", tail({testing::fos_notes_block(1, {a}), testing::fos_notes_block(1, {b})}), {0xA1},
       std::nullopt},
      {"no marker", tail({testing::fos_notes_block(1, {a})}, false), {}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_notes(save, c.bytes), c.notes) << c.name;
    EXPECT_EQ(find_power_armor_flag(save, c.bytes), c.power_armor) << c.name;
  }

  // A reference slot that does not resolve spoils the power-armor shape.
  Bytes bad_slot = tail({testing::fos_notes_block(1, {a})});
  // 30 filler bytes, 5 marker bytes and 60 more put q at 95, so the byte changed below is at 103,
  // the first byte of a reference slot.
  const std::size_t q = 30 + 5 + 60;
  // The top two bits of a RefId's first byte are its kind: 0xC0 >> 6 = 3, a kind that does not
  // resolve.
  bad_slot[q + 8] = 0xC0;
  EXPECT_EQ(find_power_armor_flag(save, bad_slot), std::nullopt);

  // The other closing: one byte, a counted triple list, two bytes and five words.
  FosBody other = FosBody().fill(30, 1).bytes(testing::fos_deaddead()).sep().u32s(1);
  for (int i = 0; i < 6; ++i) other.u8s(1);
  for (int i = 0; i < 7; ++i) other.u32s(1);
  other.u8s(1).u32s(1);
  // Null references are fine in these slots; it is only in the note list that a null rejects the
  // candidate.
  for (int i = 0; i < 11; ++i) other.refs(FosRef::null());
  // The second count, 1, is that of the note list and covers the single reference a. The counts
  // and bytes after it belong to the shape that must hold before the note is accepted.
  other.vsvals(0).vsvals(1).refs(a).vsvals(0).vsvals(1).fill(3).sep().u8s(0).u8s(0).vsvals(0);
  other.u8s(0).vsvals(1).u32s(0).u32s(0).u16s(0).u8s(0).u8s(0);
  for (int i = 0; i < 5; ++i) other.u32s(0);
  EXPECT_EQ(find_notes(save, other.data()), std::vector<std::uint32_t>{0xA1});
}

TEST(Perks, FoundBeforeTheEmptyMarker) {
  FosSave save = save_with_forms();
  const FosRef a = FosRef::form(0xA1), b = FosRef::index(1);
  // The 70 filler bytes are part of the test: the same block with only 50 bytes after it is
  // rejected as too close to the end.
  const auto tail = [](const FosBody& block) {
    return FosBody().fill(20, 1).bytes(testing::fos_deaddead()).body(block).fill(70, 1).take();
  };
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<RankedForm> expected;
  };
  // Between the list and the closing: a counted run of 13-byte entries.
  FosBody with_entries = FosBody().u8s(1).u8s(1).u8s(1).body(testing::fos_ranked_list({{a, 2}}));
  // The run's single entry is 4 + 1 + 4 + 1 + 2 + 1 = 13 bytes, separators included. Two zero
  // bytes and the five zero words of the loop below then close the block.
  with_entries.u8s(0).vsvals(1).fill(4, 1).sep().fill(4, 1).sep().fill(2, 1).sep().u8s(0).u8s(0);
  for (int i = 0; i < 5; ++i) with_entries.u32s(0);
  // Ranks 1 and 20 are accepted and 0 and 21 are not, which fixes the range at both ends. One bad
  // rank or missing form empties the whole result.
  const Case cases[] = {
      {"two perks", tail(testing::fos_perk_block({{a, 1}, {b, 20}})), {{0xA1, 1}, {0x01000AAA, 20}}},
      {"rank 0", tail(testing::fos_perk_block({{a, 0}})), {}},
      {"rank 21", tail(testing::fos_perk_block({{a, 21}})), {}},
      {"a perk without a form", tail(testing::fos_perk_block({{FosRef::null(), 1}})), {}},
      {"after a run of 13-byte entries", tail(with_entries), {{0xA1, 2}}},
      {"too close to the end", FosBody().bytes(testing::fos_deaddead()).body(testing::fos_perk_block({{a, 1}}))
                                   .fill(50, 1).take(), {}},
      {"shorter than 85 bytes", testing::fos_perk_block({{a, 1}}).fill(30, 1).take(), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(find_perks(save, c.bytes), c.expected) << c.name;

  // A later marker whose list does not read gives way to an earlier one.
  const Bytes two = FosBody()
                        .fill(20, 1)
                        .bytes(testing::fos_deaddead())
                        .body(testing::fos_perk_block({{a, 3}}))
                        .body(testing::fos_perk_block({{a, 30}}))
                        .fill(70, 1)
                        .take();
  // Rank 30 is out of range, so the later block fails and the search goes back to the block with
  // rank 3. The failed block adds nothing to the result.
  EXPECT_EQ(find_perks(save, two), (std::vector<RankedForm>{{0xA1, 3}}));
}

TEST(TeammatePerksAndActiveEffects, EffectsEndWhereTheTeammatePerksBegin) {
  FosSave save = save_with_forms();
  const FosRef a = FosRef::form(0xA1);
  // The bad reference comes back as an empty ref_3 and does not reject the effect, unlike a perk
  // without a form.
  const testing::FosActiveEffect fire{a, 2, 1.5f, 10, 30, FosRef::index(1), FosRef::bad(), 46};
  const testing::FosActiveEffect long_block{FosRef::null(), 0, 0, 0, 0, FosRef::null(), FosRef::null(), 60};
  const ActiveEffect fire_read{0xA1, 2, 1.5f, 10, 30, 0x01000AAA, std::nullopt};
  const ActiveEffect long_read{};

  FosBody with_perks = FosBody().fill(16, 1).body(testing::fos_active_effects({fire, long_block}));
  // Taken before the perk block is added, so it is the offset at which the effects stop and which
  // find_teammate_perks has to work out from the back of the tail.
  const std::size_t effects_end = with_perks.size();
  with_perks.body(testing::fos_teammate_perk_block({{a, 4}}));
  const auto perks = find_teammate_perks(save, with_perks.data());
  ASSERT_TRUE(perks);
  EXPECT_EQ(perks->end, effects_end);
  EXPECT_EQ(perks->perks, (std::vector<RankedForm>{{0xA1, 4}}));
  EXPECT_EQ(find_active_effects(save, with_perks.data(), perks->end), (std::vector<ActiveEffect>{fire_read, long_read}));

  // No teammate perks: the short form ends the effects 71 bytes from the end.
  FosBody empty = FosBody().fill(16, 1).body(testing::fos_active_effects({fire}));
  const std::size_t empty_end = empty.size();
  empty.body(testing::fos_teammate_perk_block({}));
  const auto none = find_teammate_perks(save, empty.data());
  // An empty perk list is still a match: the result has a value, and its end is needed to find the
  // effects. No value at all means that the closing was not recognised.
  ASSERT_TRUE(none);
  EXPECT_EQ(none->end, empty_end);
  EXPECT_EQ(none->end, empty.size() - 71);
  EXPECT_TRUE(none->perks.empty());
  EXPECT_EQ(find_active_effects(save, empty.data(), none->end).size(), 1u);

  // The list must end exactly at the end given.
  EXPECT_TRUE(find_active_effects(save, empty.data(), empty_end - 1).empty());
  EXPECT_TRUE(find_active_effects(save, empty.data(), empty_end + 1).empty());
  EXPECT_TRUE(find_active_effects(save, empty.data(), 1).empty());
  // An end outside the tail is allowed and gives an empty list, like an end that is one byte off.
  EXPECT_TRUE(find_active_effects(save, empty.data(), empty.size() + 1).empty());

  // Shapes that are not the teammate perks' closing.
  Bytes broken = with_perks.take();
  // One changed byte at the very end is enough to lose the closing, although the perks before it
  // are intact.
  broken[broken.size() - 1] = 0;
  EXPECT_FALSE(find_teammate_perks(save, broken));
  EXPECT_FALSE(find_teammate_perks(save, testing::fos_teammate_perk_block({{a, 0}}).data()));
  // A run of '|' passes a separator test at any distance, but 55 bytes are fewer than the 71 that
  // even the empty form takes.
  EXPECT_FALSE(find_teammate_perks(save, Bytes(55, '|')));
}

}  // namespace
}  // namespace ziz::save
