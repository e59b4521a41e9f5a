/*
 * Runs the commands of table entry 32 by name on a small data set and checks both what they answer
 * and what they leave in the game state. The fixture builds its game from parts(), sends calls
 * through run(), and reads the recorded requests from the Jg10State inside that game. Two fake
 * services answer navmesh and ray questions while a ScopedWorldServices is in scope. Steps within
 * a test build on one another, because state carries over from call to call, while a new test
 * starts from a new fixture.
 */
#include "ziz/game/extender/nvse_jg10/nvse_jg10.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/extender/menu_close.hpp"
#include "ziz/game/extender/nvse_jg9/jg_live_state.hpp"
#include "ziz/game/runs/world_services.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
CommandResult num(double x) { return CommandResult{n(x)}; }
CommandResult ref(FormId id) { return CommandResult{r(id)}; }

constexpr FormId PLAYER = 0x14;
// These ids must match what parts() registers, since the tests reach the records through them
// alone.
constexpr FormId KNIFE = 0x4A01, LAND = 0x4A02, NOT_LAND = 0x4A03, POISON = 0x4A04, TONIC = 0x4A05,
                 EFFECT = 0x4A06, SCOPED = 0x4A07, FLAGGED = 0x4A08, NPC = 0x4A09;
// Id of the first entry of game.temp_inventory_refs. TEMP + 2 names the entry at index 2, and an
// id past the list's end names nothing.
constexpr FormId TEMP = 0xFE400000;

// Builds records in pairs that a command accepts and refuses. KNIFE has weapon skill 38 and can be
// poisoned, PISTOL has 41 and cannot. LAND has the type remapland wants, NOT_LAND does not.
testing::DataParts parts() {
  testing::DataParts p;
  p.add_record(KNIFE, "WEAP", {});
  p.data.weapon_skills.insert_or_assign(KNIFE, 38);
  p.data.weapon_skills.insert_or_assign(PISTOL, 41);
  p.set_type(LAND, "LAND");
  p.set_type(NOT_LAND, "STAT");
  snap::EffectItem e;
  e.effect = EFFECT;
  snap::ItemData poison_bits;
  // POISON counts as a poison through its effect: the item record of EFFECT carries these bits.
  // TONIC below is also an ingestible but lists no effects, so applyweaponpoison refuses it.
  poison_bits.value_a = 0x5;
  p.data.item_records.insert_or_assign(EFFECT, poison_bits);
  p.add_record(POISON, "ALCH", {});
  p.data.effect_lists.insert_or_assign(POISON, std::vector<snap::EffectItem>{e});
  p.data.ingestibles.insert_or_assign(POISON, snap::IngestibleData{});
  p.add_record(TONIC, "ALCH", {});
  p.data.ingestibles.insert_or_assign(TONIC, snap::IngestibleData{});
  // The field value is JSON text, so the doubled backslash reads back as a single one:
  // Weapons\Scope.nif.
  p.add_record(SCOPED, "WEAP", {{"MOD3", R"("Weapons\\Scope.nif")"}});
  // Has no MOD3 model, but removescopemodelpath accepts it as it does SCOPED, because of this
  // flag. KNIFE has neither and is refused.
  p.add_record(FLAGGED, "WEAP", {{"DNAM", R"({"flags1":4})"}});
  p.add_record(NPC, "NPC_", {});
  p.set_type(RAIDER, "NPC_");
  // 0x7 is the player's base form, which the face commands take as argument. PLAYER, 0x14, is the
  // reference standing in the world.
  p.set_type(0x7, "NPC_");
  return p;
}

// A navmesh and a world that answer fixed points and record the questions.
struct FakeNavmesh : NavmeshService {
  // One tuple per question, in the parameter order of nearest_point, so a test can check how
  // script arguments were converted.
  std::vector<std::tuple<std::array<float, 3>, bool, bool, bool, float>> asked;
  // Given to whichever question comes next until a test changes it; empty means that no point was
  // found.
  std::optional<std::array<float, 3>> answer;
  std::optional<std::array<float, 3>> nearest_point(const std::array<float, 3>& p, bool on_mesh, bool flag,
                                                    bool has_radius, float radius) override {
    asked.emplace_back(p, on_mesh, flag, has_radius, radius);
    return answer;
  }
};
struct FakeWorld : WorldQueryService {
  std::vector<std::pair<std::array<float, 3>, std::array<float, 3>>> rays;
  std::optional<FormId> answer;
  std::optional<FormId> land_texture_ray(const std::array<float, 3>& from, const std::array<float, 3>& to,
                                         std::uint8_t layer) override {
    // Checked inside the fake, so a ray sent on another layer fails the test that caused it.
    EXPECT_EQ(layer, 4);
    rays.emplace_back(from, to);
    return answer;
  }
};

// The order of the members matters: game refers into g, and st into the live state of game, so g
// has to be built first. Since st is a reference, it shows what a command stored without being
// fetched again.
struct Jg10 : ::testing::Test {
  testing::DataGame g{parts()};
  Game& game = g.game;
  Jg10State& st = jg_live_state(game).jg10;
  // The last parameter is the reference the command is called on; leaving it out calls the command
  // on nothing, which several tests use as a refused case.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {},
                    std::optional<FormId> on = std::nullopt) {
    return testing::call_command(game, name, std::move(args), on);
  }
  std::optional<std::vector<ScriptValue>> values(const CommandResult& c) {
    return testing::answered_values(game, c);
  }
};

TEST_F(Jg10, NamesGoThroughTheDispatcher) {
  EXPECT_EQ(NVSE_JG10_NAMES.size(), 26u);
  // Calls the module directly with no arguments and no receiver. The one answer ruled out is
  // NotMine, so this also shows that the listed commands cope with an empty call.
  for (std::string_view name : NVSE_JG10_NAMES)
    EXPECT_FALSE(std::holds_alternative<CommandResult::NotMine>(
        nvse_jg10_commands(game, DispatchCall{{}, name, false, 0, std::nullopt, {}}).v))
        << name;
  EXPECT_EQ(run("updatecrosshairprompt"), num(0));
  EXPECT_EQ(command_entry_of("updatecrosshairprompt"), 32);
}

TEST_F(Jg10, PathRequestsKeepOnePerActor) {
  // Gives the player a position, which pathtoref needs from its target in the third call.
  game.sim.live_refs[PLAYER] = sim::RefState{.pos = {1, 2, 3}};
  EXPECT_EQ(run("pathtoref", {r(ROCK_REF), n(-5), n(1)}, RAIDER_REF), num(1));
  EXPECT_EQ(run("pathtopoint", {n(1), n(2), n(3), n(4)}, PLAYER), num(1));
  EXPECT_EQ(run("pathtoref", {r(PLAYER), n(7)}, RAIDER_REF), num(1));  // replaces the first
  // The first value tells the kind, 1 for a reference and 0 for a point. The second slot is
  // shared: it holds the target's form id here, and the bit pattern of the float x for a point.
  JgPathRequest to_player{1, PLAYER, 0, 0, 0, 0, RAIDER_REF, 7, 0};
  JgPathRequest to_point{0, std::bit_cast<std::uint32_t>(1.0f), 2, 3, 0, 0, PLAYER, 4, 0};
  // The raider asked first but stands last: a new request drops the actor's old one and goes to
  // the end of the list.
  EXPECT_EQ(st.path_requests, (std::vector{to_point, to_player}));

  // The fourth argument, -1, is stored as 0, where the 4 of the earlier call was stored as 4.
  EXPECT_EQ(run("pathtopoint", {n(5), n(6), n(7), n(-1), s("x")}, PLAYER), num(1));
  to_point = {0, std::bit_cast<std::uint32_t>(5.0f), 6, 7, 1, 0, PLAYER, 0, 0};
  EXPECT_EQ(st.path_requests, (std::vector{to_player, to_point}));

  // No actor receiver, no target, or a target without a position store nothing.
  const std::vector<JgPathRequest> before = st.path_requests;
  EXPECT_EQ(run("pathtopoint", {n(1)}, PISTOL_REF), num(0));
  EXPECT_EQ(run("pathtoref", {r(ROCK_REF)}), num(0));
  EXPECT_EQ(run("pathtoref", {}, RAIDER_REF), num(0));
  // 0x4AFF belongs to no record or reference in the data set, so there is no position to walk to.
  EXPECT_EQ(run("pathtoref", {r(0x4AFF)}, RAIDER_REF), num(0));
  EXPECT_EQ(st.path_requests, before);
}

TEST_F(Jg10, NavmeshObstaclesAndQueries) {
  EXPECT_EQ(run("addnavmeshobstacle", {}, ROCK_REF), num(1));
  EXPECT_EQ(run("addnavmeshobstacle", {}, PISTOL_REF), num(1));
  // Without a receiver the command still answers 1 but adds nothing, as the set checked below
  // shows.
  EXPECT_EQ(run("addnavmeshobstacle"), num(1));
  EXPECT_EQ(run("removenavmeshobstacle", {}, ROCK_REF), num(1));
  EXPECT_EQ(st.navmesh_obstacles, std::set<FormId>{PISTOL_REF});

  // Without a service the queries answer a new empty array.
  EXPECT_EQ(values(run("getpointinnavmesh", {n(1), n(2), n(3)})), std::vector<ScriptValue>{});
  // Kept as a shared pointer so that the test can change the answer and read the questions after
  // the service is installed.
  auto navmesh = std::make_shared<FakeNavmesh>();
  WorldServices services;
  services.navmesh = navmesh;
  const ScopedWorldServices installed(services);
  navmesh->answer = std::array<float, 3>{4, 6, 3};
  // The fourth value is the distance from the asked point to the answer: (1, 2, 3) to (4, 6, 3)
  // differs by 3, 4 and 0, which gives 5.
  EXPECT_EQ(values(run("getpointinnavmesh", {n(1), n(2), n(3), n(1), n(50)})),
            (std::vector{n(4), n(6), n(3), n(5)}));
  // A NaN flag counts as false. A radius of -1 clears has_radius, but the number itself is still
  // handed to the service.
  EXPECT_EQ(values(run("getnearestnavmeshtriangle", {n(1), n(2), n(3), n(std::nan("")), n(-1)})),
            (std::vector{n(4), n(6), n(3), n(5)}));
  // Two, because the query made before the service was installed reached no one. The second bool,
  // on_mesh, is what tells the two commands apart.
  ASSERT_EQ(navmesh->asked.size(), 2u);
  EXPECT_EQ(navmesh->asked[0], std::make_tuple(std::array<float, 3>{1, 2, 3}, true, true, true, 50.0f));
  EXPECT_EQ(navmesh->asked[1], std::make_tuple(std::array<float, 3>{1, 2, 3}, false, false, false, -1.0f));
  // With no point found the answer is an empty array, the same as without a service.
  navmesh->answer.reset();
  EXPECT_EQ(values(run("getnearestnavmeshtriangle")), std::vector<ScriptValue>{});
}

TEST_F(Jg10, LandRemapsAndTexturesUnderFeet) {
  // With the land alone the command asks whether a remap is stored: 0 here, and 1 once the next
  // call has stored one.
  EXPECT_EQ(run("remapland", {r(LAND)}), num(0));
  // Coordinates are cut toward zero: -1.7 becomes -1, where rounding down would give -2 and miss
  // the cell.
  EXPECT_EQ(run("remapland", {r(LAND), r(WORLDSPACE), n(-1.7), n(0)}), num(1));  // CELL_WEST at (-1, 0)
  EXPECT_EQ(run("remapland", {r(LAND)}), num(1));
  // The worldspace has no cell at (3, 3), so the call is refused and the stored remap stays.
  EXPECT_EQ(run("remapland", {r(LAND), r(WORLDSPACE), n(3), n(3)}), num(0));
  EXPECT_EQ(run("remapland", {r(NOT_LAND), r(WORLDSPACE), n(0), n(0)}), num(0));
  EXPECT_EQ(run("remapland", {r(LAND), n(0), n(0), n(0)}), num(0));
  EXPECT_EQ(st.land_remaps, (std::map<FormId, JgLandRemap>{{LAND, {WORLDSPACE, -1, 0}}}));

  game.sim.live_refs[PLAYER] = sim::RefState{.pos = {10, 20, 30}};
  // Neither a service nor an earlier answer exists yet, so the result is the null reference.
  EXPECT_EQ(run("getlandtextureunderfeet", {}, PLAYER), ref(0));
  auto world = std::make_shared<FakeWorld>();
  WorldServices services;
  services.world_query = world;
  {
    const ScopedWorldServices installed(services);
    world->answer = 0x4A50;
    EXPECT_EQ(run("getlandtextureunderfeet", {}, PLAYER), ref(0x4A50));
    ASSERT_EQ(world->rays.size(), 1u);
    // The ray starts 64 above the player's z of 30 and ends 100000 below it: 30 + 64 = 94 and 30 -
    // 100000 = -99970.
    EXPECT_EQ(world->rays[0].first, (std::array<float, 3>{10, 20, 94}));
    EXPECT_EQ(world->rays[0].second, (std::array<float, 3>{10, 20, -99970}));
    world->answer.reset();
    EXPECT_EQ(run("getlandtextureunderfeet", {}, PLAYER), ref(0x4A50));  // the stored answer
  }
  // The stored answer also outlives the service, which went out of scope with the block above.
  EXPECT_EQ(run("getlandtextureunderfeet", {}, PLAYER), ref(0x4A50));
  EXPECT_EQ(run("getlandtextureunderfeet"), ref(0));
}

TEST_F(Jg10, CasingsIdlesAndHighlights) {
  // An empty text, a number in place of a text and a left out argument are stored as no value. The
  // command answers 0 whether it records or not, so the list below is the real check.
  EXPECT_EQ(run("ejectcasing", {s("a"), s("")}, RAIDER_REF), num(0));
  EXPECT_EQ(run("ejectcasing", {n(1), s("b")}, PLAYER), num(0));
  EXPECT_EQ(run("ejectcasing", {s("a")}, ROCK_REF), num(0));
  EXPECT_EQ(st.casing_ejections, (std::vector<JgCasingEjection>{{RAIDER_REF, "a", std::nullopt},
                                                                {PLAYER, std::nullopt, "b"}}));
  // Of these three values just 1 records a refresh; 0 and infinity do nothing, nor does a receiver
  // that is no actor.
  for (double x : {1.0, 0.0, std::numeric_limits<double>::infinity()}) run("refreshidle", {n(x)}, RAIDER_REF);
  run("refreshidle", {n(1)}, ROCK_REF);
  EXPECT_EQ(st.idle_refreshes, std::vector<FormId>{RAIDER_REF});

  EXPECT_EQ(run("highlightbodypartalt", {}, RAIDER_REF), num(0));
  // Without an argument the body part is stored as -1.
  EXPECT_EQ(st.highlighted_ref, (JgHighlight{RAIDER_REF, -1}));
  // Out of range, fractional and text values are refused, and a refused call keeps the earlier
  // highlight instead of clearing it.
  for (double bad : {16.0, 2.5, -1.0}) run("highlightbodypartalt", {n(bad)}, PLAYER);
  run("highlightbodypartalt", {s("3")}, PLAYER);
  EXPECT_EQ(st.highlighted_ref, (JgHighlight{RAIDER_REF, -1}));
  run("highlightbodypartalt", {n(14)}, PLAYER);
  EXPECT_EQ(st.highlighted_ref, (JgHighlight{PLAYER, 14}));
  // The raider no longer holds the highlight, so removing it from the raider leaves the player's
  // in place.
  EXPECT_EQ(run("removehighlightedref", {}, RAIDER_REF), num(0));
  EXPECT_EQ(st.highlighted_ref, (JgHighlight{PLAYER, 14}));
  run("removehighlightedref", {}, PLAYER);
  EXPECT_EQ(st.highlighted_ref, std::nullopt);
  run("highlightbodypartalt", {n(0)}, PLAYER);
  EXPECT_EQ(run("deactivateallhighlightsalt"), num(0));
  EXPECT_EQ(st.highlighted_ref, std::nullopt);
}

TEST_F(Jg10, BarberAndRepairMenus) {
  // Set beforehand so that the check below proves that opening the menu clears it.
  game.gene_projector = true;
  EXPECT_EQ(run("showbarbermenuex", {n(2), r(RAIDER_REF)}), num(0));
  EXPECT_EQ(st.barber_request, (JgBarberRequest{2, RAIDER_REF}));
  EXPECT_EQ(game.race_menu_mode, 1);
  EXPECT_FALSE(game.gene_projector);
  EXPECT_EQ(game.menu, 1036);
  ASSERT_EQ(close_menu(game), std::optional<std::uint16_t>(1036));
  EXPECT_EQ(st.barber_request, std::nullopt);  // the request lasts as long as its menu
  EXPECT_EQ(game.race_menu_mode, 0);
  for (const std::vector<ScriptValue>& args : std::vector<std::vector<ScriptValue>>{{n(1)}, {n(4), r(RAIDER_REF)},
                                                                                   {n(1.5), r(RAIDER_REF)}}) {
    // A default request is put in place so that finding none afterwards shows that the refused
    // call itself removed it. The cases are a missing reference, a mode of 4 and a fractional
    // mode.
    st.barber_request = JgBarberRequest{};
    run("showbarbermenuex", args);
    EXPECT_EQ(st.barber_request, std::nullopt);
  }
  run("updaterepairmenu");
  run("updaterepairmenu");
  EXPECT_EQ(st.repair_menu_updates, 2u);
}

TEST_F(Jg10, ScopeModelsAndMuzzleLights) {
  EXPECT_EQ(run("setweaponscopeuimodel", {s("Interface\\a.nif")}), num(0));
  EXPECT_EQ(st.scope_ui_model, "Interface\\a.nif");
  // An empty path without a weapon keeps the current model; clearing it takes
  // clearweaponscopeuimodel.
  run("setweaponscopeuimodel", {s("")});
  run("setweaponscopeuimodel", {s("b.nif"), r(KNIFE)});  // a weapon without a scope: nothing
  run("setweaponscopeuimodel", {s("b.nif"), r(ROCK)});
  EXPECT_EQ(st.scope_ui_model, "Interface\\a.nif");
  // With an empty path and a scoped weapon, the model comes from the weapon's own MOD3 field.
  run("setweaponscopeuimodel", {s(""), r(SCOPED)});
  EXPECT_EQ(st.scope_ui_model, "Weapons\\Scope.nif");
  EXPECT_EQ(run("toggleweaponscopeuimodel", {n(1)}), num(1));
  EXPECT_TRUE(st.scope_ui_model_shown);
  EXPECT_EQ(run("toggleweaponscopeuimodel"), num(1));
  EXPECT_FALSE(st.scope_ui_model_shown);
  // Shown again first, so that the clear below is seen to reset both the path and the flag.
  run("toggleweaponscopeuimodel", {n(1)});
  EXPECT_EQ(run("clearweaponscopeuimodel"), num(0));
  EXPECT_EQ(st.scope_ui_model, "");
  EXPECT_FALSE(st.scope_ui_model_shown);

  EXPECT_EQ(run("removescopemodelpath", {r(KNIFE)}), num(0));
  EXPECT_EQ(run("removescopemodelpath", {r(ROCK)}), num(0));
  for (FormId w : {SCOPED, FLAGGED}) {
    EXPECT_EQ(run("removescopemodelpath", {r(w)}), num(1)) << w;
    // The path is blanked under both keys, so a reader that uses either one finds the empty text.
    EXPECT_EQ(*game.field_edits.find(w, "MOD3/"), s(""));
    EXPECT_EQ(*game.field_edits.find(w, "MOD3/model"), s(""));
  }

  // A refused mode answers 4294967295, which is -1 in 32 unsigned bits, and keeps the stored mode.
  // That is why the mode is still 2 after the three refused rows.
  const std::pair<std::vector<ScriptValue>, double> modes[] = {
      {{n(2)}, 0}, {{n(4)}, 4294967295.0}, {{n(1.5)}, 4294967295.0}, {{n(-1)}, 4294967295.0}};
  for (const auto& [args, want] : modes) EXPECT_EQ(run("disablemuzzleflashlights", args), num(want));
  EXPECT_EQ(st.muzzle_flash_lights, 2);
  EXPECT_EQ(run("disablemuzzleflashlights"), num(0));
  EXPECT_EQ(st.muzzle_flash_lights, 0);
}

TEST_F(Jg10, WeaponPoisonsOnMeleeWeapons) {
  // The position in this list decides the id: TEMP is the player's knife, TEMP + 1 the raider's
  // knife, TEMP + 2 the player's pistol. TEMP + 3 lies past the end.
  game.temp_inventory_refs = {{PLAYER, KNIFE}, {RAIDER_REF, KNIFE}, {PLAYER, PISTOL}};
  EXPECT_EQ(run("applyweaponpoison", {r(POISON)}, TEMP), num(1));
  // The player's poisons are kept in the player state by weapon; those of other actors go to the
  // module's map, keyed by actor and weapon.
  EXPECT_EQ(game.player.weapon_poisons.at(KNIFE), (WeaponPoison{POISON, 0}));
  EXPECT_EQ(run("applyweaponpoison", {r(POISON)}, TEMP + 1), num(1));
  EXPECT_EQ(st.weapon_poisons, (std::map<std::pair<FormId, FormId>, FormId>{{{RAIDER_REF, KNIFE}, POISON}}));
  EXPECT_EQ(run("applyweaponpoison", {r(TONIC)}, TEMP), num(0));   // no poison
  EXPECT_EQ(run("applyweaponpoison", {r(POISON)}, TEMP + 2), num(0));  // a gun
  EXPECT_EQ(run("applyweaponpoison", {r(POISON)}, TEMP + 3), num(0));  // no slot, no actor
  EXPECT_EQ(run("applyweaponpoison", {r(POISON)}), num(0));
  EXPECT_EQ(game.player.weapon_poisons.at(KNIFE), (WeaponPoison{POISON, 0}));
  // A call without a poison removes the one on the weapon.
  EXPECT_EQ(run("applyweaponpoison", {}, TEMP), num(1));
  EXPECT_FALSE(game.player.weapon_poisons.contains(KNIFE));
  EXPECT_EQ(run("applyweaponpoison", {}, TEMP + 1), num(1));
  EXPECT_TRUE(st.weapon_poisons.empty());
}

TEST_F(Jg10, ScreenSplatters) {
  game.screen_splatters.clear();
  st.splatter_textures = JgSplatterTextures{"a", "b", "c", false};
  // A count of 0 still answers 1, but adds no splatter and leaves the textures as they were, even
  // though three were given.
  EXPECT_EQ(run("triggerscreensplatterex", {n(0), n(5), n(1), n(1), s("x"), s("y"), s("z")}), num(1));
  EXPECT_TRUE(game.screen_splatters.empty());
  EXPECT_EQ(st.splatter_textures, (JgSplatterTextures{"a", "b", "c", false}));

  // The count 3.7 is cut to 3, and 9000, 20 and -1 are brought to the limits 3600, 10 and 0.
  EXPECT_EQ(run("triggerscreensplatterex", {n(3.7), n(9000), n(20), n(-1), s("x"), s("y"), s("z"), n(1)}), num(1));
  EXPECT_EQ(st.splatter_textures, (JgSplatterTextures{"x", "y", "z", true}));
  // The count saturates at 4294967295, the negative second value is stored as none, and the text
  // and the NaN fall back to 1. Two textures are not a full set, so the earlier ones are dropped.
  EXPECT_EQ(run("triggerscreensplatterex", {n(1e12), n(-2), s("f"), n(std::nan("")), s("x"), s("y")}), num(1));
  EXPECT_EQ(st.splatter_textures, std::nullopt);
  EXPECT_EQ(game.screen_splatters,
            (std::vector<ScreenSplatter>{{3600.0f, 3, 10, 0}, {std::nullopt, 4294967295u, 1, 1}}));
}

// A clone of an NPC reads the face the running game gave the NPC, until a
// script sets a value of its own; the NPC keeps its own values.
TEST_F(Jg10, AClonedNpcReadsTheEditedFace) {
  const CommandResult made = run("tempcloneform", {r(NPC)});
  const auto* v = std::get_if<ScriptValue>(&made.v);
  ASSERT_TRUE(v != nullptr && v->as_ref() != nullptr && v->as_ref()->id != 0);
  const FormId clone = v->as_ref()->id;
  // The NPC is edited after the clone was made, so reading 9 from the clone shows that values are
  // looked up at the time of the call and not copied when cloning.
  EXPECT_EQ(run("facegensetnthproperty", {r(NPC), n(0), n(2), n(9)}), num(1));
  EXPECT_EQ(run("facegengetnthproperty", {r(clone), n(0), n(2)}), num(9));
  EXPECT_EQ(run("facegensetnthproperty", {r(clone), n(0), n(2), n(4)}), num(1));
  EXPECT_EQ(run("facegengetnthproperty", {r(clone), n(0), n(2)}), num(4));
  EXPECT_EQ(run("facegengetnthproperty", {r(NPC), n(0), n(2)}), num(9));
}

TEST_F(Jg10, FaceGenValues) {
  game.player.look = CharacterLook{};
  // One stored value out of 30: index 0 reads it, index 29 is in range but not stored and reads 0,
  // and index 35 is out of range and also reads 0.
  game.player.look->fgga = {0.5f};
  struct Case {
    std::vector<ScriptValue> args;
    double want;
  };
  const Case gets[] = {
      {{r(0x7), n(1), n(0)}, 0.5},
      {{r(0x7), n(1), n(29)}, 0},
      {{r(0x7), n(1), n(35)}, 0},
      {{r(NPC), n(0), n(3)}, 0},
      {{r(NPC), n(3), n(0)}, 0},
      {{r(NPC), n(0)}, 0},
  };
  for (const Case& c : gets) EXPECT_EQ(run("facegengetnthproperty", c.args), num(c.want));

  // 1e300 does not fit a float and is stored as the largest finite one. A NaN, tried further down,
  // is refused.
  EXPECT_EQ(run("facegensetnthproperty", {r(NPC), n(0), n(3), n(1e300)}), num(1));
  EXPECT_EQ(run("facegengetnthproperty", {r(NPC), n(0), n(3)}), num(std::numeric_limits<float>::max()));
  EXPECT_EQ(*game.field_edits.find(NPC, "FGGS/3"), n(std::numeric_limits<float>::max()));
  // An index past the end still answers 1, so the missing field edit is the sign that nothing was
  // written.
  EXPECT_EQ(run("facegensetnthproperty", {r(NPC), n(0), n(60), n(1)}), num(1));  // past the 50 values
  EXPECT_EQ(game.field_edits.find(NPC, "FGGS/60"), nullptr);
  EXPECT_EQ(run("facegensetnthproperty", {r(ROCK), n(0), n(1), n(1)}), num(0));
  EXPECT_EQ(run("facegensetnthproperty", {r(NPC), n(0), n(1), n(std::nan(""))}), num(0));

  EXPECT_EQ(run("facegensetnthproperty", {r(0x7), n(2), n(4), n(0.25)}), num(1));
  // Writing index 4 of an empty list grows it to its full 50 values.
  EXPECT_EQ(game.player.look->fgts.size(), 50u);
  EXPECT_EQ(game.player.look->fgts[4], 0.25f);
  // Editing the player's base form asks for a refresh of the player's reference. The NPC edits
  // above asked for none, or the list would be longer.
  EXPECT_EQ(st.appearance_refreshes, (std::vector<std::pair<FormId, std::uint8_t>>{{PLAYER, 0}}));
  EXPECT_EQ(run("facegenrefreshappearance", {}, RAIDER_REF), num(1));
  EXPECT_EQ(run("facegenrefreshappearance", {}, ROCK_REF), num(0));
  EXPECT_EQ(st.appearance_refreshes.back(), (std::pair<FormId, std::uint8_t>{RAIDER_REF, 0}));
}

}  // namespace
}  // namespace ziz::game
