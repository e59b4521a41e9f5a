/*
 * Checks the display text of every error kind and which kinds a lenient run may go on from.
 */
#include "ziz/script/vm/error.hpp"

#include <gtest/gtest.h>


namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

TEST(VmError, DisplayTexts) {
  struct Case {
    VmError error;
    const char* text;
  };
  // Opcodes are given in decimal and shown in hex, padded to four digits: 26 is 0x001A and 1000 is
  // 0x03E8.
  const Case cases[] = {
      {VmError::step_budget(100000), "step budget of 100000 statements exceeded"},
      {VmError::opcode_not_in_table(26), "opcode 0x001A is not in the function table"},
      {VmError::opcode_not_in_table(4096), "opcode 0x1000 is not in the function table"},
      {VmError::opcode_not_in_table(1000), "opcode 0x03E8 is not in the function table"},
      {VmError::undecodable("statement"), "undecodable statement"},
      {VmError::malformed("empty"), "malformed expression: empty"},
      {VmError::host("abc"), "abc"},
      {VmError::message("abc"), "abc"},
      {VmError::command("abc"), "abc"},
      {VmError::not_built("slices and pairs of numbers"), "not built yet: slices and pairs of numbers"},
      {VmError::no_element("3"), "no element at key 3"},
      {VmError::no_reference("GetPos"), "GetPos called on no reference"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.text);
}

// The tags 0 to 9 are the kinds in enum order, and 3 to 7 run from MalformedExpression to
// NoElementAtKey. A kind added in front of or inside that range moves these bounds.
TEST(VmError, OnlyTheMiddleKindsAreRecoverable) {
  for (std::uint16_t tag = 0; tag <= 9; ++tag) {
    VmError e{static_cast<VmErrorKind>(tag), 0, "x"};
    EXPECT_EQ(e.recoverable(), tag >= 3 && tag <= 7) << tag;
  }
}

}  // namespace
}  // namespace ziz::script
