#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/data/file_writes.hpp"
#include "ziz/game/files/file_io.hpp"
#include "ziz/game/files/game_root_files.hpp"

#include <algorithm>
#include <atomic>
#include <system_error>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/path.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/state/lazy_tables.hpp"

namespace ziz::game {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TTW_INI_KEY = "nvse\\plugins\\ttw.ini";

std::string with_backslashes(std::string_view path) {
  std::string out(path);
  std::ranges::replace(out, '/', '\\');
  return out;
}

// An empty path names the root itself, never a file.
bool path_accepted(std::string_view path) { return !path.empty() && check_relative_path({}, path).has_value(); }

// Game-root files live below the write folder's "GameRoot", so a Data path
// into that folder would name one of them under a second key.
bool data_path_accepted(std::string_view path) {
  return path_accepted(path) && !iequals(path.substr(0, path.find_first_of("\\/")), GAME_ROOT_FOLDER);
}

std::optional<fs::path> game_root_folder(const FileSettings& s) {
  if (!s.write_folder) return std::nullopt;
  return *s.write_folder / path_of(GAME_ROOT_FOLDER);
}

std::optional<fs::path> game_folder(const FileSettings& s) {
  if (s.roots.empty()) return std::nullopt;
  fs::path parent = s.roots.back().parent_path();
  if (parent.empty()) return std::nullopt;
  return parent;
}

std::optional<FileBytes> read_found(const std::optional<fs::path>& base, std::string_view path) {
  if (!base) return std::nullopt;
  const std::optional<fs::path> found = find_file_ignoring_case(*base, path);
  if (!found) return std::nullopt;
  return read_file_bytes(*found);
}

// The bytes go to a temporary beside the target, which is then renamed over
// it: a failed or cut-off write leaves the old file (or none), never a part.
// The temporary is made afresh under a name no script can give, so that no
// file of the folder is ever overwritten or removed in its stead.
bool write_file_replacing(const fs::path& target, const FileBytes& bytes) {
  static std::atomic<std::uint64_t> serial{0};
  // No system opens a longer path; its folders are not made either.
  if (target.native().size() > longest_opened_path()) return false;
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  for (int attempt = 0; attempt < 64; ++attempt) {
    fs::path temporary = target;
    temporary += path_of(fmt::format(".{}{}", serial.fetch_add(1), WRITE_TEMPORARY_SUFFIX));
    const Created made = write_new_file(temporary, bytes);
    if (made == Created::taken) continue;
    if (made == Created::failed) return false;
    fs::rename(temporary, target, ec);
    if (ec) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
    note_entry_made(target);
    return true;
  }
  return false;
}

void forget(ModFileState& state, const std::string& key) {
  state.written_texts.erase(key);
  if (auto it = state.written_bytes.find(key); it != state.written_bytes.end()) {
    state.written_size -= it->second.size();
    state.written_bytes.erase(it);
  }
}

bool store_written_file(ModFileState& state, const std::string& key, std::string_view path,
                        std::optional<std::string_view> subfolder, std::string text, FileBytes bytes) {
  if (bytes.size() > MOD_FILE_WRITE_LIMIT || text.size() > 2 * MOD_FILE_WRITE_LIMIT) return false;
  std::size_t held = state.written_size;
  if (auto it = state.written_bytes.find(key); it != state.written_bytes.end()) held -= it->second.size();
  if (held + bytes.size() > MOD_FILE_STORE_LIMIT) return false;

  const FileSettings s = file_settings();
  if (s.write_folder) {
    fs::path base = *s.write_folder;
    if (subfolder) base /= path_of(*subfolder);
    const std::optional<fs::path> location = write_location(base, path);
    if (!location || !may_write_path(*location)) return false;
    if (!write_file_replacing(*location, bytes)) return false;
  }
  if (key == TTW_INI_KEY) state.ttw_ini.reset();
  forget(state, key);
  state.written_size += bytes.size();
  state.written_bytes.insert_or_assign(key, std::move(bytes));
  state.written_texts.insert_or_assign(key, std::move(text));
  return true;
}

FileBytes encode(std::string_view text, FileEncoding encoding) {
  if (encoding == FileEncoding::latin1) return string_to_latin1(text);
  return FileBytes(text.begin(), text.end());
}

// A text ending in the lead byte of a two-byte character and one beginning
// with a continuation byte keep the character as one byte when they are
// kept whole, two when each is kept alone.
bool joins_a_character(std::string_view before, std::string_view after, FileEncoding encoding) {
  if (encoding != FileEncoding::latin1 || before.empty() || after.empty()) return false;
  const auto last = static_cast<unsigned char>(before.back());
  return (last == 0xC2 || last == 0xC3) && (static_cast<unsigned char>(after.front()) & 0xC0) == 0x80;
}

}  // namespace

std::string game_root_key(std::string_view path) { return fmt::format("<root>\\{}", backslash_path(path)); }

bool write_data_text(ModFileState& state, std::string_view path, std::string_view text, FileEncoding encoding) {
  if (!data_path_accepted(path)) return false;
  return store_written_file(state, backslash_path(path), path, std::nullopt, std::string(text), encode(text, encoding));
}

bool write_game_root_text(ModFileState& state, std::string_view path, std::string_view text, FileEncoding encoding) {
  if (!path_accepted(path)) return false;
  return store_written_file(state, game_root_key(path), path, GAME_ROOT_FOLDER, std::string(text), encode(text, encoding));
}

namespace {

using TextReader = std::optional<std::string> (*)(const ModFileState&, std::string_view);

Result<void> append_text(ModFileState& state, const std::string& key, std::string_view path,
                         std::optional<std::string_view> subfolder, TextReader read, std::string_view text,
                         std::string_view separator, FileEncoding encoding) {
  auto past_limit = [&](std::size_t added, std::size_t size) {
    return fail("appending {} bytes to \"{}\" would make it {} bytes, past the {} bytes a written file may hold",
                added, path, size, MOD_FILE_WRITE_LIMIT);
  };
  // The whole text written at once, as a write makes it.
  auto write_whole = [&](std::string whole, std::size_t added) -> Result<void> {
    FileBytes bytes = encode(whole, encoding);
    if (bytes.size() > MOD_FILE_WRITE_LIMIT || whole.size() > 2 * MOD_FILE_WRITE_LIMIT)
      return past_limit(added, bytes.size());
    if (!store_written_file(state, key, path, subfolder, std::move(whole), std::move(bytes)))
      return fail("\"{}\" could not be written", path);
    return {};
  };
  const auto held_text = state.written_texts.find(key);
  if (held_text == state.written_texts.end()) {
    // Not written in this game yet: the file as it is read, and the whole
    // text written once; from then on the store holds it.
    std::string whole = read(state, path).value_or(std::string());
    if (!whole.empty()) whole.append(separator);
    whole.append(text);
    return write_whole(std::move(whole), text.size());
  }
  std::string& current = held_text->second;
  FileBytes& current_bytes = state.written_bytes.at(key);
  std::string added = current.empty() ? std::string() : std::string(separator);
  added.append(text);
  if (joins_a_character(current, added, encoding)) return write_whole(current + added, added.size());
  const FileBytes added_bytes = encode(added, encoding);
  const std::size_t size = current_bytes.size() + added_bytes.size();
  if (size > MOD_FILE_WRITE_LIMIT || current.size() + added.size() > 2 * MOD_FILE_WRITE_LIMIT)
    return past_limit(added_bytes.size(), size);
  if (state.written_size + added_bytes.size() > MOD_FILE_STORE_LIMIT)
    return fail("appending {} bytes to \"{}\" would make the written files pass the {} bytes they may hold together",
                added_bytes.size(), path, MOD_FILE_STORE_LIMIT);

  const FileSettings s = file_settings();
  if (s.write_folder) {
    fs::path base = *s.write_folder;
    if (subfolder) base /= path_of(*subfolder);
    const std::optional<fs::path> location = write_location(base, path);
    if (!location || !may_write_path(*location)) return fail("\"{}\" may not be written there", path);
    const Appended appended = ZIZ_TRY(append_to_file(*location, added_bytes, current_bytes.size(), MOD_FILE_WRITE_LIMIT));
    if (appended == Appended::not_as_held) {
      // The disk has another file than the store (made anew, changed or
      // removed since): it gets the whole text, as a write gives it.
      FileBytes whole = current_bytes;
      whole.insert(whole.end(), added_bytes.begin(), added_bytes.end());
      if (!write_file_replacing(*location, whole)) return fail("\"{}\" could not be written", path);
    }
  }
  if (key == TTW_INI_KEY) state.ttw_ini.reset();
  current.append(added);
  current_bytes.insert(current_bytes.end(), added_bytes.begin(), added_bytes.end());
  state.written_size += added_bytes.size();
  return {};
}

}  // namespace

Result<void> append_game_root_text(ModFileState& state, std::string_view path, std::string_view text,
                                   std::string_view separator, FileEncoding encoding) {
  if (!path_accepted(path)) return fail("\"{}\" is not a file a script may write", path);
  return append_text(state, game_root_key(path), path, GAME_ROOT_FOLDER, &read_game_root_text, text, separator, encoding);
}

Result<void> append_data_text(ModFileState& state, std::string_view path, std::string_view text,
                              std::string_view separator, FileEncoding encoding) {
  if (!data_path_accepted(path)) return fail("\"{}\" is not a file a script may write", path);
  return append_text(state, backslash_path(path), path, std::nullopt, &read_data_text, text, separator, encoding);
}

bool write_game_root_bytes(ModFileState& state, std::string_view path, FileBytes bytes) {
  if (!path_accepted(path)) return false;
  std::string text = latin1_to_string(bytes);
  return store_written_file(state, game_root_key(path), path, GAME_ROOT_FOLDER, std::move(text), std::move(bytes));
}

bool delete_game_root_file(ModFileState& state, std::string_view path) {
  if (!path_accepted(path)) return false;
  const std::string key = game_root_key(path);
  bool removed = state.written_texts.contains(key) || state.written_bytes.contains(key);
  forget(state, key);
  if (const std::optional<fs::path> root = game_root_folder(file_settings()))
    if (auto found = find_file_ignoring_case(*root, path); found && may_write_path(*found)) {
      std::error_code ec;
      if (fs::remove(*found, ec) && !ec) {
        removed = true;
        note_entry_removed(*found);
      }
    }
  return removed;
}

// Names on disk are matched without case after the exact one, as the
// writers match them: a file written over another spelling reads back under
// either.
std::optional<std::string> read_data_text(const ModFileState& state, std::string_view path) {
  if (!data_path_accepted(path)) return std::nullopt;
  if (auto it = state.written_texts.find(backslash_path(path)); it != state.written_texts.end()) return it->second;
  const FileSettings s = file_settings();
  const std::string bs = with_backslashes(path);
  std::optional<FileBytes> bytes;
  if (s.config_folder && bs.size() >= 7 && istarts_with(bs, "config\\"))
    bytes = read_found(s.config_folder, std::string_view(bs).substr(7));
  for (const fs::path& root : search_roots(s)) {
    if (bytes) break;
    bytes = read_found(root, bs);
  }
  if (!bytes && s.read_hook) bytes = (*s.read_hook)(bs);
  if (!bytes) return std::nullopt;
  return latin1_to_string(*bytes);
}

std::optional<std::string> read_game_root_text(const ModFileState& state, std::string_view path) {
  if (!path_accepted(path)) return std::nullopt;
  if (auto it = state.written_texts.find(game_root_key(path)); it != state.written_texts.end()) return it->second;
  const FileSettings s = file_settings();
  const std::string bs = with_backslashes(path);
  std::optional<FileBytes> bytes = read_found(game_root_folder(s), bs);
  if (!bytes) bytes = read_found(game_folder(s), bs);
  if (!bytes) return std::nullopt;
  return latin1_to_string(*bytes);
}

std::optional<FileBytes> read_game_root_bytes(const ModFileState& state, std::string_view path) {
  if (!path_accepted(path)) return std::nullopt;
  if (auto it = state.written_bytes.find(game_root_key(path)); it != state.written_bytes.end()) return it->second;
  const FileSettings s = file_settings();
  const std::string bs = with_backslashes(path);
  if (auto bytes = read_found(game_root_folder(s), bs)) return bytes;
  if (bs.size() > 5 && istarts_with(bs, "data\\")) {
    const std::string_view rest = std::string_view(bs).substr(5);
    if (auto it = state.written_bytes.find(backslash_path(rest)); it != state.written_bytes.end()) return it->second;
    if (auto bytes = find_mod_file_or_host(rest)) return bytes;
  }
  return read_found(game_folder(s), bs);
}

std::optional<std::string> read_game_root_utf8(const ModFileState& state, std::string_view path) {
  // A written file reads back from the bytes it was kept in, as a later game
  // reads it from the disk: a text kept one byte a character or bytes
  // handed over as such decode the same both ways.
  const std::optional<FileBytes> bytes = read_game_root_bytes(state, path);
  if (!bytes) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return utf8_replacing_invalid(text);
}

std::optional<GameRootFileInfo> game_root_file_info(const ModFileState& state, std::string_view path) {
  if (!path_accepted(path)) return std::nullopt;
  const FileSettings s = file_settings();
  const std::string bs = with_backslashes(path);
  auto find_in = [&](const std::optional<fs::path>& base) -> std::optional<fs::path> {
    if (!base) return std::nullopt;
    return find_file_ignoring_case(*base, bs);
  };
  if (auto it = state.written_bytes.find(game_root_key(path)); it != state.written_bytes.end())
    return GameRootFileInfo{it->second.size(), find_in(game_root_folder(s))};
  std::optional<fs::path> location = find_in(game_root_folder(s));
  if (!location) location = find_in(game_folder(s));
  if (!location) return std::nullopt;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(*location, ec);
  if (ec) return std::nullopt;
  return GameRootFileInfo{size, std::move(location)};
}

std::string utf8_replacing_invalid(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t start = pos;
    if (next_utf8(bytes, pos)) out.append(bytes.substr(start, pos - start));
    else append_utf8(out, U'\uFFFD');
  }
  return out;
}

}  // namespace ziz::game
