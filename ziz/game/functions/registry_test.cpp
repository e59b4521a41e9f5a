/*
 * Checks the table of built-in functions, the lookup index made from it and the opcode catalogue
 * that repeats its names. The table tests read the records directly, while the lookup tests go
 * through the process-wide index, which needs the registry services installed before its first
 * use. The join of records with handlers is run a second time with slots of the test's own, so
 * that made-up tables with deliberate faults can be tried without touching that index. The last
 * test clears the services, which it can do because a death test runs its statement in a child
 * process.
 */
#include "ziz/game/functions/registry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <string>

#include "ziz/base/ascii.hpp"
#include "ziz/game/functions/binding_join.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/functions/opcodes.hpp"
#include "ziz/game/functions/registry_services.hpp"
#include "ziz/game/functions/vanilla_functions.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

// The table's record of an opcode, as transcribed.
std::string_view record_name(std::uint16_t opcode) {
  // An opcode without a record gives an empty name, so a comparison with the expected name fails
  // instead of reading past the table.
  const auto it = std::ranges::find(VANILLA_FUNCTIONS, opcode, &VanillaFunction::opcode);
  return it == VANILLA_FUNCTIONS.end() ? std::string_view{} : it->name;
}

// The faults of the registry's join over any records and families, each
// opcode placed in a list of its own.
std::vector<BindingFault> binding_faults_of(std::span<const VanillaFunction> records,
                                            std::span<const FunctionFamily> families) {
  // One slot per record is reserved up front: growth past that would reallocate the vector and
  // leave the join with dangling pointers to slots it was handed before.
  std::vector<std::pair<std::uint16_t, FunctionSlot>> slots;
  slots.reserve(records.size());  // the places handed out stay put
  return join_bindings(records, families, [&](std::uint16_t opcode, bool create) -> FunctionSlot* {
    // A known opcode gets its earlier slot back, which is how a second binding meets the handler
    // of the first.
    for (auto& [op, s] : slots)
      if (op == opcode) return &s;
    // Without create, an unlisted opcode gets null rather than a slot, so a binding cannot bring
    // its own record into being.
    if (!create) return nullptr;
    return &slots.emplace_back(opcode, FunctionSlot{}).second;
  });
}

TEST(VanillaFunctions, CountsRangesAndUniqueness) {
  ASSERT_EQ(VANILLA_FUNCTIONS.size(), 480u);
  std::size_t natives = 0, no_ops = 0;
  std::set<std::uint16_t> opcodes;
  std::set<std::string> names;
  std::vector<std::string_view> console;
  for (const VanillaFunction& f : VANILLA_FUNCTIONS) {
    natives += f.kind == ImplKind::Native;
    no_ops += f.kind == ImplKind::NoOp;
    // insert reports false for a value already in the set, so a repeated opcode fails here under
    // the name of its second record.
    EXPECT_TRUE(opcodes.insert(f.opcode).second) << f.name;
    EXPECT_TRUE(names.insert(ascii_lowercase(f.name)).second) << f.name;
    EXPECT_TRUE((f.opcode >= 0x1001 && f.opcode <= 0x127F) || f.opcode >= 0xF000) << f.name;
    if (f.opcode >= 0xF000) console.push_back(f.name);
    // The reason is empty exactly for the native records; one that is not carried out has to say
    // why.
    EXPECT_EQ(f.kind == ImplKind::Native, f.reason.empty()) << f.name;
  }
  EXPECT_EQ(natives, 473u);
  EXPECT_EQ(no_ops, 7u);
  // Compared in table order. These four lie outside the index's dense window and are found by the
  // scan of its short list.
  EXPECT_EQ(console, (std::vector<std::string_view>{"SetCameraFOV", "SetUFOCamSpeedMult", "ToggleFlyCam", "ToggleMenus"}));
}

TEST(VanillaFunctions, LookupByOpcode) {
  EXPECT_EQ(record_name(0x100C), "GetSecondsPassed");
  EXPECT_EQ(vanilla_function_by_opcode(0x100C)->kind, ImplKind::Native);
  // Two ways to find nothing: 0x1000, 0x1011 and 0x1280 fall inside the window (0x1000 to 0x12FF)
  // on slots without a record, while the other three fall outside it and match no entry of the
  // list.
  for (std::uint16_t absent : {0x1000, 0x1011, 0x1280, 0xF000, 0xFFFF, 0x0000})
    EXPECT_EQ(vanilla_function_by_opcode(absent), nullptr) << absent;
  EXPECT_EQ(record_name(0xF02B), "SetCameraFOV");
  EXPECT_NE(vanilla_function_by_opcode(0xF054), nullptr);

  const std::vector<std::pair<std::uint16_t, std::string_view>> no_ops{
      {0x1028, "GetVampire"},         {0x1066, "IsTorchOut"},       {0x115D, "SetSceneIsComplex"},
      {0x1163, "PreloadMagicEffect"}, {0x1189, "PurgeCellBuffers"}, {0x11B4, "GetDialogueEmotionValue"},
      {0x11FB, "SetRumble"}};
  for (const auto& [opcode, name] : no_ops) {
    const FunctionImpl* impl = vanilla_function_by_opcode(opcode);
    ASSERT_NE(impl, nullptr) << name;
    EXPECT_EQ(impl->kind, ImplKind::NoOp) << name;
    EXPECT_FALSE(impl->reason.empty());
    EXPECT_EQ(record_name(opcode), name);
  }
  EXPECT_EQ(vanilla_function_by_opcode(0x11FB)->reason, "controller rumble: no controller rumble on the PC version");
}

TEST(FunctionFamilies, EveryHandlerIsBoundToOneNativeRecord) {
  EXPECT_EQ(binding_faults_of(VANILLA_FUNCTIONS, function_families()), std::vector<BindingFault>{});
  for (FunctionFamily family : function_families())
    for (const FunctionBinding& b : family) {
      ASSERT_NE(b.handler, nullptr) << b.opcode;
      const FunctionImpl* impl = vanilla_function_by_opcode(b.opcode);
      ASSERT_NE(impl, nullptr) << b.opcode;
      EXPECT_EQ(impl->handler, b.handler) << b.opcode;
    }
  // and every native record of the catalogue has its handler.
  std::vector<std::uint16_t> unbound;
  // The join reports no fault for a native record left without a handler, as the sound case of the
  // next test shows, so this direction needs a pass of its own. Collecting the opcodes makes a
  // failure list them together.
  for (const VanillaFunction& r : VANILLA_FUNCTIONS)
    if (const FunctionImpl* impl = vanilla_function_by_opcode(r.opcode);
        r.kind == ImplKind::Native && impl != nullptr && impl->handler == nullptr)
      unbound.push_back(r.opcode);
  EXPECT_EQ(unbound, std::vector<std::uint16_t>{});
}

// Two handlers to bind, told apart by address; the join test calls neither.
CallResult first(Game&, const ScriptCall&, CallArgs) { return CallValue::num(1); }
CallResult second(Game&, const ScriptCall&, CallArgs) { return CallValue::num(2); }

TEST(FunctionFamilies, JoiningFindsEveryKindOfFault) {
  constexpr VanillaFunction records[] = {native("A", 0x1001), no_op("B", 0x1002, "why"), native("C", 0x1003)};
  constexpr FunctionBinding one[] = {{0x1001, first}, {0x1002, first}};
  constexpr FunctionBinding two[] = {{0x1001, second}, {0x1004, second}, {0x1003, second}};
  const FunctionFamily families[] = {one, two};
  using K = BindingFault::Kind;
  // Faults come in the order of the bindings: 0x1002 is a no-op, 0x1001 already has its handler
  // from the first family, and 0x1004 has no record. 0x1003 joins without a fault.
  EXPECT_EQ(binding_faults_of(records, families),
            (std::vector<BindingFault>{{K::NotNative, 0x1002}, {K::TwoHandlers, 0x1001}, {K::NoRecord, 0x1004}}));
  // Keeps just the binding of 0x1003, so 0x1001 stays unbound and the join still finds nothing
  // wrong.
  const FunctionFamily sound[] = {std::span<const FunctionBinding>(two).last(1)};
  EXPECT_TRUE(binding_faults_of(records, sound).empty());
}

TEST(OpcodeCatalogue, TakesTheRegistrysNames) {
  EXPECT_EQ(opcode_by_name("getsecondspassed"), 0x100C);
  EXPECT_EQ(opcode_by_name("SETCAMERAFOV"), 0xF02B);
  EXPECT_EQ(names_by_opcode(0x1028), std::vector<std::string>{"GetVampire"});
  // The game's own functions come first, the extender modules' after them.
  ASSERT_GT(system_command_opcodes().size(), VANILLA_FUNCTIONS.size());
  // With 480 records this is entry 479, the last place before the extender modules' commands.
  EXPECT_EQ(system_command_opcodes()[VANILLA_FUNCTIONS.size() - 1].name, VANILLA_FUNCTIONS.back().name);
}

// A program linked without the installer stops at its first use, rather
// than running with an index and a catalogue that lack the actors' handlers
// and the extender's commands.
TEST(RegistryServicesDeathTest, AProgramWithNoneInstalledAborts) {
  // The services given are all null pointers, so registry_services prints its message and aborts;
  // the text is matched against part of what the child wrote to stderr.
  EXPECT_DEATH(
      {
        install_registry_services({});
        (void)registry_services();
      },
      "no services of the actors and the extender installed");
}

}  // namespace
}  // namespace ziz::game
