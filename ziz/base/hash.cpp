#include "ziz/base/hash.hpp"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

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

namespace {

IdTables draw_id_tables(const HashKey& key) {
  IdTables t{key, {}};
  // Each word is the key's hash of its byte's place and value, apart from
  // any form id's own hash by the tag in its top half.
  constexpr std::uint64_t TAG = 0x7461'6273'0000'0000ull;
  for (std::uint64_t place = 0; place < 4; ++place)
    for (std::uint64_t value = 0; value < 256; ++value)
      t.words[place][value] = sip13_word(key, TAG | place << 8 | value);
  return t;
}

}  // namespace

const IdTables& id_tables(const HashKey& key) {
  // Never torn down: a table torn down at exit may still hash. The
  // process's own lie in static storage, so that a table's first fill
  // takes no heap for them. Only tests key tables with other keys.
  static_assert(std::is_trivially_destructible_v<IdTables>);
  static const IdTables process = draw_id_tables(process_hash_key());
  if (key == process.key) return process;
  static std::mutex lock;
  static auto* const others = new std::deque<const IdTables*>;
  const std::scoped_lock held(lock);
  for (const IdTables* t : *others)
    if (t->key == key) return *t;
  return *others->emplace_back(new IdTables(draw_id_tables(key)));
}

const HashKey& current_hash_key() noexcept { return scoped_key ? *scoped_key : process_hash_key(); }

ScopedHashKey::ScopedHashKey(const HashKey& key) noexcept : key_(key), outer_(scoped_key) {
  scoped_key = &key_;
}

ScopedHashKey::~ScopedHashKey() { scoped_key = outer_; }

}  // namespace ziz
