/*
 * Checks the object query functions in two ways: short console scripts whose result is compared
 * with an expected number, and direct handler calls for arguments such as NaN and infinity. The
 * fixture prepares the named sample references and parameter lists that the scripts need. The
 * direct tests build a DataGame from the same parts, so they can also inspect the live scale, the
 * saved world and the event log after a call.
 */
#include "ziz/game/functions/object_queries.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/copying_save.hpp"
#include "testing/sim_state_text.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/state.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

// Holds the parts from which each game is built. Changes made in the constructor reach every case,
// while a case's own setup function alters only the game it is handed.
class ObjectQueries : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  ObjectQueries() {
    parts.add_script_library();
    parts.name_sample_items();
    parts.name(sample::CELL, "SampleCell", "CELL");
    parts.name(sample::SAFE_REF, "SafeRef", "REFR");
    // The parameter types declared here belong to functions that the scripts below call with
    // arguments.
    parts.declare("SetScale", {"Float"});
    parts.declare("GetHeadingAngle", {"form"});
    parts.declare("GetInCellParam", {"form", "form"});
    // The settler faces north (heading 0) at the origin.
    parts.world.refs.at(SETTLER_REF).pos = {0, 0, 0};
    parts.world.refs.at(SETTLER_REF).rot = {0, 0, 0};
  }

  using Case = testing::ConsoleCase;
  void run(const Case& c) const { testing::run_console_case(parts, c); }
  // Moves a reference in the plane and leaves its height alone. The lookup result is dereferenced
  // unchecked, so the reference must exist in the game.
  static void place(Game& g, FormId ref, float x, float y) {
    sim::RefState* s = *sim::ref_mut(g.sim, ref);
    s->pos[0] = x;
    s->pos[1] = y;
  }
};

TEST_F(ObjectQueries, ScaleAndHeading) {
  // A case is the script, the expected ActorsResult and an optional setup. Cases must not share a
  // world: the entry scale of 1.5 would be hidden by the live 0 that the case before it stores.
  // The four headings put the chest east, west and south of a settler facing north, which gives
  // 90, -90 and 180, the last showing that the half turn is positive.
  const Case cases[] = {
      {"set ActorsResult to ChestRef.GetScale", 1},
      {"ChestRef.SetScale 3.5\nset ActorsResult to ChestRef.GetScale", 3.5f},  // no upper limit
      {"ChestRef.SetScale -2\nset ActorsResult to ChestRef.GetScale", 0},
      {"set ActorsResult to ChestRef.GetScale", 1.5f, [](Game& g) { actor_entry_mut(g, sample::CHEST_REF).scale = 1.5; }},
      {"set ActorsResult to SettlerRef.GetHeadingAngle ChestRef", 90, [](Game& g) { place(g, sample::CHEST_REF, 10, 0); }},
      {"set ActorsResult to SettlerRef.GetHeadingAngle ChestRef", -90, [](Game& g) { place(g, sample::CHEST_REF, -10, 0); }},
      {"set ActorsResult to SettlerRef.GetHeadingAngle ChestRef", 180, [](Game& g) { place(g, sample::CHEST_REF, 0, -10); }},
      {"set ActorsResult to ChestRef.GetHeadingAngle SettlerRef", 0},  // objects face nothing
      // An actor placed from a clone of an NPC base is an actor too.
      {"set ActorsResult to SettlerRef.GetHeadingAngle ChestRef", 90,
       [](Game& g) {
         constexpr FormId CLONE = 0xFF000901;
         place(g, sample::CHEST_REF, 10, 0);
         // This link from the clone to SETTLER is what lets the type check find an NPC; the
         // clone's id gets no record type of its own here.
         g.instance_parents.insert_or_assign(CLONE, SETTLER);
         (*sim::ref_mut(g.sim, SETTLER_REF))->base = CLONE;
       }},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(ObjectQueries, AHeadingPastAnyTurnCountStillEnds) {
  constexpr float INF = std::numeric_limits<float>::infinity();
  // One heading in radians with the angle expected for it.
  struct Row {
    float heading;
    std::optional<double> angle;  // none: any angle of the half-open turn
  };
  // A heading that is no number gives no direction: straight ahead.
  for (const Row& c : {Row{1e30f, std::nullopt}, Row{std::nanf(""), 0.0}, Row{INF, 0.0}, Row{-INF, 0.0}}) {
    SCOPED_TRACE(c.heading);
    testing::DataGame g(parts);
    // The chest lies due north, where the bearing is 0, so the answer depends on the heading
    // alone.
    place(g.game, sample::CHEST_REF, 0, 10);
    (*sim::ref_mut(g.game.sim, SETTLER_REF))->rot[2] = c.heading;
    const std::vector<script::CallArg> target{testing::ref_arg(sample::CHEST_REF)};
    const CallResult r = vanilla_function_by_opcode(0x1063)->handler(g.game, testing::call_on(SETTLER_REF), target);
    ASSERT_TRUE(r);
    if (c.angle) {
      EXPECT_EQ(r->number, *c.angle);
    } else {
      // The range is open at -180 and closed at 180, matching the two loops of the handler.
      EXPECT_GT(r->number, -180);
      EXPECT_LE(r->number, 180);
    }
  }
}

TEST_F(ObjectQueries, AnEndlessScaleStaysAFiniteNumberThroughTheSavedWorld) {
  testing::DataGame g(parts);
  // ASSERT_TRUE returns from this lambda only, not from the test, so the lambda must return void
  // and the checks after a failed call still run.
  const auto set_scale = [&](double x) {
    const std::vector<script::CallArg> args{testing::num_arg(x)};
    ASSERT_TRUE(vanilla_function_by_opcode(0x113c)->handler(g.game, testing::call_on(sample::CHEST_REF), args));
  };
  constexpr double LARGEST = std::numeric_limits<float>::max();
  // Both values lie above the largest float, about 3.4e38, and must be cut to exactly that.
  for (const double x : {std::numeric_limits<double>::infinity(), 1e39}) {
    SCOPED_TRACE(x);
    set_scale(x);
    EXPECT_EQ(reference_scale(g.game, sample::CHEST_REF), LARGEST);
    const sim::SimState saved = testing::snapshot_world(g.game.sim);
    ASSERT_TRUE(saved.refs.contains(sample::CHEST_REF));
    EXPECT_EQ(saved.refs.at(sample::CHEST_REF).scale, static_cast<float>(LARGEST));
    // The text is checked as well as the number, since an infinite scale would show up there as
    // null.
    EXPECT_NE(testing::sim_state_text(saved).find(R"("scale":3.4028235e+38)"), std::string::npos);
  }
  set_scale(1e6);  // below the limit a scale is kept as given
  // Exact equality works because a float holds 1e6 without rounding.
  EXPECT_EQ(reference_scale(g.game, sample::CHEST_REF), 1e6);
}

TEST_F(ObjectQueries, ModScaleKeepsWithinBoundsAndIsRecorded) {
  testing::DataGame g(parts);
  // The start value sits in the actor entry, so the call must read it from there and then move it:
  // 1.8 + 0.5 is 2.3, cut to 2.0.
  actor_entry_mut(g.game, SETTLER_REF).scale = 1.8;
  const std::vector<script::CallArg> up{testing::num_arg(0.5)};
  ASSERT_TRUE(mod_scale(g.game, testing::call_on(SETTLER_REF), up));
  EXPECT_EQ(reference_scale(g.game, SETTLER_REF), 2.0);
  EXPECT_FALSE(actor_entry(g.game, SETTLER_REF)->scale);  // the live scale holds it now
  EXPECT_TRUE(g.game.moved.contains(SETTLER_REF));
  // The call with NaN succeeds but must change nothing.
  const std::vector<script::CallArg> nan{testing::num_arg(std::nan(""))};
  ASSERT_TRUE(mod_scale(g.game, testing::call_on(SETTLER_REF), nan));
  EXPECT_EQ(reference_scale(g.game, SETTLER_REF), 2.0);
  std::vector<event::ScaleChanged> changes;
  for (const LoggedEvent& e : g.game.event_log)
    if (const auto* s = e.event.as<event::ScaleChanged>()) changes.push_back(*s);
  // A single event shows that the NaN call logged none, and its 2.0 is the resulting scale, not
  // the change of 0.5.
  EXPECT_EQ(changes, (std::vector{event::ScaleChanged{2.0, SETTLER_REF}}));
}

TEST_F(ObjectQueries, LocksLoadsAndCells) {
  // Unlocking keeps the level of 30. The two HasLoaded3D cases differ only in whether the chest's
  // cell is in loaded_cells. GetInCellParam names its reference as the second argument and needs
  // no calling one. Adding 1 to GetContainer shows that its empty reference counts as 0.
  const Case cases[] = {
      {"ChestRef.Unlock\nset ActorsResult to ChestRef.GetLockLevel", 30, [](Game& g) {
         (*sim::ref_mut(g.sim, sample::CHEST_REF))->lock = sim::RefLock{30, std::nullopt, true};
       }},
      {"set ActorsResult to RockRef.GetLockLevel", 0},
      {"set ActorsResult to ChestRef.HasLoaded3D", 1, [](Game& g) { g.loaded_cells.insert(sample::CELL); }},
      {"set ActorsResult to ChestRef.HasLoaded3D", 0},
      {"set ActorsResult to GetInCellParam SampleCell ChestRef", 1},
      {"set ActorsResult to GetInCellParam SampleCell SafeRef", 0},
      {"set ActorsResult to 1 + GetContainer", 1},  // no item's script
  };
  for (const Case& c : cases) run(c);
}

}  // namespace
}  // namespace ziz::game
