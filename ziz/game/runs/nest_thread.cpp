/*
 * Holds one process-wide choice of thread runner; a scope swaps in its own and puts the outer one
 * back, so nested scopes must end in reverse order.
 */
#include "ziz/game/runs/nest_thread.hpp"

#include <atomic>

namespace ziz::game {

namespace {

std::atomic<NestThreads*> installed{nullptr};

}  // namespace

NestThreads& nest_threads() {
  NestThreads* t = installed.load(std::memory_order_acquire);
  return t != nullptr ? *t : platform_nest_threads();
}

ScopedNestThreads::ScopedNestThreads(NestThreads& threads)
    : outer_(installed.exchange(&threads, std::memory_order_acq_rel)) {}

ScopedNestThreads::~ScopedNestThreads() { installed.store(outer_, std::memory_order_release); }

}  // namespace ziz::game
