/*
 * Checks the requests and records that the visual functions leave in the game. One fixture calls
 * the functions by name on a small game and looks at limits, fallbacks and counters, some of which
 * show only after many calls. The other runs script text in a game with named forms, where each
 * case may prepare the state, then states the script's result and checks what was left behind or
 * which error was reported.
 */
#include "ziz/game/functions/visual_functions.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/nif_tree.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;

// Only the first id is entered as an image space modifier, so the second also serves as a form
// that ApplyImageSpaceModifier must refuse.
constexpr FormId MODIFIER = 0x7500, SHADER = 0x7600;

std::unique_ptr<CookedGame> visual_game() {
  snap::GameData data = sample_game_data();
  add_function_table(data);
  data.image_space_modifiers.emplace(MODIFIER, snap::ImageSpaceEntry{});
  return written_cooked_game(sample_game_sim_data(), sample_game_world_data(), data, sample_records(1));
}

// Models of the settler in both views and of the dog, each holding a block.
void edited_models(Game& g) {
  using actors_sample::DOG_REF, actors_sample::SETTLER_REF;
  NifBlock root;
  root.name = "Root";
  for (const NifModelKey& key : {NifModelKey{SETTLER_REF, 0}, NifModelKey{SETTLER_REF, 1}, NifModelKey{DOG_REF, 0}})
    g.nif_blocks.models[key] = NifBlockList{root};
}

// Lists an owner once per model, so a reference with both views kept appears twice. A result of
// the dog alone therefore proves that both of the settler's models are gone.
std::vector<FormId> model_owners(const Game& g) {
  std::vector<FormId> out;
  for (const auto& [key, blocks] : g.nif_blocks.models) out.push_back(key.first);
  return out;
}

class VisualFunctions : public ::testing::Test {
 protected:
  // Must stay above the game: members are initialised in the order they are declared, and the game
  // is made from this one.
  std::unique_ptr<CookedGame> cooked = visual_game();
  Game game = cooked->new_game();
};

TEST_F(VisualFunctions, ScreenBloodAndSplatters) {
  call_function(game, "TriggerScreenBlood", {num_arg(250)});
  call_function(game, "TriggerScreenBlood");
  call_function(game, "TriggerScreenSplatter", {num_arg(3), num_arg(5000), num_arg(20), num_arg(0.5)});
  call_function(game, "TriggerScreenSplatter", {num_arg(3), num_arg(-3)});
  ASSERT_EQ(game.screen_splatters.size(), 4u);
  // The amount 250 is cut to 100, and the call without an argument counts as 1.
  EXPECT_EQ(game.screen_splatters[0].amount, 100u);
  EXPECT_EQ(game.screen_splatters[1].amount, 1u);
  // In order: the duration 5000 cut to 3600, the amount 3, the factor 20 cut to 10, and the factor
  // 0.5 as given.
  EXPECT_EQ(game.screen_splatters[2], (ScreenSplatter{3600.0f, 3, 10, 0.5f}));
  // A negative duration is stored as none, not as 0.
  EXPECT_EQ(game.screen_splatters[3].duration, std::nullopt);
  // Starts from a value other than 0, so that the fallback of the call without arguments can be
  // seen to take effect.
  game.splatter_fade = 0.5f;
  call_function(game, "SetScreenSplatterFade");
  EXPECT_EQ(game.splatter_fade, 0.0f);
  EXPECT_TRUE(game.splatter_fade_flag);
  const std::uint64_t clears = game.splatter_clears;
  call_function(game, "ClearScreenSplatter");
  EXPECT_TRUE(game.screen_splatters.empty());
  EXPECT_EQ(game.splatter_clears, clears + 1);
}

TEST_F(VisualFunctions, ImageSpaceModifiersKeep64) {
  // The same modifier is applied 70 times. Each call adds an entry of its own until the list holds
  // 64, and the calls beyond that still succeed.
  for (int i = 0; i < 70; ++i) ASSERT_EQ(call_function(game, "ApplyImageSpaceModifier", {ref_arg(MODIFIER)}).error, std::nullopt);
  EXPECT_EQ(game.image_modifiers.size(), 64u);
  EXPECT_EQ(call_function(game, "IsImageSpaceActive", {ref_arg(MODIFIER)}).value, CallValue::num(1));
  EXPECT_EQ(call_function(game, "ApplyImageSpaceModifier", {ref_arg(SHADER)}).error,
            "0x00007600 is not an image space modifier");
  // One removal is enough for all 64 entries; a single one left over would keep the modifier
  // active.
  call_function(game, "RemoveImageSpaceModifier", {ref_arg(MODIFIER)});
  EXPECT_EQ(call_function(game, "IsImageSpaceActive", {ref_arg(MODIFIER)}).value, CallValue::num(0));
}

TEST_F(VisualFunctions, ShadersAlphaAndTextures) {
  const FormId raider = sample::RAIDER_REF;
  call_function(game, "PlayMagicShaderVisuals", {ref_arg(SHADER)}, raider);
  call_function(game, "PlayMagicShaderVisuals", {ref_arg(SHADER), num_arg(2)}, raider);
  // A shader outside the families is not replaced when played again, so both visuals stand, and
  // the one stop below ends them together.
  EXPECT_EQ(std::ranges::count(game.shader_visuals.active, SHADER, &ShaderVisual::shader), 2);
  call_function(game, "StopMagicShaderVisuals", {ref_arg(SHADER)}, raider);
  EXPECT_TRUE(game.shader_visuals.active.empty());

  // A NaN alpha leaves the actor opaque rather than storing a NaN alpha.
  const std::pair<double, std::optional<float>> alphas[] = {
      {0.25, 0.25f}, {std::numeric_limits<double>::quiet_NaN(), std::nullopt}, {-1, 0.0f}, {1.5, std::nullopt}};
  // All four values go to the same raider, so each must undo the one before: 0.25 is stored, NaN
  // erases it, -1 stores 0, and 1.5 is clamped to 1 and erases again. No entry means opaque.
  for (auto [given, want] : alphas) {
    call_function(game, "SetActorAlpha", {num_arg(given)}, raider);
    const auto it = game.actor_alphas.find(raider);
    EXPECT_EQ(it == game.actor_alphas.end() ? std::nullopt : std::optional<float>(it->second), want) << given;
  }
  EXPECT_EQ(call_function(game, "SetActorAlpha", {num_arg(0.5)}).error, "no calling reference");

  call_function(game, "SwapTexture", {ref_arg(raider), text_arg("#Textures/A.DDS"), text_arg("Clutter/B")});
  // The texture name loses its leading # and its capitals but keeps the forward slash. The path
  // gets backslashes, the textures folder in front and the .dds ending.
  EXPECT_EQ(game.texture_swaps.at({raider, "textures/a.dds"}), "textures\\clutter\\b.dds");
  // Blanks around the name are trimmed, and a path that already has its folder and ending gets
  // neither a second time.
  EXPECT_EQ(texture_swap_pair(" Screen ", "textures\\x.dds"), (std::pair<std::string, std::string>{"screen", "textures\\x.dds"}));
}

// Stopping a shader on a reference drops that pair's visuals and the family
// records it stands in, the rest in their order, and counts a change even
// when nothing was playing; without a calling reference it is the player's.
TEST_F(VisualFunctions, StoppingAShaderDropsItsPairAndCountsTheChange) {
  constexpr FormId OTHER = 0x7601;
  const FormId raider = sample::RAIDER_REF;
  ShaderVisuals& v = game.shader_visuals;
  const auto visual = [](FormId target, FormId shader) { return ShaderVisual{.target = target, .shader = shader}; };
  // The raider has the stopped shader twice, with another shader between, and the player has it as
  // well, so the result shows both what is dropped and that the rest keeps its order.
  v.active = {visual(raider, SHADER), visual(PLAYER_REF, SHADER), visual(raider, OTHER), visual(raider, SHADER),
              visual(PLAYER_REF, OTHER)};
  // The second field is the neutral shader and the third the one it stands for. The raider's two
  // records hold the stopped shader once in each role.
  v.families = {{raider, SHADER, OTHER, 1}, {raider, OTHER, SHADER, 2}, {PLAYER_REF, SHADER, OTHER, 1}};
  const std::uint64_t changes = v.changes;

  call_function(game, "StopMagicShaderVisuals", {ref_arg(SHADER)}, raider);
  EXPECT_EQ(v.active, (std::vector{visual(PLAYER_REF, SHADER), visual(raider, OTHER), visual(PLAYER_REF, OTHER)}));
  // The raider's second record survives because the stopped shader is the one shown there, not the
  // neutral one.
  EXPECT_EQ(v.families, (std::vector<ShaderFamilyRecord>{{raider, OTHER, SHADER, 2}, {PLAYER_REF, SHADER, OTHER, 1}}));
  EXPECT_EQ(v.changes, changes + 1);

  // With no calling reference the player's visual and pairing go, while the raider's remaining
  // ones are left alone.
  call_function(game, "StopMagicShaderVisuals", {ref_arg(SHADER)});
  EXPECT_EQ(v.active, (std::vector{visual(raider, OTHER), visual(PLAYER_REF, OTHER)}));
  EXPECT_EQ(v.families, (std::vector<ShaderFamilyRecord>{{raider, OTHER, SHADER, 2}}));
  EXPECT_EQ(v.changes, changes + 2);

  // Nothing of that pair left: still a change.
  call_function(game, "StopMagicShaderVisuals", {ref_arg(SHADER)}, raider);
  EXPECT_EQ(v.active.size(), 2u);
  EXPECT_EQ(v.changes, changes + 3);
}

// A texture name a script gives in the game's code page is kept as UTF-8,
// the only text the saved game's JSON holds, by SwapTexture and by the
// securitron face SetSecuritronExpression swaps in alike.
// A script that starts an ordinary visual every frame keeps a bounded list:
// the oldest go, the latest stays.
TEST_F(VisualFunctions, OrdinaryShaderVisualsKeepTheLatest) {
  const FormId raider = sample::RAIDER_REF;
  // Call 65537 finds the list full, drops the 4096 oldest and adds its own, which makes 61441. The
  // 99 calls after it bring the list to 61540, with 4097 as the lowest sequence number.
  for (std::size_t i = 0; i < SHADER_VISUAL_LIMIT + 100; ++i)
    call_function(game, "PlayMagicShaderVisuals", {ref_arg(SHADER)}, raider);
  const std::vector<ShaderVisual>& active = game.shader_visuals.active;
  EXPECT_LE(active.size(), SHADER_VISUAL_LIMIT);
  EXPECT_GT(active.size(), SHADER_VISUAL_LIMIT / 2);
  // The sequence counts every visual started, not those still held, so the last one carries the
  // number of calls made.
  EXPECT_EQ(active.back().sequence, SHADER_VISUAL_LIMIT + 100);
  EXPECT_GT(active.front().sequence, 100u);
}

TEST_F(VisualFunctions, TextureNamesOfTheCodePageAreKeptAsUtf8) {
  const FormId raider = sample::RAIDER_REF;
  // The byte E9 is an accented e in the code page and becomes the two bytes C3 A9 in UTF-8, in the
  // name and in the path alike.
  call_function(game, "SwapTexture", {ref_arg(raider), text_arg("Caf\xE9"), text_arg("Clutter/\xE9t\xE9")});
  EXPECT_EQ(game.texture_swaps.at({raider, "caf\xC3\xA9"}), "textures\\clutter\\\xC3\xA9t\xC3\xA9.dds");
  call_function(game, "SetSecuritronExpression", {ref_arg(raider), text_arg("\xFF"), text_arg("x")});
  EXPECT_EQ(game.securitron_faces.at(raider), "textures\\creatures\\securitron\\\xC3\xBF_x.dds");
  // The expression is stored twice, as the reference's face and as an ordinary swap of its screen
  // texture, and both must hold the same converted path.
  EXPECT_EQ(game.texture_swaps.at({raider, "screen01:0"}), "textures\\creatures\\securitron\\\xC3\xBF_x.dds");
}

// The actors' game with an image space, a modifier and a shader by name.
class VisualScripts : public ::testing::Test {
 protected:
  static constexpr FormId SPACE = 0x7700;
  testing::ActorParts parts;

  VisualScripts() {
    parts.add_script_library();
    parts.name(sample::CELL, "SampleCell", "CELL");
    parts.name(SPACE, "NightSpace", "IMGS");
    parts.name(MODIFIER, "Flash", "IMAD");
    parts.name(SHADER, "Glow", "EFSH");
    // The name and record type let a script refer to the form, but ApplyImageSpaceModifier looks
    // it up in this table and would refuse it without the entry.
    parts.data.image_space_modifiers.emplace(MODIFIER, snap::ImageSpaceEntry{});
    for (const char* f : {"TriggerHitShader", "FadeSFX", "TriggerScreenBlood", "SetActorAlpha"})
      parts.declare(f, {"Float"});
    // All four parameters are declared, yet a script may leave out the last ones; the function
    // then uses its own fallbacks.
    parts.declare("TriggerScreenSplatter", {"Float", "Float", "Float", "Float"});
    parts.declare("SetScreenSplatterFade", {"Float", "Integer"});
    parts.declare("SetCellImageSpace", {"form", "form"});
    for (const char* f : {"ApplyImageSpaceModifier", "RemoveImageSpaceModifier", "IsImageSpaceActive",
                          "StopMagicShaderVisuals"})
      parts.declare(f, {"form"});
    parts.declare("PlayMagicShaderVisuals", {"form", "Float"});
    parts.declare("MatchFaceGeometry", {"form", "Float"});
    parts.declare("SwapTexture", {"form", "string", "string"});
    parts.declare("SetSecuritronExpression", {"form", "string", "string"});
  }
  void run(const testing::ConsoleCase& c) const { testing::run_console_case(parts, c); }
};

TEST_F(VisualScripts, EachFunctionFromScriptText) {
  using namespace testing::actors_sample;
  // A case gives the script, the result it must leave, an optional setup, an optional check of the
  // game afterwards and an optional error text. The scripts end by setting ActorsResult, so a
  // result of 1 next to an error shows that the script ran on past the failed call.
  const testing::ConsoleCase cases[] = {
      {"TriggerHitShader 2\nFadeSFX -1\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         EXPECT_EQ(g.hit_shader_requests, std::vector<float>{2});
         // A negative fade is raised to 0 but still queued.
         EXPECT_EQ(g.sfx_fade_requests, std::vector<float>{0});
       }},
      {"TriggerScreenBlood 250\nTriggerScreenSplatter 5 7200 20\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         // 250 is cut to 100 and 7200 to 3600. The splatter's fourth argument is left out, so its
         // last factor is 1.
         EXPECT_EQ(g.screen_splatters, (std::vector<ScreenSplatter>{{std::nullopt, 100, 1, 1}, {3600, 5, 10, 1}}));
       }},
      {"TriggerScreenBlood 5\nClearScreenSplatter\nSetScreenSplatterFade 0.5 0\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         EXPECT_TRUE(g.screen_splatters.empty());
         EXPECT_EQ(g.splatter_fade, 0.5f);
         // The 0 given in the script must win over the fallback, which would turn the flag on.
         EXPECT_FALSE(g.splatter_fade_flag);
       }},
      {"TriggerLODApocalypse\nSetCellImageSpace SampleCell NightSpace\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         EXPECT_TRUE(g.forms.lod_apocalypse);
         EXPECT_EQ(g.forms.cell_image_spaces.at(sample::CELL), SPACE);
       }},
      {"SetCellImageSpace NightSpace NightSpace\nset ActorsResult to 1", 1, {}, {}, "NightSpace is not a cell"},
      {"ApplyImageSpaceModifier Flash\nset ActorsResult to IsImageSpaceActive Flash", 1, {},
       [](Game& g) { EXPECT_TRUE(g.applied_image_modifiers.contains(MODIFIER)); }},
      {"RemoveImageSpaceModifier Flash\nset ActorsResult to IsImageSpaceActive Flash", 0,
       [](Game& g) {
         // Both the set and the list are filled by hand, since the removal has to clear the
         // modifier from each.
         g.applied_image_modifiers.insert(MODIFIER);
         g.image_modifiers.push_back(ImageModifierEntry{MODIFIER, 0});
       },
       [](Game& g) { EXPECT_TRUE(g.applied_image_modifiers.empty()); }},
      {"PlayMagicShaderVisuals Glow 5\nSettlerRef.PlayMagicShaderVisuals Glow\nStopMagicShaderVisuals Glow\nset "
       "ActorsResult to 1",
       1, {},
       [](Game& g) {
         // The first play and the stop have no calling reference and so concern the player; the
         // settler's visual is the one that remains.
         ASSERT_EQ(g.shader_visuals.active.size(), 1u);
         EXPECT_EQ(g.shader_visuals.active[0].target, SETTLER_REF);
       }},
      {"SettlerRef.SetActorAlpha 0.25\nDogRef.SetActorAlpha 2\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.actor_alphas, (std::map<FormId, float>{{SETTLER_REF, 0.25f}})); }},
      {"SwapTexture SettlerRef \"#Textures/A.DDS\" \"Clutter/B\"\nSetSecuritronExpression DogRef \" Happy \" \"Day\"\n"
       "set ActorsResult to 1",
       1, {},
       [](Game& g) {
         EXPECT_EQ(g.texture_swaps.at({SETTLER_REF, "textures/a.dds"}), "textures\\clutter\\b.dds");
         // The two stored paths are compared with each other, which holds only if the expression
         // and the texture swap got the same text.
         EXPECT_EQ(g.securitron_faces.at(DOG_REF), g.texture_swaps.at({DOG_REF, "screen01:0"}));
       }},
      {"SettlerRef.MatchFaceGeometry DogRef 150\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         // The asked 150 percent is kept as 100.
         EXPECT_EQ(actor_entry(g, SETTLER_REF)->face_matches, (std::vector<FaceMatch>{{DOG_REF, 100, {}, {}}}));
       }},
      {"player.MatchFaceGeometry SettlerRef 50\nset ActorsResult to 1", 1, {}, {},
       "the player's face can only be matched to a face the game holds"},
      {"SettlerRef.MatchFaceGeometry DogRef\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(actor_entry(g, SETTLER_REF), nullptr); }, "parameter 2 is missing"},
      // The reference's kept 3D (its models' edited blocks) is forgotten;
      // another reference's stays.
      {"SettlerRef.Reset3DState\nset ActorsResult to 1", 1, edited_models,
       [](Game& g) {
         // Exactly one event is queued, for the settler and of the reset's kind, 4.
         EXPECT_EQ(g.queued_ref_events, (std::vector<QueuedRefEvent>{{SETTLER_REF, 4, std::nullopt}}));
         EXPECT_EQ(model_owners(g), (std::vector<FormId>{DOG_REF}));
       }},
      // A full queue takes no more; the 3D state is forgotten all the same.
      {"SettlerRef.Reset3DState\nset ActorsResult to 1", 1,
       [](Game& g) {
         edited_models(g);
         // Fills the queue to its limit with the dog's events of another kind, so a settler event
         // that got in would show up at the back.
         g.queued_ref_events.assign(256, QueuedRefEvent{DOG_REF, 1, std::nullopt});
       },
       [](Game& g) {
         EXPECT_EQ(g.queued_ref_events.size(), 256u);
         EXPECT_EQ(g.queued_ref_events.back().reference, DOG_REF);
         EXPECT_EQ(model_owners(g), (std::vector<FormId>{DOG_REF}));
       }},
      {"Reset3DState\nset ActorsResult to 1", 1, {}, {}, "no calling reference"},
  };
  for (const auto& c : cases) run(c);
}

}  // namespace
}  // namespace ziz::game
