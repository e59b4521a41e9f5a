/*
 * Runs short console scripts against a sample game and checks the number they leave in
 * ActorsResult, the error they raise or the state they change. The fixture's constructor prepares
 * the data and declares the functions with their argument types, and run passes each case on
 * together with that data. Where a script alone cannot set the scene, a case carries a callback
 * that edits the game.
 */
#include "ziz/game/actors/identity_functions.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
using script::ScriptValue;

constexpr FormId RACE = 0x6A00, CLASS = 0x6A20, VOICE = 0x6A10, VOICES = 0x6A11;
constexpr FormId GUN = 0x6A30, GUN_CLONE = 0xFF000A30;  // a weapon of type 3, and a clone made of it

// GoogleTest builds a new fixture for each test, so race links that one test adds to parts do not
// reach the others. The constructor gives the settler sex, race, class and voice but the dog only
// a creature type, which makes the dog the case for absent values.
class IdentityFunctions : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  IdentityFunctions() {
    parts.add_script_library();
    parts.name_sample_items();
    parts.name(RACE, "Human", "RACE");
    parts.name(CLASS, "Settler_Class", "CLAS");
    parts.name(VOICE, "MaleVoice", "VTYP");
    parts.name(VOICES, "Voices", "FLST");
    parts.data.form_lists.insert_or_assign(VOICES, snap::IdList{VOICE});
    // IsChild is answered from the race, so listing the settler's race here makes the settler a
    // child.
    parts.data.child_races.insert(RACE);
    snap::ActorBaseData& settler = parts.data.actor_bases.at(SETTLER);
    settler.female = true;
    settler.race = RACE;
    settler.class_id = CLASS;
    settler.voice_type = VOICE;
    parts.data.actor_bases.at(DOG).creature_type = 3;
    // Only the source gun gets a type. The clone has none of its own, so its type has to be found
    // through its parent.
    parts.data.weapon_anim_types.insert_or_assign(GUN, 3);
    // The declared argument type fits what the scripts write after the name: a number for this
    // group, a form for the next.
    for (const char* f : {"GetIsSex", "GetPCIsSex", "SexChange", "GetIsCreatureType", "GetIsObjectType", "AgeRace"})
      parts.declare(f, {"Integer"});
    for (const char* f : {"SameSex", "GetIsRace", "GetIsClass", "GetIsVoiceType", "SetActorFullName"})
      parts.declare(f, {"form"});
  }

  using Case = testing::ConsoleCase;
  void run(const Case& c) const { testing::run_console_case(parts, c); }
};

TEST_F(IdentityFunctions, SexRaceClassAndVoice) {
  // A case holds the script, the expected ActorsResult, then an optional setup, an optional check
  // and an optional error text. SexChange without an argument turns the female settler male,
  // whereas SexChange 1 leaves her female. The last row has no receiver and must fail.
  const Case cases[] = {
      {"set ActorsResult to SettlerRef.GetIsSex 1", 1},
      {"set ActorsResult to DogRef.GetIsSex 0", 1},
      {"set ActorsResult to DogRef.GetIsSex 7", 1},  // anything but 1 asks for male
      {"set ActorsResult to GetPCIsSex 1", 0},
      {"set ActorsResult to SettlerRef.SameSex DogRef", 0},
      {"set ActorsResult to 5 + SettlerRef.SameSex 0", 5},
      {"set ActorsResult to DogRef.SameSexAsPC", 1},
      {"SettlerRef.SexChange\nset ActorsResult to SettlerRef.GetIsSex 0", 1},  // toggled
      {"SettlerRef.SexChange 1\nset ActorsResult to SettlerRef.GetIsSex 1", 1},
      {"set ActorsResult to SettlerRef.GetIsRace Human", 1},
      {"set ActorsResult to DogRef.GetIsRace Human", 0},
      {"set ActorsResult to SettlerRef.IsChild", 1},
      {"set ActorsResult to DogRef.IsChild", 0},
      {"set ActorsResult to SettlerRef.GetIsClass Settler_Class", 1},
      {"set ActorsResult to SettlerRef.GetIsVoiceType MaleVoice", 1},
      {"set ActorsResult to SettlerRef.GetIsVoiceType Voices", 1},
      {"set ActorsResult to DogRef.GetIsVoiceType Voices", 0},
      {"set ActorsResult to GetIsSex 1", 0, {}, {}, "no calling reference"},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(IdentityFunctions, TypesNamesAndRaces) {
  // GetWeaponAnimType answers 4 for a stored type of 3, and 1 for bare hands. The full name is
  // filed under SETTLER, the base of SettlerRef, and its value is the form DOG, not a text.
  const Case cases[] = {
      {"set ActorsResult to DogRef.GetIsCreatureType 3", 1},
      {"set ActorsResult to DogRef.GetIsCreatureType 2", 0},
      {"set ActorsResult to SettlerRef.GetIsCreatureType 3", 0},
      {"set ActorsResult to DogRef.GetIsObjectType 43", 1},
      {"set ActorsResult to SettlerRef.GetIsObjectType 42", 1},
      {"set ActorsResult to player.GetWeaponAnimType", 1},  // no weapon
      // A clone drawn by the player has its source's type.
      {"set ActorsResult to player.GetWeaponAnimType", 4,
       [](Game& g) {
         g.instance_parents.insert_or_assign(GUN_CLONE, GUN);
         g.player_weapon_override = GUN_CLONE;
       }},
      {"DogRef.AgeRace 1", 0, {}, {}, "DogRef has no race"},
      {"SettlerRef.AgeRace 0\nset ActorsResult to SettlerRef.GetIsRace Human", 1},
      {"SettlerRef.SetActorFullName Dog", 0, {},
       [](Game& g) { EXPECT_EQ(g.forms.names, (std::map<FormId, FormId>{{SETTLER, DOG}})); }},
  };
  for (const Case& c : cases) run(c);
  // ARMA and ARMO share 24, so a number cannot be turned back into one signature. An unknown
  // signature gives no number at all.
  EXPECT_EQ(form_type_number({'A', 'R', 'M', 'A'}), 24);
  EXPECT_EQ(form_type_number({'A', 'R', 'M', 'O'}), 24);
  EXPECT_EQ(form_type_number({'S', 'L', 'P', 'D'}), 120);
  EXPECT_EQ(form_type_number({'X', 'X', 'X', 'X'}), std::nullopt);
}

// AgeRace walks the older and younger races as the running game left them:
// a race SetRaceAgeRace gave wins over the game data's link, and one given
// to a race the game data links to nothing still leads somewhere.
TEST_F(IdentityFunctions, AgeRaceFollowsTheAgeRacesScriptsSet) {
  constexpr FormId OLD = 0x6A01, EDITED = 0x6A02, YOUNG = 0x6A03, LAST = 0x6A04;
  for (auto [id, editor_id] : {std::pair{OLD, "Old"}, {EDITED, "Edited"}, {YOUNG, "Young"}, {LAST, "Last"}})
    parts.name(id, editor_id, "RACE");
  // In the game data RACE has one neighbour on each side and the other races have no links, so a
  // step beyond those two can only come from an edit.
  parts.data.older_races = {{RACE, OLD}};
  parts.data.younger_races = {{RACE, YOUNG}};
  struct Edit {
    FormId race;
    // Passed on as a number: 0 edits the older link and 1 the younger one.
    double younger;
    FormId age_race;
  };
  struct AgeCase {
    std::vector<Edit> edits;
    const char* source;
  };
  // With the younger link edited, a step of 1 must still lead to Old, since changing one link
  // leaves the other alone. In the last row the first of two steps goes from Human to Old by the
  // game data and the second from Old to Last by the edit.
  const AgeCase cases[] = {
      {{}, "SettlerRef.AgeRace 1\nset ActorsResult to SettlerRef.GetIsRace Old"},
      {{{RACE, 0, EDITED}}, "SettlerRef.AgeRace 1\nset ActorsResult to SettlerRef.GetIsRace Edited"},
      {{{RACE, 1, EDITED}}, "SettlerRef.AgeRace -1\nset ActorsResult to SettlerRef.GetIsRace Edited"},
      {{{RACE, 1, EDITED}}, "SettlerRef.AgeRace 1\nset ActorsResult to SettlerRef.GetIsRace Old"},
      // Old has no older race in the game data: the edit carries the walk on.
      {{{OLD, 0, LAST}}, "SettlerRef.AgeRace 2\nset ActorsResult to SettlerRef.GetIsRace Last"},
  };
  for (const AgeCase& c : cases) {
    // The edits are made through the script function itself and not by writing to the game's
    // fields, so its own way of storing them is tested too. They have to be in place before
    // AgeRace walks the links.
    run({c.source, 1, [&](Game& g) {
           for (const Edit& e : c.edits) {
             const auto set = testing::call_by_name(
                 g, "setraceagerace", {ScriptValue::ref(e.race), ScriptValue::num(e.younger), ScriptValue::ref(e.age_race)});
             EXPECT_EQ(set, script::CommandResult{ScriptValue::num(0)});
           }
         }});
  }
}

}  // namespace
}  // namespace ziz::game
