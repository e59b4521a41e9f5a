/*
 * Splits a console line into words, then into a command, an optional reference and arguments, and
 * turns reference ids, call values and cells into output text. parse_console_line works on the
 * words of split_console_words, so arguments still carry their quotes until a reader such as
 * form_from_text strips them. The labels build on form_label; ref_label goes on to a placed
 * reference's editor id and then to its base when that yields no name.
 */
#include "ziz/game/functions/console/words.hpp"

#include <cmath>

#include <fmt/format.h>

#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/functions/console_refs.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

std::string_view strip_quotes(std::string_view s) {
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return s;
}

std::vector<std::string> split_console_words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t start = pos;
    const std::optional<char32_t> c = next_utf8(line, pos);
    // Bytes that do not decode still move the position by one, so the loop ends and the raw byte
    // joins the word unchanged.
    if (!c) pos = start + 1;
    const std::string_view bytes = line.substr(start, pos - start);
    // An opening quote does not end the word before it, but a closing one does: ab"c d"e gives
    // "abc d", with quotes, and then e. An empty pair of quotes is a word too.
    if (c == U'"') {
      if (quoted) {
        words.push_back("\"" + word + "\"");
        word.clear();
      }
      quoted = !quoted;
    } else if (!quoted && c && (is_white_space(*c) || *c == U',')) {
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
      word.append(bytes);
    }
  }
  // A quote left open is closed here, so the word looks like any other quoted one.
  if (!word.empty()) words.push_back(quoted ? "\"" + word + "\"" : word);
  return words;
}

std::optional<ConsoleLine> parse_console_line(std::string_view line) {
  std::vector<std::string> words = split_console_words(line);
  if (words.empty()) return std::nullopt;
  ConsoleLine out;
  const std::string& first = words[0];
  const std::size_t dot = first.find('.');
  // Only the first dot splits, and only with text on both sides: a.b.c gives reference a and
  // command b.c, while .5 and name. stay whole.
  if (dot != std::string::npos && dot != 0 && dot != first.size() - 1) {
    out.reference = first.substr(0, dot);
    out.command = first.substr(dot + 1);
  } else {
    out.command = first;
  }
  out.args.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
  return out;
}

Result<FormId> form_from_text(const Game& game, std::string_view text) {
  return console_form_text(game, strip_quotes(text));
}

std::string ref_label(const Game& game, FormId id) {
  const std::string hex = fmt::format("0x{:08X}", id);
  if (id == PLAYER_REF) return hex + " player";
  const std::string label = form_label(game.data, id);
  // A label equal to the bare hex text means that no name was found.
  if (label != hex) return fmt::format("{} {}", hex, label);
  if (game.sim.world_data != nullptr)
    if (const snap::PlacedRef* p = game.sim.world_data->placed_ref(id); p != nullptr && p->extras->editor_id)
      return fmt::format("{} {}", hex, *p->extras->editor_id);
  return fmt::format("{} ({})", hex, form_label(game.data, resolve_form_id(game, id).value_or(id)));
}

std::string value_text(const Game& game, const CallValue& value) {
  if (value.is_ref) return value.id == 0 ? std::string("none") : ref_label(game, value.id);
  const double x = value.number;
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  // Infinities must be gone by now, since inf minus inf is NaN and would miss this test. 3.0
  // prints as 3 and 2.5 as 2.50.
  if (x - std::trunc(x) == 0) return fmt::format("{:.0f}", x);
  return fmt::format("{:.2f}", x);
}

std::string cell_label(const snap::GameData& data, const snap::WorldData& world, std::optional<FormId> cell) {
  if (!cell) return "no cell";
  if (auto it = world.cell_worldspaces.find(*cell); it != world.cell_worldspaces.end())
    return fmt::format("0x{:08X} {} (exterior)", *cell, form_label(data, it->second));
  return fmt::format("0x{:08X} {}", *cell, form_label(data, *cell));
}

}  // namespace ziz::game
