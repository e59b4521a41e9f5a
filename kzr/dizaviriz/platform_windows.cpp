// Files and the command line on Windows.
#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <utility>

#include "kzr/dizaviriz/platform.hpp"

namespace kzr::dizaviriz {

namespace {

// Turns UTF-16 into UTF-8 in two calls: the first has no buffer and only returns the byte count,
// the second fills a string of that size. The length is passed outright, so the view needs no
// terminator and none is counted.
std::string narrow(std::wstring_view wide) {
  // WideCharToMultiByte takes a length of zero as an error, so an empty view is answered here.
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string system_text(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system writes a pointer where the buffer would be, hence the cast of
  // `&buffer`. IGNORE_INSERTS leaves placeholders such as %1 as they stand, since no arguments are
  // given for them.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // Copied out before the buffer is freed. A code the system has no message for still gives a
  // text: 12345 becomes "error 12345".
  std::string text = n ? narrow(std::wstring_view(buffer, n)) : "error " + std::to_string(code);
  if (buffer) LocalFree(buffer);
  // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
  // is denied", which fits inside a longer line.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text;
}

// Reads the thread's last error, so it must come directly after the call that failed. In a
// `return`, the error is built before the locals are destroyed, so their closing cannot change the
// code.
std::unexpected<ziz::Error> last_error() { return ziz::fail_text(system_text(GetLastError())); }

// Sole owner of a handle; INVALID_HANDLE_VALUE, which CreateFileW gives on failure, stands for
// none. With copying deleted there is no move either, so no two objects close the same handle.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  // The member is cleared before the close, so the destructor does not close a second time even
  // when this close fails.
  bool close() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != 0;
  }

 private:
  HANDLE h_;
};

}  // namespace

std::string error_text(const std::error_code& ec) {
  // Codes of the system category are Windows error numbers here, so they get the same trimmed
  // UTF-8 text as `last_error`.
  if (ec.category() == std::system_category()) return system_text(static_cast<DWORD>(ec.value()));
  return ec.message();
}

namespace {

// A disk file, not a folder (which opens only with backup semantics), a pipe
// or a console; gives its size.
ziz::Result<std::uint64_t> check_regular(HANDLE file) {
  if (GetFileType(file) != FILE_TYPE_DISK) return ziz::fail_text(std::string(NOT_A_FILE));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return last_error();
  // A folder's handle counts as a disk file too, so the type check above does not rule it out.
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return ziz::fail_text(std::string(NOT_A_FILE));
  // Widened before the shift, as a 32-bit value cannot be shifted by 32. High 1 and low 5 give
  // 4294967301.
  return (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
}

// Appends up to `n` bytes; fewer only at the end of the file.
ziz::Result<void> read_up_to(HANDLE file, std::string& bytes, std::size_t n) {
  // The target counts what `bytes` already holds, so a second call on the same string goes on
  // where the first one stopped.
  const std::size_t want = bytes.size() + n;
  char block[65536];
  while (bytes.size() < want) {
    DWORD got = 0;
    const auto ask = static_cast<DWORD>(std::min(sizeof block, want - bytes.size()));
    if (!ReadFile(file, block, ask, &got, nullptr)) return last_error();
    // A successful read of nothing is the end of the file. Without this a file shorter than asked
    // for would loop forever.
    if (got == 0) break;
    bytes.append(block, got);
  }
  return {};
}

}  // namespace

ziz::Result<std::string> read_file(const std::filesystem::path& path, const ReadLimit& limit) {
  // Others may open the file only for reading meanwhile, so the size taken below stays true while
  // the bytes are read.
  Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return last_error();
  const std::uint64_t size = ZIZ_TRY(check_regular(file.get()));
  std::string bytes;
  // What the file is, from its first bytes, before how large it is.
  if (limit.check_head) {
    ZIZ_TRY(read_up_to(file.get(), bytes, static_cast<std::size_t>(std::min<std::uint64_t>(limit.head_bytes, size))));
    ZIZ_TRY(limit.check_head(bytes));
  }
  if (size > limit.max_bytes) return ziz::fail_text(too_large_text(limit, size));
  bytes.reserve(static_cast<std::size_t>(size));
  // The head is in `bytes` already, so only the rest is asked for: a size of 1000 after a head of
  // 16 leaves 984.
  ZIZ_TRY(read_up_to(file.get(), bytes, static_cast<std::size_t>(size) - std::min<std::size_t>(bytes.size(), size)));
  return bytes;
}

ziz::Result<SyncedFile> SyncedFile::create(const std::filesystem::path& path) {
  // An existing file is emptied, and with a share mode of 0 nobody else can open it until the
  // handle is closed.
  const HANDLE h =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  return SyncedFile(reinterpret_cast<std::intptr_t>(h));
}

SyncedFile::~SyncedFile() {
  // Only closes, without a flush: this is the way out when an append fails. After `finish` or
  // `close` the handle is NONE and nothing is left to do.
  if (handle_ != NONE) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

ziz::Result<void> SyncedFile::append(std::string_view bytes) {
  const auto h = reinterpret_cast<HANDLE>(handle_);
  while (!bytes.empty()) {
    // WriteFile counts in 32 bits, so a piece goes out in chunks of at most 1 GiB; 3 GiB take
    // three rounds.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD n = 0;
    if (!WriteFile(h, bytes.data(), chunk, &n, nullptr)) return last_error();
    written_ += n;
    bytes.remove_prefix(n);
  }
  return {};
}

ziz::Result<void> SyncedFile::flush_written() const {
  // On a handle of synchronous writes the system takes the flush between
  // two of them.
  if (!FlushFileBuffers(reinterpret_cast<HANDLE>(handle_))) return last_error();
  return {};
}

ziz::Result<void> SyncedFile::finish() {
  // The handle moves to a local owner first, so it is closed also when the flush fails, and this
  // object is left with NONE.
  Handle file(reinterpret_cast<HANDLE>(std::exchange(handle_, NONE)));
  if (!FlushFileBuffers(file.get())) return last_error();
  if (!file.close()) return last_error();
  return {};
}

ziz::Result<void> SyncedFile::sync() {
  // On a handle of synchronous writes the system takes it after a flush of
  // `flush_written` under way.
  if (!FlushFileBuffers(reinterpret_cast<HANDLE>(handle_))) return last_error();
  return {};
}

ziz::Result<void> SyncedFile::close() {
  Handle file(reinterpret_cast<HANDLE>(std::exchange(handle_, NONE)));
  if (!file.close()) return last_error();
  return {};
}

ziz::Result<void> write_file_synced(const std::filesystem::path& path, std::string_view bytes) {
  SyncedFile file = ZIZ_TRY(SyncedFile::create(path));
  ZIZ_TRY(file.append(bytes));
  return file.finish();
}

ziz::Result<void> sync_folder(const std::filesystem::path&) { return {}; }

ziz::Result<std::FILE*> open_for_reading(const std::filesystem::path& path, const ReadLimit& limit) {
  std::FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return ziz::fail_text(std::strerror(errno));
  // The handle still belongs to the stream, so it is not wrapped in a `Handle`; `fclose` closes
  // both.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  const auto size = check_regular(handle);
  if (!size || *size > limit.max_bytes) {
    std::fclose(file);
    if (!size) return std::unexpected(size.error());
    return ziz::fail_text(too_large_text(limit, *size));
  }
  return file;
}

FileLock::~FileLock() {
  if (handle_ != NONE) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

ziz::Result<FileLock> FileLock::acquire(const std::filesystem::path& path, const std::function<void()>& waiting) {
  // Not shared for deletion: while any run has the file open, no run can
  // remove it, so the path always names the file locked.
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  // From here on the lock owns the handle, so each failing return below closes it.
  FileLock lock(reinterpret_cast<std::intptr_t>(h));
  if (GetFileType(h) != FILE_TYPE_DISK) return ziz::fail_text(std::string(NOT_A_FILE));
  OVERLAPPED at{};
  // The first try does not wait, so `waiting` is called only when another holder is in the way.
  // One byte at offset 0 is locked, which works in an empty file too.
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return lock;
  if (GetLastError() != ERROR_LOCK_VIOLATION) return last_error();
  if (waiting) waiting();
  at = OVERLAPPED{};
  // Without FAIL_IMMEDIATELY the call blocks until the lock is granted.
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) return last_error();
  return lock;
}

bool FileLock::names(const std::filesystem::path&) const { return true; }

void FileLock::remove(FileLock lock, const std::filesystem::path& path) {
  // Closed first, as Windows removes no open file; a run that has it open
  // meanwhile keeps it.
  CloseHandle(reinterpret_cast<HANDLE>(std::exchange(lock.handle_, NONE)));
  (void)DeleteFileW(path.c_str());
}

std::vector<std::string> command_line_args(int, char**) {
  int argc = 0;
  // The arguments are read from the wide command line and not from `argv`, whose narrow text may
  // have lost characters outside the code page.
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  // Starts at 1 to pass over the program's name; a failed split gives an empty list.
  for (int i = 1; argv != nullptr && i < argc; ++i) args.push_back(narrow(argv[i]));
  if (argv) LocalFree(argv);
  return args;
}

}  // namespace kzr::dizaviriz

#endif
