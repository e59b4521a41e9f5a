/*
 * Pins down the exact text that slot_text.cpp produces, mostly by comparing whole strings, so that
 * a changed key, space, digit count or line order fails a test. Each test builds its own structs
 * and calls the functions directly, touching no files and sharing no state. Only the last check
 * reads the real clock.
 */
#include "kzr/dizaviriz/slot_text.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace kzr::dizaviriz {
namespace ZIZ_FILE_LOCAL {

// Only `place_id` is set, so this shows which lines are written without condition, and that
// 0xDA726 is padded to eight digits.
TEST(SlotText, BareSummaryIsNineLines) {
  SlotSummary s;
  s.place_id = 0xDA726;
  EXPECT_EQ(slot_text(s),
            "quendar save 1\n"
            "place W000DA726\n"
            "pos 0.0 0.0 0.0\n"
            "look 0.0000 0.0000\n"
            "outside 0.0 0.0 0.0\n"
            "hour 0.000\n"
            "health 0.0\n"
            "gun 0 0\n"
            "kills 0\n");
}

TEST(SlotText, EveryLineInItsOrderAndFormat) {
  SlotSummary s;
  s.found = {{-3, 12}, {0, 0}};
  s.ammo = {{"10mm Round", 40}, {"Shotgun Shell", 3}};
  // One id more than a line holds: 0x101 to 0x110 fill the first "taken" line and 0x111 goes alone
  // on the second.
  for (std::uint32_t i = 1; i <= 17; ++i) s.taken.push_back(0x100 + i);
  // 1.25 is an exact tie and goes to the even 1.2, 3.05f lies just below 3.05 and gives 3.0, and
  // 99.96f carries over to 100.0. The state is a byte but must print as the number 2, not as a
  // character.
  s.actors = {{0x0010ABCD, {1.25f, -2.0f, 3.05f}, 1.5f, 99.96f, 2}};
  // Both texts are padded with spaces, but only "active" is trimmed; the radio name keeps its own.
  s.radio = "  Radio New Vegas ";
  s.active = "  Quest  ";
  s.weapons = std::pair(0x000E3778u, std::vector<std::pair<FormId, std::uint32_t>>{{0x000E3778, 12}, {0x1F4, 0}});
  s.skills = std::pair(0u, std::vector<std::uint32_t>{15, 100});
  s.place_kind = PLACE_INTERIOR;
  s.place_id = 0x0001ABCD;
  s.pins = 5;
  s.hotkeys[2] = 0x0000ABCD;
  s.items = std::pair(3u, 250u);
  s.xp = std::pair(1234u, 7u);
  // 1e6f must come out in full, without an exponent.
  s.pos = {-12.25f, 0.05f, 1e6f};
  // A small negative value rounds to zero but keeps its sign, hence "-0.0000".
  s.look = {1.5707964f, -0.00004f};
  s.outside = {100.0f, 200.0f, -0.04f};
  s.hour = 12.5f;
  s.health = 87.25f;
  s.gun = {12, 18};
  s.kills = 4;
  EXPECT_EQ(slot_text(s),
            "quendar save 1\n"
            "place I0001ABCD\n"
            "pos -12.2 0.1 1000000.0\n"
            "look 1.5708 -0.0000\n"
            "outside 100.0 200.0 -0.0\n"
            "hour 12.500\n"
            "health 87.2\n"
            "gun 12 18\n"
            "kills 4\n"
            "found -3,12 0,0\n"
            "items 3 250\n"
            "xp 1234 7\n"
            "radio   Radio New Vegas \n"
            "active Quest\n"
            "pins 5\n"
            "skills 0 15 100\n"
            "weapons 000E3778 000E3778:12 000001F4:0\n"
            "hotkeys 0 0 0000ABCD 0 0 0 0 0\n"
            "ammo 10mm Round 40\n"
            "ammo Shotgun Shell 3\n"
            "taken 00000101 00000102 00000103 00000104 00000105 00000106 00000107 00000108 00000109 0000010A "
            "0000010B 0000010C 0000010D 0000010E 0000010F 00000110\n"
            "taken 00000111\n"
            "actor 0010ABCD 1.2 -2.0 3.0 1.5000 100.0 2\n");
}

TEST(SlotText, OptionalLinesThatStayOut) {
  SlotSummary s;
  // U+3000 is the ideographic space, so trimming has to know Unicode white space and not just
  // ASCII.
  s.active = " \t\u3000 ";
  s.place_kind = 7;  // anything but an interior is a worldspace
  s.skills = std::pair(0u, std::vector<std::uint32_t>{});
  const std::string text = slot_text(s);
  EXPECT_EQ(text.find("active"), std::string::npos);
  EXPECT_NE(text.find("place W00000000\n"), std::string::npos);
  // The line feeds on both sides show that an empty skill list leaves just the first number, with
  // no trailing space.
  EXPECT_NE(text.find("\nskills 0\n"), std::string::npos);
  EXPECT_EQ(text.find("hotkeys"), std::string::npos);
  EXPECT_EQ(text.find("taken"), std::string::npos);
}

TEST(SlotText, FixedNotationRoundsTheFloatsExactValueTiesToEven) {
  struct Case {
    float value;
    int digits;
    const char* text;
  };
  // 0.25, 0.75, 2.5 and 3.5 are exact in binary, so they are true ties and go to the even digit.
  // 0.05f is slightly above 0.05 and must give 0.1; going through the short decimal "0.05" first
  // would make it a tie and give 0.0.
  const Case cases[] = {
      {0.25f, 1, "0.2"},    {0.75f, 1, "0.8"},     {2.5f, 0, "2"},     {3.5f, 0, "4"},
      {0.05f, 1, "0.1"},    {1.0005f, 3, "1.000"}, {12.5f, 3, "12.500"}, {-0.0f, 1, "-0.0"},
      {-0.04f, 1, "-0.0"},  {16777216.0f, 1, "16777216.0"},
      {std::numeric_limits<float>::infinity(), 1, "inf"},
      {-std::numeric_limits<float>::infinity(), 4, "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), 1, "NaN"},
      {-std::numeric_limits<float>::quiet_NaN(), 3, "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(fixed_text(c.value, c.digits), c.text) << c.text;
  // Double literals pick the other overload, which has to round ties the same way.
  EXPECT_EQ(fixed_text(0.125, 2), "0.12");
  EXPECT_EQ(fixed_text(95.5, 0), "96");
}

TEST(SlotInfoText, SevenLinesWithLineFeedsOfTextsTurnedToSpaces) {
  SlotInfo info;
  // Just the line feed becomes a space; the carriage return is expected to stay at the end of the
  // name line.
  info.name = "Sunny\nSmiles\r";
  info.place = "Prospector\nSaloon";
  info.kind = ManualSlot{7};
  info.written = 1'700'000'123;
  info.level = 12;
  info.hour = 9.25f;
  info.played = 3.04f;
  EXPECT_EQ(slot_info_text(info),
            "kind manual 7\n"
            "name Sunny Smiles\r\n"
            "level 12\n"
            "place Prospector Saloon\n"
            "hour 9.250\n"
            "played 3.0\n"
            "written 1700000123\n");
  info.kind = AutoSlot{};
  EXPECT_TRUE(slot_info_text(info).starts_with("kind auto\n"));
  info.kind = QuickSlot{};
  EXPECT_TRUE(slot_info_text(info).starts_with("kind quick\n"));
}

TEST(SlotInfoText, DisplayNamesAndTheClock) {
  EXPECT_EQ(slot_display_name(AutoSlot{}), "Autosave");
  EXPECT_EQ(slot_display_name(QuickSlot{}), "Quicksave");
  EXPECT_EQ(slot_display_name(ManualSlot{7}), "Save 7");
  EXPECT_EQ(slot_display_name(ManualSlot{12345}), "Save 12345");

  using std::chrono::system_clock;
  EXPECT_EQ(unix_seconds(system_clock::time_point{}), 0u);
  // Part seconds are cut off, not rounded: 1999 ms is 1.
  EXPECT_EQ(unix_seconds(system_clock::time_point{} + std::chrono::milliseconds(1999)), 1u);
  // Before 1970.
  EXPECT_EQ(unix_seconds(system_clock::time_point{} - std::chrono::hours(24)), 0u);
  // The cast truncates toward zero, so -300 ms is already 0 before the check for negative counts,
  // which the 24 hours above do reach.
  EXPECT_EQ(unix_seconds(system_clock::time_point{} - std::chrono::milliseconds(300)), 0u);
  EXPECT_GT(current_unix_seconds(), 1'600'000'000u);
}

}  // namespace
}  // namespace kzr::dizaviriz
