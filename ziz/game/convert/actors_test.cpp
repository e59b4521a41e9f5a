#include <limits>

#include <gtest/gtest.h>

#include "testing/convert_fixture.hpp"
#include "ziz/game/state/validate.hpp"

namespace ziz::game {
namespace {

using namespace testing::convert_sample;
using testing::extra_entry;
using testing::FosBody;
using testing::FosRef;

TEST(PlacedActors, FactionsLimbsScaleAndScriptVariables) {
  auto cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The head byte, the scale, then the extra data.
  save.change_form(1, GUARD_REF, 0x810,
                   FosBody()
                       .u8s(0)
                       .f32s(1.5f)
                       .extra_list({extra_entry(0x5E, testing::fos_ranked_list({{FosRef::form(FACTION), 1},
                                                                                {FosRef::index(1), 2},
                                                                                {FosRef::form(PERK), 0}})),
                                    extra_entry(0x5F, testing::fos_limbs_extra({{3, 1}, {4, 0}}))})
                       .take());
  save.change_form(1, RAIDER_REF, 0x10, FosBody().u8s(0).f32s(nan).take());
  save.change_form(1, 0x9999, 0x10, FosBody().u8s(0).f32s(2).take());
  const FosConversion out = testing::convert(*cooked, save, testing::convert_options());
  const GameSnapshot& s = out.body.snapshot;

  EXPECT_EQ(s.sim.refs.at(GUARD_REF).scale, std::optional<float>(1.5f));
  const ActorEntry& guard = s.extra.at(GUARD_REF);
  EXPECT_EQ(guard.factions, (std::map<FormId, std::int8_t>{{FACTION, 1}}));
  EXPECT_EQ(guard.limbs_gone.at(3), true);
  EXPECT_EQ(guard.limbs_gone.at(4), false);
  EXPECT_EQ(out.report.converted.at("actor_limbs_gone"), 2u);

  const ReportCounts expected = {
      {"actor_faction: form of a plugin not loaded", 1},
      {"actor_faction: not a FACT record", 1},
      {"actor_scale: non-finite value", 1},
      {"changed_form: ACHR (kind 1) unmapped", 2},  // the raider, and the actor that is not placed
      {"player_inventory: not read (missing player record or unmapped layout)", 1},
  };
  EXPECT_EQ(out.report.left_out, expected);
  ASSERT_TRUE(validate_snapshot(s));
}

}  // namespace
}  // namespace ziz::game
