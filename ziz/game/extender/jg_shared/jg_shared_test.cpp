/*
 * Checks the exact no-reference message, then runs the sound test over a record, its clone,
 * another type, an unlisted id and 0.
 */
#include "ziz/game/extender/jg_shared/jg_shared.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

// UNLISTED gets no record, so it covers an id the data does not know.
constexpr FormId SOUND = 0x7500, STATIC = 0x7501, SOUND_CLONE = 0xFF000700, UNLISTED = 0x7502;

TEST(JgShared, NoReferenceErrorNamesTheCommand) {
  EXPECT_EQ(no_reference_error("getlocationname"), "getlocationname called on no reference");
}

TEST(JgShared, SoundFormLooksThroughClones) {
  testing::DataParts p;
  p.add_record(SOUND, "SOUN", {});
  p.add_record(STATIC, "STAT", {});
  testing::DataGame g(p);
  // The parent link alone makes the clone count as a sound.
  g.game.instance_parents[SOUND_CLONE] = SOUND;
  struct Case {
    FormId form;
    bool sound;
  };
  for (const Case& c : {Case{SOUND, true}, Case{SOUND_CLONE, true}, Case{STATIC, false}, Case{UNLISTED, false},
                        Case{0, false}})
    EXPECT_EQ(is_sound_form(g.game, c.form), c.sound) << std::hex << c.form;
}

}  // namespace
}  // namespace ziz::game
