/*
 * Builds a save in memory, summarizes it and compares the copied fields, with no save file read.
 */
#include "ziz/game/extender/fos_header.hpp"

#include <gtest/gtest.h>

#include "ziz/save/fos/save.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

TEST(FosHeader, CopiesTheHeaderWithTheScreenshotsOwnLength) {
  save::FosSave save;
  // The values differ from field to field, so two fields swapped in the copy would fail an
  // expectation.
  save.player_name = "Courier";
  save.header_text = "second";
  save.location = "Goodsprings";
  save.play_time = "001.02.03";
  save.header_number = 77;
  save.level = 9;
  save.screenshot_width = 2;
  save.screenshot_height = 1;
  save.screenshot.assign(5, 0);  // shorter than 2 x 1 x 3: the length is what the save holds
  save.plugins = {"FalloutNV.esm", "a.esp"};
  const FosHeaderSummary s = summarize_fos_header(save);
  EXPECT_EQ(s.player_name, "Courier");
  EXPECT_EQ(s.header_text, "second");
  EXPECT_EQ(s.location, "Goodsprings");
  EXPECT_EQ(s.play_time, "001.02.03");
  EXPECT_EQ(s.header_number, 77u);
  EXPECT_EQ(s.level, 9u);
  EXPECT_EQ(s.screenshot_width, 2u);
  EXPECT_EQ(s.screenshot_bytes, 5u);
  EXPECT_EQ(s.plugins, save.plugins);
  // Only the presence of the seconds is checked here, not how the text is split into units.
  EXPECT_TRUE(s.play_seconds.has_value());
}

}  // namespace
}  // namespace ziz::game
