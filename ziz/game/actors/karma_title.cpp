/*
 * Picks a karma category from four global bounds and the player's karma, then finds the title that
 * goes with it. The bounds are read first and one missing value ends the call with no result. The
 * title is looked for in the cached table, then in the game settings at levels near the player's,
 * and at last the category serves as its own title. The table is parsed on first use and kept in
 * the game's mod file state.
 */
#include "ziz/game/actors/karma_title.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/karma.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/lazy_tables.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t AV_KARMA = 23;
constexpr std::uint64_t TITLE_LEVELS = 30;

std::optional<double> karma_global(const Game& game, std::string_view editor_id) {
  auto global = sim::global_value_by_name(game.sim, editor_id);
  if (!global) return std::nullopt;
  return global->second;
}

}  // namespace

std::optional<std::pair<std::string, std::string>> karma_title(Game& game) {
  std::array<double, 4> bounds{};
  const std::array<std::string_view, 4> names{"KarmaVeryEvil", "KarmaEvil", "KarmaGood", "KarmaVeryGood"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::optional<double> v = karma_global(game, names[i]);
    if (!v) return std::nullopt;
    bounds[i] = *v;
  }
  const auto karma = actor_value(game, PLAYER_REF, AV_KARMA);
  if (!karma) return std::nullopt;

  // The game setting's alignment column: 0 good, 1 neutral, 2 evil.
  struct Band {
    const char* category;
    std::uint8_t column;
  };
  // The outer bounds are tested first because they overlap the inner ones: with bounds 250 and
  // 750, a karma of 800 passes both, and only the order makes it Very Good. A karma exactly on a
  // bound belongs to that band.
  const Band band = *karma >= bounds[3]   ? Band{"Very Good", 0}
                    : *karma >= bounds[2] ? Band{"Good", 0}
                    : *karma <= bounds[0] ? Band{"Very Evil", 2}
                    : *karma <= bounds[1] ? Band{"Evil", 2}
                                          : Band{"Neutral", 1};
  const std::string category = band.category;
  const std::uint8_t column = band.column;

  // A negative level is raised to 0 before the cast, since as an unsigned number it would wrap to
  // a huge one.
  const auto level = static_cast<std::uint64_t>(std::max<std::int64_t>(player_level(game), 0));
  if (auto title = karma_title(karma_titles_table(game), static_cast<std::int64_t>(level), category))
    return std::pair{category, std::move(*title)};
  // At level 5 this tries 5 down to 1 and the next loop 6 up to 30, so a lower title wins over a
  // higher one. At level 35 it starts at 30 and the next loop does not run.
  for (std::uint64_t l = std::min(level, TITLE_LEVELS); l >= 1; --l)
    if (auto title = karmic_title(game.sim, column, l)) return std::pair{category, std::move(*title)};
  for (std::uint64_t l = level == 0 ? 2 : level + 1; l <= TITLE_LEVELS; ++l)
    if (auto title = karmic_title(game.sim, column, l)) return std::pair{category, std::move(*title)};
  return std::pair{category, category};
}

const KarmaTitles& karma_titles_table(Game& game) {
  std::unique_ptr<const KarmaTitles>& table = game.mod_files.ttw_ini;
  if (!table) {
    // What a script wrote in this game comes first, as every Data read.
    std::optional<std::string> text;
    if (auto it = game.mod_files.written_texts.find(backslash_path(TTW_INI)); it != game.mod_files.written_texts.end()) {
      text = it->second;
    } else if (std::optional<FileBytes> bytes = find_mod_file_or_host(TTW_INI)) {
      std::string raw(bytes->begin(), bytes->end());
      text = is_valid_utf8(raw) ? std::move(raw) : latin1_to_string(*bytes);
    }
    // The argument is text and not a Game, so this picks another overload and does not recurse. A
    // table built without text is kept too, so later calls do not search for the file again.
    table = std::make_unique<const KarmaTitles>(karma_titles_table(text ? std::optional<std::string_view>(*text) : std::nullopt));
  }
  return *table;
}

}  // namespace ziz::game
