/*
 * Checks the helpers on small inputs with literal expected results. Two local functions serve the
 * lambda tests: one builds a lambda object, the other looks up a single index in the map that
 * first_lambda_values returns. Results that point into a tree are compared by address where the
 * node itself matters, and by value where the tree holds a copy.
 */
#include "ziz/game/state/utilities.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ziz/base/json.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

TEST(CanonicalFloat, WidenedSingleFloatsTakeTheirShortDigits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // None of these changes: 2.0 and -3.0 have no fraction, 0.5 is exact with the same short digits,
  // and the double 0.1 is not the widening of a float.
  for (double x : {2.0, 0.5, 1e300, -3.0, 0.1, std::numeric_limits<double>::infinity()})
    EXPECT_EQ(canonical_float(x), x) << x;
  EXPECT_TRUE(std::isnan(canonical_float(nan)));
  EXPECT_EQ(canonical_float(static_cast<double>(0.1f)), 0.1);
  EXPECT_EQ(canonical_float(static_cast<double>(-2.7f)), -2.7);
  // Not exact in 32 bits: unchanged.
  EXPECT_EQ(canonical_float(0.1000000001), 0.1000000001);
}

TEST(TraceText, PathsAreHiddenAndTheRestEscaped) {
  EXPECT_EQ(trace_text("C:", 10), "<path-like text>");
  EXPECT_EQ(trace_text("a/b", 10), "<path-like text>");
  EXPECT_EQ(trace_text("a\\b", 10), "<path-like text>");
  EXPECT_EQ(trace_text("Megaton123", 3), "Meg");
  EXPECT_EQ(trace_text("\xC3\xA9", 8), "\\u{e9}");
  // Six characters in, ten out; each escape here is a backslash and one more character.
  EXPECT_EQ(trace_text("a\tb\n\"'", 10), "a\\tb\\n\\\"\\'");
  EXPECT_EQ(trace_text("\x01\x7F", 10), "\\u{1}\\u{7f}");
}

TEST(NormalizeEventName, EquipEventsTakeTheirActorNames) {
  EXPECT_EQ(normalize_event_name("OnEquip"), "onactorequip");
  EXPECT_EQ(normalize_event_name("ONEQUIP"), "onactorequip");
  EXPECT_EQ(normalize_event_name("OnActorEquip"), "onactorequip");
  EXPECT_EQ(normalize_event_name("OnUnequip"), "onactorunequip");
  EXPECT_EQ(normalize_event_name("ShowOff:OnAdd"), "showoff:onadd");
}

// deeper(64) calls itself down to 0, and only the innermost call asks for the position. `level -
// n` is 0, so the address comes back unchanged.
[[gnu::noinline]] std::uintptr_t deeper(int n) {
  volatile int level = n;
  const std::uintptr_t inner = n == 0 ? stack_position() : deeper(n - 1);
  // Reading `level` after the call keeps it from being a tail call: each
  // level keeps its frame while the next one runs.
  return inner + static_cast<std::uintptr_t>(level - n);
}

TEST(StackPosition, DeeperFramesLieFurtherDown) {
  const std::uintptr_t here = stack_position();
  // The threshold below is 64 frames of two pointers, 1024 bytes with 8-byte pointers. The smaller
  // address is taken from the larger, so the check holds whichever way the stack grows.
  const std::uintptr_t there = deeper(64);
  // Every frame holds at least a return address and a saved frame pointer.
  EXPECT_GT(here > there ? here - there : there - here, 64u * 2 * sizeof(void*));
}

TEST(CallArgValue, EachKindOfArgument) {
  snap::GameData data;
  // Only one id has a name, so 0x14 shows the bare form and 0x1234 the form with the name behind
  // it.
  data.editor_ids = {{0x1234, "DocMitchell"}};
  using script::CallArg;
  auto value = [&](CallArg::Number n) { return call_arg_value(data, CallArg{n}); };
  EXPECT_EQ(value({true, 0x14, 0}), JsonValue("0x00000014"));
  EXPECT_EQ(value({true, 0x1234, 0}), JsonValue("0x00001234 (DocMitchell)"));
  EXPECT_EQ(value({false, 0, 2.5}), JsonValue(2.5));
  EXPECT_EQ(value({false, 0, std::numeric_limits<double>::infinity()}), JsonValue(nullptr));
  EXPECT_EQ(call_arg_value(data, CallArg{CallArg::Code{16}}),
            JsonValue(JsonObject{{"enum", JsonValue(std::uint64_t{16})}}));
  EXPECT_EQ(call_arg_value(data, CallArg{CallArg::Axis{'Z'}}), JsonValue("Z"));
  EXPECT_EQ(call_arg_value(data, CallArg{CallArg::Text{"hi"}}), JsonValue("hi"));
  EXPECT_EQ(call_arg_value(data, CallArg{CallArg::List{{script::Value::num(1), script::Value::num(NAN)}}}),
            JsonValue(JsonArray{JsonValue(1.0), JsonValue(nullptr)}));
  EXPECT_EQ(call_arg_value(data, CallArg{CallArg::Int32{-7}}), JsonValue(std::int64_t{-7}));
  EXPECT_EQ(call_arg_value(data, CallArg{CallArg::Int32{7}}), JsonValue(std::uint64_t{7}));
}

JsonValue lambda(std::optional<JsonValue> index, JsonArray body = {}) {
  JsonObject o{{"x", JsonValue("lambda")}, {"params", JsonValue(JsonArray{})}, {"body", JsonValue(std::move(body))}};
  // The index goes in last, after the body, and is left out altogether for nullopt.
  if (index) o.push_back({"index", *index});
  return o;
}

// The first lambda of an index in the tree, or none.
const JsonValue* first_lambda(const JsonValue& tree, std::uint64_t index) {
  // The map dies with this call, but the pointer leads into `tree`, so the caller must keep `tree`
  // alive.
  const auto first = first_lambda_values(tree);
  const auto it = first.find(index);
  return it == first.end() ? nullptr : it->second;
}

TEST(FirstLambdaValues, DepthFirstEachNodeBeforeItsChildren) {
  const JsonValue inner = lambda(JsonValue(std::uint64_t{5}));
  const JsonValue outer = lambda(JsonValue(std::uint64_t{4}), JsonArray{inner});
  const JsonValue unindexed = lambda(std::nullopt);
  const JsonValue tree = JsonObject{{"top", JsonValue(JsonArray{outer, unindexed})}};
  // Index 4 for the outer lambda, 5 for the one in its body and 0 for the one without an index.
  EXPECT_EQ(first_lambda_values(tree).size(), 3u);
  // By address: the result is the tree's own node, not a copy.
  EXPECT_EQ(first_lambda(tree, 4), &tree.get_if<JsonObject>()->at(0).value.get_if<JsonArray>()->at(0));
  const JsonValue* five = first_lambda(tree, 5);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(*five, inner);
  // Without an index a lambda counts as index 0.
  const JsonValue* zero = first_lambda(tree, 0);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(*zero, unindexed);
  EXPECT_EQ(first_lambda(tree, 6), nullptr);
  // -1 is stored signed, which is no proper index, so it counts as 0. The root itself can be the
  // match.
  const JsonValue negative = lambda(JsonValue(std::int64_t{-1}));
  EXPECT_EQ(first_lambda(negative, 0), &negative);
  // The outer lambda matches first: the inner one with the same index is not reached.
  const JsonValue same = lambda(JsonValue(std::uint64_t{1}), JsonArray{lambda(JsonValue(std::uint64_t{1}))});
  EXPECT_EQ(first_lambda(same, 1), &same);
}

TEST(EnumNamesToNumbers, FollowsTheTypeThroughRecordsAndArrays) {
  esm::Schema schema;
  esm::Enum kinds{esm::Prim::U8, {{0, "None"}, {3, "Rifle"}}};
  schema.typedefs.emplace("WeaponKind", esm::TypeDef(kinds));
  esm::Struct rec;
  rec.fields.push_back(esm::FieldDef{"kind", esm::TypeDef(esm::Named{"WeaponKind"}), false});
  rec.fields.push_back(esm::FieldDef{"all", esm::TypeDef(esm::Array{esm::TypeDef(esm::Named{"WeaponKind"}), {}, {}}),
                                     false});
  const esm::TypeDef type(rec);
  // "Pistol" is not in the enumeration and stays text, 3 is a number already, and "other" has no
  // field in the struct, so its "Rifle" is kept.
  esm::Value v = esm::Value::parse(R"({"kind":"Rifle","all":["None","Pistol",3],"other":"Rifle"})");
  enum_names_to_numbers(schema, type, v);
  EXPECT_EQ(v, esm::Value::parse(R"({"kind":3,"all":[0,"Pistol",3],"other":"Rifle"})"));
}

}  // namespace
}  // namespace ziz::game
