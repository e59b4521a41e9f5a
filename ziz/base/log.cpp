/*
 * Holds one process-wide atomic sink pointer; both forms of emit load it and, when it is not null,
 * hand the sink an Event with its own copies of the text.
 */
#include "ziz/base/log.hpp"

#include <atomic>

namespace ziz::log {

namespace {
std::atomic<Sink*> g_sink{nullptr};
}


Sink* set_sink(Sink* sink) { return g_sink.exchange(sink, std::memory_order_acq_rel); }

bool enabled() { return g_sink.load(std::memory_order_acquire) != nullptr; }

void emit(std::string_view target, Level level, std::string_view message,
          std::initializer_list<Field> fields) {
  // Loaded once, so a set_sink(nullptr) between the test and the call cannot turn this pointer
  // null.
  Sink* sink = g_sink.load(std::memory_order_acquire);
  if (sink == nullptr) return;
  sink->receive(Event{std::string(target), level, std::string(message), std::vector<Field>(fields)});
}

void emit(std::string_view target, Level level, std::string_view message, std::vector<Field> fields) {
  Sink* sink = g_sink.load(std::memory_order_acquire);
  if (sink == nullptr) return;
  sink->receive(Event{std::string(target), level, std::string(message), std::move(fields)});
}

}  // namespace ziz::log
