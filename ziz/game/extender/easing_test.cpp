/*
 * Pins curve values in each mode, including the ends, the midpoint and progress beyond 1, then
 * checks name matching and the table's order.
 */
#include "ziz/game/extender/easing.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

TEST(Easing, CurvesInEachMode) {
  struct Case {
    double t;
    const char* name;
    std::int64_t mode;
    double want;
  };
  // Mode 3 takes the general halving path, so back at 0.25 is half the ease-in value at 0.5, not
  // the mode 2 formula.
  const double back_half = ((2.70158 * 0.5) * 0.5) * 0.5 + (-1.70158 * 0.5) * 0.5;
  const Case cases[] = {
      {0.5, "quad", 0, 0.25},    {0.5, "quad", 1, 0.75},     {0.25, "quad", 2, 0.125},
      {0.75, "quad", 2, 0.875},  {0, "expo", 0, 0},          {1, "expo", 0, 1},
      {0, "elastic", 2, 0},      {1, "elastic", 2, 1},       {0.5, "elastic", 2, 1 + 0.5 * std::sin(-1.125 * 1.3962634015954636)},
      {0.5, "back", 2, 0.5},     {0.25, "back", 3, 0.5 * back_half},
      {1, "bounce", 0, 1},       {0, "bounce", 0, 0},        {0.5, "cubic", 7, 0.5},
      {2, "quad", 0, 4},  // not clamped
      {1, "sine", 0, 0.9999999999999999}, {1, "back", 0, 0.9999999999999998}, {2, "circ", 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(apply_easing(c.t, c.name, c.mode), c.want) << c.name << " " << c.t << " " << c.mode;
  // EXPECT_DOUBLE_EQ tolerates a few rounding steps; this demands a true zero.
  EXPECT_EQ(apply_easing(0, "bounce", 0), 0.0);  // exactly
}

TEST(Easing, NamesIgnoreLetterCaseAndUnknownNamesGiveMinusOne) {
  EXPECT_EQ(apply_easing(0.3, "SiNE", 0), apply_easing(0.3, "sine", 0));
  // The empty name, "sin" and "elastics" fail the length check; "linear" and "quad " pass it but
  // match no entry.
  for (const char* name : {"", "sin", "linear", "elastics", "quad "}) EXPECT_EQ(apply_easing(0.3, name, 0), -1.0) << name;
  EXPECT_EQ(EASING_CURVES.size(), 10u);
  // The index forms of the easing commands count in this order.
  EXPECT_EQ(EASING_CURVES[0].name, "sine");
  EXPECT_EQ(EASING_CURVES[6].name, "expo");
  EXPECT_EQ(EASING_CURVES[9].name, "bounce");
}

}  // namespace
}  // namespace ziz::game
