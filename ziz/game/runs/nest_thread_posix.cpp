// POSIX threads with a chosen stack size for the nested-run guard.
#ifndef _WIN32

#include <pthread.h>

#include <string>

#include "ziz/game/runs/nest_thread.hpp"

namespace ziz::game {

namespace {

void* run_body(void* body) {
  (*static_cast<const std::function<void()>*>(body))();
  return nullptr;
}

class PosixNestThreads final : public NestThreads {
 public:
  bool run_scoped(std::string_view name, std::size_t stack_bytes, const std::function<void()>& body) override {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    const bool sized = pthread_attr_setstacksize(&attr, stack_bytes) == 0;
    pthread_t thread;
    const bool started =
        sized && pthread_create(&thread, &attr, &run_body, const_cast<std::function<void()>*>(&body)) == 0;
    pthread_attr_destroy(&attr);
    if (!started) return false;
#ifdef __linux__
    // Thread names hold at most 15 bytes; a longer one is cut, not refused.
    const std::string short_name(name.substr(0, 15));
    pthread_setname_np(thread, short_name.c_str());
#else
    (void)name;
#endif
    pthread_join(thread, nullptr);
    return true;
  }
};

}  // namespace

NestThreads& platform_nest_threads() {
  static PosixNestThreads threads;
  return threads;
}

}  // namespace ziz::game

#endif
