#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/host_fixture.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace {

using testing::HostRun;
namespace sample = testing::sample;
namespace gs = testing::game_sample;

class HostQueries : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
};

TEST_F(HostQueries, PronounsFollowTheActorsSex) {
  struct Case {
    FormId id;
    char32_t kind;
    const char* text;
  };
  const Case cases[] = {
      {0, U's', ""},                       // no form
      {sample::PISTOL, U's', "it"},        // a known form that is no actor
      {sample::PISTOL, U'p', "its"},
      {sample::ROCK_REF, U'o', "it"},
      {0x0BADF00D, U's', ""},              // unknown
      {sample::RAIDER_REF, U'x', ""},      // no such letter
  };
  HostRun run(game);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(run.host.pronoun(c.id, c.kind), c.text);
  }
  game.player.female = true;
  EXPECT_EQ(run.host.pronoun(PLAYER_REF, U'p'), "her");
  game.player.female = false;
  EXPECT_EQ(run.host.pronoun(PLAYER_REF, U's'), "he");
}

TEST_F(HostQueries, FormTypesOfFormsReferencesAndRunTimeIds) {
  HostRun run(game);
  EXPECT_EQ(run.host.form_type(sample::PISTOL), "WEAP");
  EXPECT_EQ(run.host.form_type(PLAYER_REF), "ACHR");
  EXPECT_EQ(run.host.form_type(sample::ROCK_REF), "REFR");
  EXPECT_EQ(run.host.form_type(0x0BADF00D), std::nullopt);
  // A temporary inventory reference is a reference only once it was handed out.
  EXPECT_EQ(run.host.form_type(TEMP_INVENTORY_REF_FIRST), std::nullopt);
  game.temp_inventory_refs.emplace_back(sample::CHEST_REF, sample::STIMPAK);
  EXPECT_EQ(run.host.form_type(TEMP_INVENTORY_REF_FIRST), "REFR");
  EXPECT_EQ(run.host.resolve_form(sample::ROCK_REF), sample::ROCK);
}

TEST_F(HostQueries, PluginsByNameAndPlace) {
  HostRun run(game);
  EXPECT_EQ(run.host.mod_index("falloutnv.ESM"), 0u);
  EXPECT_EQ(run.host.mod_index("Other.esp"), std::nullopt);
  EXPECT_EQ(run.host.mod_name(0), "FalloutNV.esm");
  EXPECT_EQ(run.host.mod_name(1), std::nullopt);
}

TEST_F(HostQueries, NamesOfFormsAndOfTheirBases) {
  HostRun run(game);
  EXPECT_EQ(run.host.form_name(sample::PISTOL), "9mm Pistol");
  EXPECT_EQ(run.host.form_name(sample::PISTOL_REF), "9mm Pistol");  // through the reference's base
  EXPECT_EQ(run.host.form_name(sample::ROCK), std::nullopt);
  game.player.name = "Courier";
  EXPECT_EQ(run.host.form_name(PLAYER_REF), "Courier");
}

TEST_F(HostQueries, FirstTimeIsPerUnitAndPerQuestion) {
  HostRun a(game);
  HostRun b(game, testing::host_unit("Other.esp"));
  EXPECT_TRUE(a.host.first_time(false));
  EXPECT_FALSE(a.host.first_time(false));
  EXPECT_TRUE(a.host.first_time(true));
  EXPECT_TRUE(b.host.first_time(false));
}

TEST_F(HostQueries, RandomNumbersComeFromTheGamesSeed) {
  Game other = cooked->new_game();
  HostRun a(game);
  HostRun b(other);
  for (int i = 0; i < 100; ++i) {
    const double u = a.host.random_unit();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
    EXPECT_EQ(u, b.host.random_unit());
  }
}

}  // namespace
}  // namespace ziz::game
