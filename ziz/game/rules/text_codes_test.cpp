/*
 * Checks expand_text_codes on a small rules game whose player is a male human named Courier.
 * game() puts the names and race into the data and four settings into the simulation. The tests
 * then change the running game, or pass extra data to the builder, and compare the expanded text.
 * Together they fix the order in which the sources of the player's name, race and sex win over one
 * another.
 */
#include "ziz/game/rules/text_codes.hpp"

#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/rules_fixture.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId HUMAN = 0x8B01, GHOUL = 0x8B02, TEMPLATE = 0x8B10;

// `more` runs after the defaults, so a test can add records or overwrite the player base set here.
testing::RulesGame game(const std::function<void(snap::GameData&)>& more = {}) {
  return testing::rules_game({
      .data =
          [&](snap::GameData& d) {
            d.actor_bases[PLAYER_BASE].signature = snap::NPC_SIGNATURE;
            d.actor_bases[PLAYER_BASE].race = HUMAN;
            d.display_names[HUMAN] = "Caucasian";
            d.display_names[GHOUL] = "Ghoul";
            d.display_names[PLAYER_BASE] = "Courier";
            if (more) more(d);
          },
      .sim =
          [](snap::SimData& sim) {
            // The keys are lower case while the test text asks for "&iHCDays;", so the lookup has
            // to ignore the case of a code.
            sim.settings["ihcdays"] = std::int32_t{-5};
            sim.settings["fhalf"] = 2.5f;
            sim.settings["fnegzero"] = -0.0f;
            sim.settings["sgreeting"] = std::string("Howdy");
          },
  });
}

TEST(TextCodes, CodesAndWhatStaysAsWritten) {
  auto g = game();
  struct Case {
    std::string_view text, expanded;
  };
  // In "&&pcsex;" the first ampersand starts no code and stays, while the second one opens the
  // code.
  const Case cases[] = {
      {"no codes; none at all", "no codes; none at all"},
      {"&PCName; and &pcname;", "Courier and Courier"},
      {"&pcrace;/&pcsex;/&pcsexpronoun;/&pcsexpossessive;", "Caucasian/male/he/his"},
      {"&&pcsex;", "&male"},
      {"&pc name;", "&pc name;"},
      {"&unknown; stays", "&unknown; stays"},
      {"a & b", "a & b"},
      {"&;", "&;"},
      {"&iHCDays; &fHalf; &fNegZero; &sGreeting;", "-5 2.5 -0 Howdy"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand_text_codes(*g, c.text), c.expanded) << c.text;
}

// A message text of ampersands (with a semicolon only at its end, or none)
// is read in one walk.
TEST(TextCodes, ManyAmpersandsTakeTimeInProportion) {
  auto g = game();
  // Only the last of the n ampersands opens a code, so n - 1 of them remain before "male".
  const auto cost = [&](std::size_t n) {
    const std::string text = std::string(n, '&') + "pcsex;";
    const auto started = ziz::testing::process_cpu_time();
    EXPECT_EQ(expand_text_codes(*g, text), std::string(n - 1, '&') + "male");
    EXPECT_EQ(expand_text_codes(*g, std::string(n, '&')), std::string(n, '&'));
    return ziz::testing::process_cpu_time() - started;
  };
  const auto small = cost(2'000);
  const auto large = cost(300'000);
  // The large text is 150 times the small one. A linear walk costs about 150 times as much, a
  // quadratic one about 22,500 times, so a factor of 1000 tells them apart.
  EXPECT_LT(large, 1000 * ziz::testing::at_least_a_tick(small) + std::chrono::milliseconds(20));
}

TEST(TextCodes, ThePlayersNameRaceAndSexInTheirOrder) {
  auto g = game();
  // The flag override makes the player female although the base record says male.
  g->base_flags_overrides[PLAYER_BASE] = 1;
  EXPECT_EQ(expand_text_codes(*g, "&pcsex;"), "female");
  // The player's own sex wins over the flag override, which is still set.
  g->player.female = false;
  g->player.race = GHOUL;
  g->player.name = "Six";
  EXPECT_EQ(expand_text_codes(*g, "&pcname; &pcrace; &pcsex;"), "Six Ghoul male");
  // A chosen look wins over player.race and player.female, which still say Ghoul and male.
  g->player.look = CharacterLook{.race = HUMAN, .female = true};
  EXPECT_EQ(expand_text_codes(*g, "&pcrace; &pcsexpossessive;"), "Caucasian her");
  g->player.look->race = 0x8BFF;  // a race without a name
  EXPECT_EQ(expand_text_codes(*g, "[&pcrace;]"), "[]");
}

// A name a script gave the race (SetName) is the name the text shows.
TEST(TextCodes, TheRaceGoesByTheNameTheGameGaveIt) {
  auto g = game();
  g->name_edits[HUMAN] = "Mojavean";
  EXPECT_EQ(expand_text_codes(*g, "&pcrace;"), "Mojavean");
  // An empty edit still counts as the name and does not fall back to "Caucasian".
  g->name_edits[HUMAN] = "";
  EXPECT_EQ(expand_text_codes(*g, "[&pcrace;]"), "[]");
}

// A player base that takes its traits from a template speaks of the
// template's race and sex, as the race and sex conditions do.
TEST(TextCodes, APlayerBaseWithATraitsTemplateTakesTheTemplatesRaceAndSex) {
  // Both games name the template; only the traits flag decides whether its race and sex are used.
  const auto templated = [](bool traits) {
    return game([=](snap::GameData& d) {
      snap::ActorBaseData& templ = d.actor_bases[TEMPLATE];
      templ.signature = snap::NPC_SIGNATURE;
      templ.race = GHOUL;
      templ.female = true;
      d.actor_bases[PLAYER_BASE].template_id = TEMPLATE;
      d.actor_bases[PLAYER_BASE].template_traits = traits;
    });
  };
  EXPECT_EQ(expand_text_codes(*templated(true), "&pcrace; &pcsex; &pcsexpronoun;"), "Ghoul female she");
  EXPECT_EQ(expand_text_codes(*templated(false), "&pcrace; &pcsex; &pcsexpronoun;"), "Caucasian male he");
}

}  // namespace
}  // namespace ziz::game
