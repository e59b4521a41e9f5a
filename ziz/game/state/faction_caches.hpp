#pragma once
// The caches of actors' faction lists and of the combat reactions between
// actors. Each table sits behind its own reader-writer lock, and no call
// holds both at once.

#include <cstdint>
#include <shared_mutex>
#include <vector>

#include "ziz/base/hash.hpp"

namespace ziz::game {

using FormId = std::uint32_t;

struct FactionCaches {
  std::shared_mutex lists_lock;
  HashMap<FormId, std::vector<FormId>> lists;  // actor -> its factions, ascending
  std::shared_mutex relations_lock;
  HashMap<std::uint64_t, std::int64_t> relations;  // (A << 32 | B) -> reaction of A toward B
};

}  // namespace ziz::game
