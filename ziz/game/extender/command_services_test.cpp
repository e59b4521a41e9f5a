// The lookups other command modules share: position texts, references still
// there to be targeted, and the name of a command code.

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/extender/command_services.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/library.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;

constexpr FormId LIGHT = 0x7F10;

testing::DataParts position_parts() {
  testing::DataParts p;
  p.set_type(sample::INTERIOR, "CELL");
  p.set_type(sample::WORLDSPACE, "WRLD");
  p.set_type(LIGHT, "LIGH");
  return p;
}

TEST(PositionTexts, IdsNumbersAndWhiteSpace) {
  testing::DataGame g{position_parts()};
  struct Case {
    std::string_view text;
    std::optional<PositionText> want;
  };
  const Case cases[] = {
      {"2002 10.7 -3.9 0", PositionText{sample::INTERIOR, {10, -3, 0}}},
      {"+3000 1 2 3 and more words", PositionText{sample::WORLDSPACE, {1, 2, 3}}},
      {"  3000\t1e3\n+2.5 -0.5  ", PositionText{sample::WORLDSPACE, {1000, 2, -0}}},
      // An ideographic space and a no-break space separate words too.
      {"2002\u30001\u00a02 3", PositionText{sample::INTERIOR, {1, 2, 3}}},
      {"0x2002 1 2 3", PositionText{sample::INTERIOR, {1, 2, 3}}},
      {"+0X3000 1 2 3", PositionText{sample::WORLDSPACE, {1, 2, 3}}},
      {"0x 1 2 3", std::nullopt},
      {"0x0x2002 1 2 3", std::nullopt},
      {"0x+2002 1 2 3", std::nullopt},
      {"-2002 1 2 3", std::nullopt},
      {"+ 1 2 3", std::nullopt},
      {"100002002 1 2 3", std::nullopt},  // more than 32 bits
      {"2002 1 2", std::nullopt},
      {"2002 1 2 z", std::nullopt},
      {"2002 1 2 inf", std::nullopt},
      {"2002 1e-400 2 -1e-999", PositionText{sample::INTERIOR, {0, 2, -0}}},  // below the scale: 0
      {"2002 1e400 2 3", std::nullopt},
      {"2002 0x10 2 3", std::nullopt},
      {"7F10 1 2 3", std::nullopt},  // a light is no place
      {"7F11 1 2 3", std::nullopt},  // no form at all
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_pos_text(g.game, c.text), c.want) << c.text;
}

TEST(TargetableRefs, DeletedDisabledAndUnknown) {
  testing::DataGame g{testing::DataParts{}};
  sim::World& w = g.game.sim;
  EXPECT_TRUE(ref_kind_or_live(w, sample::ROCK_REF));
  (*sim::ref_mut(w, sample::ROCK_REF))->enabled = false;
  EXPECT_FALSE(ref_kind_or_live(w, sample::ROCK_REF));
  (*sim::ref_mut(w, sample::SAFE_REF))->deleted = true;
  EXPECT_FALSE(ref_kind_or_live(w, sample::SAFE_REF));
  EXPECT_TRUE(ref_kind_or_live(w, 0x7FFFF0));  // the world cannot tell: counts as there
}

TEST(CommandNames, LibrarySpellingElseTheLastLongest) {
  script::ScriptLibrary lib;
  lib.opcodes_by_name.insert_or_assign("getav", std::uint16_t{0x1000});
  lib.opcodes_by_name.insert_or_assign("nofunction", std::uint16_t{0x1001});
  lib.functions[0x1000].name = "GetActorValue";
  struct Case {
    std::vector<std::string> names;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {{"abc", "abcdefg", "ABCDEFG"}, "ABCDEFG"},
      {{"abcdefg", "abc"}, "abcdefg"},
      {{"LongerName", "GetAV"}, "GetActorValue"},
      {{"NoFunction", "x"}, "NoFunction"},  // numbered, but the table has no entry
      {{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(command_name_from(lib, c.names), c.want) << c.names.size();
}

}  // namespace
}  // namespace ziz::game
