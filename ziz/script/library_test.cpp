#include "ziz/script/library.hpp"

#include <gtest/gtest.h>

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

TEST(ScriptLibrary, LookupsGiveNothingOutsideTheTable) {
  ScriptLibrary lib;
  FunctionEntry e;
  e.opcode = 0x1021;
  e.param_encodings = {ParamEnc::Operand{}, ParamEnc::Enum{"ActorValue"}};
  lib.functions.emplace(0x1021, e);
  lib.script_var_names["MyQuest"][3] = "counter";

  ASSERT_NE(lib.function(0x1021), nullptr);
  EXPECT_EQ(lib.function(0x1022), nullptr);
  EXPECT_EQ(lib.param_encoding(0x1021, 1), ParamEnc(ParamEnc::Enum{"ActorValue"}));
  // Past the entry's list and for unknown opcodes there is no encoding; the
  // decoder then reads an operand.
  EXPECT_EQ(lib.param_encoding(0x1021, 2), std::nullopt);
  EXPECT_EQ(lib.param_encoding(0x1022, 0), std::nullopt);
  EXPECT_EQ(lib.script_var_name("MyQuest", 3), "counter");
  EXPECT_EQ(lib.script_var_name("myquest", 3), std::nullopt);
  EXPECT_EQ(lib.script_var_name("MyQuest", 4), std::nullopt);
}

}  // namespace
}  // namespace ziz::script
