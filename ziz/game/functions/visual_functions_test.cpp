#include "ziz/game/functions/visual_functions.hpp"

#include <gtest/gtest.h>

#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace {

using namespace ziz::testing;

constexpr FormId MODIFIER = 0x7500, SHADER = 0x7600;

std::unique_ptr<CookedGame> visual_game() {
  snap::GameData data = sample_game_data();
  add_function_table(data);
  data.flag_value_pairs_81.emplace(MODIFIER, snap::ImageSpaceEntry{});
  return written_cooked_game(sample_game_sim_data(), sample_game_world_data(), data, sample_records(1));
}

class VisualFunctions : public ::testing::Test {
 protected:
  std::unique_ptr<CookedGame> cooked = visual_game();
  Game game = cooked->new_game();
};

TEST_F(VisualFunctions, ScreenBloodAndSplatters) {
  call_function(game, "TriggerScreenBlood", {num_arg(250)});
  call_function(game, "TriggerScreenBlood");
  call_function(game, "TriggerScreenSplatter", {num_arg(3), num_arg(5000), num_arg(20), num_arg(0.5)});
  call_function(game, "TriggerScreenSplatter", {num_arg(3), num_arg(-3)});
  ASSERT_EQ(game.screen_splatters.size(), 4u);
  EXPECT_EQ(game.screen_splatters[0].amount, 100u);
  EXPECT_EQ(game.screen_splatters[1].amount, 1u);
  EXPECT_EQ(game.screen_splatters[2], (ScreenSplatter{3600.0f, 3, 10, 0.5f}));
  EXPECT_EQ(game.screen_splatters[3].duration, std::nullopt);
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
  for (int i = 0; i < 70; ++i) ASSERT_EQ(call_function(game, "ApplyImageSpaceModifier", {ref_arg(MODIFIER)}).error, std::nullopt);
  EXPECT_EQ(game.image_modifiers.size(), 64u);
  EXPECT_EQ(call_function(game, "IsImageSpaceActive", {ref_arg(MODIFIER)}).value, CallValue::num(1));
  EXPECT_EQ(call_function(game, "ApplyImageSpaceModifier", {ref_arg(SHADER)}).error,
            "0x00007600 is not an image space modifier");
  call_function(game, "RemoveImageSpaceModifier", {ref_arg(MODIFIER)});
  EXPECT_EQ(call_function(game, "IsImageSpaceActive", {ref_arg(MODIFIER)}).value, CallValue::num(0));
}

TEST_F(VisualFunctions, ShadersAlphaAndTextures) {
  const FormId raider = sample::RAIDER_REF;
  call_function(game, "PlayMagicShaderVisuals", {ref_arg(SHADER)}, raider);
  call_function(game, "PlayMagicShaderVisuals", {ref_arg(SHADER), num_arg(2)}, raider);
  EXPECT_EQ(std::ranges::count(game.shader_visuals.active, SHADER, &ShaderVisual::shader), 2);
  call_function(game, "StopMagicShaderVisuals", {ref_arg(SHADER)}, raider);
  EXPECT_TRUE(game.shader_visuals.active.empty());

  const std::pair<double, std::optional<float>> alphas[] = {{0.25, 0.25f}, {-1, 0.0f}, {1.5, std::nullopt}};
  for (auto [given, want] : alphas) {
    call_function(game, "SetActorAlpha", {num_arg(given)}, raider);
    const auto it = game.actor_alphas.find(raider);
    EXPECT_EQ(it == game.actor_alphas.end() ? std::nullopt : std::optional<float>(it->second), want) << given;
  }
  EXPECT_EQ(call_function(game, "SetActorAlpha", {num_arg(0.5)}).error, "no calling reference");

  call_function(game, "SwapTexture", {ref_arg(raider), text_arg("#Textures/A.DDS"), text_arg("Clutter/B")});
  EXPECT_EQ(game.texture_swaps.at({raider, "textures/a.dds"}), "textures\\clutter\\b.dds");
  EXPECT_EQ(texture_swap_pair(" Screen ", "textures\\x.dds"), (std::pair<std::string, std::string>{"screen", "textures\\x.dds"}));
}

}  // namespace
}  // namespace ziz::game
