#include "ziz/game/extender/typewriter.hpp"

#include <gtest/gtest.h>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

std::vector<double> alphas_at(double elapsed, const TypewriterEntry& entry, bool* running = nullptr) {
  std::vector<std::pair<std::string, double>> out;
  const bool still = typewriter_step(entry.start + elapsed, entry, out);
  if (running != nullptr) *running = still;
  std::vector<double> alphas;
  for (const auto& [path, alpha] : out) alphas.push_back(alpha);
  return alphas;
}

TypewriterEntry entry_of(std::vector<std::uint64_t> order, double duration, double fade) {
  TypewriterEntry e;
  e.tile_path = "Menu/Text";
  e.reveal_order = std::move(order);
  e.start = 50;
  e.duration = duration;
  e.fade = fade;
  return e;
}

TEST(Typewriter, CharactersAppearAtTheirSteps) {
  const TypewriterEntry hard = entry_of({0, 1, 2, 3}, 1, 0);
  // Step 2 starts exactly at half of the duration.
  EXPECT_EQ(alphas_at(0.5, hard), (std::vector<double>{255, 255, 255, 0}));
  std::vector<std::pair<std::string, double>> out;
  typewriter_step(50, hard, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[3].first, "Menu/Text_TA3");

  // A fade of 1 second: the first character is half way at 0.5.
  const TypewriterEntry soft = entry_of({0, 1}, 1, 1);
  EXPECT_EQ(alphas_at(0.5, soft), (std::vector<double>{128, 0}));  // 127.5 rounds away from zero
  bool running = false;
  EXPECT_EQ(alphas_at(1.99, soft, &running), (std::vector<double>{255, 255}));
  EXPECT_TRUE(running);
  alphas_at(2.0, soft, &running);
  EXPECT_FALSE(running);
}

TEST(Typewriter, FadesOfEveryShape) {
  // Three characters over 3 s, one second each to fade: the second begins at 1 s.
  TypewriterEntry in = entry_of({0, 1, 2}, 3, 1);
  in.start = 10;
  TypewriterEntry inverted = in;
  inverted.inverted = true;
  TypewriterEntry back = in;
  back.there_and_back = true;
  TypewriterEntry instant = in;
  instant.fade = 0;
  struct Case {
    const TypewriterEntry& entry;
    double elapsed;
    std::vector<double> alphas;
    bool running;
  };
  const Case cases[] = {
      {in, 0, {0, 0, 0}, true},
      {in, 1.5, {255, 128, 0}, true},  // half of 255 rounds away from zero
      {in, 3.9, {255, 255, 255}, true},
      {in, 4, {255, 255, 255}, false},
      {inverted, 1.5, {0, 128, 255}, true},
      // Characters begin every half second; from 1.5 s they hide in the same order.
      {back, 1.25, {255, 191, 64}, true},
      {back, 2, {128, 255, 255}, true},
      {back, 2.25, {64, 191, 255}, true},
      {instant, 1, {255, 255, 0}, true},
      {instant, 3, {255, 255, 255}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    bool running = !c.running;
    EXPECT_EQ(alphas_at(c.elapsed, c.entry, &running), c.alphas);
    EXPECT_EQ(running, c.running);
  }
}

TEST(Typewriter, ThereAndBackAndInverted) {
  TypewriterEntry e = entry_of({0, 1}, 2, 0);
  e.there_and_back = true;
  // The first half spreads the starts over 1 second, the second takes them back.
  EXPECT_EQ(alphas_at(0.6, e), (std::vector<double>{255, 255}));
  EXPECT_EQ(alphas_at(1.2, e), (std::vector<double>{0, 255}));
  EXPECT_EQ(alphas_at(1.6, e), (std::vector<double>{0, 0}));
  e.inverted = true;
  EXPECT_EQ(alphas_at(1.2, e), (std::vector<double>{255, 0}));
  EXPECT_TRUE(alphas_at(1, entry_of({}, 1, 0)).empty());
}

}  // namespace
}  // namespace ziz::game
