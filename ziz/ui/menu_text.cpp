/*
 * Turns menu text into forms the tile tree can use: file bytes into UTF-8, include names into host
 * paths, tile paths into parts, and entity text into names and values. The lookups at the end
 * search loaded tiles by trait, walking up through parents or down through children. The split
 * functions return views into their argument, so that text must outlive the result.
 */
#include "ziz/ui/menu_text.hpp"

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::ui {

namespace {

struct BuiltinEntity {
  std::string_view name;
  double value;
};

// Names are lower case because the lookup compares them exactly.
constexpr std::array<BuiltinEntity, 7> BUILTIN_ENTITIES = {{
    {"true", 1},
    {"false", 0},
    {"xbox", 0},
    {"xenon", 0},
    {"hudalt", 2},
    {"hudmain", 1},
    {"console", 0},
}};

}  // namespace

std::string decode_menu_text(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // Text that is valid UTF-8 is kept as it stands; a single invalid sequence makes the whole file
  // decode as windows-1252.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  return decode_windows_1252(bytes);
}

std::string decode_menu_text(std::span<const std::uint8_t> bytes) {
  return decode_menu_text(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Resolves "." and ".." by text alone, without asking the host: " sub/../none.xml" becomes
// "menus\prefabs\none.xml". Empty pieces vanish, so doubled separators collapse. Letter case is
// left as given.
std::string include_path(std::string_view src) {
  std::string s(trim_white_space(src));
  for (char& c : s)
    if (c == '/') c = '\\';
  const std::string full = fmt::format("menus\\prefabs\\{}", s);
  std::vector<std::string_view> kept;
  std::string_view rest = full;
  for (;;) {
    const std::size_t sep = rest.find('\\');
    const std::string_view piece = rest.substr(0, sep);
    if (piece == "..") {
      if (!kept.empty() && kept.back() != "..")
        kept.pop_back();
      else
        kept.push_back(piece);
    } else if (!piece.empty() && piece != ".") {
      kept.push_back(piece);
    }
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 1);
  }
  std::string out;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '\\';
    out += kept[i];
  }
  return out;
}

void TilePathParts::push_back(std::string_view part) {
  if (size_ < INLINE) {
    inline_[size_++] = part;
    return;
  }
  // On the first overflow the inline parts are copied over, so more_ then holds the full list in
  // order, not just the extra parts. size_ never drops below INLINE afterwards, so later parts
  // land here too.
  if (more_.empty()) {
    more_.reserve(2 * INLINE);
    more_.assign(inline_.begin(), inline_.end());
  }
  more_.push_back(part);
  ++size_;
}

TilePathParts split_tile_path(std::string_view path) {
  TilePathParts parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t sep = path.find_first_of("\\/", from);
    // When no separator is left, the huge count makes substr take the rest of the path. Blank
    // pieces are skipped, so "a//b/" gives two parts.
    const std::string_view piece = trim_white_space(path.substr(from, sep - from));
    if (!piece.empty()) parts.push_back(piece);
    if (sep == std::string_view::npos) break;
    from = sep + 1;
  }
  return parts;
}

// Splits at the last colon: "row:2" gives "row" and 2. If what follows isn't an unsigned number,
// the whole part, colon included, is taken as the name.
ChildIndex split_child_index(std::string_view part) {
  const std::size_t colon = part.rfind(':');
  if (colon == std::string_view::npos) return {part, std::nullopt};
  const std::optional<std::uint64_t> index = parse_unsigned<std::uint64_t>(trim_white_space(part.substr(colon + 1)));
  if (!index) return {part, std::nullopt};
  return {part.substr(0, colon), *index};
}

// Menu codes ignore case and win over the table; table names must come in lower case, as
// parse_entity_name returns them. "false" yields 0, so callers must test for a result, not for a
// nonzero value.
std::optional<double> is_builtin_entity(std::string_view name) {
  for (const auto& m : MENU_CODES)
    if (iequals(name, m.name)) return m.code;
  for (const auto& b : BUILTIN_ENTITIES)
    if (name == b.name) return b.value;
  return std::nullopt;
}

// The semicolon is optional: "&HUDAlt;" and "&HUDAlt" both give "hudalt". A lone "&" or "&;" gives
// nothing.
std::optional<std::string> parse_entity_name(std::string_view text) {
  text = trim_white_space(text);
  if (text.size() < 2 || text.front() != '&') return std::nullopt;
  text.remove_prefix(1);
  if (text.ends_with(';')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return std::nullopt;
  }
  return ascii_lowercase(text);
}

std::optional<TileId> nearest_target(const Ui& ui, TileId tile) {
  if (!tile_is_loaded(ui, tile)) return std::nullopt;
  auto target = [&](TileId id) {
    const Trait* t = trait_by_name(tile_or_empty(ui, id), "target");
    return t != nullptr && value_is_true(t->value);
  };
  // The tile itself counts whatever its tag; an ancestor must also be a "hotrect".
  if (target(tile)) return tile;
  std::optional<TileId> up = tile_or_empty(ui, tile).parent;
  while (up && tile_is_loaded(ui, *up)) {
    if (tile_or_empty(ui, *up).tag == "hotrect" && target(*up)) return up;
    up = tile_or_empty(ui, *up).parent;
  }
  return std::nullopt;
}

std::optional<TileId> find_tile_by_id(const Ui& ui, TileId start, double id) {
  std::vector<TileId> stack{start};
  while (!stack.empty()) {
    const TileId at = stack.back();
    stack.pop_back();
    if (!tile_is_loaded(ui, at)) continue;
    const Tile& tile = tile_or_empty(ui, at);
    if (at != start) {
      const Trait* t = trait_by_name(tile, "id");
      if (t != nullptr && value_to_number(t->value) == id) return at;
    }
    // Pushed in reverse so the first child is popped first: the search goes depth first in
    // document order, and the earliest match wins. The start tile's own id is never compared.
    for (auto it = tile.children.rbegin(); it != tile.children.rend(); ++it) stack.push_back(*it);
  }
  return std::nullopt;
}

// "menu#12" looks for id 12 below the named menu; text without '#' is an ordinary tile path. An
// unreadable number or unknown menu finds nothing.
std::optional<TileId> find_tile_by_reference(const Ui& ui, std::string_view text) {
  const std::size_t hash = text.find('#');
  if (hash == std::string_view::npos) return find_tile(ui, text);
  const auto id = parse_number(text.substr(hash + 1));
  if (!id) return std::nullopt;
  const auto menu = find_menu(ui, trim_white_space(text.substr(0, hash)));
  if (!menu) return std::nullopt;
  return find_tile_by_id(ui, *menu, *id);
}

// The pointer goes into the tile's own trait list, so it lasts only until that list grows or the
// tile goes away.
const Trait* trait_by_name(const Tile& tile, std::string_view name) {
  const auto i = find_trait(tile, name);
  return i ? &tile.traits[*i] : nullptr;
}

}  // namespace ziz::ui
