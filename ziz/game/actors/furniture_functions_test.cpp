/*
 * Runs short console scripts against a small sample world and compares the number each leaves in
 * ActorsResult with the expected one. A case holds a script, its result and, where needed, a
 * function that first puts the game into the state under test. Most scripts weigh several answers
 * by powers of ten, so each decimal digit of the result belongs to one function. Calls that need a
 * text or NaN argument, or a missing receiver with a direct look at the answer, go to the handler
 * by opcode instead.
 */
#include "ziz/game/actors/furniture_functions.hpp"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

constexpr FormId CHAIR = 0x6B00;          // FURN
constexpr FormId CHAIR_REF = 0x6B01;      // the settler's chair
constexpr FormId OTHER_CHAIR_REF = 0x6B02;
constexpr FormId CHAIRS = 0x6B03;         // a form list of the settler's chair
constexpr FormId FOUNTAIN = 0x6B04;       // a water object
constexpr FormId FOUNTAIN_REF = 0x6B05;
constexpr FormId RADWATER = 0x6B06;       // dangerous water
constexpr FormId CLEAN_WATER = 0x6B07;
// Gets no record in the fixture's data: only the parent link set in UsedItemTypes ties it to
// CHAIR.
constexpr FormId CLONED_CHAIR = 0xFF000B00;
constexpr FormId TALKER = 0x6B10;  // TACT

// Opcodes of the functions that are called straight through their handlers, past the script
// source.
constexpr std::uint16_t GET_IS_USED_ITEM_TYPE = 0x10F7, IS_SWIMMING = 0x10B9, IS_IN_DANGEROUS_WATER = 0x114C,
                        ALWAYS_SHOW_SUBTITLES = 0x1277;

// GoogleTest builds this fixture anew for each test, so a change to `parts` in one test can't
// reach another. The fixture holds only data records; actor and player state comes from the
// functions that the cases carry.
class FurnitureFunctions : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  FurnitureFunctions() {
    parts.add_script_library();
    parts.name_sample_items();
    parts.name(CHAIR, "Chair", "FURN");
    parts.place(CHAIR_REF, CHAIR, "REFR", sample::CELL);
    parts.place(OTHER_CHAIR_REF, CHAIR, "REFR", sample::CELL);
    parts.name(CHAIR_REF, "ChairRef", "REFR");
    parts.name(OTHER_CHAIR_REF, "OtherChairRef", "REFR");
    parts.name(CHAIRS, "Chairs", "FLST");
    parts.name(TALKER, "Talker", "TACT");
    // Only the settler's chair is in the list, so a test with the other chair can tell a match
    // through the list from a match by reference.
    parts.data.form_lists.insert_or_assign(CHAIRS, snap::IdList{CHAIR_REF});
    parts.name(FOUNTAIN, "Fountain", "ACTI");
    parts.place(FOUNTAIN_REF, FOUNTAIN, "REFR", sample::CELL);
    // The fountain counts as a water object through this entry, and the water it names is the
    // harmless one. Dangerous water is a separate table, keyed by the water form itself.
    parts.data.water_objects.insert_or_assign(FOUNTAIN, CLEAN_WATER);
    parts.data.dangerous_waters.insert_or_assign(RADWATER, 1.0);
    snap::IngestibleData stim;
    stim.equip_type = 10;
    parts.data.ingestibles.insert_or_assign(sample::STIMPAK, stim);
    // These take an argument in the scripts, so their parameters are declared by kind: a form
    // here, a number in the next loop.
    for (const char* f : {"IsCurrentFurnitureObj", "IsCurrentFurnitureRef", "GetIsUsedItem", "IsPlayerGrabbedRef"})
      parts.declare(f, {"form"});
    for (const char* f : {"GetIsUsedItemEquipType", "SetForceSneak", "AlwaysShowActorSubtitles", "GetIsUsedItemType"})
      parts.declare(f, {"Integer"});
  }

  using Case = testing::ConsoleCase;
  void run(const Case& c) const { testing::run_console_case(parts, c); }
  void run_error(const char* source, const char* error) const { testing::run_console_error(parts, source, error); }
  static CallResult call(Game& g, std::uint16_t opcode, ScriptCall c, std::vector<script::CallArg> args) {
    return testing::call_handler(g, opcode, std::move(c), std::move(args));
  }
  // Marker and state are both bytes, so swapping them compiles without complaint: the marker comes
  // first, as in FurnitureUse after the reference.
  static std::function<void(Game&)> on_furniture(std::uint8_t marker, std::uint8_t state, FormId ref = CHAIR_REF) {
    return [=](Game& g) { actor_entry_mut(g, SETTLER_REF).furniture = FurnitureUse{ref, marker, state}; };
  }
  static std::function<void(Game&)> uses(FormId item) {
    return [=](Game& g) { actor_entry_mut(g, SETTLER_REF).used_item = item; };
  }
  // Sets the whole movement state at once. As the Movement cases show, byte 0 is the moving code,
  // bytes 1 and 3 are the run flags, byte 2 is sneaking, byte 4 swimming and byte 6 turning. The
  // lambda copies the array, so it stays valid after this call returns.
  static std::function<void(Game&)> moves(std::array<std::uint8_t, 7> bytes, FormId actor = SETTLER_REF) {
    return [=](Game& g) { g.movement_states[actor] = bytes; };
  }
};

// The marker decides whether the furniture state is reported as sleeping or sitting. With state 4,
// marker 3 gives 4 + 0 + 300 = 304, while marker 12 gives 0 + 40 + 1200 = 1240. With state 0 both
// answers are 0 and only the marker shows, as in 900.
TEST_F(FurnitureFunctions, SittingAndSleeping) {
  const char* all = "set ActorsResult to SettlerRef.GetSleeping + 10 * SettlerRef.GetSitting + "
                    "100 * SettlerRef.GetFurnitureMarkerID";
  const Case cases[] = {
      {all, 0},
      {all, 304, on_furniture(3, 4)},
      {all, 1240, on_furniture(12, 4)},
      {all, 900, on_furniture(9, 0)},
      {"set ActorsResult to SettlerRef.IsCurrentFurnitureRef Chairs + 10 * SettlerRef.IsCurrentFurnitureRef "
       "ChairRef + 100 * SettlerRef.IsCurrentFurnitureObj Chair",
       111, on_furniture(12, 1)},
      {"set ActorsResult to SettlerRef.IsCurrentFurnitureRef Chairs + 10 * SettlerRef.IsCurrentFurnitureRef "
       "OtherChairRef + 100 * SettlerRef.IsCurrentFurnitureObj Chair",
       110, on_furniture(12, 1, OTHER_CHAIR_REF)},
      {"set ActorsResult to 1 + SettlerRef.IsCurrentFurnitureObj Chair", 1},
      // An unknown furniture reference has no base to compare.
      {"set ActorsResult to 1 + SettlerRef.IsCurrentFurnitureObj Chair + SettlerRef.IsCurrentFurnitureRef 30000",
       2, on_furniture(12, 1, 30000)},
  };
  for (const Case& c : cases) run(c);
}

// Furniture, an item in use and a recent activation can each be what the actor uses. GetIsUsedItem
// compares base forms, so a chair reference in use matches Chair, and a null form matches nothing
// even while a stimpak is in use.
TEST_F(FurnitureFunctions, UsedItems) {
  const Case cases[] = {
      {"set ActorsResult to SettlerRef.GetIsUsedItem Chair + 10 * SettlerRef.GetUsedItemActivate", 11,
       on_furniture(12, 1)},
      {"set ActorsResult to SettlerRef.GetIsUsedItem Stimpak + 10 * SettlerRef.GetIsUsedItemEquipType 10 + "
       "100 * SettlerRef.GetIsUsedItemEquipType 3",
       11, uses(sample::STIMPAK)},
      {"set ActorsResult to SettlerRef.GetIsUsedItem Stimpak + 10 * SettlerRef.GetUsedItemActivate + "
       "100 * SettlerRef.GetIsUsedItemEquipType 10",
       0},
      {"set ActorsResult to 1 + SettlerRef.GetIsUsedItem 0", 1, uses(sample::STIMPAK)},
      // A recent activation by the actor of the activation under way counts.
      {"set ActorsResult to SettlerRef.GetUsedItemActivate + 10 * SettlerRef.IsWaterObject", 11, [](Game& g) {
         // The stamp is 100 - 98 = 2 seconds old, which still counts; the next case, at 2.5
         // seconds, no longer does.
         g.activation_actor = SETTLER_REF;
         g.time = 100;
         g.last_activations[SETTLER_REF] = {static_cast<std::int32_t>(FOUNTAIN_REF), 98};
       }},
      {"set ActorsResult to SettlerRef.GetUsedItemActivate + 10 * SettlerRef.IsWaterObject", 0, [](Game& g) {
         g.activation_actor = SETTLER_REF;
         g.time = 100;
         g.last_activations[SETTLER_REF] = {static_cast<std::int32_t>(FOUNTAIN_REF), 97.5};
       }},
      {"set ActorsResult to SettlerRef.GetUsedItemActivate + 10 * SettlerRef.IsWaterObject", 10, [](Game& g) {
         // No activation actor is set here, which silences GetUsedItemActivate but not
         // IsWaterObject: the result is 0 + 10.
         g.last_activations[SETTLER_REF] = {static_cast<std::int32_t>(FOUNTAIN_REF), 0};
       }},
      // One stamped after the game clock is no recent one.
      {"set ActorsResult to SettlerRef.GetUsedItemActivate + 10 * SettlerRef.IsWaterObject", 0, [](Game& g) {
         g.activation_actor = SETTLER_REF;
         g.time = 100;
         g.last_activations[SETTLER_REF] = {static_cast<std::int32_t>(FOUNTAIN_REF), 100.5};
       }},
  };
  for (const Case& c : cases) run(c);
}

// The type can be given as a number or as a name, and a name must match in full but in any case.
// These cases go through the handler because they pass text and null references as the argument.
TEST_F(FurnitureFunctions, UsedItemTypes) {
  struct TypeCase {
    const char* what;
    std::function<void(Game&)> before;
    script::CallArg arg;
    double result;
  };
  const TypeCase cases[] = {
      {"by name, any case", on_furniture(12, 1), testing::text_arg("fURNITURE"), 1},
      {"by number", on_furniture(12, 1), testing::num_arg(39), 1},
      {"another type", on_furniture(12, 1), testing::text_arg("Activator"), 0},
      {"an unknown name", on_furniture(12, 1), testing::text_arg("Chair"), 0},
      {"a longer name", on_furniture(12, 1), testing::text_arg("FurnitureX"), 0},
      {"talking activator in lower case", uses(TALKER), testing::text_arg("talkingactivator"), 1},
      {"an item by its form type", uses(sample::PISTOL), testing::text_arg("Weapon"), 1},
      {"a clone of a chair", uses(CLONED_CHAIR), testing::num_arg(39), 1},
      {"nothing used", {}, testing::num_arg(39), 0},
      {"a bad argument", on_furniture(12, 1), testing::ref_arg(0), 0},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DataGame g(parts);
    // Lets the clone case find the chair's type through the parent; the link is harmless to the
    // other cases, which don't use the clone.
    g.game.instance_parents[CLONED_CHAIR] = CHAIR;
    // The "nothing used" case has an empty function, and calling an empty std::function throws.
    if (c.before) c.before(g.game);
    EXPECT_EQ(call(g.game, GET_IS_USED_ITEM_TYPE, testing::call_on(SETTLER_REF), {c.arg}), CallValue::num(c.result));
  }
}

// In the second and third cases moving code 3, a turn and one run flag give 1 + 20 + 300 = 321.
// Turn bytes 2 and 7 both answer 2, and either run flag alone is enough. Without a calling
// reference, IsRunning and IsSneaking answer for the player.
TEST_F(FurnitureFunctions, Movement) {
  const Case cases[] = {
      {"set ActorsResult to SettlerRef.IsRunning + 10 * SettlerRef.IsTurning + 100 * SettlerRef.IsMoving", 0},
      {"set ActorsResult to SettlerRef.IsRunning + 10 * SettlerRef.IsTurning + 100 * SettlerRef.IsMoving", 321,
       moves({3, 0, 0, 1, 0, 0, 2})},
      {"set ActorsResult to SettlerRef.IsRunning + 10 * SettlerRef.IsTurning + 100 * SettlerRef.IsMoving", 321,
       moves({3, 3, 0, 0, 0, 0, 7})},
      // A stand-in moving code wins, even 0.
      {"set ActorsResult to SettlerRef.IsMoving", 0, [](Game& g) {
         moves({3, 0, 0, 0, 0, 0, 0})(g);
         g.motion_overrides[SETTLER_REF] = 0;
       }},
      {"set ActorsResult to IsRunning + 10 * IsSneaking", 11, moves({0, 1, 1, 0, 0, 0, 0}, PLAYER_REF)},
      {"set ActorsResult to SettlerRef.IsSneaking", 1,
       [](Game& g) { actor_entry_mut(g, SETTLER_REF).force_sneak = true; }},
      {"set ActorsResult to SettlerRef.IsSneaking", 0, [](Game& g) {
         // An existing movement state outranks the forced sneak: its sneak byte of 0 wins. The
         // case before has no movement state, so there the flag decides.
         actor_entry_mut(g, SETTLER_REF).force_sneak = true;
         moves({0, 0, 0, 0, 0, 0, 0})(g);
       }},
      {"set ActorsResult to SettlerRef.IsSwimming + 10 * player.IsSwimming", 1, [](Game& g) {
         moves({0, 0, 0, 0, 1, 0, 0})(g);
         // The player has the same swim byte as the settler and still answers 0, so the result is
         // 1 and not 11.
         moves({0, 0, 0, 0, 1, 0, 0}, PLAYER_REF)(g);
       }},
      {"SettlerRef.SetForceSneak 1\nset ActorsResult to SettlerRef.IsSneaking", 1},
      {"SettlerRef.SetForceSneak 1\nSettlerRef.SetForceSneak\nset ActorsResult to SettlerRef.IsSneaking", 0},
  };
  for (const Case& c : cases) run(c);
  testing::DataGame g(parts);
  // Without a receiver the handler answers 0 and gives no error.
  EXPECT_EQ(call(g.game, IS_SWIMMING, testing::call_on(std::nullopt), {}), CallValue::num(0));
}

// These answers come from fields of the game that describe the player. IsInDangerousWater falls
// back to the player when there is no calling reference, and answers 0 for the settler even while
// the player stands in such water.
TEST_F(FurnitureFunctions, ThePlayersState) {
  const Case cases[] = {
      {"set ActorsResult to IsPC1stPerson + 10 * IsPlayerMovingIntoNewSpace + 100 * IsInDangerousWater", 0},
      {"set ActorsResult to IsPC1stPerson + 10 * IsPlayerMovingIntoNewSpace + 100 * IsInDangerousWater", 111,
       [](Game& g) {
         g.first_person = true;
         g.moving_into_new_space = true;
         g.player_water = RADWATER;
       }},
      {"set ActorsResult to player.IsInDangerousWater + 10 * SettlerRef.IsInDangerousWater", 1,
       [](Game& g) { g.player_water = RADWATER; }},
      {"set ActorsResult to IsInDangerousWater", 0, [](Game& g) { g.player_water = CLEAN_WATER; }},
      {"set ActorsResult to IsPlayerGrabbedRef ChairRef + 10 * IsPlayerGrabbedRef OtherChairRef", 1,
       [](Game& g) { g.player_grab = {true, CHAIR_REF}; }},
      {"set ActorsResult to IsPlayerGrabbedRef ChairRef", 0, [](Game& g) { g.player_grab = {false, CHAIR_REF}; }},
      {"SettlerRef.AlwaysShowActorSubtitles 1\nDogRef.AlwaysShowActorSubtitles 1\n"
       "DogRef.AlwaysShowActorSubtitles\nset ActorsResult to 1",
       1, {}, [](Game& g) { EXPECT_EQ(g.subtitle_actors, (FormSet{SETTLER_REF})); }},
  };
  for (const Case& c : cases) run(c);
  testing::DataGame g(parts);
  // NaN is not equal to zero, so it switches the subtitles on as 1 does; leaving the argument out,
  // as the script case above does for the dog, switches them off.
  ASSERT_TRUE(call(g.game, ALWAYS_SHOW_SUBTITLES, testing::call_on(DOG_REF), {testing::num_arg(NAN)}));
  EXPECT_EQ(g.game.subtitle_actors, (FormSet{DOG_REF}));
  g.game.player_water = RADWATER;
  EXPECT_EQ(call(g.game, IS_IN_DANGEROUS_WATER, testing::call_on(std::nullopt), {}), CallValue::num(1));
}

// Most of these fail for want of a calling reference. IsPlayerGrabbedRef needs none, but it
// rejects a null form as an error, where IsCurrentFurnitureObj and GetIsUsedItem quietly answer 0.
TEST_F(FurnitureFunctions, Errors) {
  const std::pair<const char*, const char*> cases[] = {
      {"set ActorsResult to GetSitting", "no calling reference"},
      {"set ActorsResult to IsCurrentFurnitureRef ChairRef", "no calling reference"},
      {"set ActorsResult to GetIsUsedItemType 39", "no calling reference"},
      {"set ActorsResult to IsPlayerGrabbedRef 0", "parameter 1 is not a form"},
      {"SetForceSneak 1", "no calling reference"},
  };
  for (const auto& [source, error] : cases) run_error(source, error);
  // A bad argument answers 0 before the receiver is asked for.
  run({"set ActorsResult to 1 + IsCurrentFurnitureObj 0 + GetIsUsedItem 0", 1});
}

}  // namespace
}  // namespace ziz::game
