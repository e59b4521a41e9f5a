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
