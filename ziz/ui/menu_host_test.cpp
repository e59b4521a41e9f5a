/*
 * Checks the host's lookups table by table, then takes one menu file all the way from raw bytes to
 * trait values in a tile tree. The tests fill the host's public tables directly, so the keys they
 * insert must already be normalised, while the queries vary case and slashes on purpose.
 */
#include "ziz/ui/menu_host.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"

namespace ziz::ui {
namespace ZIZ_FILE_LOCAL {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Bytes = GameUiHost::Bytes;

TEST(GameUiHost, EmptyHostKnowsNothing) {
  GameUiHost host;
  EXPECT_THAT(host.list_menu_files("menus"), IsEmpty());
  EXPECT_EQ(host.read_menu_file("menus\\a.xml"), std::nullopt);
  EXPECT_EQ(host.menu_file_entry("menus\\a.xml"), std::nullopt);
  EXPECT_FALSE(host.has_menu_file("menus\\a.xml"));
  EXPECT_EQ(host.host_value_exact("x"), std::nullopt);
  EXPECT_FALSE(host.host_value_nocase("x"));
}

TEST(GameUiHost, MenuFiles) {
  GameUiHost host;
  host.menu_files["menus\\prefabs\\b.xml"] = Bytes{'b'};
  host.menu_files["menus\\prefabs\\a.xml"] = Bytes{'a'};
  host.menu_files["menus\\prefabsx.xml"] = Bytes{'x'};
  host.menu_files["menus\\prefabs\\sub\\c.xml"] = Bytes{'c'};
  // Both trailing slashes are dropped before one is added back, and the result is sorted although
  // b.xml went in first.
  EXPECT_THAT(host.list_menu_files("MENUS/Prefabs//"),
              ElementsAre("menus\\prefabs\\a.xml", "menus\\prefabs\\b.xml", "menus\\prefabs\\sub\\c.xml"));
  EXPECT_THAT(host.list_menu_files("menus\\prefab"), IsEmpty());
  EXPECT_EQ(host.read_menu_file("Menus/Prefabs/A.XML"), Bytes{'a'});

  // A listed path answers from present_files alone.
  host.present_paths.insert("menus\\prefabs\\a.xml");
  host.present_paths.insert("menus\\prefabs\\b.xml");
  host.present_files["menus\\prefabs\\b.xml"] = Bytes{'B'};
  EXPECT_TRUE(host.has_menu_file("menus/prefabs/A.xml"));
  EXPECT_FALSE(host.has_menu_file("menus\\prefabsx.xml"));
  // a.xml is listed as present but has no bytes in present_files, so the copy in menu_files must
  // not show through.
  EXPECT_EQ(host.menu_file_entry("menus/prefabs/a.xml"), std::nullopt);
  EXPECT_EQ(host.menu_file_entry("menus/prefabs/b.xml"), Bytes{'B'});
  // This path isn't listed, so menu_files answers.
  EXPECT_EQ(host.menu_file_entry("menus/prefabsx.xml"), Bytes{'x'});
}

TEST(GameUiHost, Values) {
  GameUiHost host;
  host.values["Ammo"] = "12";
  host.values["ammo"] = "13";
  host.values["Other"] = "x";
  host.value_names.insert("known");
  EXPECT_EQ(host.host_value_exact("Ammo"), "12");
  EXPECT_EQ(host.host_value_exact("ammo"), "13");
  // No key is spelled this way, so the scan ignoring case finds "Other".
  EXPECT_EQ(host.host_value_exact("OTHER"), "x");
  EXPECT_EQ(host.host_value_exact("Othe"), std::nullopt);
  EXPECT_TRUE(host.host_value_nocase("KNOWN"));
  // "Other" has a value but isn't in value_names, the one table this query reads.
  EXPECT_FALSE(host.host_value_nocase("Other"));
}

TEST(GameUiHost, NormalizedPaths) {
  EXPECT_EQ(normalize_game_path("Menus/Prefabs\\A.XML"), "menus\\prefabs\\a.xml");
  EXPECT_EQ(normalize_game_path("\xC3\x89/"), "\xC3\x89\\");  // non-ASCII kept
}

// A windows-1252 menu file read through the host and built into the tree.
TEST(GameUiHost, InjectedFileReachesTheTree) {
  GameUiHost host;
  // The bytes 93 and 94 are curly quotes in windows-1252 and make the text invalid as UTF-8, which
  // forces the windows-1252 decoding.
  const std::string xml = "<rect name='\x93q\x94'><x>5</x><y>&val;</y></rect>";
  host.menu_files["menus\\test.xml"] = Bytes(xml.begin(), xml.end());
  host.values["Val"] = " 7 ";
  Ui ui;
  // The leading "Data/" must not keep the file stored under "menus\test.xml" from being found.
  const std::optional<std::string> text = read_menu_text(host, "Data/Menus/Test.xml");
  ASSERT_TRUE(text);
  ASSERT_TRUE(inject_text(ui, host, "screen()", *text));
  EXPECT_EQ(trait_number_at_path(ui, "screen()/\xE2\x80\x9Cq\xE2\x80\x9D/x"), 5.0);
  // The entity is spelled "val", the key "Val", and its text has spaces around the 7; the trait
  // must still read as a number.
  EXPECT_EQ(trait_number_at_path(ui, "screen()/\xE2\x80\x9Cq\xE2\x80\x9D/y"), 7.0);
  EXPECT_EQ(read_menu_text(host, "menus/missing.xml"), std::nullopt);
}

}  // namespace
}  // namespace ziz::ui
