/*
 * Checks INI parsing, the lookup of settings by key, the text form of numbers and the tweaks
 * settings. The parsing tests call `ini_setting_index` on a slot of their own, while the lookup
 * test goes through a `Game`, whose index is built by the first query. The tweaks test turns the
 * emulation on partway, so its first check must stay ahead of that line.
 */
#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/ini_settings.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

TEST(IniSettings, TheIndexReadsSectionsKeysAndValues) {
  // Two texts, to show what carries over between them: the section does not, so "again" gets an
  // empty one, but the index does, so "a" under "[general]" replaces the value read under
  // "[General]". Likewise the second "[Display]" block replaces 1024 with 800, from a last line
  // that has no line feed.
  const std::vector<std::string> texts{
      "before = first\n"
      "[General]\r\n"
      "\t fGlobalTimeMultiplier = 1.5 \r\n"
      "; comment = no\n"
      "# comment = no\n"
      "no equals sign\n"
      "a=b=c\n"
      "  [Display]]]  \n"
      "iSize W=1024\n"
      "\xc2\xa0sName=\xc2\xa0Mixed Case\xe2\x80\x83\n"  // NBSP and EM SPACE are Unicode white space
      "[\n"
      "empty=yes\n"
      "[Display]\n"
      "iSize W=800",
      "again=2\n"
      "[general]\n"
      "a=second text\n" + std::string(5000, 'x') + "=long\n",
  };
  std::optional<IniSettings> slot;
  ini_setting_index(slot, texts);
  ASSERT_TRUE(slot);
  EXPECT_EQ(*slot, (IniSettings{{"before:", "first"},
                                {"fglobaltimemultiplier:general", "1.5"},
                                {"a:general", "second text"},
                                {"isize w:display", "800"},
                                {"sname:display", "Mixed Case"},
                                {"empty:", "yes"},
                                {"again:", "2"},
                                {std::string(5000, 'x') + ":general", "long"}}));  // a long line is read whole
  // Built once: later texts change nothing.
  const std::vector<std::string> other{"[x]\nk=v\n"};
  ini_setting_index(slot, other);
  EXPECT_FALSE(slot->contains("k:x"));
}

TEST(IniSettings, LinesPastTheCountAreNotRead) {
  std::string text;
  for (std::size_t i = 0; i < MAX_INI_LINES; ++i) text += "\n";
  text += "late=1\n";
  std::optional<IniSettings> slot;
  ini_setting_index(slot, std::vector<std::string>{"early=1\n" + text});
  EXPECT_TRUE(slot->contains("early:"));
  EXPECT_FALSE(slot->contains("late:"));
}

TEST(IniSettings, KeysValuesAndTheDisplaySize) {
  DataParts p;
  p.data.ini_texts = {"[Display]\niSize W=1920\niSize H=1080\n"};
  DataGame g(p);
  Game& game = g.game;
  // No display size is set yet, so this reads the INI text and builds the index; the sizes set
  // below take precedence without altering it.
  EXPECT_EQ(ini_setting_text(game, "isize w:display"), "1920");
  game.display_size = {{1280, 720}};
  EXPECT_EQ(ini_setting_text(game, "isize w:display"), "1280");
  EXPECT_EQ(ini_setting_text(game, "isize h:display"), "720");
  game.display_size = {{1280, 0}};  // a size of 0 falls through to the settings
  EXPECT_EQ(ini_setting_text(game, "isize w:display"), "1920");
  EXPECT_EQ(ini_setting_text(game, "missing:display"), std::nullopt);

  EXPECT_EQ(ini_key_argument(std::vector<ScriptValue>{ScriptValue::str("iSize W:Display")}), "isize w:display");
  EXPECT_EQ(ini_key_argument(std::vector<ScriptValue>{ScriptValue::str("iSize W")}), std::nullopt);
  EXPECT_EQ(ini_key_argument(std::vector<ScriptValue>{ScriptValue::num(1)}), std::nullopt);
  EXPECT_EQ(ini_key_argument(std::vector<ScriptValue>{}), std::nullopt);

  struct Case {
    double value;
    const char* text;
  };
  // 1e15 is just outside the whole-number branch, yet its shortest text has the same digits.
  // Negative zero loses its sign in the integer cast.
  const Case cases[] = {{0.5, "0.5"},   {3.0, "3"},           {-2.0, "-2"},  {2.25, "2.25"}, {-0.0, "0"},
                        {1e15, "1000000000000000"}, {NAN, "NaN"}, {INFINITY, "inf"}, {-INFINITY, "-inf"},
                        {123456789012345.0, "123456789012345"}};
  for (const Case& c : cases) EXPECT_EQ(number_setting_text(c.value), c.text) << c.value;
}

TEST(IniSettings, TweaksSettingsWhileTheEmulationIsOn) {
  DataGame g{DataParts{}};
  Game& game = g.game;
  game.tweaks.bNoSkipDialog = true;
  game.tweaks.fCraftedItemHealthPct = 50;
  // The field is already true, so none here comes from the emulation being off.
  EXPECT_EQ(tweaks_setting(game, "bNoSkipDialog", "Tweaks"), std::nullopt);
  game.tweaks_emulation = 1;
  EXPECT_EQ(tweaks_setting(game, "BNOSKIPDIALOG", "TWEAKS"), 1.0);
  EXPECT_EQ(tweaks_setting(game, "bFasterSleepWait", "tweaks"), 0.0);
  EXPECT_EQ(tweaks_setting(game, "bRestoreLockedDoorSound", "Tweaks"), 1.0);
  EXPECT_EQ(tweaks_setting(game, "fCraftedItemHealthPct", "Tweaks"), 50.0);
  // This field is not set by the test, so 1.0 is its default; the next line shows that the right
  // name under another section finds nothing.
  EXPECT_EQ(tweaks_setting(game, "bAmmoWeight", "Hardcore Tweaks"), 1.0);
  EXPECT_EQ(tweaks_setting(game, "bAmmoWeight", "Tweaks"), std::nullopt);
  EXPECT_EQ(tweaks_setting(game, "bIndividualItemStats", "Tweaks"), std::nullopt);  // the plugin's spelling only
}

}  // namespace
}  // namespace ziz::game
