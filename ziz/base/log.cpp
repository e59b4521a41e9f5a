#include "ziz/base/log.hpp"

#include <atomic>

#include <fmt/format.h>

namespace ziz::log {

namespace {
std::atomic<Sink*> g_sink{nullptr};
}


Sink* set_sink(Sink* sink) { return g_sink.exchange(sink, std::memory_order_acq_rel); }

bool enabled() { return g_sink.load(std::memory_order_acquire) != nullptr; }

void emit(std::string_view target, Level level, std::string_view message,
          std::initializer_list<Field> fields) {
  Sink* sink = g_sink.load(std::memory_order_acquire);
  if (sink == nullptr) return;
  sink->receive(Event{std::string(target), level, std::string(message), std::vector<Field>(fields)});
}

void emit(std::string_view target, Level level, std::string_view message, std::vector<Field> fields) {
  Sink* sink = g_sink.load(std::memory_order_acquire);
  if (sink == nullptr) return;
  sink->receive(Event{std::string(target), level, std::string(message), std::move(fields)});
}

const FieldValue* Event::field(std::string_view name) const {
  for (const Field& f : fields)
    if (f.name == name) return &f.value;
  return nullptr;
}

std::string Event::field_text(std::string_view name) const {
  const FieldValue* v = field(name);
  if (v == nullptr) return {};
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::string>)
          return x;
        else if constexpr (std::is_same_v<T, bool>)
          return x ? "true" : "false";
        else
          return fmt::format("{}", x);
      },
      *v);
}

CapturingSink::CapturingSink() : previous_(set_sink(this)) {}

CapturingSink::~CapturingSink() { set_sink(previous_); }

void CapturingSink::receive(const Event& event) {
  std::lock_guard lock(mutex_);
  events_.push_back(event);
}

std::vector<Event> CapturingSink::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<Event> CapturingSink::events(std::string_view target, Level level) const {
  std::lock_guard lock(mutex_);
  std::vector<Event> out;
  for (const Event& e : events_)
    if ((target.empty() || e.target == target) && e.level == level) out.push_back(e);
  return out;
}

void CapturingSink::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

}  // namespace ziz::log
