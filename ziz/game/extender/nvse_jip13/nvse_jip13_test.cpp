/*
 * Drives the JIP LN physics, placement and aiming commands against a small sample world and checks
 * the answers along with what each call leaves in the game state. The fixture fills
 * `physics_table` with hand-made facts for two references. Reads are checked by the value
 * returned, while changes are checked in the request lists, the references' placement or the
 * created packages. Commands run either straight through `nvse_jip13_commands` or by name through
 * `call_function_by_name`, which also covers the dispatch table. Calls within one test share the
 * same game, so the order of steps matters wherever ids, counters, queues or positions carry over.
 */
#include "ziz/game/extender/nvse_jip13/nvse_jip13.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "testing/heap_in_use.hpp"
#include "testing/log_capture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/actors/reference_creation.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/nvse_jip13/placement.hpp"
#include "ziz/game/runs/nest_thread.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/runs/physics_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/nif_tree.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/world.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

// One full turn in radians, in single precision. The angular velocity commands speak in turns, so
// a stored component of TURN reads as 1, and a script's 0.5 is requested as 0.5f * TURN.
constexpr float TURN = 6.2831855f;
const double NaN = std::numeric_limits<double>::quiet_NaN();

// `num` and `ref` build whole command results to compare against; `n`, `s` and `r` below build
// single script values, used as arguments and as expected array members.
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }

// Rz of a quarter turn: the object's x axis points along the world's y.
constexpr FormId CONTACT_LIST = 0x7C10;

// Stored row by row, so it takes object axes to world axes: (1, 0, 0) becomes (0, 1, 0). Its
// transpose goes back: world (1, 2, 3) reads as (2, -1, 3) in the object's axes.
constexpr std::array<float, 9> QUARTER_TURN{0, -1, 0, 1, 0, 0, 0, 0, 1};

// The data behind the fixture. ROCK is registered under the editor id `xmarker`, which is why the
// marker that `moveawayfrom` places has ROCK as its base. CONTACT_LIST holds the base form CHEST
// and not the placed CHEST_REF, a difference the contact tests rely on.
testing::DataParts parts() {
  testing::DataParts p;
  p.set_type(RAIDER, "NPC_");
  p.set_type(CHEST, "CONT");
  p.set_type(INTERIOR, "CELL");
  p.set_type(WORLDSPACE, "WRLD");
  p.data.forms_by_editor_id["xmarker"] = ROCK;
  p.set_type(CONTACT_LIST, "FLST");
  p.data.form_lists[CONTACT_LIST] = {CHEST};
  return p;
}

// Shared fixture: ROCK_REF has the full set of physics facts, RAIDER_REF is an actor with little
// more than a ground material, and CHEST_REF has no record, so it shows what the commands answer
// without one.
struct Physics : ::testing::Test {
  // Must stay declared before `game`, which is a reference into it; members are initialised in
  // declaration order.
  testing::DataGame g{parts()};
  Game& game = g.game;

  // The order of the four objects is part of the expectations, because requests name an object by
  // its position in this list: box 0, body 1, unnamed 2, heavy 3. "Body" and "BODY" are equal
  // under case folding, so a look-up of "body" has two candidates and the single-object commands
  // must take the first, at position 1.
  void SetUp() override {
    PhysicsRecord rock;
    CollisionObject box;
    box.name = "Box";
    box.layer = 5;
    // Seven values for property indexes 0 to 6. Index 7 is answered from `mass` instead, hence the
    // distinct 3 there.
    box.properties = {0.5f, 1, 2, 3, 4, 5, 6};
    box.mass = 3;
    CollisionObject body;
    body.name = "Body";
    body.rigid = 1;
    body.linear_velocity = {7, 14, 21};
    body.angular_velocity = {TURN, 0, 0};
    body.rotation = QUARTER_TURN;
    body.mass = 50;
    CollisionObject unnamed;
    unnamed.rigid = 1;
    // A mass that is not a number, placed between two valid ones: the rigid-body mass must still
    // come out as 100 and not as NaN.
    unnamed.mass = std::numeric_limits<float>::quiet_NaN();
    CollisionObject heavy;
    heavy.name = "BODY";
    heavy.rigid = 1;
    heavy.mass = 250;
    rock.objects = {box, body, unnamed, heavy};
    rock.contacts = {RAIDER_REF, CHEST_REF};
    rock.ground = 1;
    rock.ground_ref = CHEST_REF;
    rock.material_kind = 1;
    // Codes of kind 1 are taken modulo 32, so 33 selects entry 1 of the class table, which is
    // class 7.
    rock.material_code = 33;
    rock.grabbable = 1;
    physics_state(game).physics_table[ROCK_REF] = rock;
    PhysicsRecord raider;
    raider.ground = 0;
    raider.material_kind = 1;
    raider.material_code = 33;
    physics_state(game).physics_table[RAIDER_REF] = raider;
  }

  // Calls the module's entry directly, without the name table, on ROCK_REF unless told otherwise.
  // Passing `std::nullopt` makes a call with no reference.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {},
                    std::optional<FormId> on = ROCK_REF) {
    return nvse_jip13_commands(game, DispatchCall{CommandContext{}, name, false, 0, on, args});
  }
  // Unpacks an array result into its values, dropping the keys. A result that is no array, an id
  // that `array_get` does not find and an empty array all come back as an empty vector.
  std::vector<ScriptValue> array(const CommandResult& c) {
    const auto* v = std::get_if<ScriptValue>(&c.v);
    const ScriptValue::Array* a = v != nullptr ? v->as_array() : nullptr;
    if (a == nullptr) return {};
    const script::ArrayEntry* e = script::array_get(game.arrays, a->id);
    std::vector<ScriptValue> out;
    if (e != nullptr)
      for (const auto& [key, value] : e->entries) out.push_back(value);
    return out;
  }
};

TEST_F(Physics, NamesAreMatchedWholeAndAliasesShareABody) {
  EXPECT_EQ(NVSE_JIP13_NAMES.size(), 43u);
  // These are near misses on real names: some cut short ("tur" for "turn", "setangle" for
  // "setangleex"), some with a letter added ("turnx"). A prefix match would accept some of them.
  for (std::string_view other : {"setangle", "getpos", "getangvelx", "turnx", "getangularvelocityaltx", "tur"})
    EXPECT_TRUE(not_mine(run(other))) << other;
  for (auto [a, b] : {std::pair{"toc", "toggleobjectcollision"}, {"getangvel", "getangularvelocity"},
                      {"setangvel", "setangularvelocity"}, {"syncpos", "synchronizeposition"}}) {
    // One argument list serves all four pairs. What matters is that both names give the same
    // answer to it, not what that answer is.
    const std::vector<ScriptValue> args = {s("body"), n(0), n(1)};
    EXPECT_EQ(run(a, args), run(b, args)) << a;
  }
  // Through the table: entry 49 answers.
  EXPECT_EQ(call_function_by_name(game, CommandContext{}, "getrigidbodymass", true, ROCK_REF, {}), num(100));
  EXPECT_EQ(command_entry_of("getrigidbodymass"), 49);
}

TEST(PhysicsPieces, AxesAndMaterialClasses) {
  struct Axis {
    ScriptValue arg;
    std::optional<std::uint8_t> want;
  };
  // A number is cut to a whole axis after the range check, so 2.9 is axis 2, while 3 and -0.5 are
  // refused; -0.5 must not be cut to 0 first. 89 is the code of Y and 122 that of z, while 91,
  // just past Z, is nothing. A text must be a single axis letter, and a form is not an axis.
  const Axis axes[] = {{n(2.9), 2}, {n(3), std::nullopt}, {n(-0.5), std::nullopt}, {n(89), 1},
                       {n(122), 2}, {n(91), std::nullopt}, {s("Y"), 1}, {s("xy"), std::nullopt},
                       {s("w"), std::nullopt}, {r(1), std::nullopt}};
  for (const Axis& a : axes) EXPECT_EQ(axis_arg(std::vector<ScriptValue>{a.arg}, 0), a.want);
  EXPECT_EQ(axis_arg({}, 0), std::nullopt);
  // Kind 1 codes index a table of 30 classes, modulo 32; past it, class 4.
  struct Material {
    std::uint32_t kind, code, want;
  };
  // Kinds 0 and 2 answer class 1 here even though their code is 3. For kind 1, 61 modulo 32 is 29,
  // the last entry, class 9; 30 and 31 lie past the 30 entries and fall back to class 4.
  const Material materials[] = {{0, 3, 1}, {2, 3, 1}, {1, 0, 0}, {1, 1, 7}, {1, 29, 9},
                                {1, 30, 4}, {1, 31, 4}, {1, 33, 7}, {1, 61, 9}};
  for (const Material& m : materials) EXPECT_EQ(material_class(m.kind, m.code), m.want) << m.code;
}

TEST_F(Physics, ReadsOfTheCollisionObjects) {
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    CommandResult want;
  };
  // Reads that fail answer a plain value rather than an error: 0 for an unknown axis, an object
  // that is not rigid, a missing reference or an index past the mass, and -1 for a material that
  // cannot be told. `getobjectvelocity` gives stored units, so Y is 14, unlike the linear velocity
  // commands, which divide by 7. Without an axis it gives the length, sqrt(49 + 196 + 441).
  const Case cases[] = {
      {"getangvel", {s("body"), s("x")}, ROCK_REF, num(1)},
      {"getangularvelocity", {s("*"), n(0)}, ROCK_REF, num(1)},  // the first rigid object, whatever its name
      {"getangvel", {s("body"), s("w")}, ROCK_REF, num(0)},
      {"getangvel", {s("body"), n(3)}, ROCK_REF, num(0)},
      {"getangvel", {s("box"), n(0)}, ROCK_REF, num(0)},  // not rigid
      {"getangvel", {s("body"), n(0)}, std::nullopt, num(0)},
      {"getrigidbodymass", {}, ROCK_REF, num(100)},  // 50, NaN and 250: capped
      {"getrigidbodymass", {}, RAIDER_REF, num(0)},  // an actor
      {"getcollisionobjproperty", {s("BOX"), n(0)}, ROCK_REF, num(0.5)},
      {"getcollisionobjproperty", {s("box"), n(6.9)}, ROCK_REF, num(6)},
      {"getcollisionobjproperty", {s("box"), n(7)}, ROCK_REF, num(3)},  // the mass
      {"getcollisionobjproperty", {s("box"), n(8)}, ROCK_REF, num(0)},
      {"getcollisionobjlayertype", {s("box")}, ROCK_REF, num(5)},
      {"getcollisionobjlayertype", {s("")}, ROCK_REF, num(0)},
      {"getobjectvelocity", {}, ROCK_REF, num(std::sqrt(7.0 * 7 + 14 * 14 + 21 * 21))},
      {"getobjectvelocity", {s("Y")}, ROCK_REF, num(14)},
      {"getobjectvelocity", {n(90)}, ROCK_REF, num(21)},
      {"gethascontact", {r(RAIDER_REF)}, ROCK_REF, num(1)},
      {"gethascontact", {r(RAIDER)}, ROCK_REF, num(0)},  // contacts are compared as stored
      {"gethascontactbase", {r(RAIDER)}, ROCK_REF, num(1)},
      {"gethascontactbase", {r(RAIDER_REF)}, ROCK_REF, num(0)},
      {"gethascontacttype", {n(42)}, ROCK_REF, num(1)},  // NPC_
      {"gethascontacttype", {n(27)}, ROCK_REF, num(1)},  // CONT
      {"gethascontacttype", {n(43)}, ROCK_REF, num(0)},
      {"isgrabbable", {}, ROCK_REF, num(1)},
      {"gethasphantom", {}, ROCK_REF, num(0)},
      {"isgrabbable", {}, CHEST_REF, num(0)},
      {"getobjectunderfeet", {}, ROCK_REF, ref(CHEST_REF)},
      {"getobjectunderfeet", {}, RAIDER_REF, ref(0)},
      {"getgroundmaterial", {}, ROCK_REF, num(-1)},  // not an actor, record or not
      {"getgroundmaterial", {}, RAIDER_REF, num(7)},  // code 33 is class entry 1
      {"getraycastmaterial", {}, ROCK_REF, num(-1)},  // no provider
      {"getreticlenode", {}, std::nullopt, CommandResult{s("")}},
      {"movetoreticle", {}, ROCK_REF, num(0)},
      {"getcontactrefs", {}, std::nullopt, CommandResult{ScriptValue::array(0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.name, c.args, c.on), c.want);
  }
  // The contacts come back in stored order, as references and not as their bases.
  EXPECT_EQ(array(run("getcontactrefs")), (std::vector<ScriptValue>{r(RAIDER_REF), r(CHEST_REF)}));
  EXPECT_EQ(array(run("getcontactrefs", {}, CHEST_REF)), std::vector<ScriptValue>{});
  EXPECT_EQ(array(run("getreticleposalt", {}, std::nullopt)), std::vector<ScriptValue>{n(0)});
  EXPECT_TRUE(physics_state(game).physics_queried.contains(CHEST_REF));  // looked up, though it has no record
}

// A reference placed from a TempCloneForm copy of an NPC is an actor, as
// one placed from the NPC itself: no rigid-body mass, a ground material.
TEST_F(Physics, AnActorOfAClonedBaseIsAnActor) {
  // The second clone is a copy of the first, so the base is two steps from the NPC. The actor test
  // has to follow `instance_parents` to the end; a single step would stop at CLONED_RAIDER.
  constexpr FormId CLONED_RAIDER = 0xFF000020, CLONE_OF_CLONE = 0xFF000021;
  game.instance_parents[CLONED_RAIDER] = RAIDER;
  game.instance_parents[CLONE_OF_CLONE] = CLONED_RAIDER;
  // Gives the raider the rock's rigid objects. With its own record, which has none, a mass of 0
  // would prove nothing; with these, a non-actor would read 100.
  physics_state(game).physics_table[RAIDER_REF] = physics_state(game).physics_table[ROCK_REF];
  for (FormId base : {CLONED_RAIDER, CLONE_OF_CLONE}) {
    SCOPED_TRACE(base);
    ASSERT_TRUE(sim::ref_mut(game.sim, RAIDER_REF).has_value());
    (*sim::ref_mut(game.sim, RAIDER_REF))->base = base;
    EXPECT_EQ(run("getrigidbodymass", {}, RAIDER_REF), num(0));
    EXPECT_EQ(run("getgroundmaterial", {}, RAIDER_REF), num(7));
  }
}

// A TempCloneForm copy of a form list is a list of its own members.
TEST_F(Physics, ContactsAgainstACopiedFormList) {
  // The copy and its parent hold different members on purpose. If the parent's list were used for
  // the copy, `gethascontact` would answer 0, since CHEST is a base, and `gethascontactbase` would
  // answer 1 through the chest: the reverse of what is expected.
  constexpr FormId COPIED_LIST = 0xFF000022;
  game.instance_parents[COPIED_LIST] = CONTACT_LIST;
  game.form_list_copies[COPIED_LIST] = {RAIDER_REF};
  EXPECT_EQ(run("gethascontact", {r(CONTACT_LIST)}), num(0));
  EXPECT_EQ(run("gethascontact", {r(COPIED_LIST)}), num(1));
  EXPECT_EQ(run("gethascontactbase", {r(COPIED_LIST)}), num(0));  // holds the reference, not its base
}

// A contact's type is the game's form type code of its base: the codes of
// the last record types of the list too, and of types that are no item.
TEST(PhysicsContacts, ContactTypesAreTheGamesFormTypeCodes) {
  struct Case {
    const char* type;
    double code;
    double other;  // a code the contact does not have
  };
  // Most of the second codes are direct neighbours of the right one or belong to another type in
  // this list, so a table shifted by one or with two entries swapped fails on one of the two
  // checks.
  const Case cases[] = {{"CMNY", 116, 112}, {"CCRD", 115, 113}, {"CHAL", 113, 114}, {"ALOC", 112, 0},
                        {"SOUN", 13, 14},   {"ASPC", 14, 13},   {"TXST", 4, 3},     {"NPC_", 42, 43},
                        {"CREA", 43, 42},   {"SLPD", 120, 119}};
  // Types and placed references go into the parts before the game is built from them. Bases run up
  // from 0x8700 and each reference sits 0x80 above its base, so ten of each do not overlap.
  testing::DataParts p = parts();
  FormId id = 0x8700;
  for (const Case& c : cases) {
    p.set_type(id, c.type);
    p.place(id + 0x80, id, "REFR", INTERIOR);
    ++id;
  }
  testing::DataGame g{p};
  // Starts again at the first base, so this loop walks the same ids in the same order as the one
  // that placed them.
  id = 0x8700;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // A fresh record replaces the previous one, which leaves a single contact per case; otherwise
    // an earlier case's type could satisfy a later check.
    PhysicsRecord touching;
    touching.contacts = {id + 0x80};
    physics_state(g.game).physics_table[ROCK_REF] = touching;
    auto has = [&](double code) {
      return call_function_by_name(g.game, CommandContext{}, "gethascontacttype", true, ROCK_REF, {n(code)});
    };
    EXPECT_EQ(has(c.code), num(1));
    EXPECT_EQ(has(c.other), num(0));
    ++id;
  }
}

TEST_F(Physics, VelocityReadsTurnBetweenObjectAndWorldAxes) {
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    std::vector<ScriptValue> want;
  };
  // The leading 1 in each array marks success and the vector follows. Stored (7, 14, 21) divided
  // by 7 is (1, 2, 3) in world axes, and through the transposed quarter turn (2, -1, 3) in the
  // object's. A NaN flag counts as not set. The stored angular (TURN, 0, 0) is one turn about
  // world x, which the object sees as -1 about its own y.
  const Case cases[] = {
      // Linear: world axes unless local; velocities in units of 7.
      {"getlinearvelocityalt", {s("body")}, {n(1), n(1), n(2), n(3)}},
      {"getlinearvelocityalt", {s("body"), n(1)}, {n(1), n(2), n(-1), n(3)}},
      {"getlinearvelocityalt", {s("body"), n(NaN)}, {n(1), n(1), n(2), n(3)}},
      // Angular: the object's axes unless world; in turns.
      {"getangularvelocityalt", {s("body"), n(1)}, {n(1), n(1), n(0), n(0)}},
      {"getangularvelocityalt", {s("body")}, {n(1), n(0), n(-1), n(0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(array(run(c.name, c.args)), c.want);
  }
  // Without a rigid object the answer is the number 0, not an array, so a script can tell failure
  // by the type.
  EXPECT_EQ(run("getlinearvelocityalt", {s("box")}), num(0));
}

TEST_F(Physics, ChangesAreRequestedInCallOrder) {
  struct Call {
    const char* name;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    double answer;
  };
  // The optional last flag means opposite things: it makes `setlinearvelocity` read object axes
  // and `setangularvelocityex` read world axes. So (1, 0, 0) gives linear (7, 0, 0) without it and
  // (0, 7, 0) with it, but angular (0, TURN, 0) without it and (TURN, 0, 0) with it. Calls with an
  // unknown object, too few numbers or an index out of range are mixed in and must queue nothing.
  const Call calls[] = {
      {"setangvel", {s("body"), s("z"), n(0.5)}, ROCK_REF, 0},
      {"setlinearvelocity", {s("body"), n(1), n(0), n(0)}, ROCK_REF, 1},
      {"setlinearvelocity", {s("body"), n(1), n(0), n(0), n(1)}, ROCK_REF, 1},
      {"setangularvelocityex", {s("body"), n(1), n(0), n(0)}, ROCK_REF, 1},
      {"setangularvelocityex", {s("body"), n(1), n(0), n(0), n(1)}, ROCK_REF, 1},
      {"setlinearvelocity", {s("nothing"), n(1), n(1), n(1)}, ROCK_REF, 0},
      {"setlinearvelocity", {s("body"), n(1), n(1)}, ROCK_REF, 0},
      {"setcollisionobjproperty", {s("*"), n(7.9), n(2)}, ROCK_REF, 0},
      {"setcollisionobjproperty", {s("*"), n(8), n(2)}, ROCK_REF, 0},
      {"setcollisionobjproperty", {s("box"), n(-1), n(2)}, ROCK_REF, 0},
      {"setcollisionobjlayertype", {s("box"), n(41.7)}, ROCK_REF, 0},
      {"setcollisionobjlayertype", {s("box"), n(42.5)}, ROCK_REF, 0},
      {"setcollisionobjlayertype", {s("box"), n(0)}, ROCK_REF, 0},
      {"toc", {n(0)}, ROCK_REF, 0},
      {"toggleobjectcollision", {n(0)}, ROCK_REF, 0},
      {"setlocalgravityvector", {n(0), n(0), n(-100)}, std::nullopt, 0},
      {"setlocalgravityvector", {n(1), n(2)}, std::nullopt, 0},
      {"pushactornoragdoll", {n(2), n(90)}, RAIDER_REF, 0},
      {"pushactornoragdoll", {}, RAIDER_REF, 0},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.name, c.args, c.on), num(c.answer));
  }
  // The cosine of 90 degrees is not exactly zero in floating point, so the expected direction is
  // computed in the same way rather than written as 1 and 0; the list below is compared for
  // equality.
  const float right = std::sin(90 * DEG_TO_RAD), ahead = std::cos(90 * DEG_TO_RAD);
  // The complete queue in call order, which also proves that the refused calls left no trace.
  // `setangvel` changes one component and keeps the others, so x stays TURN while z becomes half a
  // turn. The property index 7.9 is cut to 7 and "*" yields one request per object, 0 to 3; the
  // layer 41.7 is cut to 41, while 42.5 and 0 are refused.
  const std::vector<PhysicsRequest> want{
      VelocityRequest{std::nullopt, Vec3f{TURN, 0, 0.5f * TURN}, 1, ROCK_REF},
      VelocityRequest{Vec3f{7, 0, 0}, std::nullopt, 1, ROCK_REF},
      VelocityRequest{Vec3f{0, 7, 0}, std::nullopt, 1, ROCK_REF},
      VelocityRequest{std::nullopt, Vec3f{0, TURN, 0}, 1, ROCK_REF},
      VelocityRequest{std::nullopt, Vec3f{TURN, 0, 0}, 1, ROCK_REF},
      PropertyRequest{0, ROCK_REF, 7, 2},
      PropertyRequest{1, ROCK_REF, 7, 2},
      PropertyRequest{2, ROCK_REF, 7, 2},
      PropertyRequest{3, ROCK_REF, 7, 2},
      LayerRequest{0, ROCK_REF, 41},
      CollisionRequest{ROCK_REF, false},
      CollisionRequest{ROCK_REF, false},
      GravityRequest{Vec3f{0, 0, -100}},
      PushRequest{{right, ahead}, RAIDER_REF, 60},
  };
  EXPECT_EQ(physics_state(game).physics_requests, want);
  // Two calls switched the collision off and both were queued, but the set holds the reference
  // once, so a single `toc` with 1 clears it again.
  EXPECT_EQ(physics_state(game).collision_disabled, std::set<FormId>{ROCK_REF});
  EXPECT_EQ(physics_state(game).local_gravity.vector, (Vec3f{0, 0, -100}));
  EXPECT_NE(physics_state(game).local_gravity.kind, 2u);
  run("toc", {n(1)});
  EXPECT_TRUE(physics_state(game).collision_disabled.empty());
}

TEST_F(Physics, ActorVelocityAndPushesGoToTheGame) {
  // Actor velocity is passed on through `host_requests` and not through the physics requests. The
  // text "y" is stored as the letter 'Y'; the number 5 is neither an axis nor a letter code, so
  // the second call adds nothing although it also answers 0.
  EXPECT_EQ(run("setactorvelocity", {s("y"), n(100)}, RAIDER_REF), num(0));
  EXPECT_EQ(run("setactorvelocity", {n(5), n(100)}, RAIDER_REF), num(0));
  ASSERT_EQ(game.host_requests.size(), 1u);
  EXPECT_EQ(game.host_requests[0].kind, HostRequest::Kind::SetVelocity);
  EXPECT_EQ(game.host_requests[0].axis, 'Y');
  EXPECT_EQ(game.host_requests[0].ref, RAIDER_REF);
  EXPECT_EQ(game.host_requests[0].speed, 100);

  // No direction: straight up, with the strength of the force.
  EXPECT_EQ(run("pushactorawayalt", {n(-2)}, RAIDER_REF), num(0));
  const ActorEntry* raider = actor_entry(game, RAIDER_REF);
  ASSERT_NE(raider, nullptr);
  ASSERT_TRUE(game.push_impulses.contains(RAIDER_REF));
  // A force of -2 ends as 60, the same number that `pushactornoragdoll` requests for a force of 2.
  EXPECT_EQ(game.push_impulses.at(RAIDER_REF), (PushImpulse{1, 0, 0, 60}));
  // The knock-down an extender command gives: knocked down, not pushed.
  ASSERT_TRUE(raider->knocked_out);
  EXPECT_EQ(raider->knocked_out->cause, KnockOutCause::KnockedDown);
  EXPECT_FALSE(raider->knocked_out->pushed);
}

TEST_F(Physics, TurnsAndSynchronisedPositions) {
  auto state = sim::ref_mut(game.sim, ROCK_REF);
  ASSERT_TRUE(state);
  (*state)->rot[2] = 300 * DEG_TO_RAD;
  const Vec3 rock_pos = (*state)->pos;
  run("turn", {n(90)});
  ASSERT_EQ(physics_state(game).heading_requests.size(), 1u);
  // 300 degrees plus 90 is 390, which wraps to 30 degrees, or 0.5236 radians. The turn is queued
  // as an absolute heading, not as a difference.
  EXPECT_NEAR(physics_state(game).heading_requests[0].second, 0.5236, 1e-4);

  // A target due north faces 0; due west three quarters of a turn.
  auto chest = sim::ref_mut(game.sim, CHEST_REF);
  ASSERT_TRUE(chest);
  (*chest)->pos = {rock_pos[0], rock_pos[1] + 100, rock_pos[2]};
  run("faceobject", {r(CHEST_REF)});
  (*sim::ref_mut(game.sim, CHEST_REF))->pos = {rock_pos[0] - 100, rock_pos[1], rock_pos[2]};
  run("faceobject", {r(CHEST_REF)});
  // One request from `turn` and two from `faceobject`. The rock still stands at 300 degrees, yet
  // the faced headings are 0 and 270 degrees: they follow from the two positions alone, and due
  // west comes out as 270 rather than -90.
  ASSERT_EQ(physics_state(game).heading_requests.size(), 3u);
  EXPECT_EQ(physics_state(game).heading_requests[1].second, 0);
  EXPECT_NEAR(physics_state(game).heading_requests[2].second, 3 * std::numbers::pi / 2, 1e-5);

  run("syncpos", {r(CHEST_REF)});
  // With just a target, the node defaults to "Scene Root", the number to 0 and the flag to false.
  // Syncs are keyed by the reference that moves, so the next call replaces this one.
  EXPECT_EQ(physics_state(game).position_syncs.at(ROCK_REF), (PositionSync{"Scene Root", CHEST_REF, 0, false}));
  // The target may also be given as a plain number holding its id.
  run("synchronizeposition", {n(CHEST_REF), n(1), n(2.5), s("Bip01 Head")});
  EXPECT_EQ(physics_state(game).position_syncs.at(ROCK_REF), (PositionSync{"Bip01 Head", CHEST_REF, 2.5f, true}));
  // 1.5 names no reference, and a call without a target ends the sync.
  run("syncpos", {n(1.5)});
  EXPECT_TRUE(physics_state(game).position_syncs.empty());

  game.time = 10;
  run("movetofadedelay", {r(CHEST_REF), n(-5)});
  // The delay is added to the game time, 10 + 2 = 12, while the negative one before it counts as
  // no delay and stays at 10.
  run("movetofadedelay", {r(CHEST_REF), n(2)});
  EXPECT_EQ(physics_state(game).delayed_fade_moves,
            (std::vector<DelayedFadeMove>{{10, ROCK_REF, CHEST_REF}, {12, ROCK_REF, CHEST_REF}}));
}

TEST_F(Physics, SetAngleExModes) {
  // Returns a copy, so angles saved before a command can be compared with those after it.
  const auto angles = [&] { return (*sim::ref_mut(game.sim, ROCK_REF))->rot; };
  const std::array<float, 3> plain{10 * DEG_TO_RAD, 20 * DEG_TO_RAD, 30 * DEG_TO_RAD};
  // A missing mode, an unknown number and a text all behave as mode 0: the three angles are stored
  // as given, in radians.
  for (std::vector<ScriptValue> mode : {std::vector<ScriptValue>{}, {n(0)}, {n(5)}, {s("x")}}) {
    std::vector<ScriptValue> args{n(10), n(20), n(30)};
    args.insert(args.end(), mode.begin(), mode.end());
    run("setangleex", args);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(angles()[i], plain[i], 1e-6);
  }
  run("setangleex", {n(10), n(20), n(30), n(1)});
  // Mode 1 builds a matrix from the angles, turning in x, y, z order, and reads angles back from
  // it, so the stored numbers differ from the ones passed.
  const std::array<float, 3> want = matrix_angles(euler_xyz_matrix(plain[0], plain[1], plain[2]));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(angles()[i], want[i], 1e-6);
  EXPECT_GT(std::fabs(angles()[0] - plain[0]), 1e-3);  // a different order of turns

  // Mode 2 from no rotation and mode 3 onto no rotation are the plain matrices.
  (*sim::ref_mut(game.sim, ROCK_REF))->rot = {0, 0, 0};
  run("setangleex", {n(10), n(20), n(30), n(3)});
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(angles()[i], plain[i], 1e-5);

  // Mode 4 faces a point: straight along +x is a quarter turn of heading.
  const Vec3 p = (*sim::ref_mut(game.sim, ROCK_REF))->pos;
  // In mode 4 the three numbers are a world position and not degrees. The point lies level with
  // the rock, so the pitch is 0, and 100 units along +x gives the heading of 90 degrees.
  run("setangleex", {n(p[0] + 100), n(p[1]), n(p[2]), n(4)});
  EXPECT_NEAR(angles()[0], 0, 1e-6);
  EXPECT_NEAR(angles()[2], std::numbers::pi / 2, 1e-5);
  EXPECT_TRUE(game.moved.contains(ROCK_REF));

  // Numbers past single precision turn nothing; the placement stays finite.
  for (std::vector<ScriptValue> args : {std::vector<ScriptValue>{n(1e39), n(0), n(0)},
                                        {n(0), n(-1e39), n(0), n(1)}, {n(0), n(0), n(1e300), n(2)}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    // Taken anew for each call. 1e39 is past the largest float, about 3.4e38, so a command that
    // went on with it would store infinities or NaN in the placement.
    const Vec3 before = angles();
    EXPECT_EQ(run("setangleex", args), num(0));
    EXPECT_EQ(angles(), before);
  }
  (*sim::ref_mut(game.sim, ROCK_REF))->pos = {100, 0, 0};
  run("rotatearoundpoint", {n(-1e39), n(0), n(0), n(0), n(0), n(90)});
  EXPECT_EQ((*sim::ref_mut(game.sim, ROCK_REF))->pos, (Vec3{100, 0, 0}));
}

TEST_F(Physics, RotateAroundAPoint) {
  (*sim::ref_mut(game.sim, ROCK_REF))->pos = {100, 0, 0};
  (*sim::ref_mut(game.sim, ROCK_REF))->rot = {0, 0, 0};
  // A quarter turn about z around the origin.
  run("rotatearoundpoint", {n(0), n(0), n(0), n(0), n(0), n(90)});
  // The first three arguments are the point and the last three the turn in degrees. (100, 0, 0)
  // swings to (0, 100, 0), and the reference's own heading turns by the same 90 degrees.
  const sim::RefState* rock = game.sim.live_ref(ROCK_REF);
  ASSERT_NE(rock, nullptr);
  EXPECT_NEAR(rock->pos[0], 0, 1e-3);
  EXPECT_NEAR(rock->pos[1], 100, 1e-3);
  EXPECT_NEAR(rock->rot[2], std::numbers::pi / 2, 1e-5);
}

// A provider of the embedding program, answering one material to every ray.
struct Stone final : RayCastProvider {
  // Both ends of each ray in call order, kept so that a test can check where the command aimed.
  std::vector<std::pair<std::array<float, 3>, std::array<float, 3>>> rays;
  std::optional<RayHit> cast_ray(const std::array<float, 3>& from, const std::array<float, 3>& to,
                                 std::uint8_t filter) override {
    rays.emplace_back(from, to);
    // Rays with another filter miss, so a material answered in the test below also shows that the
    // command cast with filter 2.
    if (filter != 2) return std::nullopt;
    return RayHit{std::nullopt, 1, 3, to};
  }
};

// Runs every body on a thread of its own, as the nested-run guard does.
struct RealThreads final : NestThreads {
  // Joining before the return means the body has finished when the caller goes on, so it may
  // capture the caller's locals by reference. The name and the size are not used.
  bool run_scoped(std::string_view, std::size_t, const std::function<void()>& body) override {
    std::thread t(body);
    t.join();
    return true;
  }
};

TEST_F(Physics, RaysGoThroughTheThreadsProvider) {
  // Shared, so the test keeps its own handle for reading the recorded rays after the hooks have
  // taken theirs.
  auto stone = std::make_shared<Stone>();
  ThreadHooks hooks;
  hooks.ray_cast = stone;
  const ScopedThreadHooks installed(hooks);
  (*sim::ref_mut(game.sim, ROCK_REF))->rot = {0, 0, 0};
  EXPECT_EQ(run("getraycastmaterial"), num(3));
  // An actor's eyes are 64 units up.
  const Vec3 raider = (*sim::ref_mut(game.sim, RAIDER_REF))->pos;
  (*sim::ref_mut(game.sim, RAIDER_REF))->rot = {0, 0, 0};
  EXPECT_EQ(run("getraycastmaterial", {}, RAIDER_REF), num(3));
  ASSERT_EQ(stone->rays.size(), 2u);
  EXPECT_EQ(stone->rays[1].first, (std::array<float, 3>{raider[0], raider[1], raider[2] + 64}));
  // With no rotation the actor looks along +y, so the ray ends 50000 units on at the same eye
  // height.
  EXPECT_EQ(stone->rays[1].second, (std::array<float, 3>{raider[0], raider[1] + 50000, raider[2] + 64}));

  // A thread of its own sees none until it takes its caller's hooks.
  RealThreads threads;
  const ScopedNestThreads worker(threads);
  std::optional<CommandResult> bare, taken;
  // Hooks belong to a thread, so they have to be copied here, on the calling thread, before the
  // body runs on another one.
  const ThreadHooks caller = thread_hooks();
  (void)nest_threads().run_scoped("t", 0x100000, [&] {
    bare = run("getraycastmaterial");
    ThreadHooks own = caller;
    const ScopedThreadHooks inherited(own);
    taken = run("getraycastmaterial");
  });
  // Before the hooks are taken over, the new thread answers as if no provider existed, although
  // its caller has one installed.
  EXPECT_EQ(bare, num(-1));
  EXPECT_EQ(taken, num(3));
}

TEST_F(Physics, TravelPackagesTakeFreeRuntimeIds) {
  // Two lambda handles hold the first ids.
  game.lambda_handles.emplace(TRAVEL_PACKAGE_FIRST, 0);
  game.lambda_handles.emplace(TRAVEL_PACKAGE_FIRST + 1, 0);
  EXPECT_EQ(run("traveltoref", {r(CHEST_REF)}, RAIDER_REF), num(0));
  const auto package = [&] { return actor_entry(game, RAIDER_REF)->script_package; };
  // The first two ids are held by lambdas, so the search settles on the third. The counter then
  // stands at 3, the offset from which the next search starts.
  EXPECT_EQ(package(), TRAVEL_PACKAGE_FIRST + 2);
  EXPECT_TRUE(game.created_packages.contains(TRAVEL_PACKAGE_FIRST + 2));
  const snap::PackageData& p = game.package_edits.at(TRAVEL_PACKAGE_FIRST + 2);
  EXPECT_EQ(p.package_type.index, 6);
  EXPECT_EQ(p.flags, 0u);
  ASSERT_TRUE(p.location);
  EXPECT_EQ(p.location->number, 64);
  EXPECT_EQ(std::get<0>(p.location->kind), std::optional<FormId>(CHEST_REF));
  EXPECT_EQ(physics_state(game).travel_package_counter, 3u);

  // The same order again keeps its package; another target or flags takes a new one.
  run("traveltoref", {r(CHEST_REF)}, RAIDER_REF);
  EXPECT_EQ(package(), TRAVEL_PACKAGE_FIRST + 2);
  // Blocks the very next id, so the order with a new target has to step over it to offset 4.
  game.lambda_handles.emplace(TRAVEL_PACKAGE_FIRST + 3, 0);
  run("traveltoref", {r(ROCK_REF)}, RAIDER_REF);
  EXPECT_EQ(package(), TRAVEL_PACKAGE_FIRST + 4);
  run("traveltoref", {r(ROCK_REF), n(3)}, RAIDER_REF);
  EXPECT_EQ(package(), TRAVEL_PACKAGE_FIRST + 5);
  // Flags 3 sets both bits: 0x2000 + 0x20000 = 0x22000.
  EXPECT_EQ(game.package_edits.at(TRAVEL_PACKAGE_FIRST + 5).flags, 0x22000u);
  // The step of 3 visits offsets 0 and 3, two of the ids held by lambdas; stepping over an id must
  // not create a package for it.
  for (FormId id = TRAVEL_PACKAGE_FIRST; id < TRAVEL_PACKAGE_FIRST + 4; id += 3)
    EXPECT_FALSE(game.created_packages.contains(id));

  // Past the last id: the error text.
  physics_state(game).travel_package_counter = 0x1800000;
  // The range from TRAVEL_PACKAGE_FIRST to TRAVEL_PACKAGE_END has 0x800000 ids, so this counter is
  // well past it. Added to the first id it makes exactly 2^32, which would wrap to 0 in 32 bits,
  // so the limit has to hold for such a sum too. `moveawayfrom` needs a package as well and fails
  // with the same text.
  EXPECT_EQ(run("traveltoref", {r(CHEST_REF)}, RAIDER_REF),
            CommandResult{CommandResult::Failed{"runtime travel package handles exhausted"}});
  EXPECT_EQ(run("moveawayfrom", {r(CHEST_REF), n(100)}, RAIDER_REF),
            CommandResult{CommandResult::Failed{"runtime travel package handles exhausted"}});

  // Away from the chest: a marker 100 units on, and a package to it.
  physics_state(game).travel_package_counter = 6;
  const Vec3 at = (*sim::ref_mut(game.sim, RAIDER_REF))->pos;
  (*sim::ref_mut(game.sim, CHEST_REF))->pos = {at[0] - 10, at[1], at[2]};
  // The chest stands 10 units behind on x, so away means +x. The 100 units are measured from the
  // actor, not from the chest, which would give at[0] + 90.
  EXPECT_EQ(run("moveawayfrom", {r(CHEST_REF), n(100)}, RAIDER_REF), num(0));
  EXPECT_EQ(package(), TRAVEL_PACKAGE_FIRST + 6);
  const auto& kind = game.package_edits.at(TRAVEL_PACKAGE_FIRST + 6).location->kind;
  const FormId marker = std::get<0>(kind).value();
  const sim::RefState* placed = game.sim.live_ref(marker);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->base, ROCK);
  EXPECT_NEAR(placed->pos[0], at[0] + 100, 1e-3);
  EXPECT_EQ(placed->pos[1], at[1]);
}

TEST_F(Physics, PlaceAtCell) {
  const std::vector<ScriptValue> at{n(10), n(20), n(30)};
  // Takes the form, the count and the cell or worldspace, and appends the position. The call has
  // no reference, since the command does not need one.
  const auto place = [&](std::vector<ScriptValue> head) {
    head.insert(head.end(), at.begin(), at.end());
    return nvse_jip13_commands(game, DispatchCall{CommandContext{}, "placeatcell", false, 0, std::nullopt, head});
  };
  // Neither a cell nor a worldspace.
  EXPECT_EQ(place({r(ROCK), n(1), r(ROCK)}), ref(0));
  game.time = 0;
  // A negative count is raised to one, so a reference is still placed and returned.
  const CommandResult one = place({r(ROCK), n(-5), r(INTERIOR)});
  const auto* v = std::get_if<ScriptValue>(&one.v);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->as_ref(), nullptr);
  const sim::RefState* made = game.sim.live_ref(v->as_ref()->id);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->base, ROCK);
  EXPECT_EQ(made->pos, (Vec3{10, 20, 30}));
  // A worldspace without a cell at the point.
  const std::vector<ScriptValue> far{r(ROCK), n(1), r(WORLDSPACE), n(1e9), n(1e9), n(0)};
  EXPECT_EQ(nvse_jip13_commands(game, DispatchCall{CommandContext{}, "placeatcell", false, 0, std::nullopt, far}), ref(0));
}

TEST_F(Physics, PlaceAtCellCountsClampAndStopWherePlaceAtMeStops) {
  const double most = MAX_REFS_PER_PLACE;
  // A count that is not a number or is below one becomes 1, and 2.9 is cut to 2. Exactly
  // MAX_REFS_PER_PLACE still works; one more places nothing at all rather than the part that would
  // fit.
  struct Case {
    double count;
    std::size_t made;
  };
  // Past what one PlaceAtMe places nothing is made, at once: the array cap
  // itself among them.
  const Case cases[] = {{NaN, 1},     {0, 1},
                        {2.9, 2},     {most, MAX_REFS_PER_PLACE},
                        {most + 1, 0}, {static_cast<double>(script::ARRAY_ELEMENT_CAP), 0},
                        {1.6e7, 0},   {4294967295.0, 0},
                        {1e300, 0}};
  ziz::testing::CapturingSink sink;
  for (const Case& c : cases) {
    sink.clear();
    const std::size_t before = game.sim.live_refs.size();
    const std::vector<ScriptValue> args{r(ROCK), n(c.count), r(INTERIOR), n(10), n(20), n(30)};
    // Measures processor time, which other programs' load does not stretch. A refused call must
    // finish within a second, which shows that the count is checked before any work grows with it.
    const auto start = ziz::testing::process_cpu_time();
    const CommandResult placed = call_function_by_name(game, CommandContext{}, "placeatcell", false, 0, args);
    if (c.made == 0) {
      EXPECT_LT(ziz::testing::process_cpu_time() - start, std::chrono::seconds(1)) << c.count;
    }
    EXPECT_EQ(game.sim.live_refs.size() - before, c.made) << c.count;
    const std::vector<log::Event> warned = sink.events("ziz_game::nvse_jip13", log::Level::warn);
    if (c.made == 0) {
      EXPECT_EQ(placed, ref(0)) << c.count;
      // The log says why: the count asked for and the bound.
      ASSERT_EQ(warned.size(), 1u) << c.count;
      // The count is held to the largest 32-bit number before it is logged, so 1e300 is reported
      // as 4294967295.
      EXPECT_TRUE(warned[0].message.starts_with(fmt::format("PlaceAtCell: {} references of ", std::min(c.count, 4294967295.0))))
          << warned[0].message;
      EXPECT_TRUE(warned[0].message.ends_with("are more than one call places (at most 65536)")) << warned[0].message;
    } else {
      EXPECT_NE(placed, ref(0)) << c.count;
      EXPECT_TRUE(warned.empty()) << c.count;
    }
  }
}

// When the world's dynamic ids cannot hold every reference a call asks for,
// it places none of them.
TEST_F(Physics, PlaceAtCellMakesNothingWhenTheDynamicIdsRunOut) {
  struct Step {
    // An empty value carries on from where the step before left the world, so these steps have to
    // run in order.
    std::optional<FormId> next_dynamic;  // set before the call
    double count;
    std::size_t made;
    FormId answer;
  };
  // From 0xFFFFFFFB five ids are left: six are refused whole, then five fit, which shows that the
  // refusal used none up. The answer is the last reference made, so 0xFFFFFFFF, and after it not
  // even one more fits. In the last step the ten free ids lie on both sides of the taken F0 to F2,
  // and allocation skips those and ends at FA.
  const Step steps[] = {
      {0xFFFFFFFB, 6, 0, 0},           {std::nullopt, 5, 5, 0xFFFFFFFF}, {std::nullopt, 1, 0, 0},
      {0xFFFFFFF0, 3, 3, 0xFFFFFFF2},  // F0 to F2
      // Back to EE: EE, EF and F3 to FA are free, ten in all.
      {0xFFFFFFEE, 11, 0, 0},          {std::nullopt, 10, 10, 0xFFFFFFFA},
  };
  ziz::testing::CapturingSink sink;
  for (const Step& step : steps) {
    sink.clear();
    if (step.next_dynamic) game.sim.next_dynamic = *step.next_dynamic;
    const std::size_t before = game.sim.live_refs.size();
    const std::vector<ScriptValue> args{r(ROCK), n(step.count), r(INTERIOR), n(10), n(20), n(30)};
    EXPECT_EQ(call_function_by_name(game, CommandContext{}, "placeatcell", false, 0, args), ref(step.answer))
        << step.count;
    EXPECT_EQ(game.sim.live_refs.size() - before, step.made) << step.count;
    const std::vector<log::Event> warned = sink.events("ziz_game::nvse_jip13", log::Level::warn);
    ASSERT_EQ(warned.size(), step.made == 0 ? 1u : 0u) << step.count;
    if (step.made == 0) {
      EXPECT_TRUE(warned[0].message.starts_with(
          fmt::format("PlaceAtCell: the world has no dynamic ids left for {} references of ", step.count)))
          << warned[0].message;
    }
  }
}

// The references made during play have one bound for the whole game, which
// every call that makes them meets: calls of PlaceAtCell from the console,
// each within the bound of one call, place until the world holds as many
// as it keeps, and past that place none, so sixteen calls and sixty-four
// hold the same references and the same memory, and cost the calls.
TEST_F(Physics, PlaceAtCellAcrossCallsStopsAtTheWorldsBound) {
  // Ids the world holds already, as references made and deleted, leave
  // room for 20,000 more.
  constexpr std::size_t ROOM = 20000;
  // Deleted references still count towards the bound, so filling this map uses up the room without
  // placing anything. The keys rise, so the hint at the end keeps each insertion cheap.
  for (std::size_t i = 0; i + ROOM < sim::MADE_REFS_LIMIT; ++i)
    game.sim.deleted_created.emplace_hint(game.sim.deleted_created.end(), 0xFF800000 + static_cast<FormId>(i), ROCK);
  ASSERT_EQ(sim::made_refs_held(game.sim) + ROOM, sim::MADE_REFS_LIMIT);
  const std::vector<ScriptValue> args{r(ROCK), n(4096), r(INTERIOR), n(10), n(20), n(30)};
  struct Reading {
    std::size_t held = 0;
    std::size_t heap = 0;
    std::chrono::nanoseconds time{};
  };
  ziz::testing::CapturingSink sink;
  // Runs a batch of identical calls and reads the world's count, the heap and the time spent on
  // the batch.
  const auto calls = [&](int count) {
    const auto started = ziz::testing::process_cpu_time();
    for (int i = 0; i < count; ++i) call_function_by_name(game, CommandContext{}, "placeatcell", false, 0, args);
    return Reading{sim::made_refs_held(game.sim), ziz::testing::heap_in_use(),
                   ziz::testing::process_cpu_time() - started};
  };
  const Reading first = calls(16);
  // Drops the refusals of the first batch, so the 48 warnings counted below belong to the second
  // batch alone.
  sink.clear();
  const Reading then = calls(48);  // 64 in all
  EXPECT_LE(first.held, sim::MADE_REFS_LIMIT);
  EXPECT_EQ(then.held, first.held);
  // 20000 / 4096 allows four full calls, 16384 references. The fifth would need 4096 where 3616
  // are left, and a call that does not fit places none.
  EXPECT_EQ(first.held - (sim::MADE_REFS_LIMIT - ROOM), 4 * 4096u);  // four calls fit, the fifth no more
  // The heap is compared just when the first reading is not 0. Up to 1 MiB of growth is allowed
  // over the 48 refused calls.
  if (first.heap != 0) {
    EXPECT_LT(then.heap, first.heap + (1u << 20));
  }
  EXPECT_LT(then.time, 8 * ziz::testing::at_least_a_tick(first.time));
  const std::vector<log::Event> warned = sink.events("ziz_game::nvse_jip13", log::Level::warn);
  ASSERT_EQ(warned.size(), 48u);
  EXPECT_TRUE(warned[0].message.starts_with("PlaceAtCell: the world has no dynamic ids left for 4096 references of "))
      << warned[0].message;

  // What room is left is taken one by one, by PlaceAtCell and by every other
  // maker of references: the world's id allocation refuses past the bound.
  const std::size_t left = sim::MADE_REFS_LIMIT - then.held;
  // Asks for exactly the remaining room, 20000 - 16384 = 3616, and so brings the world to its
  // limit.
  EXPECT_NE(call_function_by_name(game, CommandContext{}, "placeatcell", false, 0,
                                  std::vector<ScriptValue>{r(ROCK), n(static_cast<double>(left)), r(INTERIOR), n(1),
                                                           n(2), n(3)}),
            ref(0));
  EXPECT_EQ(sim::made_refs_held(game.sim), sim::MADE_REFS_LIMIT);
  // Goes past the command to the function that places references, to show that the bound is kept
  // by the world's id allocation and not by PlaceAtCell alone.
  const Result<FormId> more = place_at_me(game, ROCK, std::nullopt, {0, 0, 0}, {0, 0, 0}, 1);
  ASSERT_FALSE(more);
  EXPECT_TRUE(more.error().message.ends_with("is taken, or not a dynamic FormID")) << more.error().message;
  EXPECT_EQ(sim::made_refs_held(game.sim), sim::MADE_REFS_LIMIT);
}

// MoveToNode takes the node's world position from the target's loaded model.
TEST_F(Physics, MoveToNodeGoesToTheNodesWorldPosition) {
  NifBlock root;
  root.name = "Scene Root";
  root.translation = {10, 0, 0};
  NifBlock head;
  head.name = "Bip01 Head";
  // An index into the block list, so the root has to come first in the list below.
  head.parent = 0;
  head.translation = {1, 2, 3};
  game.nif_blocks.models[NifModelKey{CHEST_REF, 0}] = NifBlockList{root, head};
  auto chest = sim::ref_mut(game.sim, CHEST_REF);
  ASSERT_TRUE(chest);
  (*chest)->pos = {100, 200, 300};
  (*chest)->rot = {0, 0, 0};
  const auto move = [&](std::string node) {
    return call_function_by_name(game, CommandContext{}, "movetonode", true, ROCK_REF,
                                 {r(CHEST_REF), s(std::move(node)), n(0.5), n(0), n(-3)});
  };
  // A node the model does not have answers 0.
  EXPECT_EQ(move("Bip01 Neck"), num(0));
  EXPECT_EQ(move("Bip01 Head"), num(1));
  // The chest's position, the root's and the head's translations add up to (111, 202, 303), and
  // the offset (0.5, 0, -3) gives (111.5, 202, 300). Nothing is rotated, so the parts simply add.
  EXPECT_EQ((*sim::ref_mut(game.sim, ROCK_REF))->pos, (Vec3{111.5f, 202, 300}));
}

}  // namespace
}  // namespace ziz::game
