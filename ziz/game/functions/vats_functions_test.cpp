/*
 * Checks what scripts get from the VATS functions, once by calling them by name with ready-made
 * arguments and once by running script text. The direct tests fill the game's VATS state by hand,
 * then compare answers, error texts and log lines. The weapon test changes type data, parent links
 * and field edits step by step on a single game, so the order of its checks matters. The script
 * cases each carry their own setup and expected result.
 */
#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;

TEST(VatsFunctions, ValuesOfTheTargeting) {
  auto cooked = functions_cooked_game();
  Game g = cooked->new_game();
  // Without a VATS state nothing is read, not even a bad code.
  EXPECT_EQ(call_function(g, "GetVATSValue", {text_arg("x")}).value, CallValue::num(0));
  // The text argument would fail as a code, but with no VATS state the function returns 0 before
  // it looks at its arguments.
  EXPECT_TRUE(g.reported_mismatches.empty());

  VatsState v;
  v.measure = 812.5;
  v.target = sample::ROCK_REF;
  v.subject = sample::PISTOL;
  v.target_part = 3;
  v.success = 1;
  // Codes 11 to 14 read the four flags by code minus 11, so code 11 finds flags[0], which is 1,
  // and code 12 finds flags[1], which is 0. Code 8 reads the single byte in front, 0 here.
  v.outcome = VatsState::Outcome{0, {1, 0, 1, 0}};
  g.vats = v;
  struct Case {
    std::vector<CallArg> args;
    double want;
  };
  const Case cases[] = {
      {{num_arg(4)}, 812.5},                          // the measure, whatever the value
      {{num_arg(6)}, 1},                              // no value
      {{num_arg(6), num_arg(0)}, 1},
      {{num_arg(6), num_arg(2)}, 0},
      {{num_arg(2), ref_arg(sample::ROCK_REF)}, 1},   // the target
      {{num_arg(2), ref_arg(sample::ROCK)}, 1},       // or its base
      {{num_arg(2), ref_arg(sample::PISTOL)}, 0},
      {{num_arg(0), ref_arg(sample::PISTOL)}, 1},
      {{num_arg(5), num_arg(3)}, 1},
      {{num_arg(7), num_arg(0)}, 1},
      {{num_arg(8), num_arg(0)}, 0},                  // the outcome's flag byte is 0
      {{num_arg(11), num_arg(0)}, 1},
      {{num_arg(12), num_arg(0)}, 0},
      {{num_arg(2), text_arg("x")}, 0},               // a value of another kind
      {{num_arg(99), num_arg(1)}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(call_function(g, "GetVATSValue", c.args).value, CallValue::num(c.want));
  // The same call answered 0 before the state was set; now the code is read, and text is an error.
  EXPECT_EQ(call_function(g, "GetVATSValue", {text_arg("x")}).error, "parameter 1 is not a code");
  // Without an outcome, code 11 answers 0 although the rest of the targeting is still there.
  g.vats->outcome.reset();
  EXPECT_EQ(call_function(g, "GetVATSValue", {num_arg(11), num_arg(0)}).value, CallValue::num(0));
  EXPECT_EQ(call_function(g, "GetVATSTargetHeight").value, CallValue::num(0));
}

// Code 15 asks the weapon's animation type as the running game holds it: a
// clone (and a clone of a clone) has its source's, a script's edit wins.
TEST(VatsFunctions, WeaponTypeOfACloneOrAnEditedWeapon) {
  auto cooked = functions_cooked_game();
  // Only the pistol gets a type in the table. The clones have none of their own, so any match for
  // them must come through their parent links.
  cooked->data.weapon_anim_types.insert_or_assign(sample::PISTOL, 3);
  Game g = cooked->new_game();
  constexpr FormId CLONE = 0xFF000800, CLONE_OF_CLONE = 0xFF000801;
  g.instance_parents.insert_or_assign(CLONE, sample::PISTOL);
  g.instance_parents.insert_or_assign(CLONE_OF_CLONE, CLONE);
  g.vats.emplace();
  const auto type15 = [&](FormId subject, double type) {
    g.vats->subject = subject;
    return call_function(g, "GetVATSValue", {num_arg(15), num_arg(type)}).value.as_number();
  };
  EXPECT_EQ(type15(sample::PISTOL, 3), 1);
  EXPECT_EQ(type15(CLONE, 3), 1);
  EXPECT_EQ(type15(CLONE_OF_CLONE, 3), 1);
  EXPECT_EQ(type15(CLONE, 4), 0);
  set_form_field(g.field_edits, CLONE, field_key("DNAM", "animation_type"), script::ScriptValue::num(5));
  EXPECT_EQ(type15(CLONE, 5), 1);
  EXPECT_EQ(type15(CLONE, 3), 0);
  EXPECT_EQ(type15(sample::PISTOL, 3), 1);  // the clone's edit is its own
  set_form_field(g.field_edits, sample::PISTOL, field_key("DNAM", "animation_type"), script::ScriptValue::num(6));
  EXPECT_EQ(type15(sample::PISTOL, 6), 1);
  // The clone between the two still holds 5 by its own edit, yet the answer is 6: a clone of a
  // clone follows the pistol at the end of the chain, not an edit made halfway.
  EXPECT_EQ(type15(CLONE_OF_CLONE, 6), 1);
  // Asking for type 0 shows that a form without a weapon type does not pass for one of type 0.
  EXPECT_EQ(type15(sample::ROCK, 0), 0);  // no weapon
}

TEST(VatsFunctions, TargetsAreMarkedAndLogged) {
  auto cooked = functions_cooked_game();
  Game g = cooked->new_game();
  ziz::testing::CapturingSink sink;
  g.touched_actors.emplace();
  EXPECT_EQ(call_function(g, "SetVatsTarget", {num_arg(2)}).error, "no calling reference");
  call_function(g, "SetVatsTarget", {num_arg(2)}, 0x1001);
  EXPECT_EQ(g.extra.at(0x1001).vats_target, true);
  // Text is no number, so the fallback 0 applies and even the word "on" switches the mark off.
  call_function(g, "SetVatsTarget", {text_arg("on")}, 0x1001);
  EXPECT_EQ(g.extra.at(0x1001).vats_target, false);
  EXPECT_TRUE(g.touched_actors->contains(0x1001));
  const auto logged = sink.events("ziz_game::vats", log::Level::info);
  // There were three calls but only two lines: the one without a calling reference fails before it
  // marks or logs.
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].message, "vats: 00001001 VATS targeting on");
  EXPECT_EQ(logged[1].message, "vats: 00001001 VATS targeting off");
}

TEST(VatsFunctionsScripts, EachFunctionFromScriptText) {
  using namespace testing::actors_sample;
  testing::ActorParts parts;
  parts.add_script_library();
  parts.declare("GetVATSValue", {"Integer", "form"});
  parts.declare("SetVatsTarget", {"Integer"});
  const auto targeting = [](Game& g) {
    g.vats_mode = 4;
    VatsState v;
    v.measure = 0.5;
    v.target_height = 2;
    v.target = DOG_REF;
    v.subject = sample::PISTOL;
    g.vats = v;
  };
  // The factor 10 keeps the parts of a sum apart: mode 4 and height 2 give 42, and a match on the
  // target, a match on its base and the measure 0.5 give 10 + 1 + 0.5 = 11.5. In the last case the
  // script still reaches its result of 1 after the failed call.
  const testing::ConsoleCase cases[] = {
      {"set ActorsResult to GetVATSMode * 10 + GetVATSTargetHeight", 42, targeting},
      {"set ActorsResult to (GetVATSValue 2 DogRef) * 10 + (GetVATSValue 2 Dog) + (GetVATSValue 4)", 11.5f, targeting},
      {"set ActorsResult to (GetVATSValue 0 SettlerRef) + (GetVATSValue 6)", 1, targeting},
      {"set ActorsResult to GetVATSValue 4", 0},  // no targeting under way
      {"SettlerRef.SetVatsTarget 1\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(actor_entry(g, SETTLER_REF)->vats_target, true); }},
      {"SetVatsTarget 1\nset ActorsResult to 1", 1, {}, {}, "no calling reference"},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
}

}  // namespace
}  // namespace ziz::game
