#pragma once
// The game's random generator: ChaCha with 8 rounds in the layout with a
// 64-bit block counter and a 64-bit stream number, keyed from a 64-bit seed
// by PCG32, handing out 32-bit words from a buffer of four blocks. Saved games
// keep only its word position, so the words must match to the bit.

#include <array>
#include <cstddef>
#include <cstdint>

#include "ziz/base/uint128.hpp"

namespace ziz {

using ChaChaKey = std::array<std::uint32_t, 8>;     // 256 bits, little-endian words
using ChaChaBlock = std::array<std::uint32_t, 16>;  // one block of the key stream

// The block function with `rounds` rounds (an even number): words 0-3 the
// constant "expand 32-byte k", 4-11 the key, 12-13 the counter and 14-15 the
// stream number, each low half first.
ChaChaBlock chacha_block(const ChaChaKey& key, std::uint64_t counter, std::uint64_t stream,
                         int rounds);

// The 256-bit key of a 64-bit seed: eight PCG32 (XSH-RR) outputs, the state
// advanced before each output.
ChaChaKey pcg32_key(std::uint64_t seed);

class ChaCha8 {
 public:
  static constexpr int ROUNDS = 8;
  static constexpr std::size_t BLOCKS = 4;
  static constexpr std::size_t BUFFER_WORDS = BLOCKS * 16;

  // Seed 0.
  ChaCha8();
  explicit ChaCha8(const ChaChaKey& key, std::uint64_t stream = 0);

  static ChaCha8 from_seed(std::uint64_t seed) { return ChaCha8(pcg32_key(seed)); }

  // Back to the start of the stream of `seed`'s key, buffer empty.
  void seed(std::uint64_t seed);

  std::uint32_t next_u32();
  // Two consecutive words, the first as the low half.
  std::uint64_t next_u64();

  // The count of words handed out since the start of the stream (mod 2^68).
  Uint128 word_pos() const;
  // Continues at word `pos`: block pos / 16 (mod 2^64), word pos % 16 of it.
  void set_word_pos(Uint128 pos);

  const ChaChaKey& key() const { return key_; }
  std::uint64_t stream() const { return stream_; }
  // The number of the block after the buffered ones, and the next word of the buffer (0 to 64).
  std::uint64_t block_counter() const { return counter_; }
  std::size_t read_index() const { return index_; }

  // Same key, stream and position: the same words from here on.
  friend bool operator==(const ChaCha8& a, const ChaCha8& b) {
    return a.key_ == b.key_ && a.stream_ == b.stream_ && a.word_pos() == b.word_pos();
  }

 private:
  void refill();

  ChaChaKey key_{};
  std::uint64_t stream_ = 0;
  std::uint64_t counter_ = 0;
  std::array<std::uint32_t, BUFFER_WORDS> buffer_{};
  std::size_t index_ = BUFFER_WORDS;
};

}  // namespace ziz
