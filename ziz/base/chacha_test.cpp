#include "ziz/base/chacha.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/uint128.hpp"

namespace ziz {
namespace ZIZ_FILE_LOCAL {

// A block as the bytes it puts on the wire: each word little-endian.
std::string block_hex(const ChaChaBlock& block) {
  std::string out;
  for (std::uint32_t w : block)
    for (int i = 0; i < 4; ++i) out += fmt::format("{:02x}", (w >> (8 * i)) & 0xFF);
  return out;
}

TEST(ChaCha, BlockFunctionMatchesPublishedVectors) {
  ChaChaKey counting{};  // key bytes 00 01 02 ... 1f
  for (int i = 0; i < 8; ++i) {
    const auto b = static_cast<std::uint32_t>(4 * i);
    counting[i] = b | (b + 1) << 8 | (b + 2) << 16 | (b + 3) << 24;
  }
  struct Case {
    const char* name;
    ChaChaKey key;
    std::uint64_t counter, stream;
    int rounds;
    std::string_view hex;
  };
  const Case cases[] = {
      // All-zero key and nonce.
      {"chacha20 zero", {}, 0, 0, 20,
       "76b8e0ada0f13d90405d6ae55386bd28bdd219b8a08ded1aa836efcc8b770dc7"
       "da41597c5157488d7724e03fb8d84a376a43b8f41518a11cc387b669b2ee6586"},
      {"chacha8 zero", {}, 0, 0, 8,
       "3e00ef2f895f40d67f5bb8e81f09a5a12c840ec3ce9a7f3b181be188ef711a1e"
       "984ce172b9216f419f445367456d5619314a42a3da86b001387bfdb80e0cfe42"},
      // The IETF block example: counter 1 and nonce 00000009 0000004a 00000000
      // are the same four state words as this 64-bit counter and stream.
      {"chacha20 ietf", counting, 0x0900000000000001u, 0x4a000000u, 20,
       "10f1e7e4d13b5915500fdd1fa32071c4c7d1f4c733c068030422aa9ac3d46c4e"
       "d2826446079faa0914c2d705d98b02a2b5129cd1de164eb9cbd083e8a2503c4e"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(block_hex(chacha_block(c.key, c.counter, c.stream, c.rounds)), c.hex) << c.name;
}

// The PCG32 reference generator: output from the state before the step.
struct Pcg32 {
  std::uint64_t state, inc;
  std::uint32_t next() {
    const std::uint64_t old = state;
    state = old * 6364136223846793005u + inc;
    return std::rotr(static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27), static_cast<int>(old >> 59));
  }
};

TEST(ChaCha, KeyIsEightPcg32OutputsAfterOneStep) {
  // The reference seeding (initial state 42, sequence 54) gives the published outputs.
  Pcg32 demo{0, (54u << 1) | 1};
  demo.next();
  demo.state += 42;
  demo.next();
  for (std::uint32_t want : {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu})
    EXPECT_EQ(demo.next(), want);

  // Advancing before each output equals the reference started one step on.
  constexpr std::uint64_t INC = 0xA17654E46FBE17F3u;
  for (std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0xDEADBEEF},
                             ~std::uint64_t{0}, std::uint64_t{0x5C217000}}) {
    Pcg32 ref{seed * 6364136223846793005u + INC, INC};
    const ChaChaKey key = pcg32_key(seed);
    for (std::uint32_t word : key) EXPECT_EQ(word, ref.next()) << seed;
    EXPECT_EQ(ChaCha8::from_seed(seed).key(), key);
  }
}

TEST(ChaCha, WordsFollowTheBlocksInCounterOrder) {
  ChaCha8 rng = ChaCha8::from_seed(7);
  EXPECT_EQ(rng.word_pos(), Uint128{0});
  EXPECT_EQ(rng.read_index(), 64u);  // the first draw computes the first refill
  std::vector<std::uint32_t> expected;
  for (std::uint64_t b = 0; b < 9; ++b)
    for (std::uint32_t w : chacha_block(pcg32_key(7), b, 0, 8)) expected.push_back(w);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(rng.next_u32(), expected[i]) << i;
    ASSERT_EQ(rng.word_pos(), Uint128{i + 1});
  }
}

TEST(ChaCha, WideDrawTakesTwoWordsLowFirstAcrossRefills) {
  ChaCha8 words = ChaCha8::from_seed(3);
  std::vector<std::uint32_t> w;
  for (int i = 0; i < 132; ++i) w.push_back(words.next_u32());

  ChaCha8 rng = ChaCha8::from_seed(3);
  for (int i = 0; i < 63; ++i) rng.next_u32();
  // One word left: it is the low half, the refill's first word the high half.
  EXPECT_EQ(rng.next_u64(), w[63] | std::uint64_t{w[64]} << 32);
  rng.set_word_pos(128);
  EXPECT_EQ(rng.next_u64(), w[128] | std::uint64_t{w[129]} << 32);
  EXPECT_EQ(rng.next_u64(), w[130] | std::uint64_t{w[131]} << 32);
  EXPECT_EQ(rng.word_pos(), Uint128{132});
}

TEST(ChaCha, SavedPositionReproducesTheWords) {
  const ChaChaKey key = pcg32_key(99);
  struct Case {
    Uint128 pos;
    Uint128 reads_back;  // positions wrap with the 64-bit block counter
  };
  const Uint128 top_block{0xF, 0xFFFFFFFFFFFFFFF0u};  // block 2^64 - 1
  const Case cases[] = {
      {0, 0},
      {5, 5},
      {16, 16},
      {63, 63},
      {64, 64},
      {1000, 1000},
      {std::uint64_t{0xFFFFFFFF} << 4, std::uint64_t{0xFFFFFFFF} << 4},  // block 2^32 - 1
      {top_block, top_block},
      {Uint128{0x10, 7}, 7},
      {Uint128::max(), Uint128{0xF, ~std::uint64_t{0}}},
  };
  for (const Case& c : cases) {
    ChaCha8 rng = ChaCha8::from_seed(99);
    rng.set_word_pos(c.pos);
    EXPECT_EQ(rng.word_pos(), c.reads_back) << to_decimal(c.pos);

    // The words from there are those of the block stream, across a refill
    // and across the counter's 32-bit and 64-bit boundaries.
    const std::uint64_t block = (c.pos.lo >> 4) | (c.pos.hi << 60);
    std::size_t index = c.pos.lo % 16;
    std::vector<std::uint32_t> expected;
    for (std::uint64_t b = block; expected.size() < 80; ++b) {
      const ChaChaBlock words = chacha_block(key, b, 0, 8);
      for (; index < 16; ++index) expected.push_back(words[index]);
      index = 0;
    }
    expected.resize(80);
    std::vector<std::uint32_t> got;
    for (int i = 0; i < 80; ++i) got.push_back(rng.next_u32());
    EXPECT_EQ(got, expected) << to_decimal(c.pos);

    // Saving the position mid-buffer and setting it on a fresh generator continues alike.
    ChaCha8 restored = ChaCha8::from_seed(99);
    restored.set_word_pos(rng.word_pos());
    EXPECT_EQ(restored, rng);
    for (int i = 0; i < 70; ++i) ASSERT_EQ(restored.next_u32(), rng.next_u32()) << i;
  }
}

TEST(ChaCha, EqualityIsByKeyAndPosition) {
  ChaCha8 fresh = ChaCha8::from_seed(1);
  ChaCha8 at_zero = ChaCha8::from_seed(1);
  at_zero.set_word_pos(0);
  EXPECT_EQ(fresh, at_zero);  // an empty buffer and a refilled one at position 0
  EXPECT_EQ(fresh.next_u32(), at_zero.next_u32());
  EXPECT_NE(ChaCha8::from_seed(1), ChaCha8::from_seed(2));
  EXPECT_NE(ChaCha8(pcg32_key(1), 0), ChaCha8(pcg32_key(1), 1));
  EXPECT_NE(fresh, ChaCha8::from_seed(1));

  fresh.seed(2);
  EXPECT_EQ(fresh, ChaCha8::from_seed(2));
  EXPECT_EQ(ChaCha8(), ChaCha8::from_seed(0));
}

TEST(Uint128, DecimalText) {
  struct Case {
    std::string_view text;
    std::optional<Uint128> value;
    std::string_view written;  // of the value read
  };
  const Case cases[] = {
      {"0", Uint128{0}, "0"},
      {"+16", Uint128{16}, "16"},
      {"000000000000000000000000000000000", Uint128{0}, "0"},
      {"18446744073709551616", Uint128{1, 0}, "18446744073709551616"},
      {"340282366920938463463374607431768211455", Uint128::max(),
       "340282366920938463463374607431768211455"},
      {"0000340282366920938463463374607431768211455", Uint128::max(),
       "340282366920938463463374607431768211455"},
      {"340282366920938463463374607431768211456", std::nullopt, ""},
      {"999999999999999999999999999999999999999", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"+", std::nullopt, ""},
      {"-1", std::nullopt, ""},
      {"++1", std::nullopt, ""},
      {"1a", std::nullopt, ""},
      {" 1", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const auto v = parse_uint128(c.text);
    EXPECT_EQ(v, c.value) << c.text;
    if (v) {
      EXPECT_EQ(to_decimal(*v), c.written) << c.text;
    }
  }
  EXPECT_EQ(to_decimal(Uint128{0x0000000000000001u, 0x2C7AE9F6BE1ECF52u}), "21651875404497997650");
}

}  // namespace
}  // namespace ziz
