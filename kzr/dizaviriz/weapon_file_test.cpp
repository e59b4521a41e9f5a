/*
 * Checks the weapon text parser on strings in memory and the file reader on a temporary folder.
 * The parser cases compare whole records, so a line that changes a field it should not touch fails
 * as well as one that misses its own. The file tests write small weapon files and read them back
 * by form number. The fists test adds files to one folder step by step, so its checks depend on
 * their order.
 */
#include "kzr/dizaviriz/weapon_file.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "testing/temp_dir.hpp"

namespace kzr::dizaviriz {
namespace ZIZ_FILE_LOCAL {

using ziz::testing::TempDir;
using ziz::testing::write_bytes;

TEST(WeaponText, AnEmptyFileIsTheGeneralDefault) {
  const WeaponInfo w = parse_weapon_text("");
  EXPECT_EQ(w, default_weapon_info());
  // Both sides of the comparison above come from the same default, so it would still hold if a
  // default changed; the literal values here pin them.
  EXPECT_EQ(w.name, "Pistol");
  EXPECT_EQ(w.prefix, "1hp");
  EXPECT_EQ(w.clip, 13u);
  EXPECT_EQ(w.damage, 16.0f);
  EXPECT_EQ(w.delay, 0.32f);
  EXPECT_EQ(w.reload, 1.67f);
  EXPECT_EQ(w.vats_first, 20.0f);
  EXPECT_EQ(w.vats_second, 1.0f);
  EXPECT_EQ(w.form, 0u);
  EXPECT_FALSE(w.melee);
}

TEST(WeaponText, EachKeyChangesItsField) {
  struct Case {
    const char* text;
    // An empty function means that the text must leave the general default as it is.
    std::function<void(WeaponInfo&)> expect;  // applied to the general default
  };
  // Several rows put a bad line after a good one to tell keeping from resetting: a second
  // sight_fov that is not a number gives 0, and "melee nan" clears the 0.8 before it. Others sit
  // at a limit: 4294967296 is one more than 32 bits hold, so the clip stays 13, while the count
  // 1e20 is brought down to 4294967295. "explosion 10 boom 250 2.7" cuts 2.7 to 2 and leaves the
  // absent second count at 1.
  const Case cases[] = {
      {"clip 0", [](WeaponInfo& w) { w.clip = 1; }},
      {"clip abc", [](WeaponInfo&) {}},
      {"clip +30", [](WeaponInfo& w) { w.clip = 30; }},
      {"clip 4294967296", [](WeaponInfo&) {}},
      {"melee 0", [](WeaponInfo&) {}},
      {"melee -1", [](WeaponInfo&) {}},
      {"melee inf", [](WeaponInfo&) {}},
      {"melee x", [](WeaponInfo&) {}},
      {"melee 0.8", [](WeaponInfo& w) { w.melee = 0.8f; }},
      {"melee 0.8\nmelee nan", [](WeaponInfo&) {}},
      {"delay 0", [](WeaponInfo& w) { w.delay = 0.05f; }},
      {"delay x", [](WeaponInfo&) {}},
      {"reload nan", [](WeaponInfo& w) { w.reload = 0.2f; }},
      {"damage -3", [](WeaponInfo& w) { w.damage = -3.0f; }},
      {"damage x", [](WeaponInfo&) {}},
      {"sight_fov 45\nsight_fov x", [](WeaponInfo& w) { w.sight_fov = 0.0f; }},
      {"vats 5", [](WeaponInfo& w) { w.vats_first = 5.0f; }},
      {"vats a 0.5 -2", [](WeaponInfo& w) { w.vats_first = 1.0f, w.vats_second = 0.0f; }},
      {"vats", [](WeaponInfo&) {}},
      {"ammo_ids 1F4, +a,zz,00004347", [](WeaponInfo& w) { w.ammo_ids = {0x1F4, 0xA, 0x4347}; }},
      {"ammo_ids 1F4\nammo_ids", [](WeaponInfo&) {}},
      {"ammo_ids \u00A0100\u3000,", [](WeaponInfo& w) { w.ammo_ids = {0x100}; }},
      {"sound equip a.wav,,b.wav",
       [](WeaponInfo& w) { w.sounds["equip"] = {"sound/a.wav", "sound/", "sound/b.wav"}; }},
      {"sound equip", [](WeaponInfo&) {}},
      {"sound equip a\nsound equip b", [](WeaponInfo& w) { w.sounds["equip"] = {"sound/b"}; }},
      {"fp_reload x y", [](WeaponInfo& w) { w.fp_tp_entries["fp_reload"] = "x y"; }},
      {"tp_", [](WeaponInfo& w) { w.fp_tp_entries["tp_"] = ""; }},
      {"FP_reload x", [](WeaponInfo&) {}},
      {"name", [](WeaponInfo& w) { w.name = ""; }},
      {"name  Two  Spaces ", [](WeaponInfo& w) { w.name = " Two  Spaces "; }},
      {"ammo 10mm\r\nprefix 2hr\r\n", [](WeaponInfo& w) { w.ammo = "10mm", w.prefix = "2hr"; }},
      {"model", [](WeaponInfo& w) { w.model = ""; }},
      {"thrown whatever", [](WeaponInfo& w) { w.thrown = true; }},
      {"sighting 1 x 2 3", [](WeaponInfo& w) { w.sighting = std::array<float, 3>{1, 2, 3}; }},
      {"sighting 1 2", [](WeaponInfo&) {}},
      {"sighting 1 2 3 4", [](WeaponInfo&) {}},
      {"impact dirt puff", [](WeaponInfo&) {}},
      {"impact dirt puff x extra", [](WeaponInfo& w) { w.impacts["dirt"] = {"puff", 0.5f}; }},
      {"impact dirt puff 2\nimpact dirt dust 3", [](WeaponInfo& w) { w.impacts["dirt"] = {"dust", 3.0f}; }},
      {"projectile 1A2B3C - ",
       [](WeaponInfo& w) { w.projectile = ProjectileInfo{"Missile", std::nullopt, 0x1A2B3C, false}; }},
      {"projectile 10 bolt.nif Beam billboard",
       [](WeaponInfo& w) { w.projectile = ProjectileInfo{"Beam", "bolt.nif", 0x10, true}; }},
      {"projectile 10 bolt.nif Beam Billboard",
       [](WeaponInfo& w) { w.projectile = ProjectileInfo{"Beam", "bolt.nif", 0x10, false}; }},
      {"projectile xyz Foo", [](WeaponInfo&) {}},
      {"projectile", [](WeaponInfo&) {}},
      {"explosion 10 boom 250 2.7",
       [](WeaponInfo& w) { w.explosion = ExplosionInfo{"boom", 2, 1, 0x10, 250.0f}; }},
      {"explosion 10",
       [](WeaponInfo& w) { w.explosion = ExplosionInfo{std::nullopt, 1, 1, 0x10, 300.0f}; }},
      {"explosion 10 - x 0.2 1e20",
       [](WeaponInfo& w) { w.explosion = ExplosionInfo{std::nullopt, 1, 4294967295u, 0x10, 300.0f}; }},
      {"explosion q boom", [](WeaponInfo&) {}},
      // Keys of fewer than three characters and unknown keys are ignored.
      {"ab 1\nzz\nclipx 4\nClip 4\n\n", [](WeaponInfo&) {}},
  };
  for (const Case& c : cases) {
    // A fresh default for each case, so no case sees the changes of the one before.
    WeaponInfo want = default_weapon_info();
    c.expect(want);
    EXPECT_EQ(parse_weapon_text(c.text), want) << c.text;
  }
}

TEST(WeaponText, MuzzleLinesNeedThirteenNumbersAndBecomeAColumnMajorTransform) {
  // The second token is not a number, so the muzzle's number falls back to 0.05. "junk" is dropped
  // before counting, which leaves exactly thirteen numbers, the last of them the scale 2.
  const WeaponInfo w = parse_weapon_text("muzzle ##Muzzle x 1 2 3 4 5 6 7 8 9 10 11 12 2 junk");
  ASSERT_TRUE(w.muzzle);
  EXPECT_EQ(w.muzzle->node, "##Muzzle");
  EXPECT_EQ(w.muzzle->number, 0.05f);
  // Read in groups of four: the first column is 1, 4, 7 times 2, and the last is the translation
  // 10, 11, 12 without the scale.
  const std::array<float, 16> want = {2, 8, 14, 0, 4, 10, 16, 0, 6, 12, 18, 0, 10, 11, 12, 1};
  EXPECT_EQ(w.muzzle->transform, want);
  EXPECT_EQ(parse_weapon_text("muzzle n 0.1 1 2 3 4 5 6 7 8 9 10 11 12 2").muzzle->number, 0.1f);

  // Twelve numbers, fourteen and none: one too few, one too many, and a line that ends before its
  // second token.
  for (const char* line : {"muzzle n 0.1 1 2 3 4 5 6 7 8 9 10 11 12", "muzzle n 0.1 1 2 3 4 5 6 7 8 9 10 11 12 2 3",
                           "muzzle n"}) {
    EXPECT_FALSE(parse_weapon_text(line).muzzle) << line;
  }
  // A bad line leaves an earlier muzzle as it was.
  const WeaponInfo kept = parse_weapon_text("muzzle a 1 1 0 0 0 1 0 0 0 1 0 0 0 1\nmuzzle b 1 1 2");
  ASSERT_TRUE(kept.muzzle);
  // The second line has a node and a number but only two values after them, so not even its node
  // name may reach the record.
  EXPECT_EQ(kept.muzzle->node, "a");
}

TEST(WeaponFile, ReadsTheFileOfTheFormAndSetsItsForm) {
  TempDir dir;
  write_bytes(dir / "weapon/0000150A.txt", "name Hunting Rifle\nclip 5\nammo_ids 00004241\n");
  // 0x150A has to be padded to eight upper-case digits to find the file written above.
  const auto w = read_weapon_file(dir.path(), 0x150A);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->name, "Hunting Rifle");
  EXPECT_EQ(w->clip, 5u);
  EXPECT_EQ(w->form, 0x150Au);
  EXPECT_EQ(weapon_file_path(dir.path(), 0xABCDEF), dir.path() / "weapon" / "00ABCDEF.txt");

  // Missing, a folder in its place, or not UTF-8: no record.
  EXPECT_FALSE(read_weapon_file(dir.path(), 0x150B));
  // The path exists but is a folder, so this checks that a failed read, and not just a missing
  // name, gives no record.
  std::filesystem::create_directories(dir / "weapon/0000150C.txt");
  EXPECT_FALSE(read_weapon_file(dir.path(), 0x150C));
  // 0xE9 starts a three-byte UTF-8 sequence, and the line feed after it cannot continue one. The
  // whole file is refused, not just the one line.
  write_bytes(dir / "weapon/0000150D.txt", "name Caf\xE9\n");
  EXPECT_FALSE(read_weapon_file(dir.path(), 0x150D));
}

TEST(WeaponFile, TheFistsAlwaysReadAndBorrowTheFirstUnarmedWeaponsEquipSound) {
  TempDir dir;
  {  // No file at all: the fists' own record.
    const auto w = read_weapon_file(dir.path(), FISTS);
    ASSERT_TRUE(w);
    // Whole records are compared, so this also shows that no equip sound appears when neither
    // source has a file.
    EXPECT_EQ(*w, fists_weapon_info());
    EXPECT_EQ(w->name, "Fists");
    EXPECT_EQ(w->prefix, "h2h");
    EXPECT_EQ(w->melee, 0.55f);
    EXPECT_EQ(w->clip, 0u);
    EXPECT_EQ(w->damage, 6.0f);
    EXPECT_EQ(w->delay, 0.63f);
    EXPECT_EQ(w->reload, 0.0f);
    EXPECT_EQ(w->vats_first, 18.0f);
    EXPECT_EQ(w->form, FISTS);
  }
  // This is the second source in the search order. The first has no file yet, so the search passes
  // over it and gets here.
  write_bytes(dir / "weapon/00004347.txt", "sound equip second.wav\n");
  EXPECT_EQ(read_weapon_file(dir.path(), FISTS)->sounds.at("equip"), std::vector<std::string>{"sound/second.wav"});
  // The first readable file stops the search, with or without the sound.
  write_bytes(dir / "weapon/000E5391.txt", "name Knuckles\nsound swing a.wav\n");
  // The second source still has its equip sound on disk, so an empty map shows that the search
  // ended at the first file.
  EXPECT_TRUE(read_weapon_file(dir.path(), FISTS)->sounds.empty());
  // The same file is written again, now with an equip sound. Both sources offer one from here on,
  // and the first has to win.
  write_bytes(dir / "weapon/000E5391.txt", "sound equip first.wav\nname Knuckles\n");
  const auto w = read_weapon_file(dir.path(), FISTS);
  EXPECT_EQ(w->sounds.at("equip"), std::vector<std::string>{"sound/first.wav"});
  // Only the sound is borrowed; the name "Knuckles" in the same file must not replace the fists'
  // own.
  EXPECT_EQ(w->name, "Fists");
  // A file of its own is read like any other, from the general default.
  write_bytes(dir / "weapon/000001F4.txt", "name Bare Hands\n");
  const auto own = read_weapon_file(dir.path(), FISTS);
  EXPECT_EQ(own->name, "Bare Hands");
  // 13 is the general default and the built-in fists have 0, so this shows that a file of their
  // own does not start from the built-in record.
  EXPECT_EQ(own->clip, 13u);
  // The text names no form, so this value comes from the form that was asked for.
  EXPECT_EQ(own->form, FISTS);
}

}  // namespace
}  // namespace kzr::dizaviriz
