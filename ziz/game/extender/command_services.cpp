/*
 * Turns command text and command codes into checked values. A position text is cut into four
 * words, the first read as a hexadecimal form id and the rest as coordinates, and it yields a
 * result only when all of them parse and the id belongs to a cell or worldspace. A command code is
 * turned into its recorded names, from which one is chosen with the script library's help.
 */
#include "ziz/game/extender/command_services.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/library.hpp"
#include "ziz/script/library_helpers.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/sim/world/world.hpp"

namespace ziz::game {

namespace {

// The first `limit` words of a text split at runs of Unicode white space; a
// byte that is no valid UTF-8 belongs to a word.
std::vector<std::string_view> leading_words(std::string_view text, std::size_t limit) {
  // The views point into the caller's text, which must outlive them.
  std::vector<std::string_view> words;
  std::optional<std::size_t> start;
  std::size_t pos = 0;
  while (pos < text.size() && words.size() < limit) {
    const std::size_t at = pos;
    const std::optional<char32_t> cp = next_utf8(text, pos);
    const bool space = cp && is_white_space(*cp);
    if (space && start) {
      words.push_back(text.substr(*start, at - *start));
      start.reset();
    } else if (!space && !start) {
      start = at;
    }
  }
  // A word that runs to the end of the text has no space to close it, like the "3" in "2002 1 2
  // 3".
  if (start && words.size() < limit) words.push_back(text.substr(*start));
  return words;
}

// Bare digits, or the "0x" form a reference's position text writes.
std::optional<FormId> hex_form_id(std::string_view word) {
  if (word.starts_with('+')) word.remove_prefix(1);
  if (word.starts_with("0x") || word.starts_with("0X")) word.remove_prefix(2);
  // One '+' may stand before the prefix but none after it: "+0X3000" passes, "0x+2002" and
  // "++2002" do not.
  if (word.starts_with('+')) return std::nullopt;
  return parse_hex_u32(word);
}

}  // namespace

std::optional<PositionText> parse_pos_text(const Game& game, std::string_view text) {
  const std::vector<std::string_view> words = leading_words(text, 4);
  if (words.size() < 4) return std::nullopt;
  const std::optional<FormId> id = hex_form_id(words[0]);
  if (!id) return std::nullopt;
  PositionText out{*id, {}};
  for (std::size_t k = 0; k < 3; ++k) {
    // A position far outside any worldspace is no place to move to.
    const std::optional<double> x = parse_finite_decimal<double>(words[k + 1]);
    if (!x) return std::nullopt;
    // The clamp keeps the double within float's range, since converting one outside it is
    // undefined. -3.9 becomes -3.
    out.pos[k] = static_cast<float>(std::clamp(std::trunc(*x), -3.4e38, 3.4e38));
  }
  const std::optional<std::string> type = record_type(game.data, *id);
  if (!type || (*type != "WRLD" && *type != "CELL")) return std::nullopt;
  return out;
}

std::optional<std::string> command_name_from(const script::ScriptLibrary& library,
                                             std::span<const std::string> names) {
  // Also guards the front() below, which needs at least one name.
  if (names.empty()) return std::nullopt;
  for (const std::string& n : names) {
    const std::optional<std::uint16_t> opcode = script::opcode_by_name(library, n);
    if (!opcode) continue;
    // A name with an opcode but no function entry is passed over, and the next name is tried.
    if (const script::FunctionEntry* f = library.function(*opcode)) return f->name;
  }
  const std::string* longest = &names.front();
  for (const std::string& n : names)
    if (n.size() >= longest->size()) longest = &n;
  return *longest;
}

std::optional<std::string> command_name_by_code(const Game& game, std::uint32_t code) {
  const std::vector<std::string> names = opcode_names(code);
  return command_name_from(game.data.script_library, names);
}

}  // namespace ziz::game
