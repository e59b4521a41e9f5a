#include "ziz/game/rules/text_codes.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/format.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

const snap::ActorBaseData* player_base(const Game& game) {
  auto it = game.data.actor_bases.find(PLAYER_BASE);
  return it == game.data.actor_bases.end() ? nullptr : &it->second;
}

std::string display_name(const Game& game, FormId form) {
  auto it = game.data.display_names.find(form);
  return it == game.data.display_names.end() ? std::string() : it->second;
}

bool player_is_female(const Game& game) {
  if (game.player.female) return *game.player.female;
  const snap::ActorBaseData* base = player_base(game);
  if (base == nullptr || base->signature != snap::Signature{'N', 'P', 'C', '_'}) return false;
  if (auto it = game.base_flags_overrides.find(PLAYER_BASE); it != game.base_flags_overrides.end())
    return (it->second & 1) != 0;
  return base->female;
}

std::optional<std::string> code_text(const Game& game, std::string_view name) {
  const std::string n = ascii_lowercase(name);
  if (n == "pcname") return game.player.name ? *game.player.name : display_name(game, PLAYER_BASE);
  if (n == "pcrace") {
    std::optional<FormId> race = game.player.race;
    if (!race)
      if (const snap::ActorBaseData* base = player_base(game)) race = base->race;
    return race ? display_name(game, *race) : std::string();
  }
  if (n == "pcsex") return player_is_female(game) ? "female" : "male";
  if (n == "pcsexpronoun") return player_is_female(game) ? "she" : "he";
  if (n == "pcsexpossessive") return player_is_female(game) ? "her" : "his";
  const snap::Setting* s = sim::game_setting(game.sim, name);
  if (s == nullptr) return std::nullopt;
  if (const float* f = std::get_if<float>(s)) return script::number_text(*f);
  if (const std::int32_t* i = std::get_if<std::int32_t>(s)) return std::to_string(*i);
  if (const std::string* t = std::get_if<std::string>(s)) return *t;
  return std::nullopt;
}

}  // namespace

std::string expand_text_codes(const Game& game, std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out.push_back(text[i++]);
      continue;
    }
    const std::size_t semi = text.find(';', i + 1);
    if (semi != std::string_view::npos && semi > i + 1) {
      const std::string_view name = text.substr(i + 1, semi - i - 1);
      if (std::all_of(name.begin(), name.end(), is_name_char))
        if (auto replacement = code_text(game, name)) {
          out += *replacement;
          i = semi + 1;
          continue;
        }
    }
    out.push_back('&');
    ++i;
  }
  return out;
}

}  // namespace ziz::game
