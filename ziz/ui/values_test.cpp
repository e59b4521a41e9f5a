/*
 * Tables of trait values paired with the results wanted when a value is read as a number, a truth
 * value or text, or compared with another. A row builds its TraitValue from a double, a string or
 * an Entity, and the loop below the table runs the function under test on it.
 */
#include "ziz/ui/values.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>


namespace ziz::ui {
namespace ZIZ_FILE_LOCAL {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Text has to be a number as a whole: "12abc" gives 0, not 12. A name that is not known, such as
// "nosuch", gives 0 as well.
TEST(TraitValues, ReadAsNumbers) {
  struct Case {
    TraitValue v;
    double want;
  } cases[] = {
      {2.5, 2.5},
      {std::string(" \t 12.5e1\xC2\xA0"), 125},  // no-break space trimmed too
      {std::string("+3"), 3},
      {std::string("abc"), 0},
      {std::string("12abc"), 0},
      {std::string("-INF"), -INFINITY},
      {Entity{"hudmainmenu"}, 1004},
      {Entity{"hudalt"}, 2},
      {Entity{"nosuch"}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(value_to_number(c.v), c.want) << value_to_text(c.v);
  // Kept out of the table because NaN compares unequal to itself, so EXPECT_EQ could not pass.
  EXPECT_TRUE(std::isnan(value_to_number(std::string("nan"))));
}

// NaN is true because it is not 0. Text that reads as a number follows that number, so " 0.0 " is
// false, while a plain word such as "x" is true for not being blank.
TEST(TraitValues, Truth) {
  struct Case {
    TraitValue v;
    bool want;
  } cases[] = {
      {0.0, false}, {NaN, true}, {-1.0, true},
      {std::string(" 0.0 "), false}, {std::string("2"), true},
      {std::string("&true;"), true}, {std::string("&false;"), false},
      {std::string("&unknown;"), false},  // an entity reference that is not built in
      {std::string("  "), false}, {std::string("x"), true},
      {Entity{"true"}, true}, {Entity{"console"}, false}, {Entity{"unknown"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(value_is_true(c.v), c.want) << value_to_text(c.v);
}

// Two numeric texts compare by value, so "1.0" equals "1". Other text keeps its case, except in
// the entity form, where "&Foo;" equals "&foo" even without the semicolon.
TEST(TraitValues, Equality) {
  struct Case {
    TraitValue a, b;
    bool want;
  } cases[] = {
      {std::string("&TRUE;"), Entity{"true"}, true},
      {std::string("1.0"), std::string("1"), true},
      {std::string("a"), std::string("A"), false},
      {std::string("&Foo;"), std::string("&foo"), true},
      {1.0, std::string(" 1 "), true},
      {1.0, Entity{"true"}, true},
      {NaN, NaN, false},
      {std::string("1"), Entity{"true"}, true},
      {std::string("2"), Entity{"nosuch"}, false},
      {Entity{"a"}, Entity{"a"}, true},
      {Entity{"a"}, Entity{"b"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(values_equal(c.a, c.b), c.want) << value_to_text(c.a) << " vs " << value_to_text(c.b);
    EXPECT_EQ(values_equal(c.b, c.a), c.want) << "symmetric";
  }
}

TEST(TraitValues, AsText) {
  struct Case {
    TraitValue v;
    const char* want;
  } cases[] = {
      {3.0, "3"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.33333334"},
      {1e15, "1000000000000000"},
      {1.5e20, "150000000000000000000"},
      {NaN, "NaN"},
      {INFINITY, "inf"},
      {std::string("as is"), "as is"},
      {Entity{"hudalt"}, "&hudalt;"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_to_text(c.v), c.want);
  // Out of single-precision range: the double itself, all its digits.
  EXPECT_EQ(value_to_text(-1e300), "-1" + std::string(300, '0'));
}

}  // namespace
}  // namespace ziz::ui
