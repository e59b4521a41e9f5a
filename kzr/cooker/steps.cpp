/*
 * Reads the step list and the command line, and puts real paths into step arguments. `parse_steps`
 * turns text into `Step` records, which `list_line` prints and whose arguments `Filler` can
 * expand. `opt` and `has_flag` only search the arguments and report no mistakes, so a wrong
 * command line is noticed only through `command_line_error`. The code works on strings passed in
 * and opens no files.
 */
#include "kzr/cooker/steps.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "kzr/cooker/text.hpp"

namespace kzr::cooker {

// The first occurrence decides. Whatever follows it is the value, even another option: "--from
// --list" gives "--list". An absent option and one without a value both give nothing.
std::optional<std::string> opt(const std::vector<std::string>& args, std::string_view name) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != name) continue;
    if (i + 1 < args.size()) return args[i + 1];
    return std::nullopt;
  }
  return std::nullopt;
}

bool has_flag(const std::vector<std::string>& args, std::string_view name) {
  for (const auto& a : args)
    if (a == name) return true;
  return false;
}

// The line "?x   tool  a  b" becomes an optional step "x" with tool "tool" and arguments "a" and
// "b". Words are split at blanks and then copied, so the steps don't depend on `text` afterwards.
std::vector<Step> parse_steps(std::string_view text) {
  std::vector<Step> steps;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    // Without a line feed the count is `npos`, which takes all the rest, so a last line with no
    // line end is still read.
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(line);
    // "#" starts a comment only at the front of a line; further on it is part of a word.
    if (line.empty() || line.front() == '#') continue;
    auto words = split_words(line);
    // A step needs a name and a tool; a line with a single word is passed over without a message.
    if (words.size() < 2) continue;
    Step step;
    if (words[0].starts_with('?')) {
      step.optional = true;
      step.name = std::string(words[0].substr(1));
    } else {
      step.name = std::string(words[0]);
    }
    step.tool = std::string(words[1]);
    for (size_t i = 2; i < words.size(); ++i) step.args.emplace_back(words[i]);
    steps.push_back(std::move(step));
  }
  return steps;
}

std::string list_line(const Step& step) {
  // The name is padded to 12 characters, not to fmt's display width, which
  // counts a wide letter twice.
  size_t chars = 0;
  // UTF-8 continuation bytes have the top bits 10 and are not counted, so "é", two bytes long, is
  // one character.
  for (char c : step.name)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  std::string name = step.name;
  // A name of one character gets 11 spaces; one of 12 or more is neither padded nor cut.
  if (chars < 12) name.append(12 - chars, ' ');
  return fmt::format("{}{} {} {}", step.optional ? "?" : " ", name, step.tool, fmt::join(step.args, " "));
}

namespace {

constexpr std::string_view USAGE =
    "Usage: kzr-cooker [--game <Fallout New Vegas folder or its Data>] [--out <folder>]\n"
    "[--from <step>] [--only <step>] [--steps <file>] [--list]\n"
    "[--profile <name> --mods <a.esp,b.esm,...>]";

// The options that take the next argument as their value, with what it is.
constexpr std::pair<std::string_view, std::string_view> VALUE_OPTIONS[] = {
    {"--game", "a folder"},  {"--out", "a folder"},    {"--from", "a step name"},        {"--only", "a step name"},
    {"--steps", "a file"}, {"--profile", "a name"}, {"--mods", "a list of plugins"}};
constexpr std::string_view FLAGS[] = {"--list", "--help", "-h"};

}  // namespace

std::string_view usage_text() { return USAGE; }

// Scans from the left and reports the first mistake only. A word without a leading "-" is let
// through.
std::optional<std::string> command_line_error(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto* option = std::ranges::find(VALUE_OPTIONS, std::string_view(a), &std::pair<std::string_view, std::string_view>::first);
    if (option != std::end(VALUE_OPTIONS)) {
      // Without its value the option would be dropped: `--only` alone would
      // run every step.
      if (i + 1 >= args.size()) return fmt::format("{} needs {}", a, option->second);
      // The value is stepped over unchecked, so "--from --list" is accepted here, and a value may
      // begin with "-".
      ++i;
      continue;
    }
    if (std::ranges::find(FLAGS, std::string_view(a)) != std::end(FLAGS)) continue;
    // A mistyped option must not be dropped silently either.
    if (a.starts_with('-')) return fmt::format("unknown option: {}", a);
  }
  return std::nullopt;
}

std::string_view help_text() {
  // Built once, on the first call; being static, it keeps the returned view valid.
  static const std::string text = fmt::format(
      "kzr-cooker makes Quendar's cooked data from your own copy of Fallout: New Vegas\n"
      "(Steam or GOG), for copying to the Vita's \"ux0:data/quendar/cooked\".\n"
      "It finds the game, picks the load order from the plugins there, and runs every\n"
      "cook step in order (the list in \"steps.txt\", built in; the tools are the\n"
      "programs next to kzr-cooker). The game's files are only read. A finished step\n"
      "is not run again, so a cook cut short goes on where it stopped.\n"
      "\n"
      "{}\n"
      "\n"
      "Mod profiles: \"--profile Name --mods A.esp,B.esm\" cooks the game with those\n"
      "plugins loaded after its own (masters first, then in the order given), with the\n"
      "Data folder's loose files over the archives, as in the game. It goes to\n"
      "\"profiles/<Name>/cooked\" next to kzr-cooker (copied to the Vita as\n"
      "\"ux0:data/quendar/profiles/<Name>/cooked\"), a whole cook of its own, which the\n"
      "Vita offers in its Mods screen. Only mods made of data and assets work: nothing\n"
      "that needs NVSE, JIP or other script extenders, nor ENB.\n"
      "\n"
      "Nothing of the game is in Quendar or in this program; what it writes comes from\n"
      "the copy it is pointed at, for that player's own use.",
      USAGE);
  return text;
}

// The first five parameters are all strings, so two swapped by mistake would still compile: mind
// the order.
Filler::Filler(std::string data, std::string esm, std::string nif, std::string out,
               std::string logic, std::vector<std::string> plugins)
    : data_(std::move(data)),
      esm_(std::move(esm)),
      nif_(std::move(nif)),
      out_(std::move(out)),
      logic_(std::move(logic)),
      plugins_(std::move(plugins)) {}

// Returns a list because "{plugins}" stands for as many arguments as there are plugins, possibly
// none. That works only when it is the whole argument; inside a longer one it stays as text.
std::vector<std::string> Filler::fill(std::string_view arg) const {
  if (arg == "{plugins}") return plugins_;
  const std::array<std::pair<std::string_view, const std::string*>, 5> words = {{
      {"{data}", &data_},
      {"{esm}", &esm_},
      {"{nif}", &nif_},
      {"{out}", &out_},
      {"{logic}", &logic_},
  }};
  std::string result;
  size_t i = 0;
  while (i < arg.size()) {
    bool replaced = false;
    if (arg[i] == '{') {
      for (const auto& [word, value] : words) {
        if (arg.substr(i).starts_with(word)) {
          result += *value;
          // Moving past the word means an inserted value is not searched again, so a folder whose
          // own name contains "{out}" is kept as it is.
          i += word.size();
          replaced = true;
          break;
        }
      }
    }
    // A brace that starts no known word is copied like any other character: with "out" set to "C",
    // "{out}/a{x}" gives "C/a{x}".
    if (!replaced) result += arg[i++];
  }
  // An empty argument comes back as one empty argument and is not dropped.
  return {result};
}

// The result can be longer or shorter than `args`: with two plugins, "-p" and "{plugins}" become
// three arguments, and with none just one.
std::vector<std::string> Filler::fill_all(const std::vector<std::string>& args) const {
  std::vector<std::string> out;
  for (const auto& a : args) {
    auto part = fill(a);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

}  // namespace kzr::cooker
