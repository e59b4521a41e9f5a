/*
 * Produces key stream blocks and hands them out as 32-bit words from a four-block buffer. Drawing
 * a word refills the buffer only once it is used up, and a refill leaves the counter four blocks
 * past the buffer's first. The position functions rely on that lead to turn counter and index into
 * one word number and back.
 */
#include "ziz/base/chacha.hpp"

#include <bit>

namespace ziz {
namespace {

constexpr std::uint64_t PCG32_MULTIPLIER = 6364136223846793005u;
constexpr std::uint64_t PCG32_INCREMENT = 11634580027462260723u;

// "expand 32-byte k" as little-endian words.
constexpr std::uint32_t SIGMA[4] = {0x61707865, 0x3320646E, 0x79622D32, 0x6B206574};

constexpr void quarter_round(ChaChaBlock& x, int a, int b, int c, int d) {
  x[a] += x[b], x[d] = std::rotl(x[d] ^ x[a], 16);
  x[c] += x[d], x[b] = std::rotl(x[b] ^ x[c], 12);
  x[a] += x[b], x[d] = std::rotl(x[d] ^ x[a], 8);
  x[c] += x[d], x[b] = std::rotl(x[b] ^ x[c], 7);
}

}  // namespace

ChaChaBlock chacha_block(const ChaChaKey& key, std::uint64_t counter, std::uint64_t stream,
                         int rounds) {
  ChaChaBlock input{};
  for (int i = 0; i < 4; ++i) input[i] = SIGMA[i];
  for (int i = 0; i < 8; ++i) input[4 + i] = key[i];
  input[12] = static_cast<std::uint32_t>(counter);
  input[13] = static_cast<std::uint32_t>(counter >> 32);
  input[14] = static_cast<std::uint32_t>(stream);
  input[15] = static_cast<std::uint32_t>(stream >> 32);

  ChaChaBlock x = input;
  // One pass is two rounds, columns then diagonals, so 8 rounds take four passes.
  for (int r = 0; r < rounds; r += 2) {
    quarter_round(x, 0, 4, 8, 12);
    quarter_round(x, 1, 5, 9, 13);
    quarter_round(x, 2, 6, 10, 14);
    quarter_round(x, 3, 7, 11, 15);
    quarter_round(x, 0, 5, 10, 15);
    quarter_round(x, 1, 6, 11, 12);
    quarter_round(x, 2, 7, 8, 13);
    quarter_round(x, 3, 4, 9, 14);
  }
  // Without adding the input back, the rounds could be run backwards from the output to the key.
  for (int i = 0; i < 16; ++i) x[i] += input[i];
  return x;
}

ChaChaKey pcg32_key(std::uint64_t seed) {
  ChaChaKey key{};
  std::uint64_t s = seed;
  for (std::uint32_t& word : key) {
    s = s * PCG32_MULTIPLIER + PCG32_INCREMENT;
    const auto xorshifted = static_cast<std::uint32_t>(((s >> 18) ^ s) >> 27);
    // The top five state bits give a rotation of 0 to 31.
    word = std::rotr(xorshifted, static_cast<int>(s >> 59));
  }
  return key;
}

ChaCha8::ChaCha8() : ChaCha8(pcg32_key(0)) {}

ChaCha8::ChaCha8(const ChaChaKey& key, std::uint64_t stream) : key_(key), stream_(stream) {}

void ChaCha8::seed(std::uint64_t seed) { *this = from_seed(seed); }

void ChaCha8::refill() {
  for (std::size_t b = 0; b < BLOCKS; ++b) {
    const ChaChaBlock block = chacha_block(key_, counter_, stream_, ROUNDS);
    for (std::size_t i = 0; i < 16; ++i) buffer_[b * 16 + i] = block[i];
    ++counter_;  // wraps at 2^64 with the stream's counter words
  }
  index_ = 0;
}

std::uint32_t ChaCha8::next_u32() {
  if (index_ >= BUFFER_WORDS) refill();
  return buffer_[index_++];
}

std::uint64_t ChaCha8::next_u64() {
  // Drawn in its own statement, since the operands of | have no fixed order.
  const std::uint64_t low = next_u32();
  return low | (std::uint64_t{next_u32()} << 32);
}

Uint128 ChaCha8::word_pos() const {
  // A fresh generator has counter 0 and index 64, giving 0 - 4 + 4 = block 0; the unsigned wrap
  // cancels out.
  const std::uint64_t block = counter_ - BLOCKS + index_ / 16;
  return {block >> 60, (block << 4) | (index_ % 16)};
}

void ChaCha8::set_word_pos(Uint128 pos) {
  // Position 1000 gives block 62 and index 8. The index is set last because refill zeroes it.
  counter_ = (pos.lo >> 4) | (pos.hi << 60);
  refill();
  index_ = static_cast<std::size_t>(pos.lo % 16);
}

}  // namespace ziz
