/*
 * The sink installs itself when constructed and puts the previous one back when destroyed, so
 * nested captures must end in reverse order. Received events pile up under a mutex until `clear`.
 */
#include "testing/log_capture.hpp"

#include <type_traits>
#include <variant>

#include <fmt/format.h>

namespace ziz::testing {

CapturingSink::CapturingSink() : previous_(log::set_sink(this)) {}

CapturingSink::~CapturingSink() { log::set_sink(previous_); }

void CapturingSink::receive(const log::Event& event) {
  std::lock_guard lock(mutex_);
  events_.push_back(event);
}

// Returns a copy, so a caller can go through it while other threads still log.
std::vector<log::Event> CapturingSink::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

// An empty target matches every target, but the level must be equal, not merely at least as
// severe.
std::vector<log::Event> CapturingSink::events(std::string_view target, log::Level level) const {
  std::lock_guard lock(mutex_);
  std::vector<log::Event> out;
  for (const log::Event& e : events_)
    if ((target.empty() || e.target == target) && e.level == level) out.push_back(e);
  return out;
}

void CapturingSink::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

// The first field of that name wins. A missing field and an empty string both give "".
std::string field_text(const log::Event& event, std::string_view name) {
  for (const log::Field& f : event.fields) {
    if (f.name != name) continue;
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
        f.value);
  }
  return {};
}

}  // namespace ziz::testing
