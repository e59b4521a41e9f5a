#include "ziz/game/runs/shared_ops.hpp"

#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace {

using Traits = std::vector<std::pair<std::string, double>>;

TEST(SharedOps, TextFadeSteps) {
  // Three characters over 3 s, one second each to fade: the second begins at 1 s.
  const TextFade in{"Menu/Text", {0, 1, 2}, 10, 3, 1, false, false};
  struct Case {
    TextFade fade;
    double now;
    std::vector<double> alphas;
    bool running;
  };
  TextFade reversed = in;
  reversed.reverse = true;
  TextFade out = in;
  out.fade_out = true;
  TextFade instant = in;
  instant.fade = 0;
  const Case cases[] = {
      {in, 10, {0, 0, 0}, true},
      {in, 11.5, {255, 128, 0}, true},  // half of 255 rounds away from zero
      {in, 13.9, {255, 255, 255}, true},
      {in, 14, {255, 255, 255}, false},
      {reversed, 11.5, {0, 128, 255}, true},
      // Characters begin every half second; from 1.5 s they hide in the same order.
      {out, 11.25, {255, 191, 64}, true},
      {out, 12, {128, 255, 255}, true},
      {out, 12.25, {64, 191, 255}, true},
      {instant, 11, {255, 255, 0}, true},
      {instant, 13, {255, 255, 255}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    Traits traits{{"kept", 1}};
    EXPECT_EQ(text_fade_step(c.now, traits, c.fade), c.running);
    ASSERT_EQ(traits.size(), 1 + c.alphas.size());
    for (std::size_t i = 0; i < c.alphas.size(); ++i) {
      EXPECT_EQ(traits[1 + i].first, "Menu/Text_TA" + std::to_string(i));
      EXPECT_EQ(traits[1 + i].second, c.alphas[i]) << i;
    }
  }
}

TEST(SharedOps, ShownMessagesAreCountedAndRecorded) {
  auto cooked = testing::cooked_game_with_scripts({});
  Game g = cooked->new_game();
  g.time = 100;
  EXPECT_EQ(count_shown_message(g, "one", "", 2), 1u);
  EXPECT_EQ(g.message_deadline, 102);
  g.time = 105;
  g.message_recording = 1;
  EXPECT_EQ(count_shown_message(g, "two", "icon.dds", 5), 2u);
  EXPECT_EQ(g.message_deadline, 102);  // only the first sets it
  EXPECT_EQ(g.recorded_messages, (std::vector{ShownMessage{"two", "icon.dds", 5}}));
}

}  // namespace
}  // namespace ziz::game
