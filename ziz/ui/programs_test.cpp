/*
 * Runs hand-built trait programs on small tile trees and compares the value, reads, watches and
 * stamp with expected ones. The builders lit, none and src make single steps, and Eval passes them
 * to eval_trait and keeps what it reports. Selectors are covered from both ends: parse_source
 * turns text into a TraitSource, and resolve_source turns that into a tile. Expected trait indices
 * and siblings depend on the order of the add_tile and set_trait calls before an evaluation.
 */
#include "ziz/ui/programs.hpp"

#include <gtest/gtest.h>

#include "ziz/ui/ops.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::ui {
namespace ZIZ_FILE_LOCAL {

TraitStep lit(TraitValue v, TraitOp op) { return {std::move(v), op}; }
TraitStep none(TraitOp op) { return {std::monostate{}, op}; }
TraitStep src(std::string_view source, std::string trait, TraitOp op = TraitOp::Copy) {
  return {SourceOperand{parse_source(source), std::move(trait)}, op};
}

// run clears none of the three outputs itself, so a test that counts entries takes a fresh Eval
// for each evaluation.
struct Eval {
  std::uint64_t stamp = 0;
  std::vector<TraitRead> reads;
  std::vector<Watch> watches;
  TraitValue run(const Ui& ui, TileId tile, std::vector<TraitStep> steps) {
    return eval_trait(ui, tile, steps, stamp, reads, watches);
  }
};

// Codes are positions in TraitOp: Copy is 0, Mul 3, OnlyIfNot 33 and Ref 34, so inserting an
// enumerator ahead of one of them shifts its number. Letter case is ignored.
TEST(TraitPrograms, OperatorNamesAndCodes) {
  EXPECT_EQ(operator_code("COPY"), 0);
  EXPECT_EQ(operator_code("mult"), 3);
  EXPECT_EQ(operator_code("OnlyNotIf"), 33);
  EXPECT_EQ(operator_code("ref"), 34);
  EXPECT_EQ(operator_code(""), NOT_AN_OPERATOR);
  EXPECT_EQ(operator_code("plus"), NOT_AN_OPERATOR);
}

TEST(TraitPrograms, SourceSelectors) {
  using K = TraitSource::Kind;
  // The rows pin lenient parsing: blanks around the text and around the argument go, an argument
  // to me() is dropped, and child(a)) still yields a. Text that matches no known function falls
  // back to Name and is kept whole.
  struct Case {
    const char* text;
    K kind;
    const char* arg;
  } cases[] = {
      {"me()", K::Me, ""},          {" ME(x) ", K::Me, ""},
      {"parent()", K::Parent, ""},  {"parent( Box ) ", K::ParentNamed, "Box"},
      {"child()", K::Child, ""},    {"child(a))", K::Child, "a"},
      {"sibling(b)", K::Sibling, "b"}, {"gloabls()", K::Globals, ""},
      {"io()", K::Io, ""},          {"strings()", K::Strings, ""},
      {"grandparent()", K::Grandparent, ""}, {"screen()", K::Screen, ""},
      {"HUDMainMenu", K::Name, "HUDMainMenu"},
      {"me ()", K::Name, "me ()"},  // a space before '(' is no function
      {"foo(1)", K::Name, "foo(1)"},
  };
  for (const Case& c : cases) {
    const TraitSource s = parse_source(c.text);
    EXPECT_EQ(s.kind, c.kind) << c.text;
    EXPECT_EQ(s.arg, c.arg) << c.text;
  }
}

TEST(TraitPrograms, Arithmetic) {
  Ui ui;
  const TileId t = add_tile(ui, "rect", "t", ui.screen_tile);
  using O = TraitOp;
  // Steps fold from left to right over an accumulator that starts at 0, so a lone Add of 5 gives
  // 5. Land of 12 and 10 is 1100 & 1010 in binary, which is 8; shifting 1 left by 31 reaches the
  // sign bit of a 32-bit integer.
  struct Case {
    const char* what;
    // A nested operand runs on an accumulator of its own: 3 times 4 gives 12, which the outer Add
    // puts onto 2 for 14.
    std::vector<TraitStep> steps;
    double want;
  } cases[] = {
      {"5 add", {lit(5.0, O::Add)}, 5},
      {"div by zero keeps", {lit(7.0, O::Copy), lit(0.0, O::Div)}, 7},
      {"mod by zero keeps", {lit(7.0, O::Copy), lit(-0.0, O::Mod)}, 7},
      {"mod sign of a", {lit(-7.0, O::Copy), lit(3.0, O::Mod)}, -1},
      {"neg of operand", {lit(2.0, O::Copy), lit(5.0, O::Neg)}, -5},
      {"abs", {lit(-3.0, O::Copy), none(O::Abs)}, 3},
      {"sin degrees", {lit(90.0, O::Sin)}, 1},
      {"log 0 replaced", {lit(0.0, O::Log)}, 0},
      {"round halves away", {lit(-2.5, O::Copy), none(O::Round)}, -3},
      {"min with NaN", {lit(std::string("nan"), O::Copy), lit(4.0, O::Min)}, 4},
      {"shl 32 is 0", {lit(5.0, O::Copy), lit(32.0, O::Shl)}, 0},
      {"shl negative keeps", {lit(5.0, O::Copy), lit(-1.0, O::Shl)}, 5},
      {"shl wraps to sign", {lit(1.0, O::Copy), lit(31.0, O::Shl)}, -2147483648.0},
      {"shr arithmetic", {lit(-8.0, O::Copy), lit(1.0, O::Shr)}, -4},
      {"land", {lit(12.0, O::Copy), lit(10.0, O::Land)}, 8},
      {"land text operand keeps", {lit(12.0, O::Copy), lit(std::string("10"), O::Land)}, 12},
      {"bt set", {lit(12.0, O::Copy), lit(2.0, O::Bt)}, 1},
      {"bt fraction", {lit(12.5, O::Copy), lit(2.0, O::Bt)}, 0},
      {"rand 1", {lit(1.0, O::Rand)}, 0},
      {"rand 0", {lit(0.0, O::Rand)}, 0},
      {"eq text number", {lit(std::string("1.0"), O::Copy), lit(1.0, O::Eq)}, 1},
      {"lt NaN", {lit(std::string("nan"), O::Copy), lit(1.0, O::Lt)}, 0},
      {"and", {lit(1.0, O::Copy), lit(std::string("x"), O::And)}, 1},
      {"not", {lit(std::string(""), O::Not)}, 1},
      {"onlyif false", {lit(9.0, O::Copy), lit(0.0, O::OnlyIf)}, 0},
      {"onlyifnot false", {lit(9.0, O::Copy), lit(0.0, O::OnlyIfNot)}, 9},
      {"nested", {lit(2.0, O::Copy), {NestedOperand{{lit(3.0, O::Copy), lit(4.0, O::Mul)}}, O::Add}}, 14},
      {"empty", {}, 0},
  };
  for (Case& c : cases) {
    Eval e;
    EXPECT_EQ(value_to_number(e.run(ui, t, std::move(c.steps))), c.want) << c.what;
  }
  Eval e;
  // The table compares numbers only, so this case checks the kind as well: Land on a text
  // accumulator must leave the string itself.
  const TraitValue kept = e.run(ui, t, {lit(std::string("abc"), O::Copy), lit(1.0, O::Land)});
  EXPECT_EQ(std::get<std::string>(kept), "abc");
}

TEST(TraitPrograms, RandDependsOnSlotAndStepOnly) {
  Ui ui;
  const TileId t = add_tile(ui, "rect", "t", ui.screen_tile);
  // The second draw replaces the first, so the result belongs to step index 1.
  const std::vector<TraitStep> steps{lit(1000.0, TraitOp::Rand), lit(1000.0, TraitOp::Rand)};
  Eval a, b;
  const double x = value_to_number(a.run(ui, t, steps));
  EXPECT_EQ(x, value_to_number(b.run(ui, t, steps)));
  // Recomputes the draw by hand from step index 1 and the slot. The shift keeps the upper 31 bits,
  // and the remainder brings them into 0 to 999.
  const std::uint64_t r = ((1 * 0xC2B2AE3D27D4EB4Full) ^ (t.slot * 0x9E3779B97F4A7C15ull)) >> 33;
  EXPECT_EQ(x, double(r % 1000));
}

TEST(TraitPrograms, SourcesRecordReadsAndWatches) {
  Ui ui;
  const TileId box = add_tile(ui, "rect", "box", ui.screen_tile);
  const TileId a = add_tile(ui, "text", "a", box);
  const TileId b = add_tile(ui, "text", "b", box);
  set_trait(ui, box, "width", 40.0);
  set_trait(ui, a, "item_2", std::string("two"));

  Eval e;
  EXPECT_EQ(value_to_number(e.run(ui, b, {src("parent()", "width")})), 40);
  ASSERT_EQ(e.reads.size(), 1u);
  EXPECT_EQ(e.reads[0], (TraitRead{box, 0}));
  // The stamp comes from the trait that was read, not from the tile that ran the program.
  EXPECT_EQ(e.stamp, tile_or_empty(ui, box).traits[0].changed_at);

  // A name ending in '_' takes the accumulator's number.
  Eval s;
  // sibling() without a name is the tile just before b, which is a. The accumulator 2.7
  // contributes 2, so the trait looked up is item_2.
  EXPECT_EQ(std::get<std::string>(s.run(ui, b, {lit(2.7, TraitOp::Copy), src("sibling()", "item_")})), "two");

  Eval missing;
  // An absent trait reads as 0 rather than failing, and the watch puts the absence itself on
  // record as a dependency.
  EXPECT_EQ(value_to_number(missing.run(ui, a, {src("me()", "nosuch")})), 0);
  ASSERT_EQ(missing.watches.size(), 1u);
  EXPECT_EQ(missing.watches[0].kind, Watch::Kind::TraitMissing);
  EXPECT_EQ(missing.watches[0].stamp, tile_or_empty(ui, a).trait_set_version);

  Eval count;
  // No tile here sets ChildCount; the number comes from box's child list, a and b, and so does the
  // stamp.
  EXPECT_EQ(value_to_number(count.run(ui, a, {src("parent()", "ChildCount")})), 2);
  ASSERT_EQ(count.watches.size(), 1u);
  EXPECT_EQ(count.watches[0].kind, Watch::Kind::ChildCountOf);
  EXPECT_EQ(count.stamp, tile_or_empty(ui, box).children_stamp);
}

TEST(TraitPrograms, ResolvingSources) {
  Ui ui;
  const TileId menu = add_tile(ui, "menu", "StatsMenu", std::nullopt);
  // add_tile does not enter a parentless tile in ui.roots, so it is done here by hand.
  ui.roots.push_back(menu);
  const TileId box = add_tile(ui, "rect", "box", menu);
  const TileId first = add_tile(ui, "text", "x", box);
  const TileId second = add_tile(ui, "text", "x", box);
  std::vector<Watch> w;
  using K = TraitSource::Kind;
  EXPECT_EQ(resolve_source(ui, first, {K::Sibling, ""}, w), std::nullopt);
  EXPECT_EQ(resolve_source(ui, second, {K::Sibling, ""}, w), first);
  EXPECT_EQ(resolve_source(ui, first, {K::Sibling, "X"}, w), second);  // never itself
  EXPECT_EQ(resolve_source(ui, first, {K::Sibling, "nosuch"}, w), std::nullopt);
  EXPECT_EQ(resolve_source(ui, first, {K::ParentNamed, "STATSMENU"}, w), menu);
  EXPECT_EQ(resolve_source(ui, first, {K::Grandparent, ""}, w), menu);
  EXPECT_EQ(resolve_source(ui, first, {K::Io, ""}, w), menu);
  EXPECT_EQ(resolve_source(ui, first, parse_source("box"), w), box);
  EXPECT_EQ(resolve_source(ui, first, parse_source("globals()"), w), ui.globals_tile);
  EXPECT_EQ(resolve_source(ui, box, parse_source("screen()"), w), ui.screen_tile);
  // A bare function name without a tile of that name is the function.
  EXPECT_EQ(resolve_source(ui, first, parse_source("parent"), w), box);
  EXPECT_EQ(resolve_source(ui, first, parse_source("strings()"), w), ui.strings_tile);
  EXPECT_EQ(resolve_source(ui, first, parse_source("nothing"), w), std::nullopt);
  // Sibling of a root looks among the roots.
  EXPECT_EQ(resolve_source(ui, menu, {K::Sibling, "globals()"}, w), ui.globals_tile);
  EXPECT_EQ(resolve_source(ui, menu, {K::Sibling, "statsmenu"}, w), std::nullopt);
  // A root gets no preceding sibling, although the three base tiles come before it in ui.roots.
  EXPECT_EQ(resolve_source(ui, menu, {K::Sibling, ""}, w), std::nullopt);

  std::vector<Watch> named;
  // A name found nowhere leaves two watches, first for the menu and then for the roots. name_hash
  // lowers ASCII letters, which is why NOTHING hashes like nothing.
  resolve_source(ui, first, parse_source("nothing"), named);
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(named[0].kind, Watch::Kind::MenuName);
  EXPECT_EQ(named[0].tile, menu);
  EXPECT_EQ(named[1].kind, Watch::Kind::RootName);
  EXPECT_EQ(named[1].hash, name_hash("NOTHING"));
}

}  // namespace
}  // namespace ziz::ui
