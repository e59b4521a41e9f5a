// The mod-file writers' system calls on Windows.
#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "ziz/base/path.hpp"
#include "ziz/game/files/file_io.hpp"

namespace ziz::game {

namespace fs = std::filesystem;

namespace {

bool write_all(HANDLE file, std::span<const std::uint8_t> bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    // WriteFile counts in a DWORD, so a larger span goes out in pieces of at most 1 GiB: 2.5 GiB
    // takes at least three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30));
    DWORD n = 0;
    // A write that succeeds with 0 bytes counts as a failure, else the loop would never end.
    if (!WriteFile(file, bytes.data() + done, chunk, &n, nullptr) || n == 0) return false;
    done += n;
  }
  return true;
}

std::string system_message(DWORD code) { return std::system_category().message(static_cast<int>(code)); }

}  // namespace

Created write_new_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  // _O_BINARY keeps the runtime from turning each LF into CR LF, and _O_NOINHERIT keeps child
  // processes from holding the file open.
  const int fd = ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0) return errno == EEXIST ? Created::taken : Created::failed;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30);
    // `_write` returns its count as an int, which the 1 GiB chunk keeps within range.
    const int n = ::_write(fd, bytes.data() + done, static_cast<unsigned>(chunk));
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  // The close comes before the removal below, since Windows does not delete a file this descriptor
  // still holds open.
  if (::_close(fd) != 0) ok = false;
  if (!ok) {
    std::error_code ignored;
    fs::remove(path, ignored);
    return Created::failed;
  }
  return Created::written;
}

Result<Appended> append_to_file(const fs::path& path, std::span<const std::uint8_t> bytes, std::uint64_t expected_size,
                                std::uint64_t limit) {
  // The link itself is opened, never what it names: a whole write replaces
  // a link, and so an append leaves it to one.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Appended::not_as_held;
    return fail("{} cannot be opened to append to: {}", path_text(path), system_message(code));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER size{};
  const bool plain = GetFileInformationByHandle(file, &info) &&
                     (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                     GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size);
  // `size` is filled only when `plain` holds, so that test comes first. The open shared reading
  // alone, so no other handle can be opened for writing between this check and the append.
  if (!plain || static_cast<std::uint64_t>(size.QuadPart) != expected_size) {
    CloseHandle(file);
    return Appended::not_as_held;
  }
  // Without the first test, 40 bytes against a limit of 30 would wrap the subtraction to a huge
  // number and pass.
  if (bytes.size() > limit || expected_size > limit - bytes.size()) {
    CloseHandle(file);
    return fail("appending {} bytes to {} would make it {} bytes, past the {} bytes a written file may hold",
                bytes.size(), path_text(path), expected_size + bytes.size(), limit);
  }
  // The handle has no append mode and starts at offset 0, so without the move to `end` the bytes
  // would overwrite the file's beginning.
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(expected_size);
  DWORD code = ERROR_SUCCESS;
  if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !write_all(file, bytes)) {
    code = GetLastError();
    // A write of 0 bytes may leave no error code, and ERROR_SUCCESS would read below as a finished
    // append.
    if (code == ERROR_SUCCESS) code = ERROR_WRITE_FAULT;
  }
  // SetEndOfFile cuts at the file pointer, which a partial write has moved on, so the pointer goes
  // back to `end` first.
  if (code != ERROR_SUCCESS) {
    // What part of the bytes went in comes out again.
    const bool cut = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return fail("appending to {} failed: {}{}", path_text(path), system_message(code),
                cut ? "" : "; the file keeps a part of the bytes");
  }
  if (!CloseHandle(file)) return fail("appending to {} failed: {}", path_text(path), system_message(GetLastError()));
  return Appended::appended;
}

}  // namespace ziz::game

#endif
