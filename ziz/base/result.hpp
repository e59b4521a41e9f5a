#pragma once
// Errors as values: every fallible operation returns `Result<T>`, whose error
// text is the message the user sees. Callers add context with `context`.

#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace ziz {

struct Error {
  std::string message;

  const std::string& what() const noexcept { return message; }
  friend bool operator==(const Error&, const Error&) = default;
};

template <class T>
using Result = std::expected<T, Error>;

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
