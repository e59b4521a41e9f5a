#pragma once
// Keyed hashing for every map and set whose keys come from a file or a
// script: SipHash-1-3 under a 128-bit key drawn once per process from the
// operating system, or for the open-addressed tables of form ids a
// tabulation whose words are drawn under that key. Keys chosen in advance
// (form ids spaced one bucket count apart, texts found offline) then land
// in buckets no one can foresee, so a crafted "game.snap" or save cannot
// make filling a table quadratic.
//
// `HashMap<K, V>` and `HashSet<K>` pick the hasher of the key's kind; a new
// table gets the keyed hash by naming them. No result may depend on their
// iteration order, which changes from run to run.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "ziz/base/os_random.hpp"
#include "ziz/base/result.hpp"

namespace ziz {

struct HashKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
  friend bool operator==(const HashKey&, const HashKey&) = default;
};

namespace detail {

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  explicit SipState(const HashKey& k) noexcept
      : v0(k.k0 ^ 0x736f6d6570736575ull),
        v1(k.k1 ^ 0x646f72616e646f6dull),
        v2(k.k0 ^ 0x6c7967656e657261ull),
        v3(k.k1 ^ 0x7465646279746573ull) {}

  void round() noexcept {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  template <int C>
  void compress(std::uint64_t m) noexcept {
    v3 ^= m;
    for (int i = 0; i < C; ++i) round();
    v0 ^= m;
  }
  template <int D>
  std::uint64_t finish() noexcept {
    v2 ^= 0xff;
    for (int i = 0; i < D; ++i) round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

inline std::uint64_t load_le64(const unsigned char* p) noexcept {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = std::byteswap(v);
  return v;
}

}  // namespace detail

// SipHash with C compression and D finalization rounds over `bytes`.
// SipHash-2-4 is the reference form; the tables use 1-3.
template <int C, int D>
std::uint64_t siphash(const HashKey& key, std::string_view bytes) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  detail::SipState s(key);
  const std::size_t whole = n & ~std::size_t{7};
  for (std::size_t i = 0; i < whole; i += 8) s.compress<C>(detail::load_le64(p + i));
  std::uint64_t last = static_cast<std::uint64_t>(n) << 56;
  for (std::size_t i = 0; i < (n & 7); ++i) last |= std::uint64_t{p[whole + i]} << (8 * i);
  s.compress<C>(last);
  return s.finish<D>();
}

inline std::uint64_t sip13(const HashKey& key, std::string_view bytes) noexcept {
  return siphash<1, 3>(key, bytes);
}

// SipHash-1-3 of a 64-bit word taken as its eight little-endian bytes,
// without the byte loop.
inline std::uint64_t sip13_word(const HashKey& key, std::uint64_t v) noexcept {
  detail::SipState s(key);
  s.compress<1>(v);
  s.compress<1>(std::uint64_t{8} << 56);
  return s.finish<3>();
}

// Simple tabulation of a 32-bit id: a word for each of its four bytes,
// drawn under a hash key, the four xored. For the open-addressed tables of
// form ids, where every look-up hashes: four loads from 8 KiB that stay in
// the cache, where SipHash takes some seventy instructions a word. Its
// words are as unforeseeable as the key, and under linear probing it keeps
// the expected run of probes short for any set of ids chosen before they
// were drawn, which is all a crafted save or "game.snap" can do.
struct IdTables {
  HashKey key;
  std::array<std::array<std::uint64_t, 256>, 4> words;
};

// The tables of `key`, drawn on its first use and kept for the process: one
// per key.
const IdTables& id_tables(const HashKey& key);

inline std::uint64_t tab_hash(const IdTables& t, std::uint32_t id) noexcept {
  return t.words[0][id & 0xFF] ^ t.words[1][(id >> 8) & 0xFF] ^ t.words[2][(id >> 16) & 0xFF] ^
         t.words[3][id >> 24];
}

// The key of 16 bytes: two little-endian words, k0 first.
HashKey hash_key_from_bytes(std::span<const std::uint8_t, 16> bytes);
// A fresh key from `fill`.
Result<HashKey> draw_hash_key(RandomFill fill);

// This process's key, drawn from the operating system on first use. A system
// that gives no random bytes ends the process with the reason: tables keyed
// by a guessable value would be the very weakness the key is there to close.
const HashKey& process_hash_key();

// The key that tables made now take: the process key, unless a
// `ScopedHashKey` of this thread sets another.
const HashKey& current_hash_key() noexcept;

// For tests that show that no output depends on the order of a table:
// tables made on this thread while it lives take `key`, and keep it after.
class ScopedHashKey {
 public:
  explicit ScopedHashKey(const HashKey& key) noexcept;
  ~ScopedHashKey();
  ScopedHashKey(const ScopedHashKey&) = delete;
  ScopedHashKey& operator=(const ScopedHashKey&) = delete;

 private:
  HashKey key_;
  const HashKey* outer_;
};

// Base of the hashers: the key is taken when the table is made and travels
// with it (copies and moves of a table keep hashing as it was built).
class Keyed {
 public:
  Keyed() noexcept : key_(current_hash_key()) {}
  explicit Keyed(const HashKey& key) noexcept : key_(key) {}
  const HashKey& key() const noexcept { return key_; }

 private:
  HashKey key_;
};

// The hasher of an open-addressed table of 32-bit ids: `tab_hash` under the
// tables of the key current when the table is made, or of the key given;
// its copies hash alike.
class IdHash {
 public:
  IdHash() : ids_(&id_tables(current_hash_key())) {}
  explicit IdHash(const HashKey& key) : ids_(&id_tables(key)) {}
  const HashKey& key() const noexcept { return ids_->key; }
  std::uint64_t operator()(std::uint32_t id) const noexcept { return tab_hash(*ids_, id); }

 private:
  const IdTables* ids_;
};

// One hasher per kind of key.
template <class K, class = void>
struct KeyedHash;

// Integers and enumerations (form ids, opcodes, record codes).
template <class K>
struct KeyedHash<K, std::enable_if_t<std::is_integral_v<K> || std::is_enum_v<K>>> : Keyed {
  using Keyed::Keyed;
  std::size_t operator()(K k) const noexcept {
    return static_cast<std::size_t>(sip13_word(key(), static_cast<std::uint64_t>(k)));
  }
};

// Texts; lookups may pass any text without building a string.
struct KeyedTextHash : Keyed {
  using Keyed::Keyed;
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return static_cast<std::size_t>(sip13(key(), s)); }
};
template <>
struct KeyedHash<std::string> : KeyedTextHash {
  using KeyedTextHash::KeyedTextHash;
};
template <>
struct KeyedHash<std::string_view> : KeyedTextHash {
  using KeyedTextHash::KeyedTextHash;
};

// Fixed runs of bytes (record signatures).
template <std::size_t N>
struct KeyedHash<std::array<std::uint8_t, N>> : Keyed {
  using Keyed::Keyed;
  std::size_t operator()(const std::array<std::uint8_t, N>& a) const noexcept {
    return static_cast<std::size_t>(sip13(key(), std::string_view(reinterpret_cast<const char*>(a.data()), N)));
  }
};

// An absent key is a key of its own.
template <class T>
struct KeyedHash<std::optional<T>> : Keyed {
  using Keyed::Keyed;
  std::size_t operator()(const std::optional<T>& v) const noexcept {
    return v ? KeyedHash<T>(key())(*v) : static_cast<std::size_t>(sip13(key(), {}));
  }
};

template <class K>
using KeyedEqual = std::conditional_t<std::is_base_of_v<KeyedTextHash, KeyedHash<K>>, std::equal_to<>,
                                      std::equal_to<K>>;

template <class K, class V>
using HashMap = std::unordered_map<K, V, KeyedHash<K>, KeyedEqual<K>>;
template <class K>
using HashSet = std::unordered_set<K, KeyedHash<K>, KeyedEqual<K>>;

}  // namespace ziz
