/*
 * Checks lookup_command_sig against a table of names and expected signatures. Commands added to
 * the fixture library exercise the counting rules one at a time, and two helpers build the
 * expected value for game functions and extender commands. No expected limit stands for an
 * unbounded signature.
 */
#include "ziz/script/compile/signatures.hpp"

#include <gtest/gtest.h>

#include "testing/script_print.hpp"

#include "testing/compile_fixture.hpp"
#include "ziz/base/ascii.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

// Without a limit this gives `bounded` false and `max_args` 0, which is how the lookup reports an
// open count.
CommandSig game(std::uint16_t op, std::optional<std::size_t> limit) {
  return CommandSig{limit.has_value(), limit.value_or(0), FuncId::Opcode{op}, true, op, false};
}
// The spelling is compared exactly, so the `CALL` row, which expects `Call`, also checks that the
// library's spelling is returned and not the caller's.
CommandSig extender(const char* spelling, std::optional<std::size_t> limit, bool expr_args = false) {
  return CommandSig{limit.has_value(), limit.value_or(0), FuncId::Name{spelling}, false, 0, expr_args};
}

TEST(CommandSignatures, Lookup) {
  ScriptLibrary lib = testing::script_fixture_library();
  auto add = [&](std::string name, std::vector<ParamSpec> params) {
    // The key is in lower case while the entry keeps the name as given. An entry already under
    // that key is replaced.
    lib.named_signatures.insert_or_assign(ascii_lowercase(name), NamedSignature{name, "", std::move(params), false, false});
  };
  auto p = [](std::string label, std::optional<std::string> kind = std::nullopt) {
    return ParamSpec{std::move(label), std::move(kind), "int", false};
  };
  // The kind gives 4 in spite of its capitals, and `b` adds 1, so the limit is 5. Counting by the
  // label would have given 10.
  add("UpToKind", {p("a (up to 9)", "value (UP-TO-4)"), p("b")});  // the kind wins over the name
  add("UpToName", {p("a"), p("b (up to 9)", "float")});
  // The zero adds nothing beyond the one argument for the label.
  add("UpToZero", {p("a (up to 0)")});
  // Neither label reads as a count, one for the text after the bracket and one for the minus sign,
  // so each stands for a single argument.
  add("UpToBad", {p("a (up to 3) x"), p("b (up to -1)")});
  add("Dots", {p("a"), p("..")});  // two dots are no tail
  add("Tail", {p("a"), p("...rest")});
  add("FormatName", {p("FormatString")});
  // Neither parameter mentions a format, so only the list of format commands can make this one
  // unbounded.
  add("SetBipedModelPathEx", {p("path"), p("form")});
  // With a 64-bit size the first parameter alone reaches SIZE_MAX. Adding `b` must leave it there
  // and not wrap to 0.
  add("Huge", {p("a (up to 18446744073709551615)"), p("b")});

  const std::pair<const char*, std::optional<CommandSig>> cases[] = {
      {"GetActorValue", game(testing::OP_GET_ACTOR_VALUE, 1)},
      {"getdistance", game(testing::OP_GET_DISTANCE, 3)},  // 2 named parameters, 3 encodings
      {"GetDistance", game(testing::OP_GET_DISTANCE, 3)},  // a game function before the extender command
      {"SetScale", game(testing::OP_SET_SCALE, 1)},
      {"MessageBox", game(testing::OP_MESSAGE_BOX, std::nullopt)},
      {"Disable", game(testing::OP_DISABLE, 0)},
      {"NoEntry", std::nullopt},  // named, no definition
      {"Nothing", std::nullopt},
      {"CALL", extender("Call", 16, true)},
      {"AddAll", extender("AddAll", 4)},
      {"Ar_Map", extender("Ar_Map", 20, true)},
      {"NoNames", extender("NoNames", 0)},
      {"setnameex", extender("SetNameEx", std::nullopt)},
      {"SetBipedModelPathEx", extender("SetBipedModelPathEx", std::nullopt)},
      {"UpToKind", extender("UpToKind", 5)},
      {"UpToName", extender("UpToName", 10)},
      {"UpToZero", extender("UpToZero", 1)},
      {"UpToBad", extender("UpToBad", 2)},
      {"Dots", extender("Dots", 2)},
      {"Tail", extender("Tail", std::nullopt)},
      {"FormatName", extender("FormatName", std::nullopt)},
      {"Huge", extender("Huge", SIZE_MAX)},
      // An extender command with an opcode is a game function unless it is
      // withheld from classic calls; PrintC is, and its kind "format string"
      // makes it open-ended.
      {"Ar_Size", game(testing::OP_AR_SIZE, 1)},
      {"PrintC", extender("PrintC", std::nullopt)},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(lookup_command_sig(lib, name), want) << name;
}

}  // namespace
}  // namespace ziz::script
