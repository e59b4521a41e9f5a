#pragma once
// Structured log facade: events with a target naming the module, a level and
// named fields. No sink is installed by default, so events cost one atomic
// load and are dropped; tests install a capturing sink.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ziz::log {

enum class Level : std::uint8_t { trace, debug, info, warn, error };

using FieldValue = std::variant<bool, std::int64_t, std::uint64_t, double, std::string>;

struct Field {
  std::string name;
  FieldValue value;

  Field(std::string_view n, bool v) : name(n), value(v) {}
  Field(std::string_view n, std::string_view v) : name(n), value(std::string(v)) {}
  Field(std::string_view n, const char* v) : name(n), value(std::string(v)) {}
  Field(std::string_view n, std::string v) : name(n), value(std::move(v)) {}
  Field(std::string_view n, double v) : name(n), value(v) {}
  Field(std::string_view n, float v) : name(n), value(static_cast<double>(v)) {}
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
  Field(std::string_view n, I v) : name(n) {
    if constexpr (std::is_signed_v<I>)
      value = static_cast<std::int64_t>(v);
    else
      value = static_cast<std::uint64_t>(v);
  }
};

struct Event {
  std::string target;
  Level level;
  std::string message;
  std::vector<Field> fields;
};

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void receive(const Event& event) = 0;
};

// Installs a process-wide sink (null removes it); returns the previous one.
Sink* set_sink(Sink* sink);
bool enabled();

void emit(std::string_view target, Level level, std::string_view message,
          std::initializer_list<Field> fields = {});
// For events whose fields are known only while they are gathered (some left
// out when they have no value).
void emit(std::string_view target, Level level, std::string_view message, std::vector<Field> fields);

inline void debug(std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) {
  if (enabled()) emit(target, Level::debug, message, fields);
}
inline void info(std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields = {}) {
  if (enabled()) emit(target, Level::info, message, fields);
}
inline void warn(std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields = {}) {
  if (enabled()) emit(target, Level::warn, message, fields);
}

}  // namespace ziz::log
