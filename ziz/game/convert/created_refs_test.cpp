/*
 * Checks how a save's created references and actors get new IDs in the converted game, and how
 * those that cannot be placed are counted in the report. Two tests run the one stage on a sample
 * save and read the state it leaves behind: the map from saved to new IDs, the handled sets and
 * the actor work list. The other runs the whole conversion, so that the final scan of change forms
 * has its say too.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "testing/convert_fixture.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;
using testing::Bytes;
using testing::FosBody;
using testing::FosRef;

// Takes the base first but writes it last: the body holds the cell or worldspace, six floats of
// position then rotation, a zero byte, and the base form.
Bytes created_ref(FosRef base, FosRef cell, std::array<float, 6> pos_rot) {
  FosBody b;
  b.ref(cell);
  for (float v : pos_rot) b.f32(v);
  return b.u8(0).refs(base).take();
}

class CreatedRefs : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();
};

TEST_F(CreatedRefs, PlacedAgainWhereTheirCellIsFound) {
  struct Case {
    FosRef base;
    FosRef cell;
    std::array<float, 6> pos_rot;
    std::optional<FormId> placed_in;  // none: left out with `left_out`
    const char* left_out;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Under a worldspace the position picks the cell: x = 10 lands in CELL, x = -1 in CELL_WEST, and
  // x = 5000 where the sample has no cell, so that one is left out. A cell that is named directly
  // is used as it stands.
  const Case cases[] = {
      {FosRef::form(ROCK), FosRef::form(WORLDSPACE), {10, 20, 0, 0, 0, 1}, CELL, nullptr},
      {FosRef::form(ROCK), FosRef::form(WORLDSPACE), {-1, 20, 0, 0, 0, 0}, CELL_WEST, nullptr},
      {FosRef::form(ROCK), FosRef::form(INTERIOR), {0, 0, 0, 0, 0, 0}, INTERIOR, nullptr},
      {FosRef::form(ROCK), FosRef::form(CELL_WEST), {0, 0, 0, 0, 0, 0}, CELL_WEST, nullptr},  // an exterior cell
      {FosRef::form(ROCK), FosRef::form(WORLDSPACE), {5000, 0, 0, 0, 0, 0}, std::nullopt,
       "created_ref: cell or worldspace not present in load order"},
      {FosRef::index(1), FosRef::form(CELL), {}, std::nullopt, "created_ref: form of a plugin not loaded"},
      {FosRef::bad(), FosRef::form(CELL), {}, std::nullopt, "created_ref: not in save form ID array"},
      {FosRef::created(3), FosRef::form(CELL), {}, std::nullopt, "created_ref: created form (0xFF)"},
      {FosRef::form(ROCK), FosRef::null(), {}, std::nullopt, "created_ref: missing cell or worldspace"},
      {FosRef::form(ROCK), FosRef::form(CELL), {0, 0, inf, 0, 0, 0}, std::nullopt, "created_ref: non-finite transform"},
      {FosRef::form(ROCK), FosRef::index(1), {}, std::nullopt, "created_ref: form of a plugin not loaded"},
      {FosRef::form(0x7777), FosRef::form(CELL), {}, std::nullopt, "created_ref: base form not placeable in load order"},
  };
  for (const Case& k : cases) {
    // A fresh save for each case, since change forms add up and the checks below expect exactly
    // one.
    save = testing::convert_save();
    save.change_form(0, FosRef::created(0x40), 0, created_ref(k.base, k.cell, k.pos_rot));
    testing::StageRun stage(*cooked, save);
    convert_created_refs(stage.c);
    if (k.placed_in) {
      ASSERT_EQ(stage.c.created_ref_ids.size(), 1u);
      // The key is the saved ID, 0xFF000000 plus 0x40; the value is the ID the new game gave,
      // which need not be the same.
      const FormId id = stage.c.created_ref_ids.at(0xFF000040);
      const sim::RefState* s = stage.game.sim.live_ref(id);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->base, ROCK);
      EXPECT_EQ(s->cell, k.placed_in);
      EXPECT_EQ(s->pos, (sim::Vec3{k.pos_rot[0], k.pos_rot[1], k.pos_rot[2]}));
      EXPECT_EQ(s->rot, (sim::Vec3{k.pos_rot[3], k.pos_rot[4], k.pos_rot[5]}));
      // The mark is kept under the saved ID, not the new one.
      EXPECT_TRUE(stage.c.handled.created_refs.contains(0xFF000040));
      EXPECT_EQ(stage.report.converted.at("created_refs"), 1u);
      EXPECT_TRUE(stage.report.left_out.empty());
    } else {
      EXPECT_TRUE(stage.c.created_ref_ids.empty()) << k.left_out;
      EXPECT_EQ(stage.report.left_out.at(k.left_out), 1u) << k.left_out;
    }
  }
}

TEST_F(CreatedRefs, TwoOfOneBaseBecomeTwoReferences) {
  save.change_form(0, FosRef::created(1), 0, created_ref(FosRef::form(ROCK), FosRef::form(CELL), {}));
  save.change_form(0, FosRef::created(2), 0, created_ref(FosRef::form(ROCK), FosRef::form(CELL), {}));
  // Three bytes cannot hold the header, so this form is counted twice below: by its own stage and
  // by the final scan.
  save.change_form(0, FosRef::created(3), 0, {1, 2, 3});  // cut inside the header
  const FosConversion out = testing::convert(*cooked, save, testing::convert_options());
  EXPECT_EQ(out.report.converted.at("created_refs"), 2u);
  EXPECT_EQ(out.report.left_out.at("created_ref: 32-byte header not understood"), 1u);
  // The failed one is the only created change form the final scan reports.
  EXPECT_EQ(out.report.left_out.at("changed_form: created REFR (0xFF) unsupported"), 1u);
  std::size_t rocks = 0;
  // The snapshot may also hold rocks placed by plugins; IDs from 0xFF000000 up are the created
  // ones.
  for (const auto& [id, s] : out.body.snapshot.sim.refs)
    if (id >= 0xFF000000 && s.base == ROCK) ++rocks;
  EXPECT_EQ(rocks, 2u);
}

TEST_F(CreatedRefs, CreatedActorsJoinTheWorkList) {
  save.change_form(1, FosRef::created(5), 0,
                   testing::fos_created_actor_header(FosRef::form(RAIDER), {1, 2, 3, 0, 0, 0}, 0, FosRef::form(CELL)).take());
  // Same header, but the base belongs to a plugin outside the load order, so only the first actor
  // reaches the list.
  save.change_form(1, FosRef::created(6), 0,
                   testing::fos_created_actor_header(FosRef::index(1), {1, 2, 3, 0, 0, 0}, 0, FosRef::form(CELL)).take());
  testing::StageRun stage(*cooked, save);
  convert_created_refs(stage.c);
  ASSERT_EQ(stage.c.created_actors.size(), 1u);
  EXPECT_EQ(stage.c.created_actors[0].change.form_id, 0xFF000005);
  // Pairs the actor's new ID with its base, whereas change.form_id above keeps the ID the save
  // used.
  EXPECT_EQ(stage.c.created_actor_bases, (std::vector<std::pair<FormId, FormId>>{{stage.c.created_actors[0].id, RAIDER}}));
  EXPECT_TRUE(stage.c.handled.created_actors.contains(0xFF000005));
  EXPECT_EQ(stage.report.converted.at("created_actors"), 1u);
  EXPECT_EQ(stage.report.left_out.at("created_actor: form of a plugin not loaded"), 1u);
}

}  // namespace
}  // namespace ziz::game
