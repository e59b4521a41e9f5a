#include "ziz/base/hash.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace ziz {
namespace ZIZ_FILE_LOCAL {

// The key 00 01 .. 0f and the messages 00 01 .. (n-1) of the published
// SipHash test vectors.
constexpr HashKey REFERENCE_KEY{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};

std::string counting_bytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i);
  return s;
}

struct Vector {
  std::size_t length;
  std::uint64_t sip24;
  std::uint64_t sip13;
};

// SipHash-2-4 values from the reference vectors; SipHash-1-3 values from an
// independent implementation with one compression and three finalization
// rounds. Lengths cover every tail size, one and two whole words, and more.
constexpr Vector VECTORS[] = {
    {0, 0x726fdb47dd0e0e31ull, 0xabac0158050fc4dcull},  {1, 0x74f839c593dc67fdull, 0xc9f49bf37d57ca93ull},
    {2, 0x0d6c8009d9a94f5aull, 0x82cb9b024dc7d44dull},  {3, 0x85676696d7fb7e2dull, 0x8bf80ab8e7ddf7fbull},
    {4, 0xcf2794e0277187b7ull, 0xcf75576088d38328ull},  {5, 0x18765564cd99a68dull, 0xdef9d52f49533b67ull},
    {6, 0xcbc9466e58fee3ceull, 0xc50d2b50c59f22a7ull},  {7, 0xab0200f58b01d137ull, 0xd3927d989bb11140ull},
    {8, 0x93f5f5799a932462ull, 0x369095118d299a8eull},  {9, 0x9e0082df0ba9e4b0ull, 0x25a48eb36c063de4ull},
    {10, 0x7a5dbbc594ddb9f3ull, 0x79de85ee92ff097full}, {11, 0xf4b32f46226bada7ull, 0x70c118c1f94dc352ull},
    {12, 0x751e8fbc860ee5fbull, 0x78a384b157b4d9a2ull}, {13, 0x14ea5627c0843d90ull, 0x306f760c1229ffa7ull},
    {14, 0xf723ca908e7af2eeull, 0x605aa111c0f95d34ull}, {15, 0xa129ca6149be45e5ull, 0xd320d86d2a519956ull},
    {16, 0x3f2acc7f57c29bdbull, 0xcc4fdd1a7d908b66ull}, {31, 0x32d892fad841c342ull, 0x2370dd1f8c21d1bcull},
    {63, 0x958a324ceb064572ull, 0x9d199062b7bbb3a8ull},
};

TEST(SipHash, MatchesTheReferenceVectors) {
  for (const Vector& v : VECTORS) {
    const std::string msg = counting_bytes(v.length);
    EXPECT_EQ((siphash<2, 4>(REFERENCE_KEY, msg)), v.sip24) << v.length;
    EXPECT_EQ(sip13(REFERENCE_KEY, msg), v.sip13) << v.length;
  }
}

TEST(SipHash, WordIsItsEightLittleEndianBytes) {
  for (std::uint64_t word : {0ull, 1ull, 0x0706050403020100ull, 0xFFFFFFFFFFFFFFFFull, 0x8000000000000000ull}) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(word >> (8 * i));
    EXPECT_EQ(sip13_word(REFERENCE_KEY, word), sip13(REFERENCE_KEY, bytes)) << word;
  }
  EXPECT_EQ(sip13_word(REFERENCE_KEY, 0x0706050403020100ull), 0x369095118d299a8eull);
}

TEST(HashKey, DrawnFromTheSourceAsTwoLittleEndianWords) {
  auto counting = [](std::span<std::uint8_t> out) -> Result<void> {
    std::iota(out.begin(), out.end(), std::uint8_t{0});
    return {};
  };
  EXPECT_EQ(draw_hash_key(counting).value(), REFERENCE_KEY);

  auto broken = [](std::span<std::uint8_t>) -> Result<void> { return fail("no entropy"); };
  auto key = draw_hash_key(broken);
  ASSERT_FALSE(key);
  EXPECT_EQ(key.error().message, "no entropy");
}

TEST(HashKey, OperatingSystemFillsEveryByte) {
  // Two draws of 64 bytes agree, or stay all zero, with odds of 2^-512.
  std::vector<std::uint8_t> a(64), b(64);
  ASSERT_TRUE(os_random_bytes(a));
  ASSERT_TRUE(os_random_bytes(b));
  EXPECT_NE(a, b);
  EXPECT_TRUE(std::ranges::any_of(a, [](std::uint8_t x) { return x != 0; }));
  EXPECT_EQ(&process_hash_key(), &process_hash_key());
}

TEST(HashKey, ScopedKeyIsTakenWhenATableIsMadeAndKeptAfter) {
  const HashKey outer_key = current_hash_key();
  HashMap<std::uint32_t, int> made_inside;
  {
    ScopedHashKey scope(REFERENCE_KEY);
    EXPECT_EQ(current_hash_key(), REFERENCE_KEY);
    {
      ScopedHashKey nested(HashKey{1, 2});
      EXPECT_EQ(current_hash_key(), (HashKey{1, 2}));
    }
    EXPECT_EQ(current_hash_key(), REFERENCE_KEY);
    made_inside = HashMap<std::uint32_t, int>();
    for (std::uint32_t i = 0; i < 1000; ++i) made_inside.emplace(i, static_cast<int>(i));
  }
  EXPECT_EQ(current_hash_key(), outer_key);
  EXPECT_EQ(made_inside.hash_function().key(), REFERENCE_KEY);
  // Lookups after the scope still find every key, copies included.
  const auto copy = made_inside;
  for (std::uint32_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(made_inside.at(i), static_cast<int>(i));
    ASSERT_EQ(copy.at(i), static_cast<int>(i));
  }
}

// Keys one bucket count apart all land in one bucket under an identity hash.
TEST(HashMap, KeysSpacedByTheBucketCountSpreadOut) {
  HashMap<std::uint32_t, int> m;
  m.reserve(60'000);
  const auto buckets = static_cast<std::uint32_t>(m.bucket_count());
  for (std::uint32_t i = 0; i < 60'000; ++i) m.emplace(i * buckets, 0);
  std::size_t largest = 0;
  for (std::size_t b = 0; b < m.bucket_count(); ++b) largest = std::max(largest, m.bucket_size(b));
  EXPECT_LT(largest, 16u);
}

// Form ids that share their low bytes, or differ in one byte only, as
// runs of ids crafted against an index masked to its low bits do, spread
// over the slots as random homes would: a thousand into 2,048 slots take
// some 790 of them, where a hash of the low bytes alone gives them one.
TEST(IdTables, IdsThatShareTheirLowBitsSpreadOverTheSlots) {
  const IdTables& t = id_tables(REFERENCE_KEY);
  constexpr std::uint32_t MASK = 2047;
  const std::uint32_t spacings[] = {1u << 11, 1u << 16, 1u << 22, 0x00FF0100u, 1u};
  for (std::uint32_t spacing : spacings) {
    std::vector<bool> taken(MASK + 1);
    std::size_t homes = 0;
    for (std::uint32_t i = 0; i < 1000; ++i) {
      const std::size_t home = tab_hash(t, i * spacing) & MASK;
      homes += taken[home] ? 0 : 1;
      taken[home] = true;
    }
    EXPECT_GT(homes, 700u) << spacing;
  }
}

TEST(IdTables, DrawnOncePerKeyAndUnderIt) {
  const IdTables& a = id_tables(REFERENCE_KEY);
  EXPECT_EQ(&a, &id_tables(REFERENCE_KEY));
  EXPECT_EQ(a.key, REFERENCE_KEY);
  EXPECT_EQ(&id_tables(process_hash_key()), &id_tables(process_hash_key()));
  const IdTables& b = id_tables(HashKey{1, 2});
  EXPECT_NE(&a, &b);
  // Every byte of the id counts, under each key apart.
  std::size_t differ = 0;
  for (std::uint32_t id : {0x00000001u, 0x00000100u, 0x00010000u, 0x01000000u, 0xFF000000u}) {
    EXPECT_NE(tab_hash(a, id), tab_hash(a, 0)) << id;
    differ += tab_hash(a, id) != tab_hash(b, id) ? 1 : 0;
  }
  EXPECT_EQ(differ, 5u);
}

TEST(HashMap, KeyKindsHashUnderTheTableKey) {
  HashMap<std::string, int> texts;
  texts.emplace("Key", 1);
  EXPECT_EQ(texts.find(std::string_view("Key"))->second, 1);  // no string built for the lookup
  EXPECT_FALSE(texts.contains(std::string_view("key")));

  HashMap<std::optional<std::uint32_t>, int> optional_ids;
  optional_ids.emplace(std::nullopt, 1);
  optional_ids.emplace(0u, 2);
  EXPECT_EQ(optional_ids.at(std::nullopt), 1);
  EXPECT_EQ(optional_ids.at(0u), 2);

  HashSet<std::array<std::uint8_t, 4>> signatures{{'N', 'P', 'C', '_'}};
  EXPECT_TRUE(signatures.contains({'N', 'P', 'C', '_'}));

  // Two keys give two orders of the same entries; the hash of a text
  // depends on the key.
  const KeyedHash<std::string> a(REFERENCE_KEY), b(HashKey{1, 2});
  EXPECT_NE(a("FormList"), b("FormList"));
  EXPECT_EQ(a("FormList"), sip13(REFERENCE_KEY, "FormList"));
}

}  // namespace
}  // namespace ziz
