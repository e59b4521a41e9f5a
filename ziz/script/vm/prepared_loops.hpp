#pragma once
// The loops of one run, flattened when first entered: the cache the run
// context keeps (prepared.hpp holds what is in it).

#include <memory>
#include <unordered_map>

namespace ziz::script {

struct PreparedLoop;

struct PreparedLoops {
  // By the loop statement; the statements of a run stay where they are
  // while it runs.
  std::unordered_map<const void*, std::unique_ptr<PreparedLoop>> by_loop;

  PreparedLoops();
  PreparedLoops(PreparedLoops&&) noexcept;
  PreparedLoops& operator=(PreparedLoops&&) noexcept;
  ~PreparedLoops();
};

}  // namespace ziz::script
