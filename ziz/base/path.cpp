#include "ziz/base/path.hpp"

#include "ziz/base/windows_1252.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#endif

namespace ziz {

std::filesystem::path path_of(std::string_view utf8) {
#ifdef _WIN32
  // Decoded here rather than by the library, which throws on a bad sequence;
  // a bad sequence becomes U+FFFD.
  std::wstring w;
  w.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t c = next_utf8(utf8, pos).value_or(U'\uFFFD');
    if (c >= 0x10000) {
      w += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      w += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      w += static_cast<wchar_t>(c);
    }
  }
  return std::filesystem::path(std::move(w));
#else
  return std::filesystem::path(std::string(utf8));
#endif
}

std::string path_text(const std::filesystem::path& p) {
  std::string out;
#ifdef _WIN32
  // UTF-16, where a lone surrogate can occur.
  const std::wstring& w = p.native();
  for (std::size_t i = 0; i < w.size(); ++i) {
    char32_t c = w[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    append_utf8(out, c);
  }
#else
  // Bytes, which need not be UTF-8.
  const std::string& s = p.native();
  std::size_t pos = 0;
  while (pos < s.size()) append_utf8(out, next_utf8(s, pos).value_or(U'\uFFFD'));
#endif
  return out;
}

std::size_t longest_opened_path() {
#ifdef _WIN32
  // The programs are not long-path aware and add no extended-length prefix,
  // so the system opens no path of MAX_PATH units or more for them.
  return MAX_PATH - 1;
#else
  return PATH_MAX;
#endif
}

#ifdef _WIN32

namespace {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "\\?\C:\...", "\\.\C:\..." and "\\?\UNC\server\share\..." name what
// "C:\..." and "\\server\share\..." name; the prefix only tells the system
// how to parse the rest, and the library takes none of them for absolute.
void drop_device_prefix(std::wstring& text) {
  if (text.size() < 4 || !is_separator(text[0]) || !is_separator(text[1]) || !is_separator(text[3])) return;
  if (text[2] != L'?' && text[2] != L'.') return;
  const bool drive = text.size() >= 7 && (text[4] | 0x20) >= L'a' && (text[4] | 0x20) <= L'z' && text[5] == L':' &&
                     is_separator(text[6]);
  if (drive)
    text.erase(0, 4);
  else if (text[2] == L'?' && text.size() >= 8 && text.compare(4, 3, L"UNC") == 0 && is_separator(text[7]))
    text.erase(2, 6);
}

}  // namespace

std::filesystem::path system_full_path(const std::filesystem::path& path) {
  const std::wstring& in = path.native();
  // Only what names its root or its drive ("C:x" is read from that drive's
  // own current folder): the rest depends on the caller's current folder.
  const bool own_root = path.has_root_name() || (in.size() >= 2 && is_separator(in[0]) && is_separator(in[1]));
  if (!path.is_absolute() && !own_root) return path;
  std::wstring out(in.size() + 1, L'\0');
  DWORD n = GetFullPathNameW(in.c_str(), static_cast<DWORD>(out.size()), out.data(), nullptr);
  if (n >= out.size()) {
    out.resize(n);
    n = GetFullPathNameW(in.c_str(), n, out.data(), nullptr);
  }
  if (n == 0 || n >= out.size())
    out = in;
  else
    out.resize(n);
  drop_device_prefix(out);
  return std::filesystem::path(std::move(out));
}

std::optional<std::filesystem::path> path_on_disk(const std::filesystem::path& path) {
  // Opened for no access, only to ask where it is: a folder too, and a file
  // that another program holds open.
  const HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  constexpr DWORD FLAGS = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  std::wstring out(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()), FLAGS);
  if (n >= out.size()) {
    out.resize(n);
    n = GetFinalPathNameByHandleW(h, out.data(), n, FLAGS);
  }
  CloseHandle(h);
  if (n == 0 || n >= out.size()) return std::nullopt;
  out.resize(n);
  drop_device_prefix(out);
  return std::filesystem::path(std::move(out));
}

#else

std::filesystem::path system_full_path(const std::filesystem::path& path) { return path; }

std::optional<std::filesystem::path> path_on_disk(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(path, ec);
  if (ec) return std::nullopt;
  return canonical;
}

#endif

namespace {
bool ends_in_separator(const std::filesystem::path::string_type& text) {
  if (text.empty()) return false;
#ifdef _WIN32
  return text.back() == L'\\' || text.back() == L'/';
#else
  return text.back() == '/';
#endif
}
}  // namespace

PathBuilder::PathBuilder(const std::filesystem::path& base)
    : text_(base.native()), root_name_only_(base.has_root_name() && !base.has_root_directory() && !base.has_relative_path()) {}

void PathBuilder::append(const std::filesystem::path& name) {
  if (!text_.empty() && !root_name_only_ && !ends_in_separator(text_)) text_ += std::filesystem::path::preferred_separator;
  root_name_only_ = false;
  text_ += name.native();
}

}  // namespace ziz
