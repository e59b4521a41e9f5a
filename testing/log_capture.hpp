#pragma once
// A log sink that keeps every event while it is installed, and the reading
// of an event's fields, for the tests that check what was logged.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/log.hpp"

namespace ziz::testing {

// Installs itself as it is made and puts the previous sink back as it goes.
class CapturingSink final : public log::Sink {
 public:
  CapturingSink();
  ~CapturingSink() override;
  CapturingSink(const CapturingSink&) = delete;
  CapturingSink& operator=(const CapturingSink&) = delete;

  void receive(const log::Event& event) override;
  std::vector<log::Event> events() const;
  // The events of one target (all targets when empty) and level.
  std::vector<log::Event> events(std::string_view target, log::Level level) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<log::Event> events_;
  log::Sink* previous_;
};

// The event's field of that name as text (numbers in decimal), or "" when
// it has none.
std::string field_text(const log::Event& event, std::string_view name);

}  // namespace ziz::testing
