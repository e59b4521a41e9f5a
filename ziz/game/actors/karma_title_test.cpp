/*
 * Runs karma_title on small games built from a table of cases. Each case sets the karma, the
 * player's level and the title settings, and may leave out one karma global. The four bounds are
 * the same throughout, so the cases differ by where the karma falls and how far the title search
 * has to go.
 */
#include "ziz/game/actors/karma_title.hpp"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr std::uint16_t AV_KARMA = 23;
using Title = std::optional<std::pair<std::string, std::string>>;

TEST(KarmaTitle, CategoryByTheKarmaGlobalsAndTheTitleNearestThePlayersLevel) {
  struct Case {
    const char* what;
    double karma;
    std::int32_t level;
    std::map<std::string, std::string> titles;  // game settings
    bool very_good_global = true;
    Title expected;
  };
  // In the first case karma 250 meets the Good bound, and the search tries levels 5 and 4 before
  // it finds the title at 3. In the second nothing stands at 5 to 1, so it climbs from 6 to 12.
  const Case cases[] = {
      {"on KarmaGood is Good; the level walks down", 250, 5, {{"skarmictitlegood3", "Wanderer"}}, true,
       Title{{"Good", "Wanderer"}}},
      {"on KarmaVeryEvil is Very Evil; then up to 30", -750, 5, {{"skarmictitleevil12", "Late"}}, true,
       Title{{"Very Evil", "Late"}}},
      {"between the bounds is Neutral; no title gives the category", 0, 5, {}, true,
       Title{{"Neutral", "Neutral"}}},
      {"above 30 only 30 down to 1 are tried", 900, 35, {{"skarmictitlegood31", "Beyond"}}, true,
       Title{{"Very Good", "Very Good"}}},
      {"above 30 the title of 30 stands", 900, 35, {{"skarmictitlegood30", "Thirty"}}, true,
       Title{{"Very Good", "Thirty"}}},
      {"a missing karma global gives none", 0, 5, {}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto g = testing::rules_game({.sim = [&](snap::SimData& sim) {
      // The names are lower case while karma_title asks in mixed case, so the cases also rely on a
      // lookup that ignores case.
      const std::pair<const char*, float> globals[] = {
          {"karmaveryevil", -750}, {"karmaevil", -250}, {"karmagood", 250}, {"karmaverygood", 750}};
      FormId id = 0x3B00;
      for (const auto& [name, value] : globals) {
        ++id;
        // The string_view is needed to compare the text, as == on two char pointers would compare
        // addresses.
        if (!c.very_good_global && std::string_view(name) == "karmaverygood") continue;
        sim.global_ids[name] = id;
        sim.global_values[id] = value;
      }
      for (const auto& [name, text] : c.titles) sim.settings[name] = text;
    }});
    ASSERT_TRUE(set_actor_value_base(*g, PLAYER_REF, AV_KARMA, c.karma));
    g->player.level = c.level;
    EXPECT_EQ(karma_title(*g), c.expected);
  }
}

}  // namespace
}  // namespace ziz::game
