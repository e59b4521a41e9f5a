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

TEST(ReferenceExtras, ScaleDoorStateAndOwners) {
  auto cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto owned_by = [](FosRef owner) { return FosBody().extra_list({extra_entry(0x21, FosBody().refs(owner))}).take(); };
  save.change_form(0, CRATE_REF, 0x10, FosBody().f32s(2.0f).take());
  save.change_form(0, TALKER_REF, 0x10, FosBody().f32s(nan).take());
  save.change_form(0, DOOR_PLACED, 0x00800000, FosBody().vsvals(1).string("Open").take());
  save.change_form(0, MARKER_REF, 0x400, owned_by(FosRef::form(FACTION)));
  save.change_form(0, TALKER_REF_2, 0x400, owned_by(FosRef::form(ROCK)));
  save.change_form(0, TERMINAL_REF, 0x400, owned_by(FosRef::index(1)));
  const FosConversion out = testing::convert(*cooked, save, testing::convert_options());
  const auto& refs = out.body.snapshot.sim.refs;

  EXPECT_EQ(refs.at(CRATE_REF).scale, std::optional<float>(2.0f));
  EXPECT_TRUE(refs.at(DOOR_PLACED).open);
  EXPECT_EQ(refs.at(MARKER_REF).extra.owner, std::optional<FormId>(FACTION));
  EXPECT_EQ(out.report.converted.at("ref_scales"), 1u);
  EXPECT_EQ(out.report.converted.at("doors_open_state"), 1u);
  EXPECT_EQ(out.report.converted.at("ref_owners"), 1u);

  // A reference that brought nothing over is also named by the final scan.
  const ReportCounts expected = {
      {"changed_form: REFR (kind 0) unmapped", 3},
      {"player_inventory: not read (missing player record or unmapped layout)", 1},
      {"ref_owner: form of a plugin not loaded", 1},
      {"ref_owner: not an NPC_ or FACT record", 1},
      {"ref_scale: non-finite value", 1},
  };
  EXPECT_EQ(out.report.left_out, expected);
  ASSERT_TRUE(validate_snapshot(out.body.snapshot));
}

}  // namespace
}  // namespace ziz::game
