#include "ziz/base/hash.hpp"

#include <cstdio>
#include <cstdlib>

namespace ziz {

namespace {

thread_local const HashKey* scoped_key = nullptr;

}  // namespace

HashKey hash_key_from_bytes(std::span<const std::uint8_t, 16> bytes) {
  HashKey key;
  for (int i = 7; i >= 0; --i) {
    key.k0 = key.k0 << 8 | bytes[static_cast<std::size_t>(i)];
    key.k1 = key.k1 << 8 | bytes[static_cast<std::size_t>(i) + 8];
  }
  return key;
}

Result<HashKey> draw_hash_key(RandomFill fill) {
  std::array<std::uint8_t, 16> bytes{};
  ZIZ_TRY(fill(bytes));
  return hash_key_from_bytes(bytes);
}

const HashKey& process_hash_key() {
  static const HashKey key = [] {
    auto drawn = draw_hash_key(os_random_bytes);
    if (!drawn) {
      std::fprintf(stderr, "cannot key the hash tables: %s\n", drawn.error().message.c_str());
      std::abort();
    }
    return *drawn;
  }();
  return key;
}

const HashKey& current_hash_key() noexcept { return scoped_key ? *scoped_key : process_hash_key(); }

ScopedHashKey::ScopedHashKey(const HashKey& key) noexcept : key_(key), outer_(scoped_key) {
  scoped_key = &key_;
}

ScopedHashKey::~ScopedHashKey() { scoped_key = outer_; }

}  // namespace ziz
