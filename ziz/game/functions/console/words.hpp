#pragma once
// What the console commands share: console lines split into words and into
// command, reference and arguments; argument words read as forms; and the
// texts that name references, values and cells in their output.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/number_text.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/runs/script_call.hpp"

namespace ziz::snap {
struct GameData;
struct WorldData;
}  // namespace ziz::snap

namespace ziz::game {

struct Game;

// A whole argument word as a number of type T: a float by the float text's
// grammar, an integer as digits after an optional '+' (or '-' when T is
// signed); nothing before or after.
template <class T>
std::optional<T> read_number(std::string_view s) {
  if constexpr (std::floating_point<T>) return parse_float<T>(s);
  else if constexpr (std::unsigned_integral<T>) return parse_unsigned<T>(s);
  else return parse_signed<T>(s);
}

// Words split at white space and commas outside double quotes; a quoted
// stretch is one word, kept with its quotes.
std::vector<std::string> split_console_words(std::string_view line);

struct ConsoleLine {
  std::string command;
  std::optional<std::string> reference;  // the text before a '.' of the first word
  std::vector<std::string> args;
};
std::optional<ConsoleLine> parse_console_line(std::string_view line);

// An argument word as a form: quotes removed, then a console form text,
// then a hexadecimal id.
Result<FormId> form_from_text(const Game& game, std::string_view text);

// "0x0000ABCD player", "0x0000ABCD EditorId" or "0x0000ABCD (BaseLabel)".
std::string ref_label(const Game& game, FormId id);

// A value as the console shows it: a reference by its label ("none" for 0),
// a whole number without decimals, any other number with two.
std::string value_text(const Game& game, const CallValue& value);

// "no cell", "0x... Worldspace (exterior)" or "0x... CellLabel".
std::string cell_label(const snap::GameData& data, const snap::WorldData& world, std::optional<FormId> cell);

// Every leading and trailing double quote removed.
std::string_view strip_quotes(std::string_view text);

}  // namespace ziz::game
