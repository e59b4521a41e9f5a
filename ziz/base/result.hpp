#pragma once
// Errors as values: every fallible operation returns `Result<T>`, whose error
// text is the message the user sees. Callers add context with `context`.

#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

namespace ziz {

struct Error {
  std::string message;

  const std::string& what() const noexcept { return message; }
  friend bool operator==(const Error&, const Error&) = default;
};

// `[[nodiscard]]`: a call whose error nobody reads is a lost failure, and the
// build (`-Werror=unused-result`) says so. A caller that may go on without the
// answer says why with `ignore`. `Result` carries the user's message; a
// layer whose failures are positions or codes names its own error type.
template <class T, class E>
class [[nodiscard]] Expected : public std::expected<T, E> {
  using Base = std::expected<T, E>;

 public:
  using Base::Base;
  Expected() = default;
  Expected(const Base& other) : Base(other) {}
  Expected(Base&& other) : Base(std::move(other)) {}
};

template <class T>
using Result = Expected<T, Error>;

// Without it the base's `expected == value` template would take a whole
// `Expected` as the value, and two equal errors would compare unequal.
template <class T, class U, class E>
bool operator==(const Expected<T, E>& a, const Expected<U, E>& b) {
  return static_cast<const std::expected<T, E>&>(a) == static_cast<const std::expected<U, E>&>(b);
}

template <class T, class E, class F>
bool operator==(const Expected<T, E>& a, const std::unexpected<F>& e) {
  return !a.has_value() && a.error() == e.error();
}

template <class T, class E, class U>
  requires(!std::is_void_v<T> && !requires(const U& u) { u.error(); })
bool operator==(const Expected<T, E>& a, const U& value) {
  return a.has_value() && bool(*a == value);
}

// The text a deliberate drop of an error gives: a literal, never empty.
struct DropReason {
  // constexpr, not consteval: clang 16 ends the lifetime of the dropped
  // result's temporary too early beside an immediate call in the same
  // argument list, which AddressSanitizer reports as a use after scope.
  constexpr DropReason(const char* why) : text(why) {
    if (why == nullptr || why[0] == '\0') throw "a dropped error says why it may be dropped";
  }
  const char* text;
};

// Drops an error on purpose: `ziz::ignore(close_menu(game), "no menu open is no fault here")`.
// Only an expected value is taken, so that a drop of anything else still reads
// as what it is.
template <class T, class E>
constexpr void ignore(const std::expected<T, E>& /*result*/, DropReason /*why*/) noexcept {}

// `return fail("read of {} bytes at offset {}", n, pos);`
template <class... Args>
[[nodiscard]] std::unexpected<Error> fail(fmt::format_string<Args...> f, Args&&... args) {
  return std::unexpected(Error{fmt::format(f, std::forward<Args>(args)...)});
}

[[nodiscard]] inline std::unexpected<Error> fail_text(std::string message) {
  return std::unexpected(Error{std::move(message)});
}

// Prefixes an error with context: `context(r, "world")` gives "world: <message>".
template <class T>
[[nodiscard]] Result<T> context(Result<T> r, std::string_view prefix) {
  if (!r) r.error().message = fmt::format("{}: {}", prefix, r.error().message);
  return r;
}

}  // namespace ziz

// Unwraps a `std::expected` or returns its error from the enclosing function,
// so that the happy path stays flat:
//   auto header = ZIZ_TRY(read_header(r));
// The error is converted to the enclosing function's error type.
#define ZIZ_TRY(...)                                                  \
  __extension__({                                                               \
    auto&& ziz_try_result_ = (__VA_ARGS__);                           \
    if (!ziz_try_result_) [[unlikely]]                                \
      return ::std::unexpected(::std::move(ziz_try_result_).error()); \
    ::std::move(ziz_try_result_).value();                             \
  })
