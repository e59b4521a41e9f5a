#include "ziz/base/open_hash_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ziz {
namespace ZIZ_FILE_LOCAL {

// Hashers that crowd keys together: a few home slots for every key, one home
// on the last slot whose probe runs wrap, hashes that differ only above the
// 32 bits the index keeps, and hashes that share their home slot while
// their bits above it differ, so that a slot's own bits tell keys apart.
struct ThreeHomes {
  std::size_t operator()(std::uint32_t k) const noexcept { return k % 3; }
};
struct LastSlotHome {
  std::size_t operator()(std::uint32_t) const noexcept { return 0xFFFFFFFF; }
};
struct HighBitsOnly {
  std::size_t operator()(std::uint32_t k) const noexcept { return std::size_t{k} << 32; }
};
struct OneHomeOtherTops {
  std::size_t operator()(std::uint32_t k) const noexcept { return std::size_t{k} << 20; }
};

// A scrambled run of puts and look-ups against an ordered map and the order
// of first puts, across many growths of the index from none.
template <class Map>
void follows_a_map(std::uint32_t key_range, int steps) {
  Map m;
  std::map<std::uint32_t, int> plain;
  std::vector<std::uint32_t> first_put;
  std::uint32_t x = 12345;
  for (int i = 0; i < steps; ++i) {
    x = x * 1103515245u + 12345u;
    const std::uint32_t key = (x >> 8) % key_range;
    const bool fresh = !plain.contains(key);
    switch ((x >> 4) % 4) {
      case 0: {
        const auto [it, put] = m.try_emplace(key, i);
        ASSERT_EQ(put, fresh);
        ASSERT_EQ(it->first, key);
        plain.try_emplace(key, i);
        break;
      }
      case 1: {
        const auto [it, put] = m.insert_or_assign(key, i);
        ASSERT_EQ(put, fresh);
        ASSERT_EQ(it->second, i);
        plain.insert_or_assign(key, i);
        break;
      }
      case 2:
        m[key] += 7;
        plain[key] += 7;
        break;
      default: {
        // Look-ups alone, of a key there or absent.
        const auto it = m.find(key);
        ASSERT_EQ(it == m.end(), fresh) << key;
        if (!fresh) {
          ASSERT_EQ(it->second, plain.at(key));
        }
        ASSERT_EQ(m.contains(key), !fresh);
        continue;
      }
    }
    if (fresh) first_put.push_back(key);
  }
  ASSERT_EQ(m.size(), plain.size());
  std::size_t i = 0;
  for (const auto& [key, value] : m) {
    ASSERT_EQ(key, first_put[i++]);
    ASSERT_EQ(value, plain.at(key));
  }
  for (std::uint32_t k = 0; k < key_range + 10; ++k) ASSERT_EQ(m.contains(k), plain.contains(k)) << k;
}

TEST(OpenHashMap, FollowsAMapUnderTheKeyedHash) { follows_a_map<OpenHashMap<std::uint32_t, int>>(50'000, 200'000); }

TEST(OpenHashMap, FollowsAMapWhenHashesCollide) {
  follows_a_map<OpenHashMap<std::uint32_t, int, ThreeHomes>>(300, 3000);
  follows_a_map<OpenHashMap<std::uint32_t, int, LastSlotHome>>(300, 3000);
  follows_a_map<OpenHashMap<std::uint32_t, int, HighBitsOnly>>(300, 3000);
  follows_a_map<OpenHashMap<std::uint32_t, int, OneHomeOtherTops>>(300, 3000);
}

TEST(OpenHashMap, ReservedRoomHoldsItsEntriesInPlace) {
  OpenHashMap<std::uint32_t, std::uint32_t> m;
  EXPECT_FALSE(m.contains(1));  // no index yet
  m.reserve(1000);
  m.emplace(0u, 0u);
  const auto* first = &*m.begin();
  for (std::uint32_t i = 1; i < 1000; ++i) m.emplace(i * 65536, i);
  EXPECT_EQ(&*m.begin(), first);
  for (std::uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(m.find(i * 65536)->second, i);
  EXPECT_FALSE(m.contains(1));
}

TEST(OpenHashMap, EqualWhateverTheOrderAndTheHashKey) {
  using Map = OpenHashMap<std::uint32_t, std::uint32_t>;
  Map forward, backward;
  for (std::uint32_t i = 0; i < 2000; ++i) forward.emplace(i, i * 3);
  {
    ScopedHashKey other(HashKey{5, 6});
    for (std::uint32_t i = 2000; i-- > 0;) backward.emplace(i, i * 3);
  }
  EXPECT_EQ(forward, backward);

  // Each case puts `key` as `new_key` with `new_value`: the same count of
  // entries, one of them different.
  struct Case {
    const char* what;
    std::uint32_t key, new_key, new_value;
  };
  for (const Case& c : {Case{"another value", 7, 7, 1}, Case{"another key", 5, 5000, 15}}) {
    Map changed;
    for (const auto& [k, v] : backward) {
      if (k == c.key) changed.emplace(c.new_key, c.new_value);
      else changed.emplace(k, v);
    }
    EXPECT_EQ(changed.size(), forward.size()) << c.what;
    EXPECT_NE(forward, changed) << c.what;
    EXPECT_NE(changed, forward) << c.what;
  }
  Map more = forward;
  more.emplace(5000u, 0u);
  EXPECT_NE(forward, more);
  EXPECT_NE(more, forward);
}

TEST(OpenHashMap, TextKeysLookedUpWithoutAString) {
  OpenTextMap<std::uint32_t> kept{{"vaultdoorref", 1}, {"player", 2}, {"player", 3}};
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept.find(std::string("player"))->second, 2u);
  OpenHashMap<std::string, std::uint32_t> m{{"vaultdoorref", 1}, {"player", 2}, {"player", 3}};
  EXPECT_EQ(m.size(), 2u);
  EXPECT_EQ(m.find(std::string_view("player"))->second, 2u);  // the first of two equal keys
  EXPECT_TRUE(m.contains("vaultdoorref"));
  EXPECT_FALSE(m.contains(std::string_view("vaultdoor")));
  EXPECT_FALSE(m.contains(""));
  m.insert_or_assign(std::string("player"), 4u);
  EXPECT_EQ(m.find("player")->second, 4u);  // a later put keeps its value
}

TEST(OpenHashMap, CopiesKeepTheirKeyAndMovesLeaveAnEmptyMap) {
  OpenHashMap<std::string, int> made_inside;
  {
    ScopedHashKey scope(HashKey{1, 2});
    OpenHashMap<std::string, int> m;
    for (int i = 0; i < 500; ++i) m.emplace("ref" + std::to_string(i), i);
    made_inside = m;
  }
  const OpenHashMap<std::string, int> copy = made_inside;
  OpenHashMap<std::string, int> moved = std::move(made_inside);
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(copy.find("ref" + std::to_string(i))->second, i);
    ASSERT_EQ(moved.find("ref" + std::to_string(i))->second, i);
  }
  EXPECT_TRUE(made_inside.empty());  // NOLINT: the moved-from map is empty and usable
  EXPECT_FALSE(made_inside.contains("ref1"));
  made_inside["ref1"] = 9;
  EXPECT_EQ(made_inside.find("ref1")->second, 9);
  EXPECT_EQ(moved.find("ref1")->second, 1);
}

// The texts a text map keeps: keys made in strings that are gone, across
// many blocks and texts longer than a block, in the map, its copies and
// what it was moved into. Under the address checker a key left pointing at
// its source's texts fails.
TEST(OpenTextMap, KeepsItsKeysTextsWhateverBecomesOfTheirSource) {
  const auto key_of = [](int i) {
    if (i == 7) return std::string(100'000, 'L');  // longer than a block
    if (i == 8) return std::string(20'000, 'M');
    if (i == 9) return std::string();
    return "ref" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 40), 'x');
  };
  constexpr int KEYS = 5000;
  OpenTextMap<int> m;
  for (int i = 0; i < KEYS; ++i) {
    const auto [it, put] = m.try_emplace(key_of(i), i);
    ASSERT_TRUE(put) << i;
    ASSERT_EQ(it->first, key_of(i));
  }
  // Keys there already keep their entry and its text.
  for (int i = 0; i < KEYS; i += 3) ASSERT_FALSE(m.try_emplace(key_of(i), -1).second);
  for (int i = 0; i < KEYS; i += 5) m.insert_or_assign(key_of(i), -i);
  m["ref10xxxxxxxxxx"] += 1000;
  const auto check = [&](const OpenTextMap<int>& t, const char* what) {
    ASSERT_EQ(t.size(), std::size_t{KEYS}) << what;
    int i = 0;
    for (const auto& [key, value] : t) {
      ASSERT_EQ(key, key_of(i)) << what;  // in the order of first puts
      ASSERT_EQ(value, (i % 5 == 0 ? -i : i) + (i == 10 ? 1000 : 0)) << what << " " << i;
      ASSERT_EQ(t.find(key_of(i))->second, value) << what;
      ++i;
    }
    EXPECT_FALSE(t.contains("ref1")) << what;  // a key cut short
    EXPECT_FALSE(t.contains("ref1xx")) << what;
  };
  check(m, "the map");
  OpenTextMap<int> copy, assigned{{"other", 1}, {"keys", 2}};
  {
    const OpenTextMap<int> source = m;
    copy = OpenTextMap<int>(source);
    assigned = source;
  }
  const OpenTextMap<int> moved = std::move(m);
  check(copy, "a copy of a copy gone");
  check(assigned, "a map assigned a copy gone");
  check(moved, "the map moved");
  EXPECT_EQ(copy, moved);
  EXPECT_TRUE(m.empty());  // NOLINT: the moved-from map is empty and usable
  m.emplace(std::string("again"), 1);
  EXPECT_EQ(m.find("again")->second, 1);
  EXPECT_FALSE(m.contains("ref1"));
}

}  // namespace ZIZ_FILE_LOCAL
}  // namespace ziz
