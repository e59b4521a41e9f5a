/*
 * Works out which plugins a run uses: which names of the fixed list exist in the data folder, and
 * which mods a comma-separated text adds. mod_list takes the base names it is given as already
 * loaded, orders the text's names, then reads each mod's header through plugin_masters to check
 * that its masters come earlier. Failures come back as text in a Result, and the first one ends
 * the call.
 */
#include "kzr/cooker/load_order.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <fmt/format.h>

namespace kzr::cooker {
namespace fs = std::filesystem;

BasePlugins base_plugins(const fs::path& data) {
  BasePlugins b;
  for (auto name : LOAD_ORDER) (is_file(data / path_of(name)) ? b.present : b.missing).emplace_back(name);
  return b;
}

std::optional<std::string> profile_name(std::string_view name) {
  // The length is in bytes, so 24 is allowed and 25 is not.
  if (name.empty() || name.size() > 24) return std::nullopt;
  for (char c : name) {
    // The bytes of a letter outside ASCII fail these ranges whether char is signed or not. Dots
    // and slashes fail too, so "../x" is refused.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_';
    if (!ok) return std::nullopt;
  }
  return std::string(name);
}

Result<std::vector<std::string>> mod_list(const fs::path& data, const std::vector<std::string>& base,
                                          std::string_view text) {
  std::vector<std::string> mods;
  std::vector<std::string> seen;
  // Starting with the base plugins means that a base name in the text is dropped without an error.
  for (const auto& b : base) seen.push_back(ascii_lower(b));
  while (true) {
    size_t comma = text.find(',');
    std::string_view piece = trim(text.substr(0, comma));
    if (!piece.empty()) {
      if (!ends_with_nocase(piece, ".esp") && !ends_with_nocase(piece, ".esm"))
        return std::unexpected(fmt::format("{} is not a plugin (.esp or .esm)", piece));
      if (!is_file(data / path_of(piece)))
        return std::unexpected(fmt::format("{} is not in {}", piece, path_text(data)));
      std::string lower = ascii_lower(piece);
      // Checked after the extension and the file, so a repeated name must pass those too.
      if (std::find(seen.begin(), seen.end(), lower) == seen.end()) {
        seen.push_back(lower);
        mods.emplace_back(piece);
      }
    }
    if (comma == std::string_view::npos) break;
    text = text.substr(comma + 1);
  }
  // Stable, so the written order holds within each half: A.esp, B.ESM, C.esp becomes B.ESM, A.esp,
  // C.esp. It must come before the master check, which follows the final order.
  std::stable_partition(mods.begin(), mods.end(),
                        [](const std::string& m) { return ends_with_nocase(m, ".esm"); });

  std::vector<std::string> loaded;
  for (const auto& b : base) loaded.push_back(ascii_lower(b));
  for (const auto& mod : mods) {
    auto masters = plugin_masters(data / path_of(mod));
    if (!masters) return std::unexpected(fmt::format("{}: {}", mod, masters.error()));
    std::vector<std::string> lacking;
    for (const auto& m : *masters)
      if (std::find(loaded.begin(), loaded.end(), ascii_lower(m)) == loaded.end()) lacking.push_back(m);
    if (!lacking.empty())
      return std::unexpected(
          fmt::format("{} needs {} loaded before it (add it to --mods, or it is not in this copy)", mod,
                      fmt::join(lacking, ", ")));
    // Added only after its own check, so a master that comes later in the list counts as lacking.
    loaded.push_back(ascii_lower(mod));
  }
  return mods;
}

namespace {

uint32_t u32_at(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads exactly `n` bytes; a short file is the error the file system gives for it.
Result<void> read_exact(std::FILE* f, unsigned char* buf, size_t n) {
  size_t got = std::fread(buf, 1, n, f);
  if (got == n) return {};
  if (std::ferror(f)) return std::unexpected(errno_text(errno));
  return std::unexpected("failed to fill whole buffer");
}

}  // namespace

Result<std::vector<std::string>> plugin_masters(const fs::path& plugin) {
#ifdef _WIN32
  std::FILE* f = _wfopen(plugin.c_str(), L"rb");
#else
  std::FILE* f = std::fopen(plugin.c_str(), "rb");
#endif
  if (!f) return std::unexpected(errno_text(errno));
  // Closes the file on each return below. It is set up after the null check because fclose needs
  // an open file.
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{f};

  unsigned char header[24];
  if (auto r = read_exact(f, header, 24); !r) return std::unexpected(r.error());
  if (std::string_view(reinterpret_cast<char*>(header), 4) != "TES4")
    return std::unexpected("not a Fallout: New Vegas plugin (no TES4 header)");
  uint32_t size = u32_at(header + 4);
  // The size is checked against the file before anything is reserved.
  std::error_code ec;
  auto file_size = fs::file_size(plugin, ec);
  // The sum is made in 64 bits, so a size near 4 GiB can't wrap. If file_size itself fails,
  // read_exact still reports a short body.
  if (!ec && file_size < 24 + uint64_t(size)) return std::unexpected("failed to fill whole buffer");
  std::vector<unsigned char> body(size);
  if (auto r = read_exact(f, body.data(), size); !r) return std::unexpected(r.error());

  std::vector<std::string> masters;
  size_t pos = 0;
  // pos never passes the body's size because end is clamped, so the subtraction can't wrap.
  while (body.size() - pos >= 6) {
    std::string_view type(reinterpret_cast<char*>(&body[pos]), 4);
    size_t len = size_t(body[pos + 4]) | size_t(body[pos + 5]) << 8;
    size_t start = pos + 6;
    size_t end = std::min(start + len, body.size());
    if (type == "MAST") {
      std::string_view content(reinterpret_cast<char*>(body.data()) + start, end - start);
      // Without a zero byte find gives npos, and substr then keeps the whole content.
      content = content.substr(0, content.find('\0'));
      masters.push_back(lossy_utf8(content));
    }
    pos = end;
  }
  return masters;
}

}  // namespace kzr::cooker
