/*
 * Fills a buffer with random bytes from the system, looping because one call may deliver only part
 * of the request. After each call the span shrinks to what is still unfilled, and an empty span
 * succeeds without any call.
 */
#include "ziz/base/os_random.hpp"

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#ifdef _MSC_VER
#pragma comment(lib, "bcrypt.lib")
#endif
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/random.h>
#endif

namespace ziz {

#ifdef _WIN32

Result<void> os_random_bytes(std::span<std::uint8_t> out) {
  // The call takes a 32-bit length; keys are a few bytes, but stay exact.
  while (!out.empty()) {
    // A request of 600 MiB is drawn as 256, 256 and 88 MiB.
    const ULONG n = out.size() > 0x10000000 ? 0x10000000 : static_cast<ULONG>(out.size());
    const NTSTATUS status = BCryptGenRandom(nullptr, out.data(), n, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) return fail("random bytes: BCryptGenRandom failed with status {:#010x}", static_cast<unsigned long>(status));
    out = out.subspan(n);
  }
  return {};
}

#else

namespace {

// Kernels before getrandom have the device alone.
Result<void> read_urandom(std::span<std::uint8_t> out) {
  std::FILE* f = std::fopen("/dev/urandom", "rb");
  if (!f) return fail("random bytes: cannot open /dev/urandom: {}", std::strerror(errno));
  const std::size_t got = std::fread(out.data(), 1, out.size(), f);
  std::fclose(f);
  // A short count fails the call, though the front of the buffer may already be written.
  if (got != out.size()) return fail("random bytes: /dev/urandom ended after {} bytes", got);
  return {};
}

}  // namespace

Result<void> os_random_bytes(std::span<std::uint8_t> out) {
  while (!out.empty()) {
    const ssize_t n = getrandom(out.data(), out.size(), 0);
    if (n < 0) {
      // A signal interrupted the call before any byte came, so the same remainder is asked for
      // again.
      if (errno == EINTR) continue;
      // Only the part still unfilled goes to the device.
      if (errno == ENOSYS) return read_urandom(out);
      return fail("random bytes: getrandom failed: {}", std::strerror(errno));
    }
    out = out.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

#endif

}  // namespace ziz
