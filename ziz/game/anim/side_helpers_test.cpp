/*
 * Checks small helpers that turn script arguments, record values and folders on disk into plain
 * results. Most tests are direct calls on literal values, so they need no running game and share
 * nothing. The folder tests write real files under the system's temporary folder and install file
 * settings that the listing calls read from shared state, so their fixture clears those settings
 * after each test.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "ziz/game/anim/command_args.hpp"
#include "ziz/game/anim/folder_listings.hpp"
#include "ziz/game/anim/holotape.hpp"
#include "ziz/game/anim/modifier_text.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using script::ScriptValue;

// An amount's own sign is dropped, so only the flag decides between plus and minus. Halves round
// away from zero: 2.5 gives 3, where rounding to even would give 2. A NaN prints as 0.
TEST(ModifierList, SignFromTheFlagNumberFromTheRoundedAmount) {
  const std::vector<ModifierText> items = {{"Strength", 2.5, false}, {"Luck", 0.4, true}, {"Odd", NAN, true}};
  EXPECT_EQ(format_modifier_list(items), "Strength +3, Luck -0, Odd -0");
  EXPECT_EQ(format_modifier_list(std::span(items).first(1)), "Strength +3");
  EXPECT_EQ(format_modifier_list({}), "");
  // Past 64 bits the rounded amount is still the amount: no cap.
  const std::vector<ModifierText> huge = {{"Big", -1e300, false}, {"Endless", -INFINITY, true}};
  // A double cannot hold 1e300 exactly, so printing its exact value would give other digits after
  // the leading ones. The expected text is the short form, a 1 padded with 300 zeros.
  EXPECT_EQ(format_modifier_list(huge), "Big +1" + std::string(300, '0') + ", Endless -inf");
}

// Type 0 needs only the first number, the sound. Type 3 needs both: the first goes into the voice
// as it is, the second is a topic looked up in the info tables. Type 1 plays nothing even with
// both numbers set.
TEST(Holotape, SoundVoiceOrNothing) {
  snap::GameData data;
  auto note = [](std::uint8_t type, std::optional<FormId> a, std::optional<FormId> b) {
    snap::NoteData n;
    n.type = type;
    n.number_a = a;
    n.number_b = b;
    return n;
  };
  EXPECT_EQ(holotape_playback(data, note(0, 0x10, std::nullopt)), HolotapePlayback{HolotapeSound{0x10}});
  EXPECT_EQ(holotape_playback(data, note(0, std::nullopt, std::nullopt)), HolotapePlayback{});
  EXPECT_EQ(holotape_playback(data, note(1, 0x10, 0x20)), HolotapePlayback{});
  EXPECT_EQ(holotape_playback(data, note(3, 0x10, 0x20)), HolotapePlayback{});  // no topic table
  data.fallback_topic_infos[0x20] = {0x30};
  data.dialogue_entries[0x30] = snap::DialogueInfo{};
  EXPECT_EQ(holotape_playback(data, note(3, 0x10, 0x21)), HolotapePlayback{});  // another topic
  EXPECT_EQ(holotape_playback(data, note(3, std::nullopt, 0x20)), HolotapePlayback{});
  // Topic 0x20 leads to info 0x30, which is paired with the note's first number. The extra
  // parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(holotape_playback(data, note(3, 0x10, 0x20)), HolotapePlayback{(HolotapeVoice{0x10, 0x30})});
  // The topic's first info list takes the place of its plain one.
  data.topic_infos[0x20] = {0x31};
  data.dialogue_entries[0x31] = snap::DialogueInfo{};
  EXPECT_EQ(holotape_playback(data, note(3, 0x10, 0x20)), HolotapePlayback{(HolotapeVoice{0x10, 0x31})});
}

// A number too large for 32 bits is capped, not wrapped: 5e10 gives 4294967295. Fractions are
// refused rather than rounded, reference 0 counts as none, and a text is not parsed even when it
// holds digits.
TEST(ThirdArgFormId, RefsAndWholeNumbers) {
  const std::pair<ScriptValue, std::optional<FormId>> cases[] = {
      {ScriptValue::ref(0x14), 0x14},      {ScriptValue::ref(0), std::nullopt},
      {ScriptValue::num(5e10), 4294967295U}, {ScriptValue::num(2.5), std::nullopt},
      {ScriptValue::num(0.5), std::nullopt}, {ScriptValue::num(NAN), std::nullopt},
      {ScriptValue::num(7), 7},            {ScriptValue::str("7"), std::nullopt},
  };
  for (const auto& [third, want] : cases) {
    const std::vector<ScriptValue> args{ScriptValue::num(1), ScriptValue::num(1), third};
    EXPECT_EQ(third_arg_form_id(args), want);
  }
  EXPECT_EQ(third_arg_form_id(std::vector<ScriptValue>{ScriptValue::num(1), ScriptValue::num(9)}), std::nullopt);
}

TEST(PlayerControlFlags, ExAndPlainForms) {
  // The two fallbacks differ in every other flag, so a result shows which of them filled it.
  const ControlFlags ones{1, 1, 1, 1, 1, 1, 1};
  const ControlFlags defaults{0, 1, 0, 1, 0, 1, 0};
  EXPECT_EQ(player_control_flags(true, {}, defaults, ones), defaults);
  // The number is a bit mask, but its bits do not follow the order of the flags: 2 is bit 1 and
  // sets the fifth flag. Below, 0x7D has the other six low bits and sets all but the fifth.
  EXPECT_EQ(player_control_flags(true, std::vector<ScriptValue>{ScriptValue::num(2)}, defaults, ones),
            (ControlFlags{0, 0, 0, 0, 1, 0, 0}));
  // Bit 8 belongs to no flag, so nothing is set; capping the number to a byte would have set flags
  // instead.
  EXPECT_EQ(player_control_flags(true, std::vector<ScriptValue>{ScriptValue::num(256)}, defaults, ones), ControlFlags{});
  EXPECT_EQ(player_control_flags(true, std::vector<ScriptValue>{ScriptValue::num(0x7D)}, defaults, ones),
            (ControlFlags{1, 1, 1, 1, 0, 1, 1}));
  // The plain form takes one argument per flag from the front, and the flags without an argument
  // come from the last parameter. A text or a reference counts as 0.
  EXPECT_EQ(player_control_flags(false, std::vector<ScriptValue>{ScriptValue::num(1), ScriptValue::num(0)}, defaults, ones),
            (ControlFlags{1, 0, 1, 1, 1, 1, 1}));
  EXPECT_EQ(player_control_flags(false, std::vector<ScriptValue>{ScriptValue::str("x"), ScriptValue::ref(3)}, defaults,
                                 ones),
            (ControlFlags{0, 0, 1, 1, 1, 1, 1}));
}

// Stricter than the form lists of the override table: plain numbers and a capital "0X" name no
// form. Repeated "0x" prefixes are still dropped, so "0x0x2A" gives 0x2A. The limit is the value,
// not the digit count: nine digits pass when they fit in 32 bits, and a larger value is dropped,
// not cut.
TEST(RecordFormIds, PrefixedHexadecimalTexts) {
  using V = esm::Value;
  const std::pair<std::optional<V>, std::vector<FormId>> cases[] = {
      {V::array({"0x0001F", 12, "nothex", "0x0x2A"}), {0x1F, 0x2A}},
      {V("0x"), {}},
      {V("0x+1f"), {31}},
      {V("0x1FFFFFFFF"), {}},
      {V("0x000000001"), {1}},
      {V("0X10"), {}},
      {V(5), {}},
      {std::nullopt, {}},
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(record_form_ids(value), want) << (value ? value->dump() : "none");
}

// The search goes down through arrays and objects alike: 4097 is found in an object, inside an
// object, inside an array.
TEST(JsonHasOpcode, NestedMembersOnly) {
  using U = std::uint64_t;
  const JsonValue block = JsonObject{
      {"a", JsonArray{JsonValue(U{1}), JsonObject{{"b", JsonObject{{"opcode", JsonValue(U{4097})}}}}}},
      {"opcode", JsonValue(5.0)}};
  EXPECT_TRUE(json_has_opcode(block, 4097));
  EXPECT_FALSE(json_has_opcode(block, 5));  // a floating-point number
  const JsonValue other = JsonObject{{"opcode", JsonValue(std::int64_t{-3})}, {"Opcode", JsonValue(U{7})}};
  // The 7 stands under "Opcode", and the key must match in letter case.
  EXPECT_FALSE(json_has_opcode(other, 7));
  EXPECT_FALSE(json_has_opcode(JsonArray{JsonArray{JsonArray{}}}, 0));
}

fs::path fresh_folder(std::string_view what) {
  std::random_device rd;
  fs::path p = fs::temp_directory_path() / fmt::format("ziz_listing_{}_{:08x}", what, rd());
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

void put(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << "x";
}

// Both roots hold the same folder under different letter cases, with one file name in common, so
// the tests can tell merging from hiding.
class FolderListings : public ::testing::Test {
 protected:
  fs::path first = fresh_folder("first");
  fs::path last = fresh_folder("last");
  void SetUp() override {
    put(first / "Menus" / "ySI" / "Tags.json");
    put(first / "Menus" / "ySI" / "sub" / "deep.json");
    put(last / "menus" / "ysi" / "TAGS.JSON");  // the same name in the later root
    put(last / "menus" / "ysi" / "more.json");
  }
  void TearDown() override {
    // The settings outlive the test, so they go before the folders they name are deleted.
    set_file_settings({});
    std::error_code ec;
    fs::remove_all(first, ec);
    fs::remove_all(last, ec);
  }
};

TEST_F(FolderListings, EarlierRootsWinAndFoldersAreNamesOnly) {
  FileSettings s;
  s.roots = {first, last};
  set_file_settings(s);
  // The later TAGS.JSON is hidden by Tags.json, since names are compared without letter case. The
  // subfolder is no file, and deep.json inside it is not reached.
  const std::vector<FolderFile> files = list_folder_files("menus\\ySI");
  ASSERT_EQ(files.size(), 2U);
  EXPECT_EQ(files[0].name, "Tags.json");
  // The same folder, whatever letter case the file system keeps.
  EXPECT_TRUE(fs::equivalent(fs::path(files[0].path).parent_path(), first / "Menus" / "ySI")) << files[0].path;
  EXPECT_EQ(files[1].name, "more.json");
  EXPECT_FALSE(files[1].from_host);
  EXPECT_EQ(list_folder_names("menus\\ySI"), (std::vector<std::string>{"Tags.json", "sub", "more.json"}));

  set_file_settings({});
  EXPECT_TRUE(list_folder_files("menus\\ySI").empty());
  EXPECT_TRUE(list_folder_names("menus\\ySI").empty());
}

TEST_F(FolderListings, TheHostsNamesComeLast) {
  FileSettings s;
  s.roots = {first, fresh_folder("middle"), last};
  s.folder_root_count = 1;
  // This hook denies every file, yet host.json is listed below: the list hook's answer is enough.
  s.exists_hook = std::make_shared<const ExistsHook>([](std::string_view) { return false; });
  s.list_hook = std::make_shared<const ListHook>([](std::string_view key) {
    return std::vector<std::string>{std::string(key) + "\\host.json", std::string(key) + "\\tags.json",
                                    std::string(key) + "\\a\\b.json"};
  });
  set_file_settings(s);
  const std::vector<FolderFile> files = list_folder_files("menus\\ySI");
  ASSERT_EQ(files.size(), 3U);
  // Of the host's three names only this one stays: tags.json is already taken by a root, and
  // a\b.json lies below the folder. A host file's path is its key, not a place on disk.
  EXPECT_EQ(files[2], (FolderFile{"host.json", "menus\\ySI\\host.json", true}));
  EXPECT_EQ(list_folder_names("menus\\ySI"), (std::vector<std::string>{"Tags.json", "sub", "more.json", "host.json"}));
  std::error_code ec;
  // The middle folder is no member of the fixture, so TearDown does not remove it.
  fs::remove_all(s.roots[1], ec);
}

}  // namespace
}  // namespace ziz::game
