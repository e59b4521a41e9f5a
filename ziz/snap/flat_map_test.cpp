#include "ziz/snap/flat_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "testing/snap_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::SnapWriter;
using Map = FlatMap<int, std::string>;

std::vector<std::pair<int, std::string>> entries(const Map& m) { return {m.begin(), m.end()}; }

template <class M>
std::vector<std::pair<int, std::string>> entries_of(const M& m) {
  return {m.begin(), m.end()};
}

// What a file's entries make: the same as inserting each over the last.
TEST(FlatMap, EntriesInFileOrderSettleAsMapInsertionWould) {
  const std::vector<std::vector<int>> orders = {
      {},
      {1, 2, 3},
      {3, 2, 1},
      {5, 5, 5},
      {2, 7, 2, 1, 7, 7, 0},
      {1, 2, 2, 3},  // sorted but not strictly: the repeat still settles
  };
  for (const auto& keys : orders) {
    Map::container_type items;
    std::map<int, std::string> want;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      items.emplace_back(keys[i], std::to_string(i));
      want.insert_or_assign(keys[i], std::to_string(i));
    }
    EXPECT_EQ(entries(Map::from_entries(items)), entries_of(want)) << ::testing::PrintToString(keys);
  }
}

// Inserts, lookups and erasures against `std::map` over random keys.
TEST(FlatMap, BehavesAsAnOrderedMap) {
  std::mt19937 rng(7);
  Map flat;
  std::map<int, std::string> map;
  for (int step = 0; step < 3000; ++step) {
    const int k = static_cast<int>(rng() % 200);
    const std::string v = std::to_string(step);
    switch (rng() % 5) {
      case 0:
        EXPECT_EQ(flat.emplace(k, v).second, map.emplace(k, v).second);
        break;
      case 1:
        flat[k] += v;
        map[k] += v;
        break;
      case 2:
        EXPECT_EQ(flat.insert_or_assign(k, v).second, map.insert_or_assign(k, v).second);
        break;
      case 3:
        EXPECT_EQ(flat.erase(k), map.erase(k));
        break;
      default: {
        const auto f = flat.find(k);
        const auto m = map.find(k);
        ASSERT_EQ(f == flat.end(), m == map.end()) << k;
        if (m != map.end()) { EXPECT_EQ(f->second, m->second); }
        EXPECT_EQ(flat.contains(k), map.contains(k));
        const auto fl = flat.lower_bound(k), fu = flat.upper_bound(k);
        const auto ml = map.lower_bound(k), mu = map.upper_bound(k);
        EXPECT_EQ(fl == flat.end() ? -1 : fl->first, ml == map.end() ? -1 : ml->first);
        EXPECT_EQ(fu == flat.end() ? -1 : fu->first, mu == map.end() ? -1 : mu->first);
      }
    }
  }
  EXPECT_EQ(entries(flat), entries_of(map));
  EXPECT_THROW((void)flat.at(1000), std::out_of_range);
}

// A table read in place is reserved from its count as far as the bytes left
// can hold such entries: a count of four billion on a few bytes reserves no
// more than those bytes allow and ends at the end of the data; a true count
// reads its entries.
TEST(FlatMap, ATableReadInPlaceIsReservedNoFurtherThanItsBytes) {
  const auto read_table = [](const Bytes& body) {
    MemorySource src(body);
    SnapReader r(src);
    return read_flat_map_in_place<std::uint32_t, std::uint16_t>(
        r, 2, [](SnapReader& rr) -> Result<std::uint32_t> { return ZIZ_TRY(read_u8(rr)); },
        [](SnapReader& rr, std::uint16_t& v) -> Result<void> {
          v = ZIZ_TRY(read_u16(rr));
          return {};
        });
  };
  const auto table_of = [](std::uint64_t claimed, std::uint32_t stored) {
    SnapWriter w;
    w.count(claimed);
    for (std::uint32_t i = 0; i < stored; ++i) w.u8(static_cast<std::uint8_t>(i)).u16(static_cast<std::uint16_t>(i * 7));
    return w.take();
  };

  const auto whole = read_table(table_of(200, 200));
  ASSERT_TRUE(whole) << whole.error().message;
  EXPECT_EQ(whole->size(), 200u);
  EXPECT_EQ(whole->at(199), 199 * 7);

  EXPECT_FALSE(read_table(table_of(4'000'000'000u, 10)));
}

}  // namespace
}  // namespace ziz::snap
