#pragma once
// The scoped thread that takes over a deeply nested script run: started with
// a chosen stack size, joined before the call returns, so exactly one thread
// runs script code at any time. One implementation per platform; tests
// install their own.

#include <cstddef>
#include <functional>
#include <string_view>

namespace ziz::game {

class NestThreads {
 public:
  virtual ~NestThreads() = default;
  // Runs `body` on a new thread named `name` with a stack of `stack_bytes`
  // and waits for it to end. False when the thread could not be started;
  // `body` has not run then.
  virtual bool run_scoped(std::string_view name, std::size_t stack_bytes, const std::function<void()>& body) = 0;
};

// POSIX threads here, Windows threads in the Windows build.
NestThreads& platform_nest_threads();

// The threads the guard uses: the platform's unless a test installed others.
NestThreads& nest_threads();

// Installs `threads` for the guard while it lives (tests); not for use while
// a script run is under way.
class ScopedNestThreads {
 public:
  explicit ScopedNestThreads(NestThreads& threads);
  ~ScopedNestThreads();
  ScopedNestThreads(const ScopedNestThreads&) = delete;
  ScopedNestThreads& operator=(const ScopedNestThreads&) = delete;

 private:
  NestThreads* outer_;
};

}  // namespace ziz::game
