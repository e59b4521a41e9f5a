#pragma once
// What tests need of the platform, the same on POSIX and Windows: the
// environment, and a skip for the few expectations that only hold on POSIX.
// Header-only, so the cook driver's tests use it without linking a library.

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#ifdef _WIN32
// The rest of the test is skipped on Windows; the reason shows in the output.
#define ZIZ_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "POSIX only: " << (reason)
#else
#define ZIZ_SKIP_ON_WINDOWS(reason) static_cast<void>(reason)
#endif

namespace ziz::testing {

inline constexpr bool ON_WINDOWS =
#ifdef _WIN32
    true;
#else
    false;
#endif

// Both the C runtime's copy and, on Windows, the process environment that
// child processes inherit.
inline void set_env(const std::string& name, const std::string& value) {
#ifdef _WIN32
  ::_putenv_s(name.c_str(), value.c_str());
#else
  ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

inline void unset_env(const std::string& name) {
#ifdef _WIN32
  // An empty value removes the variable.
  ::_putenv_s(name.c_str(), "");
#else
  ::unsetenv(name.c_str());
#endif
}

inline std::optional<std::string> get_env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

// Restores a variable at the end of a scope.
class SavedEnv {
 public:
  explicit SavedEnv(std::string name) : name_(std::move(name)), saved_(get_env(name_)) {}
  ~SavedEnv() {
    if (saved_)
      set_env(name_, *saved_);
    else
      unset_env(name_);
  }
  SavedEnv(const SavedEnv&) = delete;
  SavedEnv& operator=(const SavedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace ziz::testing
