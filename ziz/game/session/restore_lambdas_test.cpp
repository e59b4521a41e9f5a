/*
 * Checks that saved lambdas come back under their own or automatic handles, that an ambiguous
 * handle is refused, and that a lambda is tied to its unit's code only while the two agree. A
 * small helper builds the saved entries; restore_lambdas puts them into a game, and the tests read
 * the handle table, the next free handle and the site table it leaves. Restoring adds to the game
 * it is given, so lists that must not see each other get games of their own. The last test
 * measures how the time grows with the list and the unit.
 */
#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/game_fixture.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::game_sample;

// The defaults describe a lambda that agrees with the sample unit and belongs to reference 0x50,
// so a test passes only what it wants to differ.
SavedLambda saved(std::optional<std::uint32_t> handle, std::string unit = "LambdaUnit",
                  XExpr expr = testing::sample_unit_lambda(),
                  std::optional<InstanceOwner> inst = InstanceOwner::ref(0x50)) {
  return SavedLambda{handle, std::move(unit), std::move(expr), inst};
}

// Turned into text so that a failed comparison prints the error's own message.
std::string error_of(const Result<void>& r) { return r ? "" : r.error().message; }

class RestoreLambdas : public ::testing::Test {
 protected:
  // Declared before the game made from it: members are destroyed in reverse order, so the data
  // outlives the game whose lambdas point into its scripts.
  std::unique_ptr<testing::CookedGame> cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
};

TEST_F(RestoreLambdas, HandlesFromTheSaveOrFromThePosition) {
  const std::vector<SavedLambda> list{saved(std::nullopt), saved(std::nullopt), saved(std::nullopt)};
  ASSERT_EQ(error_of(restore_lambdas(g, list)), "");
  ASSERT_EQ(g.lambdas.size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(g.lambdas[i].handle, 0xFE800000 + i);
    // The table gives the index in g.lambdas, not the lambda itself.
    EXPECT_EQ(g.lambda_handles.at(0xFE800000 + i), i);
    EXPECT_FALSE(g.lambdas[i].captured);
    EXPECT_EQ(*g.lambdas[i].expr, testing::sample_unit_lambda());
  }
  EXPECT_EQ(g.next_lambda_handle, 0xFE800003u);

  Game h = cooked->new_game();
  const std::vector<SavedLambda> mixed{saved(0xFE900000), saved(0xFE900001), saved(std::nullopt)};
  ASSERT_EQ(error_of(restore_lambdas(h, mixed)), "");
  EXPECT_EQ(h.lambdas[2].handle, 0xFE800002u);  // positions count every saved lambda
  // The next handle is one past the highest seen, 0xFE900001 + 1; the lower automatic handle that
  // follows does not pull it back.
  EXPECT_EQ(h.next_lambda_handle, 0xFE900002u);
}

TEST_F(RestoreLambdas, TheLastHandleOfTheRange) {
  ASSERT_EQ(error_of(restore_lambdas(g, std::vector{saved(0xFEFFFFFF)})), "");
  // One past the range: the value may stand as the next handle, though a lambda saved under it is
  // refused.
  EXPECT_EQ(g.next_lambda_handle, 0xFF000000u);
}

TEST_F(RestoreLambdas, AmbiguousHandlesAreRefused) {
  struct Case {
    std::vector<SavedLambda> list;
    std::string error;
  };
  // The first two handles lie just outside the ends of the range, the other two repeat one taken
  // earlier in the same list.
  const Case cases[] = {
      {{saved(0xFE7FFFFF)}, "saved lambda handle FE7FFFFF is not an unambiguous runtime callable"},
      {{saved(0xFF000000)}, "saved lambda handle FF000000 is not an unambiguous runtime callable"},
      {{saved(0xFE800005), saved(0xFE800005)}, "saved lambda handle FE800005 is not an unambiguous runtime callable"},
      // The automatic handle of position 0 was taken first.
      {{saved(std::nullopt), saved(0xFE800000)}, "saved lambda handle FE800000 is not an unambiguous runtime callable"},
  };
  for (const Case& c : cases) {
    // A refused list leaves behind the entries restored before the bad one, so each case starts
    // from a new game.
    Game h = cooked->new_game();
    EXPECT_EQ(error_of(restore_lambdas(h, c.list)), c.error);
  }
  // A handle that names a form of the game data.
  snap::GameData data = testing::sample_game_data();
  // This handle is in the lambda range and not taken, so only the look into the record types can
  // refuse it.
  data.record_types[0xFE800010] = {'S', 'T', 'A', 'T'};
  auto other = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data);
  Game h = other->new_game();
  EXPECT_EQ(error_of(restore_lambdas(h, std::vector{saved(0xFE800010)})),
            "saved lambda handle FE800010 is not an unambiguous runtime callable");
}

TEST(SavedLambdaHandle, AutomaticHandlesRunOut) {
  // 0xFE800000 + 0x17FFFFF is the last 32-bit value; one position more would wrap round to 0. This
  // function only guards the sum, and restore_lambdas checks the range.
  EXPECT_EQ(saved_lambda_handle(std::nullopt, 0x17FFFFF).value(), 0xFFFFFFFFu);
  auto r = saved_lambda_handle(std::nullopt, 0x1800000);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "too many saved lambdas");
  // A handle given by the save is returned before the position is looked at.
  EXPECT_EQ(saved_lambda_handle(0xFE800001, 0x1800000).value(), 0xFE800001u);
}

TEST_F(RestoreLambdas, SitesMatchTheUnitsCode) {
  // Keeps its index, so the unit's lambda is found and the comparison of the code is what fails.
  XExpr changed = testing::sample_unit_lambda();
  std::get<XExpr::Lambda>(changed.v).value = script::Box<XExpr>(XExpr::Num{2.0, "2"});
  XExpr not_lambda = XExpr::Num{1.0, "1"};
  XExpr::Lambda missing;
  missing.index = 9;  // no lambda of that index in the unit
  const std::vector<SavedLambda> list{
      saved(0xFE800100),                                                    // matches
      saved(0xFE800101),                                                    // same site: first one stays
      saved(0xFE800102, "LambdaUnit", testing::sample_unit_lambda(), InstanceOwner::ref(0x51)),  // another owner
      saved(0xFE800103, "NoSuchUnit"),                                      // no unit
      saved(0xFE800104, "LambdaUnit", changed),                            // the code changed
      saved(0xFE800105, "LambdaUnit", not_lambda),                         // no lambda
      saved(0xFE800106, "LambdaUnit", XExpr(missing)),                     // index not in the unit
  };
  ASSERT_EQ(error_of(restore_lambdas(g, list)), "");
  const snap::CompiledScript* unit = &cooked->data.scripts[0];
  EXPECT_EQ(g.lambdas[0].script, unit);
  EXPECT_EQ(g.lambdas[3].script, nullptr);
  // Only the owners 0x50 and 0x51 give a site; the other entries still get a handle and a place in
  // the list.
  EXPECT_EQ(g.lambda_sites.size(), 2u);
  EXPECT_EQ(g.lambda_sites.at(LambdaSite{unit, 3, InstanceOwner::ref(0x50)}), 0xFE800100u);
  EXPECT_EQ(g.lambda_sites.at(LambdaSite{unit, 3, InstanceOwner::ref(0x51)}), 0xFE800102u);
  EXPECT_EQ(g.lambdas.size(), 7u);
}


// A unit's lambdas are looked up once per unit, not once per saved lambda:
// four times the lambdas, in a unit four times as long, cost about four
// times as much.
TEST(RestoreLambdasCost, LinearInTheListAndTheUnit) {
  auto lambda = [](std::uint32_t index, std::int32_t label) {
    XExpr::Lambda l;
    l.index = index;
    l.body = {Stmt::Label{label}};
    return XExpr(l);
  };
  auto restore = [&](std::uint32_t n) {
    snap::GameData data = testing::sample_game_data();
    script::ScriptBody& body = data.scripts[0].body;
    body.blocks = {script::ScriptBlock{21, std::nullopt, {}}};
    for (std::uint32_t i = 0; i < n; ++i) body.blocks[0].body.push_back(Stmt::Eval{lambda(i, 1)});
    body.top = {Stmt::Eval{lambda(0, 2)}};  // written after the blocks: never the one found
    auto cooked = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data);
    Game g = cooked->new_game();
    std::vector<SavedLambda> list;
    for (std::uint32_t i = 0; i < n; ++i) list.push_back(saved(LAMBDA_HANDLE_FIRST + i, "LambdaUnit", lambda(i, 1)));
    // Index 0 again with other code: the unit's first lambda of that index has label 1, so this
    // one gets no site. Its owner 0x51 tells that missing site from the one of 0x50.
    list.push_back(saved(LAMBDA_HANDLE_FIRST + n, "LambdaUnit", lambda(0, 2), InstanceOwner::ref(0x51)));
    // Only the restore is timed, not the cooking of the data or the building of the list.
    const auto started = testing::process_cpu_time();
    EXPECT_EQ(error_of(restore_lambdas(g, list)), "");
    const auto spent = testing::process_cpu_time() - started;
    EXPECT_EQ(g.lambda_sites.size(), n);
    EXPECT_FALSE(g.lambda_sites.contains(LambdaSite{&cooked->data.scripts[0], 0, InstanceOwner::ref(0x51)}));
    return testing::at_least_a_tick(spent);
  };
  const auto small = restore(150);
  const auto large = restore(600);
  // Four times the work is expected. Walking the unit once per lambda would cost about 4 * 4 = 16
  // times, so a limit of 10 tells the two apart and leaves room for noise.
  EXPECT_LT(large.count(), 10 * small.count()) << "150 lambdas: " << small.count() << " ns, 600: " << large.count();
}

}  // namespace
}  // namespace ziz::game
