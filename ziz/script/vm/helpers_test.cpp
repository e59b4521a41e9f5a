/*
 * Checks the shared helpers against a hand-filled ScriptLibrary and a FakeHost with a real array
 * store, along with conversions and formatting from neighbouring headers that the helpers' callers
 * meet. Each test builds its own library or host, so order between tests does not matter. Within
 * the vector test order does matter: the store is dropped near the end to show which calls need
 * it.
 */
#include "ziz/script/vm/helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/script_host_fake.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/format.hpp"
#include "ziz/script/vm/operators.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::FakeHost;

TEST(LibraryLookups, OpcodesEnumerationsAndTags) {
  ScriptLibrary lib;
  // The tables are filled with lower-case keys. opcode_by_name folds the case of the name it is
  // given, so both spellings find 0x1123, while enum_value_name compares exactly and misses
  // "Actor_Value".
  lib.opcodes_by_name["setpcenemyoffaction"] = 0x1123;
  lib.script_var_names["actor_value"] = {{16, "Health"}};
  lib.named_signatures["v3mult"] = NamedSignature{"V3Mult", "Anh", {}, false, false};
  EXPECT_EQ(opcode_by_name(lib, "SetPCEnemyOfFaction"), 0x1123);
  EXPECT_EQ(opcode_by_name(lib, "setpcenemyoffaction"), 0x1123);
  EXPECT_EQ(opcode_by_name(lib, "setpcenemy"), std::nullopt);
  EXPECT_EQ(enum_value_name(lib, "actor_value", 16), "Health");
  EXPECT_EQ(enum_value_name(lib, "Actor_Value", 16), std::nullopt);
  EXPECT_EQ(enum_value_name(lib, "actor_value", 17), std::nullopt);
  EXPECT_EQ(plugin_tag(lib, "v3mult"), "Anh");
  EXPECT_EQ(plugin_tag(lib, "v3add"), "");
  // Function 7 describes a single parameter, so position 1 has no encoding, and neither has any
  // position of the unknown function 8.
  FunctionEntry f;
  f.param_encodings = {ParamEnc::Axis{}};
  lib.functions[7] = f;
  EXPECT_EQ(lib.param_encoding(7, 0), ParamEnc{ParamEnc::Axis{}});
  EXPECT_EQ(lib.param_encoding(7, 1), std::nullopt);
  EXPECT_EQ(lib.param_encoding(8, 0), std::nullopt);
}

TEST(ValueHelpers, NumbersAndTruth) {
  EXPECT_EQ(value_to_number(ScriptValue::ref(20)), 20);
  EXPECT_EQ(value_to_number(ScriptValue::array(3)), 3);
  // A string is an error here even when it reads as a number, yet number_at below turns the same
  // kind of value into 0.
  EXPECT_EQ(value_to_number(ScriptValue::str("1")).error(), VmError::message(STRING_FOR_NUMBER));
  EXPECT_FALSE(value_truth(ScriptValue::num(-0.0)));
  // NaN counts as true because it does not equal zero; -0.0 does equal zero and is false.
  EXPECT_TRUE(value_truth(ScriptValue::num(std::nan(""))));
  EXPECT_FALSE(value_truth(ScriptValue::str("")));
  EXPECT_FALSE(value_truth(ScriptValue::ref(0)));
  const std::vector<ScriptValue> values = {ScriptValue::num(2), ScriptValue::str("x"), ScriptValue::ref(9)};
  EXPECT_EQ(number_at(values, 0), 2);
  EXPECT_EQ(number_at(values, 1), 0);
  EXPECT_EQ(number_at(values, 2), 9);
  EXPECT_EQ(number_at(values, 3), 0);
  EXPECT_EQ(strip_fraction_zeros("1.500"), "1.5");
  EXPECT_EQ(strip_fraction_zeros("2.000"), "2");
  EXPECT_EQ(strip_fraction_zeros("100"), "100");
  // 0.000123 is 1.23e-04, cut to one decimal by the second argument; the third selects the capital
  // E.
  EXPECT_EQ(format_exp(0.000123, 1, false), "1.2e-04");
  EXPECT_EQ(format_exp(1234.5, 2, true), "1.23E+03");
}

TEST(ValueHelpers, VectorsInArrays) {
  FakeHost host;
  ArrayStore& store = host.arrays_ref();
  std::uint32_t two = new_array(store, ArrayKind::List, {{0.0, ScriptValue::num(1)}, {1.0, ScriptValue::num(2)}});
  // The leading string shows that non-numbers are skipped without leaving a gap, so the
  // four-vector below begins with 4.
  std::uint32_t mixed = new_array(store, ArrayKind::List,
                                  {{0.0, ScriptValue::str("x")}, {1.0, ScriptValue::num(4)}, {2.0, ScriptValue::num(5)},
                                   {3.0, ScriptValue::num(6)}, {4.0, ScriptValue::num(7)}});
  // Besides two live arrays this holds a plain number and an array id, 99, that the store never
  // gave out. Position 4 is past the end; all three cases read as zeros.
  const std::vector<ScriptValue> values = {ScriptValue::array(two), ScriptValue::array(mixed), ScriptValue::num(1),
                                           ScriptValue::array(99)};
  EXPECT_EQ(vector3_at(host, values, 0).value(), (std::array<double, 3>{1, 2, 0}));
  EXPECT_EQ(vector4_at(host, values, 1).value(), (std::array<double, 4>{4, 5, 6, 7}));
  EXPECT_EQ(vector3_at(host, values, 2).value(), (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(vector3_at(host, values, 3).value(), (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(vector3_at(host, values, 4).value(), (std::array<double, 3>{0, 0, 0}));
  const double numbers[] = {1, 2, 3};
  ScriptValue list = list_from_numbers(host, numbers).value();
  const ArrayEntry* e = array_get(store, list.as_array()->id);
  // Stops the test here, since the checks below dereference the entry.
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind, ArrayKind::List);
  // The last key is 2, which shows that the list was numbered on creation.
  EXPECT_EQ(e->entries.back(), (ArrayElement{2.0, ScriptValue::num(3)}));
  // Without a store, a real array at position 0 fails, but the plain number at position 2 still
  // gives zeros because its kind is checked before the store is asked for.
  host.store.reset();
  EXPECT_EQ(vector3_at(host, values, 0).error(), VmError::not_built(NO_STORE));
  EXPECT_EQ(vector3_at(host, values, 2).value(), (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(list_from_numbers(host, numbers).error(), VmError::not_built(NO_STORE));
}

TEST(TextHelpers, SmallUtilities) {
  EXPECT_EQ(char_to_text(65), "A");
  // 233 lies beyond ASCII, so the result is the two-byte UTF-8 form and not the raw byte.
  EXPECT_EQ(char_to_text(233), "\u00e9");
  EXPECT_TRUE(is_placed_ref_type("PGRE"));
  EXPECT_FALSE(is_placed_ref_type("NPC_"));
  EXPECT_EQ(strip_extension("mesh.bak.nif", false), "mesh.bak");
  EXPECT_EQ(strip_extension("mesh.nif", true), "mesh.nif");
  EXPECT_EQ(strip_extension("mesh", false), "mesh");
}

}  // namespace
}  // namespace ziz::script
