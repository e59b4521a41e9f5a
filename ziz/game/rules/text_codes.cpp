#include "ziz/game/rules/text_codes.hpp"

#include <algorithm>
#include <optional>
#include <variant>

#include "ziz/base/ascii.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/format.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The name a script gave the form, else the plugins'.
std::string display_name(const Game& game, std::optional<FormId> form) {
  if (!form) return {};
  return form_full_name(game, *form).value_or(std::string());
}

std::optional<std::string> replacement(const Game& game, std::string_view name) {
  const std::string code = ascii_lowercase(name);
  if (code == "pcname") return game.player.name ? *game.player.name : display_name(game, PLAYER_BASE);
  // The player's race and sex as GetPCIsRace and GetPCIsSex answer them: a
  // player base whose traits come from a template takes the template's.
  if (code == "pcrace") return display_name(game, actor_race(game, PLAYER_REF));
  const bool female = actor_is_female(game, PLAYER_REF);
  if (code == "pcsex") return female ? "female" : "male";
  if (code == "pcsexpronoun") return female ? "she" : "he";
  if (code == "pcsexpossessive") return female ? "her" : "his";

  const snap::Setting* setting = sim::game_setting(game.sim, name);
  if (setting == nullptr) return std::nullopt;
  if (const float* f = std::get_if<float>(setting)) return script::number_text(*f);
  if (const std::int32_t* i = std::get_if<std::int32_t>(setting)) return std::to_string(*i);
  if (const std::string* s = std::get_if<std::string>(setting)) return *s;
  return std::nullopt;
}

}  // namespace

std::string expand_text_codes(const Game& game, std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    // A code's name runs up to its semicolon over name characters only, so
    // the walk stops at the first other character: a text of many
    // ampersands is read once, not once per ampersand.
    std::size_t end = i + 1;
    while (end < text.size() && name_char(text[end])) ++end;
    std::optional<std::string> with;
    if (end < text.size() && text[end] == ';' && end > i + 1) with = replacement(game, text.substr(i + 1, end - i - 1));
    if (!with) {
      out += '&';
      ++i;
      continue;
    }
    out += *with;
    i = end + 1;
  }
  return out;
}

}  // namespace ziz::game
