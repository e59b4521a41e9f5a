// The actor, reference and inventory functions as scripts reach them: script
// text compiled against the written game and run by the interpreter through
// the game's host, one fresh game per case.

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "testing/host_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

constexpr FormId FACTION = 0x6310;
constexpr FormId SETTLER_KINDS = 0x6320;  // FLST holding the settler base

// One script and what it must leave behind. Without self, a bare call has no calling reference, so
// such scripts name a receiver (player., DogRef.) or expect an error. errors is compared whole and
// in order, so a case that lists none also asserts that no call failed.
struct Case {
  const char* source;
  std::optional<FormId> self;
  float result = 0;  // of ActorsResult
  std::vector<std::string> errors = {};
};

class ScriptCalls : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  ScriptCalls() {
    parts.add_script_library();
    parts.name(FACTION, "Settlers", "FACT");
    parts.name(SETTLER_KINDS, "SettlerKinds", "FLST");
    // The list holds the settler's base form, not the reference, so the IsInList cases pass only
    // if the calling reference is resolved to its base first.
    parts.data.form_lists.insert_or_assign(SETTLER_KINDS, snap::IdList{SETTLER});
    parts.name(sample::CELL, "SampleCell", "CELL");
    parts.name(sample::SAFE_REF, "SafeRef", "REFR");
    parts.name(sample::STIMPAK, "Stimpak", "ALCH");
    // Function names reach the compiler with their parameter types from here. A case that calls a
    // function with arguments needs its declaration in this constructor.
    for (const char* f : {"GetActorValue", "GetBaseActorValue", "GetPermanentActorValue"}) parts.declare(f, {"actor_value"});
    for (const char* f : {"SetActorValue", "ModActorValue", "ForceActorValue", "DamageActorValue", "RestoreActorValue"})
      parts.declare(f, {"actor_value", "Float"});
    for (const char* f : {"GetInFaction", "GetFactionRank", "RemoveFromFaction", "GetIsReference", "GetIsID", "GetInCell",
                          "GetInSameCell", "IsInList", "GetItemCount"})
      parts.declare(f, {"form"});
    for (const char* f : {"AddToFaction", "SetFactionRank"}) parts.declare(f, {"form", "Integer"});
    parts.declare("AddFormToFormList", {"form", "form"});
    // The single Variables parameter lets the same function take a quoted name in one case and a
    // number in another.
    parts.data.script_library.named_signatures.insert_or_assign(
        "modpcattribute", script::NamedSignature{"ModPCAttribute", "", {script::ParamSpec{"...", std::nullopt, "Variables", false}},
                                                 true, false});
  }

  // Builds a new game from parts for each case, so values changed by one script never reach the
  // next. out.error is a failure of the run itself, while function_errors holds calls that failed
  // while the script went on. The ASSERT leaves only this helper, so the caller's loop still runs
  // its remaining cases.
  void run(const Case& c) {
    SCOPED_TRACE(c.source);
    testing::DataGame g(parts);
    const testing::ScriptOutcome out = testing::run_console(g.game, c.source, c.self);
    ASSERT_FALSE(out.error) << *out.error;
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.function_errors, c.errors);
  }
};

// The settler starts with Strength 5. Damage counts by size, not sign: 2 gives 3, and -2 also goes
// down to 3 before restoring 1 makes 4. In the last case the failed call yields 0 and the
// assignment still happens, replacing the 7.
TEST_F(ScriptCalls, ActorValues) {
  const Case cases[] = {
      {"set ActorsResult to GetActorValue Strength", SETTLER_REF, 5},
      {"set ActorsResult to DogRef.GetBaseActorValue Luck", std::nullopt, 4},
      {"set ActorsResult to player.GetActorValue Strength", std::nullopt, 6},
      {"SetActorValue Strength 8\nModActorValue Strength 2\nset ActorsResult to GetActorValue Strength", SETTLER_REF, 10},
      {"DamageActorValue Strength 2\nset ActorsResult to GetActorValue Strength", SETTLER_REF, 3},
      {"DamageActorValue Strength -2\nRestoreActorValue Strength 1\nset ActorsResult to GetActorValue Strength",
       SETTLER_REF, 4},
      {"ForceActorValue Agility 9\nset ActorsResult to GetPermanentActorValue Agility", SETTLER_REF, 9},
      {"set ActorsResult to GetHealthPercentage", SETTLER_REF, 1},  // no base Health
      {"set ActorsResult to 7\nset ActorsResult to GetActorValue Strength", std::nullopt, 0, {"no calling reference"}},
  };
  for (const Case& c : cases) run(c);
}

// The player's base Luck is 7. The amount 2.7 is cut to 2 and gives 9, where rounding would give
// 10. The second case reaches the same attribute by its number, 11, and lowers it to 6.
TEST_F(ScriptCalls, ModPCAttributeRaisesAnAttributeBase) {
  const Case cases[] = {
      {"ModPCAttribute \"Luck\" 2.7\nset ActorsResult to player.GetBaseActorValue Luck", std::nullopt, 9},
      {"ModPCAttribute 11 -1\nset ActorsResult to player.GetBaseActorValue Luck", std::nullopt, 6},
  };
  for (const Case& c : cases) run(c);
  // The revision script moves points on the attributes page instead.
  testing::DataGame g(parts);
  // Run as this script's unit, the call still succeeds and answers 0, but base Luck stays 7; the
  // ordinary path would have made it 10.
  testing::HostRun revision(g.game, testing::host_unit("FalloutNV.esm|SCPT 0x001164A4"));
  ASSERT_EQ(revision.host.call_command("ModPCAttribute", script::CallReceiver{script::CallReceiver::None{}},
                                       {ScriptValue::str("Luck"), ScriptValue::num(3)}),
            script::CommandResult{ScriptValue::num(0)});
  EXPECT_EQ(testing::run_console(g.game, "set ActorsResult to player.GetBaseActorValue Luck").result, 7);
}

// Rank -1 means not a member, while rank 0 is membership, so AddToFaction with 0 must make
// GetInFaction answer 1. SetFactionRank also joins a faction the actor was not in, and 300 is
// capped at 127. The last case gives 4, not 3: a failed call counts as 0 and not as rank -1.
TEST_F(ScriptCalls, Factions) {
  const Case cases[] = {
      {"set ActorsResult to GetInFaction Settlers", SETTLER_REF, 0},
      {"set ActorsResult to GetFactionRank Settlers", SETTLER_REF, -1},
      {"AddToFaction Settlers 2\nset ActorsResult to GetFactionRank Settlers", SETTLER_REF, 2},
      {"AddToFaction Settlers 0\nset ActorsResult to GetInFaction Settlers", SETTLER_REF, 1},
      {"SetFactionRank Settlers 3\nRemoveFromFaction Settlers\nset ActorsResult to GetInFaction Settlers", SETTLER_REF, 0},
      {"SetFactionRank Settlers 300\nset ActorsResult to GetFactionRank Settlers", SETTLER_REF, 127},
      {"set ActorsResult to 4 + GetFactionRank 0", SETTLER_REF, 4, {"parameter 1 is not a form"}},
  };
  for (const Case& c : cases) run(c);
}

// Adding 1 to an expected 0 shows that the assignment ran, since a result never set would also
// read 0. GetIsReference compares the reference itself, GetIsID its base.
TEST_F(ScriptCalls, ReferencesAndEnableState) {
  const Case cases[] = {
      {"Disable\nset ActorsResult to GetDisabled", SETTLER_REF, 1},
      {"SettlerRef.Disable\nSettlerRef.Enable\nset ActorsResult to 1 + SettlerRef.GetDisabled", std::nullopt, 1},
      {"set ActorsResult to IsActor", DOG_REF, 1},
      {"set ActorsResult to GetIsCreature", SETTLER_REF, 0},
      {"set ActorsResult to GetIsReference SettlerRef", SETTLER_REF, 1},
      {"set ActorsResult to GetIsID Dog", DOG_REF, 1},
      {"set ActorsResult to GetDisabled", std::nullopt, 0, {"no calling reference"}},
  };
  for (const Case& c : cases) run(c);
}

// The settler and the dog share an exterior cell, while SafeRef stands in an interior.
// AddFormToFormList changes the list of the running game, so the dog, absent in the case before,
// is found right after it.
TEST_F(ScriptCalls, CellsFormListsAndItems) {
  const Case cases[] = {
      {"set ActorsResult to GetInCell SampleCell", SETTLER_REF, 1},
      {"set ActorsResult to GetInSameCell DogRef", SETTLER_REF, 1},
      {"set ActorsResult to IsInInterior", SETTLER_REF, 0},
      {"set ActorsResult to SafeRef.IsInInterior", std::nullopt, 1},
      {"set ActorsResult to IsInList SettlerKinds", SETTLER_REF, 1},
      {"set ActorsResult to IsInList SettlerKinds", DOG_REF, 0},
      {"AddFormToFormList SettlerKinds Dog\nset ActorsResult to DogRef.IsInList SettlerKinds", std::nullopt, 1},
      {"AddFormToFormList Settler Dog", std::nullopt, 0, {"Settler is not a form list"}},
      {"set ActorsResult to 2 + GetItemCount Stimpak", SETTLER_REF, 2},
  };
  for (const Case& c : cases) run(c);
}

}  // namespace
}  // namespace ziz::game
