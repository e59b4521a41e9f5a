#include "ziz/inflate/raw_deflate.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace ziz::inflate {
namespace {

// Literal/length table entries: bits 0-7 the bits the symbol takes (the
// code's length plus its extra bits), 8-15 the code's length, 16-27 the
// literal byte, the length base or where a subtable starts after the
// primary table. The bits taken come first so that the entry itself is the
// shift that drops them: one step less between a lookup and the next.
constexpr std::uint32_t LITERAL = 1u << 31;
constexpr std::uint32_t EXCEPTIONAL = 1u << 30;  // end of block, subtable link or no symbol
constexpr std::uint32_t LINK = 1u << 29;
constexpr std::uint32_t END_OF_BLOCK = 1u << 28;
constexpr std::uint32_t NO_LITERAL = EXCEPTIONAL;

// Distance table entries likewise: bits 0-4 the bits taken, 8-11 the code's
// length, 16-31 the distance base or where a subtable starts.
constexpr std::uint32_t DIST_LINK = 1u << 6;
constexpr std::uint32_t NO_DISTANCE = 1u << 7;

// A plugin record is mostly one block of a few KiB, so the primary
// literal/length table is filled about as often as it is read: 10 bits
// fill half what 11 do, while the codes longer than that (rare bytes of a
// block's binary subrecords) are few enough that their subtable lookups
// cost less than the fill saves.
constexpr unsigned LITERAL_BITS = 10;
constexpr unsigned DISTANCE_BITS = 8;
constexpr unsigned LENGTHS_BITS = 7;
// Room for the subtables of any complete code, with margin; a code that
// would need more is left to zlib.
constexpr std::size_t LITERAL_TABLE = 2048 + 1024;
static_assert(LITERAL_TABLE - (1u << LITERAL_BITS) <= 0xFFF, "subtable starts fit an entry");
constexpr std::size_t DISTANCE_TABLE = 768;

constexpr unsigned MAX_LITERAL_LENGTHS = 286;
constexpr unsigned MAX_DISTANCES = 30;

constexpr std::uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t DISTANCE_BASE[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,
                                             33,   49,   65,   97,   129,  193,   257,   385,   513,   769,
                                             1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
constexpr std::uint8_t DISTANCE_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::uint8_t LENGTHS_ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr std::array<std::uint8_t, 256> REVERSED_BYTE = [] {
  std::array<std::uint8_t, 256> r{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned v = 0;
    for (unsigned b = 0; b < 8; ++b)
      if ((i >> b) & 1) v |= 0x80u >> b;
    r[i] = static_cast<std::uint8_t>(v);
  }
  return r;
}();

// Deflate sends Huffman codes from their first bit, so tables are indexed
// by the code reversed.
unsigned reversed(unsigned code, unsigned len) {
  return ((unsigned{REVERSED_BYTE[code & 0xFF]} << 8) | REVERSED_BYTE[code >> 8]) >> (16 - len);
}

// Entries by symbol with the code's length left out: it is added, to both
// of its fields, as the table is built.
constexpr std::uint32_t LENGTH_TWICE = 0x101;

constexpr std::array<std::uint32_t, 288> LITERAL_ENTRY = [] {
  std::array<std::uint32_t, 288> t{};
  for (unsigned sym = 0; sym < 256; ++sym) t[sym] = LITERAL | (sym << 16);
  t[256] = EXCEPTIONAL | END_OF_BLOCK;
  for (unsigned i = 0; i < 29; ++i) t[257 + i] = (unsigned{LENGTH_BASE[i]} << 16) | LENGTH_EXTRA[i];
  // The fixed code has symbols 286 and 287, which stand for no length.
  t[286] = t[287] = NO_LITERAL;
  return t;
}();

constexpr std::array<std::uint32_t, 32> DISTANCE_ENTRY = [] {
  std::array<std::uint32_t, 32> t{};
  for (unsigned i = 0; i < 30; ++i)
    t[i] = (unsigned{DISTANCE_BASE[i]} << 16) | DISTANCE_EXTRA[i];
  // Likewise the fixed code's distance symbols 30 and 31.
  t[30] = t[31] = NO_DISTANCE;
  return t;
}();

// A code-length symbol by the first 7 bits of its code: read by fields,
// each a load of its own, so that the chain from one symbol to the next
// is the lookup and one shift.
struct LengthCode {
  std::uint8_t taken;     // the code's bits and the extra bits after it
  std::uint8_t extra_at;  // the code's bits
  std::uint8_t least;     // the fewest lengths it gives
  std::uint8_t length;    // the length it gives, or PREVIOUS_LENGTH
  std::uint32_t extra_mask;
};
constexpr std::uint8_t PREVIOUS_LENGTH = 16;

LengthCode length_code(unsigned sym, unsigned len) {
  const auto code = [len](unsigned extra, unsigned least, unsigned length) {
    return LengthCode{static_cast<std::uint8_t>(len + extra), static_cast<std::uint8_t>(len),
                      static_cast<std::uint8_t>(least), static_cast<std::uint8_t>(length), (1u << extra) - 1};
  };
  if (sym < 16) return code(0, 1, sym);
  if (sym == 16) return code(2, 3, PREVIOUS_LENGTH);
  if (sym == 17) return code(3, 3, 0);
  return code(7, 11, 0);
}

// False unless the code is complete: zlib refuses any other code-length code.
bool build_length_codes(const std::uint8_t (&code_lengths)[19], LengthCode (&codes)[1u << LENGTHS_BITS]) {
  unsigned count[8] = {};
  for (const std::uint8_t len : code_lengths) ++count[len];
  unsigned space = 0;
  for (unsigned len = 1; len <= 7; ++len) space += count[len] << (7 - len);
  if (space != 1u << LENGTHS_BITS) return false;
  unsigned next[8];
  unsigned code = 0;
  count[0] = 0;
  for (unsigned len = 1; len <= 7; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  for (unsigned sym = 0; sym < 19; ++sym) {
    const unsigned len = code_lengths[sym];
    if (len == 0) continue;
    const LengthCode c = length_code(sym, len);
    for (unsigned i = reversed(next[len]++, len); i < (1u << LENGTHS_BITS); i += 1u << len) codes[i] = c;
  }
  return true;
}

// Copies `n` entries, a power of two, by 16 bytes at a time past the
// first few: a string copy starts too slowly for the tables' small sizes.
void copy_entries(std::uint32_t* to, const std::uint32_t* from, std::size_t n) {
  if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    return;
  }
  for (std::size_t i = 0; i < n; i += 4) std::memcpy(to + i, from + i, 16);
}

// Fills `table` for the canonical code of `lengths` (0: the symbol is not
// coded). Codes longer than `primary` bits go through subtables. Refuses a
// set of lengths as zlib does: over-subscribed, or incomplete unless it is
// one 1-bit code (or no code at all, which a distance code may be); the
// missing codes are entries of `invalid`.
bool build_table(const std::uint8_t* lengths, unsigned n, unsigned primary, std::uint32_t* table, std::size_t cap,
                 std::uint32_t invalid, std::uint32_t link, const std::uint32_t* entries) {
  // Most symbols of a block's alphabet are not coded, in long runs: eight
  // lengths are skipped at a time while all are zero.
  const auto word_at = [lengths](unsigned i) {
    std::uint64_t w;
    std::memcpy(&w, lengths + i, 8);
    return w;
  };
  const unsigned whole = n & ~7u;
  // The symbols are sorted by length in two halves at once, each with its
  // own counters: a run of one length is then two chains of increments
  // through memory, each half as long. The first half is whole words.
  const unsigned half = (whole / 16) * 8;
  int count[16] = {};
  int first[16] = {};
  {
    int second[16] = {};
    for (unsigned i = 0; i < half; i += 8) {
      if (word_at(i) != 0)
        for (unsigned j = i; j < i + 8; ++j) ++first[lengths[j]];
      if (word_at(half + i) != 0)
        for (unsigned j = half + i; j < half + i + 8; ++j) ++second[lengths[j]];
    }
    for (unsigned i = 2 * half; i < whole; i += 8)
      if (word_at(i) != 0)
        for (unsigned j = i; j < i + 8; ++j) ++second[lengths[j]];
    for (unsigned i = whole; i < n; ++i) ++second[lengths[i]];
    for (unsigned len = 0; len < 16; ++len) count[len] = first[len] + second[len];
  }
  count[0] = 0;
  int left = 1;
  unsigned max = 0;
  for (unsigned len = 1; len <= 15; ++len) {
    left = left * 2 - count[len];
    if (left < 0) return false;
    if (count[len]) max = len;
  }
  const std::size_t root = std::size_t{1} << primary;
  if (left > 0) {
    if (max > 1) return false;
    std::fill(table, table + root, invalid);
    if (max == 0) return true;
  }

  unsigned next[16];
  unsigned code = 0;
  for (unsigned len = 1; len <= 15; ++len) {
    code = (code + static_cast<unsigned>(count[len - 1])) << 1;
    next[len] = code;
  }
  // The coded symbols by length, then by symbol; the uncoded ones of a
  // word that has some coded go after them all, so that no store needs a
  // branch. The second half's symbols of each length follow the first's.
  unsigned offset[16];
  offset[1] = 0;
  for (unsigned len = 1; len < 15; ++len) offset[len + 1] = offset[len] + static_cast<unsigned>(count[len]);
  const unsigned coded = offset[15] + static_cast<unsigned>(count[15]);
  offset[0] = coded;
  unsigned later[16];
  for (unsigned len = 0; len < 16; ++len) later[len] = offset[len] + static_cast<unsigned>(first[len]);
  std::uint16_t sorted[MAX_LITERAL_LENGTHS + 2];
  for (unsigned i = 0; i < half; i += 8) {
    if (word_at(i) != 0)
      for (unsigned j = i; j < i + 8; ++j) sorted[offset[lengths[j]]++] = static_cast<std::uint16_t>(j);
    if (word_at(half + i) != 0)
      for (unsigned j = half + i; j < half + i + 8; ++j) sorted[later[lengths[j]]++] = static_cast<std::uint16_t>(j);
  }
  for (unsigned i = 2 * half; i < whole; i += 8)
    if (word_at(i) != 0)
      for (unsigned j = i; j < i + 8; ++j) sorted[later[lengths[j]]++] = static_cast<std::uint16_t>(j);
  for (unsigned i = whole; i < n; ++i) sorted[later[lengths[i]]++] = static_cast<std::uint16_t>(i);

  // The codes of each length up to `primary` bits, shortest first, each at
  // its reversed code; the part of the table filled so far is then copied
  // after itself, so that a code of `len` bits ends up at every entry whose
  // low `len` bits it is. Entries not yet anyone's are overwritten later
  // (in a complete code every entry is some code's).
  table[0] = table[1] = invalid;
  unsigned k = 0;
  for (unsigned len = 1; len <= primary; ++len) {
    // In locals: the table's stores could otherwise alias them.
    unsigned c = next[len];
    const unsigned end = k + static_cast<unsigned>(count[len]);
    const std::uint32_t length = len * LENGTH_TWICE;
    for (; k < end; ++k) table[reversed(c++, len)] = entries[sorted[k]] + length;
    next[len] = c;
    if (len < primary) copy_entries(table + (std::size_t{1} << len), table, std::size_t{1} << len);
  }

  std::size_t used = root;
  std::size_t sub_base = 0;
  unsigned sub_bits = 0;
  unsigned prefix_of_sub = ~0u;
  for (; k < coded; ++k) {
    const unsigned sym = sorted[k];
    const unsigned len = lengths[sym];
    const unsigned rev = reversed(next[len]++, len);
    const std::uint32_t e = entries[sym] + len * LENGTH_TWICE;
    const unsigned prefix = rev & static_cast<unsigned>(root - 1);
    if (prefix != prefix_of_sub) {
      // The subtable is as deep as the longest code under this prefix:
      // codes come in canonical order, so those still to place tell.
      unsigned bits = len - primary;
      int room = 1 << bits;
      while (bits + primary < max) {
        room -= count[bits + primary];
        if (room <= 0) break;
        ++bits;
        room <<= 1;
      }
      if (used + (std::size_t{1} << bits) > cap) return false;
      sub_base = used;
      sub_bits = bits;
      used += std::size_t{1} << bits;
      table[prefix] = link | static_cast<std::uint32_t>((sub_base - root) << 16) | (bits << 8) | primary;
      prefix_of_sub = prefix;
    }
    for (std::size_t i = rev >> primary; i < (std::size_t{1} << sub_bits); i += std::size_t{1} << (len - primary))
      table[sub_base + i] = e;
    --count[len];
  }
  return true;
}

struct FixedTables {
  std::uint32_t literals[1u << LITERAL_BITS];
  std::uint32_t distances[1u << DISTANCE_BITS];
};

const FixedTables& fixed_tables() {
  static const FixedTables t = [] {
    FixedTables f{};
    std::uint8_t lengths[288];
    std::fill(lengths, lengths + 144, 8);
    std::fill(lengths + 144, lengths + 256, 9);
    std::fill(lengths + 256, lengths + 280, 7);
    std::fill(lengths + 280, lengths + 288, 8);
    build_table(lengths, 288, LITERAL_BITS, f.literals, std::size(f.literals), NO_LITERAL, EXCEPTIONAL | LINK,
                LITERAL_ENTRY.data());
    std::fill(lengths, lengths + 32, 5);
    build_table(lengths, 32, DISTANCE_BITS, f.distances, std::size(f.distances), NO_DISTANCE, DIST_LINK,
                DISTANCE_ENTRY.data());
    return f;
  }();
  return t;
}

std::uint64_t low_bits(std::uint64_t v, unsigned n) { return v & ((std::uint64_t{1} << n) - 1); }

// The input as a little-endian bit stream. Past its end it reads zero
// bytes, counted, so that a stream which needed them can be told apart.
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> in) : begin_(in.data()), in_(in.data()), end_(in.data() + in.size()) {}

  std::uint64_t bits() const { return buf_; }
  void drop(unsigned n) {
    // n < 64: the mask only lets the shift take an entry's low byte as it is.
    buf_ >>= n & 63;
    count_ -= n;
  }
  // At least 56 bits in the buffer, 8 bytes at a time while 8 are left.
  void refill() {
    if (end_ - in_ >= 8) {
      refill_fast();
      return;
    }
    while (count_ < 56) {
      std::uint64_t b = 0;
      if (in_ < end_)
        b = *in_++;
      else
        ++past_end_;
      buf_ |= b << count_;
      count_ += 8;
    }
  }
  // Only with 8 bytes left. The bits above `count_` are then those of the
  // next byte, which the next load sets again.
  void refill_fast() {
    std::uint64_t w;
    std::memcpy(&w, in_, 8);
    buf_ |= w << count_;
    in_ += (63 - count_) >> 3;
    count_ |= 56;
  }
  std::ptrdiff_t bytes_left() const { return end_ - in_; }
  unsigned buffered() const { return count_; }

  // Bits taken from the start, counting those read past the end.
  std::size_t bit_position() const {
    return (static_cast<std::size_t>(in_ - begin_) + past_end_) * 8 - count_;
  }
  std::size_t past_end() const { return past_end_; }

  // A stored block's length starts at a byte; after it, what the buffer
  // holds is given back and `n` bytes are taken as they stand.
  void align_to_byte() { drop(count_ & 7); }
  const std::uint8_t* take_bytes(std::size_t n) {
    const std::size_t at = bit_position() / 8;
    const auto size = static_cast<std::size_t>(end_ - begin_);
    if (at > size || n > size - at) return nullptr;
    const std::uint8_t* p = begin_ + at;
    in_ = p + n;
    past_end_ = 0;
    buf_ = 0;
    count_ = 0;
    return p;
  }

 private:
  const std::uint8_t* begin_;
  const std::uint8_t* in_;
  const std::uint8_t* end_;
  std::uint64_t buf_ = 0;
  unsigned count_ = 0;
  std::size_t past_end_ = 0;
};

struct DynamicTables {
  std::uint32_t literals[LITERAL_TABLE];
  std::uint32_t distances[DISTANCE_TABLE];
};

// Room for the lengths of both codes, and for a run that starts at the
// last of them and is written 16 bytes at a time.
constexpr std::size_t LENGTHS_ROOM = MAX_LITERAL_LENGTHS + MAX_DISTANCES + 138 + 16;

// The code lengths of a dynamic block's header, both codes' in one run (a
// repeat may cross from the one to the other), refused as zlib refuses
// them.
[[gnu::always_inline]] inline bool read_code_lengths(BitReader& reader, std::uint8_t* lengths, unsigned& nlen,
                                                     unsigned& ndist) {
  // A copy that the stores of lengths cannot alias (see inflate_block).
  BitReader br = reader;
  br.refill();
  nlen = 257 + static_cast<unsigned>(br.bits() & 31);
  ndist = 1 + static_cast<unsigned>((br.bits() >> 5) & 31);
  const unsigned ncodes = 4 + static_cast<unsigned>((br.bits() >> 10) & 15);
  br.drop(14);
  if (nlen > MAX_LITERAL_LENGTHS || ndist > MAX_DISTANCES) return false;

  std::uint8_t code_lengths[19] = {};
  for (unsigned i = 0; i < ncodes; ++i) {
    if (i == 14) br.refill();
    code_lengths[LENGTHS_ORDER[i]] = static_cast<std::uint8_t>(br.bits() & 7);
    br.drop(3);
  }
  LengthCode codes[1u << LENGTHS_BITS];
  if (!build_length_codes(code_lengths, codes)) return false;
  // A repeat with no length before it, told from bits that are all read
  // (near the end of the input fewer than 7 may be).
  br.refill();
  if (codes[br.bits() & ((1u << LENGTHS_BITS) - 1)].length == PREVIOUS_LENGTH) return false;

  const unsigned total = nlen + ndist;
  unsigned i = 0;
  unsigned previous = 0;
  // Lays down the lengths a symbol gives, 8 bytes at a time (the room
  // after the lengths takes the overshoot), with no branch on the symbol.
  const auto give = [&] {
    const LengthCode& c = codes[br.bits() & ((1u << LENGTHS_BITS) - 1)];
    const unsigned n = c.least + (static_cast<unsigned>(br.bits() >> c.extra_at) & c.extra_mask);
    br.drop(c.taken);
    const unsigned length = c.length == PREVIOUS_LENGTH ? previous : c.length;
    previous = length;
    const std::uint64_t v = std::uint64_t{length} * 0x0101010101010101u;
    std::memcpy(lengths + i, &v, 8);
    std::memcpy(lengths + i + 8, &v, 8);
    if (n > 16) [[unlikely]]
      std::memset(lengths + i, static_cast<int>(length), n);
    i += n;
  };
  // A symbol takes at most 14 bits: four to a refill.
  while (i < total && br.bytes_left() >= 8) {
    br.refill_fast();
    for (int k = 0; k < 4 && i < total; ++k) give();
  }
  while (i < total) {
    br.refill();
    give();
  }
  reader = br;
  // A run past the last length.
  if (i != total) return false;
  return lengths[256] != 0;  // else a block that cannot end
}

[[gnu::always_inline]] inline bool read_dynamic_header(BitReader& br, DynamicTables& t) {
  std::uint8_t lengths[LENGTHS_ROOM];
  unsigned nlen = 0, ndist = 0;
  return read_code_lengths(br, lengths, nlen, ndist) &&
         build_table(lengths, nlen, LITERAL_BITS, t.literals, LITERAL_TABLE, NO_LITERAL, EXCEPTIONAL | LINK,
                     LITERAL_ENTRY.data()) &&
         build_table(lengths + nlen, ndist, DISTANCE_BITS, t.distances, DISTANCE_TABLE, NO_DISTANCE, DIST_LINK,
                     DISTANCE_ENTRY.data());
}

// A link gives where its subtable starts after the primary table.
std::uint32_t literal_link(const std::uint32_t* table, std::uint32_t e, std::uint64_t bits) {
  return table[(1u << LITERAL_BITS) + ((e >> 16) & 0xFFF) + low_bits(bits >> LITERAL_BITS, (e >> 8) & 0xFF)];
}

std::uint32_t distance_link(const std::uint32_t* table, std::uint32_t e, std::uint64_t bits) {
  return table[(1u << DISTANCE_BITS) + (e >> 16) + low_bits(bits >> DISTANCE_BITS, (e >> 8) & 0xFF)];
}

// A length entry: its base, plus the extra bits that stand after the code;
// both are dropped.
unsigned take_length(BitReader& br, std::uint32_t e) {
  const unsigned total = e & 0xFF;
  const unsigned len = ((e >> 16) & 0xFFF) + static_cast<unsigned>(low_bits(br.bits(), total) >> ((e >> 8) & 0xFF));
  br.drop(total);
  return len;
}

// The same for a distance entry.
unsigned take_distance(BitReader& br, std::uint32_t d) {
  const unsigned total = d & 0xFF;
  const unsigned distance = (d >> 16) + static_cast<unsigned>(low_bits(br.bits(), total) >> ((d >> 8) & 0xF));
  br.drop(total);
  return distance;
}

// Enough output room for two literals and a match with the word copies'
// overshoot; enough input for two 8-byte refills.
constexpr std::ptrdiff_t FAST_OUT = 2 + 258 + 32;
constexpr std::ptrdiff_t FAST_IN = 16;

// Copies a match whose source starts `dist` bytes back, with room for
// writing up to 31 bytes past its end. Most matches of a record's text are
// a few words long: the first 32 bytes are copied with no test, and the
// loop only runs for longer ones.
[[gnu::always_inline]] inline void copy_match_fast(std::uint8_t* out, unsigned dist, unsigned len) {
  const std::uint8_t* src = out - dist;
  std::uint8_t* const end = out + len;
  if (dist >= 16) {
    // Each copy reads what the one before wrote where they overlap.
    std::memcpy(out, src, 16);
    std::memcpy(out + 16, src + 16, 16);
    if (len <= 32) return;
    out += 32;
    src += 32;
    do {
      std::memcpy(out, src, 16);
      out += 16;
      src += 16;
    } while (out < end);
  } else if (dist >= 8) {
    std::memcpy(out, src, 8);
    std::memcpy(out + 8, src + 8, 8);
    std::memcpy(out + 16, src + 16, 8);
    std::memcpy(out + 24, src + 24, 8);
    if (len <= 32) return;
    out += 32;
    src += 32;
    do {
      std::memcpy(out, src, 8);
      out += 8;
      src += 8;
    } while (out < end);
  } else if (dist == 1) {
    // A run of one byte: 8 copies of it at a time.
    const std::uint64_t v = std::uint64_t{*src} * 0x0101010101010101u;
    do {
      std::memcpy(out, &v, 8);
      out += 8;
    } while (out < end);
  } else {
    for (unsigned i = 0; i < len; ++i) out[i] = src[i];
  }
}

enum class BlockEnd : std::uint8_t { ended, refused };

// The symbols of one Huffman block, to its end-of-block code. The fast
// loop may write up to `room_end`; a stream whose output goes past
// `out_end` is refused.
[[gnu::always_inline]] inline BlockEnd inflate_block(BitReader& reader, const std::uint32_t* lit,
                                                     const std::uint32_t* dist, std::uint8_t* const out_begin,
                                                     std::uint8_t*& out_ref, std::uint8_t* const out_end,
                                                     std::uint8_t* const room_end) {
  // A copy of the reader that the output's byte stores cannot alias, so
  // that the bit buffer stays in registers.
  BitReader br = reader;
  constexpr std::uint64_t LIT_MASK = (1u << LITERAL_BITS) - 1;
  constexpr std::uint64_t DIST_MASK = (1u << DISTANCE_BITS) - 1;
  std::uint8_t* out = out_ref;
  BlockEnd result = BlockEnd::refused;
  // The next literal/length entry, looked up before a match is copied so
  // that the lookup is not held up behind the copy's branches. Taken with
  // LITERAL_BITS or more buffered, it stays right after a refill.
  br.refill();
  std::uint32_t next = lit[br.bits() & LIT_MASK];
  for (;;) {
    if (br.bytes_left() >= FAST_IN && room_end - out >= FAST_OUT) {
      // 56 bits cover two literals and a length (15 + 15 + 15 + 5); a
      // distance (15 + 13) and the next lookup (LITERAL_BITS) after a second
      // refill if fewer are left.
      br.refill_fast();
      std::uint32_t e = next;
      if (e & LITERAL) {
        br.drop(e & 0xFF);
        *out++ = static_cast<std::uint8_t>(e >> 16);
        e = lit[br.bits() & LIT_MASK];
        if (e & LITERAL) {
          br.drop(e & 0xFF);
          *out++ = static_cast<std::uint8_t>(e >> 16);
          e = lit[br.bits() & LIT_MASK];
        }
      }
      if (e & EXCEPTIONAL) {
        if (e & LINK) e = literal_link(lit, e, br.bits());
        if (e & LITERAL) {
          br.drop(e & 0xFF);
          *out++ = static_cast<std::uint8_t>(e >> 16);
          next = lit[br.bits() & LIT_MASK];
          continue;
        }
        if (e & EXCEPTIONAL) {
          if (e & END_OF_BLOCK) {
            br.drop(e & 0xFF);
            result = BlockEnd::ended;
          }
          break;
        }
      } else if (e & LITERAL) {
        br.drop(e & 0xFF);
        *out++ = static_cast<std::uint8_t>(e >> 16);
        next = lit[br.bits() & LIT_MASK];
        continue;
      }
      const unsigned len = take_length(br, e);
      if (br.buffered() < 28 + LITERAL_BITS) br.refill_fast();
      std::uint32_t d = dist[br.bits() & DIST_MASK];
      if (d & (DIST_LINK | NO_DISTANCE)) {
        if (d & NO_DISTANCE) break;
        d = distance_link(dist, d, br.bits());
        if (d & NO_DISTANCE) break;
      }
      const unsigned distance = take_distance(br, d);
      if (distance > static_cast<std::size_t>(out - out_begin)) break;
      next = lit[br.bits() & LIT_MASK];
      copy_match_fast(out, distance, len);
      out += len;
      continue;
    }

    // Near the end of the input or the output: one symbol at a time, each
    // step checked.
    if (out > out_end) break;
    br.refill();
    std::uint32_t e = lit[br.bits() & LIT_MASK];
    if (e & LINK) e = literal_link(lit, e, br.bits());
    if (e & LITERAL) {
      if (out == out_end) break;
      br.drop(e & 0xFF);
      *out++ = static_cast<std::uint8_t>(e >> 16);
      br.refill();
      next = lit[br.bits() & LIT_MASK];
      continue;
    }
    if (e & EXCEPTIONAL) {
      if (e & END_OF_BLOCK) {
        br.drop(e & 0xFF);
        result = BlockEnd::ended;
      }
      break;
    }
    const unsigned len = take_length(br, e);
    br.refill();
    std::uint32_t d = dist[br.bits() & DIST_MASK];
    if (d & DIST_LINK) d = distance_link(dist, d, br.bits());
    if (d & NO_DISTANCE) break;
    const unsigned distance = take_distance(br, d);
    if (distance > static_cast<std::size_t>(out - out_begin) || len > static_cast<std::size_t>(out_end - out)) break;
    const std::uint8_t* src = out - distance;
    for (unsigned i = 0; i < len; ++i) out[i] = src[i];
    out += len;
    br.refill();
    next = lit[br.bits() & LIT_MASK];
  }
  out_ref = out;
  reader = br;
  return result;
}

// The whole pass, built twice below (every piece it calls is inlined into
// each build).
[[gnu::always_inline]] inline std::optional<std::size_t> fill(std::span<const std::uint8_t> deflate,
                                                              std::span<std::uint8_t> buffer, std::size_t size) {
  BitReader br(deflate);
  std::uint8_t* const out_begin = buffer.data();
  std::uint8_t* const out_end = out_begin + size;
  std::uint8_t* const room_end = out_begin + buffer.size();
  std::uint8_t* at = out_begin;
  DynamicTables dynamic;
  bool final_block = false;
  while (!final_block) {
    // Zero bytes read past the end make at best a stream zlib would call
    // truncated; stop early on them.
    if (br.past_end() > 8) return std::nullopt;
    br.refill();
    final_block = (br.bits() & 1) != 0;
    const unsigned type = (br.bits() >> 1) & 3;
    br.drop(3);
    const std::uint32_t* lit = nullptr;
    const std::uint32_t* dist = nullptr;
    switch (type) {
      case 0: {
        br.align_to_byte();
        br.refill();
        const auto len = static_cast<unsigned>(br.bits() & 0xFFFF);
        const auto nlen = static_cast<unsigned>((br.bits() >> 16) & 0xFFFF);
        br.drop(32);
        if (len != (~nlen & 0xFFFF)) return std::nullopt;
        if (len > static_cast<std::size_t>(out_end - at)) return std::nullopt;
        const std::uint8_t* p = br.take_bytes(len);
        if (p == nullptr) return std::nullopt;
        if (len) std::memcpy(at, p, len);
        at += len;
        continue;
      }
      case 1:
        lit = fixed_tables().literals;
        dist = fixed_tables().distances;
        break;
      case 2:
        if (!read_dynamic_header(br, dynamic)) return std::nullopt;
        lit = dynamic.literals;
        dist = dynamic.distances;
        break;
      default:
        return std::nullopt;
    }
    if (inflate_block(br, lit, dist, out_begin, at, out_end, room_end) != BlockEnd::ended || at > out_end)
      return std::nullopt;
  }
  const std::size_t bits = br.bit_position();
  if (at != out_end || bits > deflate.size() * 8) return std::nullopt;
  return (bits + 7) / 8;
}

// The loops of both builds decode every record's text: started on a cache
// line, their speed does not hang on where the rest of the program puts
// them.
[[gnu::aligned(64)]] std::optional<std::size_t> fill_any(std::span<const std::uint8_t> deflate,
                                                         std::span<std::uint8_t> buffer, std::size_t size) {
  return fill(deflate, buffer, size);
}

#if defined(__x86_64__)
// With BMI2 a shift takes its count from any register, flags untouched, and
// the low bits of a word are kept by one instruction: a table entry drops
// its own bits straight from the register it was loaded into, and the
// chain of lookups and shifts from one symbol to the next gets shorter.
[[gnu::target("bmi2"), gnu::aligned(64)]] std::optional<std::size_t> fill_bmi2(
    std::span<const std::uint8_t> deflate, std::span<std::uint8_t> buffer, std::size_t size) {
  return fill(deflate, buffer, size);
}

bool has_bmi2() {
  static const bool yes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("bmi2") != 0;
  }();
  return yes;
}
#endif

}  // namespace

std::optional<std::size_t> inflate_filling(std::span<const std::uint8_t> deflate, std::span<std::uint8_t> buffer,
                                           std::size_t size) {
#if defined(__x86_64__)
  if (has_bmi2()) return fill_bmi2(deflate, buffer, size);
#endif
  return fill_any(deflate, buffer, size);
}

std::optional<std::size_t> detail::inflate_filling_plain(std::span<const std::uint8_t> deflate,
                                                         std::span<std::uint8_t> buffer, std::size_t size) {
  return fill_any(deflate, buffer, size);
}

}  // namespace ziz::inflate
