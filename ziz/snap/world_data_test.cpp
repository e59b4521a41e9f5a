#include "ziz/snap/world_data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>
#include <string>

#include "testing/chunked_source.hpp"
#include "testing/heap_in_use.hpp"
#include "testing/heap_noting_source.hpp"
#include "testing/platform.hpp"
#include "testing/snap_world_fixtures.hpp"
#include "testing/snap_world_writer.hpp"
#include "ziz/snap/placed_ref_table.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::SnapWriter;

template <class F>
auto read_all(const Bytes& bytes, F&& f, std::uint64_t* consumed = nullptr) {
  MemorySource src(bytes);
  SnapReader r(src);
  auto out = f(r);
  if (consumed != nullptr) *consumed = r.consumed();
  return out;
}

TEST(SnapPart2, FifteenZeroBytesAreAnEmptyPart) {
  std::uint64_t consumed = 0;
  auto got = read_all(Bytes(15, 0), read_snap_part2, &consumed);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(*got, WorldData{});
  EXPECT_EQ(consumed, 15u);
}

TEST(SnapPart2, EveryFamilyReadsBack) {
  for (const WorldData& d : {testing::full_world_data(), testing::synthetic_world_data(500, 40)}) {
    SnapWriter w;
    testing::write_snap_part2(w, d);
    std::uint64_t consumed = 0;
    auto got = read_all(w.data(), read_snap_part2, &consumed);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(*got, d);
    EXPECT_EQ(consumed, w.size());
  }
}

std::vector<std::uint32_t> ref_keys(const WorldData& d) {
  std::vector<std::uint32_t> keys;
  for (const auto& [k, v] : d.refs) keys.push_back(k);
  return keys;
}

TEST(SnapPart2, ReferencesAreOrderedByUnsignedKeyAndTheLaterWins) {
  PlacedRef a = testing::bare_placed_ref(), b = testing::bare_placed_ref();
  a.base = 111;
  b.base = 222;
  SnapWriter w;
  w.count(5);
  for (std::uint32_t key : {5u, 7u, 0xFFFFFFFFu, 2u}) testing::write_placed_ref(w.u32(key), a);
  testing::write_placed_ref(w.u32(7), b);
  for (int i = 0; i < 12; ++i) w.count(0);  // fields 2 to 12 and u64_13
  w.count(0).count(0);
  auto got = read_all(w.data(), read_snap_part2);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(ref_keys(*got), (std::vector<std::uint32_t>{2, 5, 7, 0xFFFFFFFF}));
  EXPECT_EQ(got->refs.at(7).base, 222u);
  EXPECT_EQ(got->placed_ref(5)->base, 111u);
  EXPECT_EQ(got->placed_ref(6), nullptr);
}

// The references are taken from the buffer in runs. An id a run does not
// take plainly (a long varint, one out of range) and a reference it leaves
// to the field-by-field reader are read there, and the run goes on after
// them: whole or a byte at a time, the table, or the refusal and the byte
// it comes at, are the same.
TEST(SnapPart2, ReferenceTableReadsAlikeInRunsAndByteByByte) {
  struct Case {
    const char* what;
    Bytes third_id;  // as stored
    const char* third_editor_id;
    const char* error;  // null: reads
  };
  const Case cases[] = {
      {"plain", SnapWriter().u32(3).take(), "Third", nullptr},
      {"six-byte id", {0x83, 0x80, 0x80, 0x80, 0x80, 0x00}, "Third", nullptr},
      {"id past u32", SnapWriter().varint(1ull << 32).take(), "Third", "out of range for u32"},
      {"editor id not UTF-8", SnapWriter().u32(3).take(), "\xC3\x28", "bad UTF-8"},
  };
  // Enough references after the third that, read whole, the table is
  // taken in runs, which stop at the third and go on after it.
  constexpr std::uint32_t REFS = 40;
  for (const Case& c : cases) {
    SnapWriter w;
    w.count(REFS);
    for (std::uint32_t id = 1; id <= REFS; ++id) {
      PlacedRef p = testing::bare_placed_ref();
      p.base = 10 * id;
      if (id == 3) {
        w.bytes(c.third_id);
        p.extras.edit().editor_id = std::string(c.third_editor_id);
      } else {
        w.u32(id);
      }
      testing::write_placed_ref(w, p);
    }
    for (int i = 0; i < 12; ++i) w.count(0);  // fields 2 to 12 and u64_13
    w.count(0).count(0);
    const auto run = [&](std::vector<std::size_t> chunks) {
      testing::ChunkedSource src(w.data(), std::move(chunks), true);
      SnapReader r(src);
      auto got = read_snap_part2(r);
      return std::pair(got ? ref_keys(*got) : std::vector<std::uint32_t>{},
                       std::pair(got ? std::string() : got.error().message, r.consumed()));
    };
    const auto whole = run({});
    EXPECT_EQ(whole, run({1})) << c.what;
    EXPECT_EQ(whole, run({7, 64})) << c.what;
    if (c.error != nullptr) {
      EXPECT_EQ(whole.second.first, c.error) << c.what;
    } else {
      std::vector<std::uint32_t> ids(REFS);
      std::iota(ids.begin(), ids.end(), 1u);
      EXPECT_EQ(whole.first, ids) << c.what;
      EXPECT_EQ(whole.second.second, w.size()) << c.what;
    }
  }
}

// A table several blocks long reads back whole, also from sources whose
// chunks end inside its entries: the runs that stop near the buffer's end
// go on once it is topped up, taking none twice and leaving none out.
TEST(SnapPart2, ReferenceTableReadsBackAcrossBlockEnds) {
  const WorldData world = testing::synthetic_world_data(4000, 200);
  SnapWriter w;
  testing::write_snap_part2(w, world);
  ASSERT_GT(w.size(), 4 * SnapReader::BLOCK);
  for (const std::vector<std::size_t>& chunks :
       {std::vector<std::size_t>{}, {SnapReader::BLOCK - 1}, {97, 4093}, {1}}) {
    testing::ChunkedSource src(w.data(), chunks, true);
    SnapReader r(src);
    auto got = read_snap_part2(r);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(*got, world) << chunks.size();
    EXPECT_EQ(r.consumed(), w.size());
  }
}

// The references' extras boxes are made in shared blocks as the table is
// read. A copy of the table, the table moved, and a reference moved out of
// it keep their extras once the world they were read into is gone, and the
// later of two entries of one id, with its extras, is the one kept.
TEST(SnapPart2, ReferenceExtrasOutliveTheWorldTheyWereReadInto) {
  const WorldData d = testing::synthetic_world_data(3000, 40);  // 210 boxes
  const auto [id, first] = *d.refs.begin();
  ASSERT_TRUE(first.extras->editor_id);
  SnapWriter w;
  testing::write_snap_part2(w, d);
  PlacedRefTable copy, moved;
  PlacedRef taken;
  {
    auto got = read_all(w.data(), read_snap_part2);
    ASSERT_TRUE(got) << got.error().message;
    copy = got->refs;
    taken = std::move(got->refs.at(id));
    moved = std::move(got->refs);
  }
  EXPECT_EQ(copy, d.refs);
  EXPECT_EQ(taken, first);
  EXPECT_FALSE(moved.at(id).extras.boxed());
  moved.at(id) = taken;
  EXPECT_EQ(moved, d.refs);
  copy = {};
  EXPECT_EQ(moved, d.refs);

  PlacedRef earlier = testing::bare_placed_ref(), later = testing::bare_placed_ref();
  earlier.extras.edit().editor_id = "Earlier";
  later.extras.edit().editor_id = "Later";
  SnapWriter twice;
  twice.count(3);
  testing::write_placed_ref(twice.u32(4), earlier);
  testing::write_placed_ref(twice.u32(4), later);
  testing::write_placed_ref(twice.u32(2), earlier);
  for (int i = 0; i < 12; ++i) twice.count(0);  // fields 2 to 12 and u64_13
  twice.count(0).count(0);
  auto got = read_all(twice.data(), read_snap_part2);
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_EQ(got->refs.size(), 2u);
  EXPECT_EQ(*got->refs.at(4).extras->editor_id, "Later");
  EXPECT_EQ(*got->refs.at(2).extras->editor_id, "Earlier");
}

TEST(SnapPart2, OrderedListMapsKeepStreamOrderInsideEachList) {
  SnapWriter w;
  w.count(3).u32(9).count(2).u32(3).u32(3).u32(4).count(0).u32(9).count(1).u32(1);
  auto lists = read_all(w.data(), read_u32_lists_map).value();
  EXPECT_EQ(lists, (U32ListsMap{{4, {}}, {9, {1}}}));
  SnapWriter p;
  p.count(1).u32(8).count(2).u32(2).f32(0.5f).u32(1).f32(-1.0f);
  EXPECT_EQ(read_all(p.data(), read_u32_pairs_map).value(),
            (U32PairsMap{{8, {{2, 0.5f}, {1, -1.0f}}}}));
}

TEST(SnapPart2, CellGrids) {
  SnapWriter w;
  w.count(3);
  w.u32(0xDA).count(2).i32(5).i32(5).u32(0x50).i32(9).i32(9).u32(0x90);
  w.u32(0x11).count(3).i32(0).i32(-5).u32(0xA).i32(-1).i32(0).u32(0xB).i32(0).i32(-5).u32(0xC);
  w.u32(0xDA).count(1).i32(1).i32(1).u32(0x11);  // the second grid replaces the whole first
  auto grids = read_all(w.data(), read_cell_grid).value();
  EXPECT_EQ(grids.at(0xDA), (CellGrid{{{1, 1}, 0x11}}));
  const CellGrid& g = grids.at(0x11);
  std::vector<std::pair<GridCoord, std::uint32_t>> order(g.begin(), g.end());
  EXPECT_EQ(order,
            (std::vector<std::pair<GridCoord, std::uint32_t>>{{{-1, 0}, 0xB}, {{0, -5}, 0xC}}));

  SnapWriter bad;
  bad.count(1).u32(0xDA).count(1).varint(4294967296ull);  // zigzag of 2,147,483,648
  EXPECT_EQ(read_all(bad.data(), read_cell_grid).error().message, "out of range for i32");
}

TEST(SnapPart2, GridCellOfPosition) {
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y;
    GridCoord cell;
  };
  const Case cases[] = {
      {-0.5f, 4096.0f, {-1, 1}},
      {0.0f, 4095.9f, {0, 0}},
      {-4096.0f, -4096.5f, {-1, -2}},
      {NaN, 1e30f, {0, std::numeric_limits<std::int32_t>::max()}},
      {-std::numeric_limits<float>::infinity(),
       8192.0f,
       {std::numeric_limits<std::int32_t>::min(), 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(grid_cell_of(c.x, c.y), c.cell) << c.x << "," << c.y;
}

TEST(SnapPart2, RangeErrorsComeAfterTheVarint) {
  SnapWriter w;
  w.count(1).u32(0x6000).varint(4294967296ull).u8(0x77);
  MemorySource src(w.data());
  SnapReader r(src);
  auto got = read_u32_u32_map(r);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message, "out of range for u32");
  EXPECT_EQ(r.consumed(), w.size() - 1);
}

// Keys of a map read a few entries ahead of filing them, repeated near and
// far from each other.
struct RepeatedKeys {
  const char* what;
  std::vector<std::uint32_t> keys;  // entry i has value i + 1
};
std::vector<RepeatedKeys> repeated_keys() {
  std::vector<std::uint32_t> many(100);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<std::uint32_t>(i * 7 % 13);
  return {
      {"none", {}},
      {"one key twice", {5, 5}},
      {"fewer than read ahead", {1, 2, 3, 1, 2}},
      {"apart by 15, 16 and 17", {9, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 9, 9, 20, 9, 21, 22}},
      {"a hundred over thirteen keys", many},
  };
}

// A map of form ids keeps the later value of a repeated key, and an error
// past the first entries is still the one reported, where it is.
TEST(SnapPart2, FormIdMapKeepsTheLaterOfRepeatedKeys) {
  for (const RepeatedKeys& c : repeated_keys()) {
    SnapWriter w;
    w.count(c.keys.size());
    U32Map want;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      w.u32(c.keys[i]).u32(static_cast<std::uint32_t>(i + 1));
      want.insert_or_assign(c.keys[i], static_cast<std::uint32_t>(i + 1));
    }
    auto got = read_all(w.data(), read_u32_u32_map);
    ASSERT_TRUE(got) << c.what << ": " << got.error().message;
    EXPECT_EQ(*got, want) << c.what;
    EXPECT_EQ(got->size(), want.size()) << c.what;
  }
  SnapWriter bad;
  bad.count(40);
  for (std::uint32_t i = 0; i < 20; ++i) bad.u32(i).u32(i);
  bad.u32(20).varint(4294967296ull).u8(0x77);
  MemorySource src(bad.data());
  SnapReader r(src);
  auto got = read_u32_u32_map(r);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message, "out of range for u32");
  EXPECT_EQ(r.consumed(), bad.size() - 1);
}

// The same of the editor ids, each read into a string that the one read
// sixteen entries later reuses, and kept in the map as it is filed: ids
// short and long, the empty one among them.
TEST(SnapPart2, EditorIdMapKeepsTheLaterOfRepeatedKeys) {
  const auto text = [](std::uint32_t k) {
    return k == 0 ? std::string() : std::string(k % 4 * 9, 'x') + "ref" + std::to_string(k);
  };
  for (const RepeatedKeys& c : repeated_keys()) {
    SnapWriter w;
    w.count(0).count(c.keys.size());
    TextU32Map want;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      w.string(text(c.keys[i])).u32(static_cast<std::uint32_t>(i + 1));
      want.insert_or_assign(text(c.keys[i]), static_cast<std::uint32_t>(i + 1));
    }
    for (int table = 2; table < 15; ++table) w.count(0);
    auto got = read_all(w.data(), read_snap_part2);
    ASSERT_TRUE(got) << c.what << ": " << got.error().message;
    EXPECT_EQ(got->ref_ids_by_name, want) << c.what;
    EXPECT_EQ(got->ref_ids_by_name.size(), want.size()) << c.what;
    for (const std::uint32_t k : c.keys) EXPECT_EQ(got->ref_ids_by_name.find(text(k))->second, want.find(text(k))->second);
  }
}

TEST(SnapPart2, LookupByEditorIdFoldsTheQuery) {
  const WorldData d = testing::full_world_data();
  ASSERT_NE(d.ref_id("VaultDoorREF"), nullptr);
  EXPECT_EQ(*d.ref_id("VaultDoorREF"), 0x6100u);
  EXPECT_EQ(d.ref_id("vaultdoor"), nullptr);
}

// A count that claims far more entries than the keys make, one key over and
// over or a part cut short: the reservation stays within its cap, and a
// table read whole keeps the room of its entries, not of the count.
TEST(SnapPart2, ATableKeepsTheRoomOfItsEntriesNotOfItsCount) {
  ZIZ_SKIP_ON_WINDOWS("the heap in use is read from the C library");
  struct Case {
    const char* what;
    int table;  // of the part's fifteen counts, the one that claims
    std::uint64_t claim;
    std::size_t repeats;  // entries of the empty editor id or form id 0, each with value 0
    std::size_t cut_key;  // else a key this long, then the part ends
  };
  for (const Case& c : {Case{"editor ids cut short", 1, std::uint64_t{1} << 40, 0, std::size_t{1} << 20},
                        Case{"editor ids of one key", 1, 100'000, 100'000, 0},
                        Case{"exterior cells of one key", 4, 100'000, 100'000, 0}}) {
    SCOPED_TRACE(c.what);
    SnapWriter w;
    for (int table = 0; table < 15; ++table) {
      if (table != c.table) {
        w.count(0);
        continue;
      }
      w.count(c.claim);
      for (std::size_t i = 0; i < c.repeats; ++i) w.u8(0).u32(0);
      if (c.cut_key > 0) {
        w.string(std::string(c.cut_key, 'x'));
        break;
      }
    }
    testing::HeapNotingSource src(w.data());
    const std::size_t before = testing::heap_in_use();
    const auto got = [&] {
      SnapReader r(src);
      return read_snap_part2(r);
    }();
    const std::size_t held = testing::heap_in_use() - before;  // the reader's buffer is gone
    EXPECT_LE(src.most() - before, PREALLOC_BYTES + 2 * SnapReader::BLOCK);
    ASSERT_EQ(bool(got), c.cut_key == 0);
    if (got) {
      EXPECT_LE(held, std::size_t{4096});
    }
  }
}

}  // namespace
}  // namespace ziz::snap
