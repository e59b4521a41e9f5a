#include "kzr/dizaviriz/slots.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <optional>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/temp_dir.hpp"
#include "testing/platform.hpp"

namespace kzr::dizaviriz {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using ziz::testing::read_bytes;
using ziz::testing::TempDir;
using ziz::testing::write_bytes;

// The folders directly in `dir`, sorted.
std::vector<std::string> folders(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::ranges::sort(names);
  return names;
}

// A slot folder as another writer (or an older run) left it.
void slot_folder(const fs::path& folder, std::string_view info, bool with_save = true) {
  write_bytes(folder / "info.txt", info);
  if (with_save) write_bytes(folder / "save.txt", "quendar save 1\n");
}

std::string info_of(std::uint32_t slot) {
  SlotInfo info;
  info.kind = ManualSlot{slot};
  return slot_info_text(info);
}

TEST(SlotNames, FolderNamesOfEachKind) {
  EXPECT_EQ(slot_folder_name(AutoSlot{}), "auto");
  EXPECT_EQ(slot_folder_name(QuickSlot{}), "quick");
  EXPECT_EQ(slot_folder_name(ManualSlot{7}), "save0007");
  EXPECT_EQ(slot_folder_name(ManualSlot{0}), "save0000");
  EXPECT_EQ(slot_folder_name(ManualSlot{12345}), "save12345");
  EXPECT_EQ(slot_folder_name(ManualSlot{4294967295u}), "save4294967295");

  for (const char* name : {"auto", "quick", "save0007", "save0000", "save12345", "save4294967295"})
    EXPECT_TRUE(is_slot_folder_name(name)) << name;
  for (const char* name : {"", "save", "save7", "save007", "save00012", "save+0007", "Save0007", "save0007 ",
                           "save4294967296", "autos", "my slot", ".tmp"})
    EXPECT_FALSE(is_slot_folder_name(name)) << name;
}

TEST(SlotInfoReading, TheKindLineDecides) {
  struct Case {
    const char* text;
    std::optional<SlotKind> kind;
  };
  const Case cases[] = {
      {"kind manual 7\nname x\n", ManualSlot{7}},
      {"kind manual +0007 extra", ManualSlot{7}},
      {"kind\u3000manual\t40\n", std::nullopt},  // the key ends at a space only
      {"kind  manual\t40\r\n", ManualSlot{40}},
      {"kind auto", AutoSlot{}},
      {"kind quick now", QuickSlot{}},
      {"kind manual", std::nullopt},
      {"kind manual x", std::nullopt},
      {"kind manual 4294967296", std::nullopt},
      {"kind Manual 3", std::nullopt},
      {"kind", std::nullopt},
      {"name kind manual 3", std::nullopt},
      {"", std::nullopt},
      // A later kind line overrides, also by clearing.
      {"kind auto\nkind manual 2", ManualSlot{2}},
      {"kind manual 2\nkind bogus", std::nullopt},
      {"kind manual 2\nkind", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_slot_info(c.text), c.kind) << c.text;
}

TEST(SlotChoice, OneAboveTheHighestManualNumber) {
  const auto entries = [](std::vector<SlotKind> kinds) {
    std::vector<SlotEntry> out;
    for (auto& k : kinds) out.push_back({"x", k});
    return out;
  };
  constexpr std::uint32_t LAST = std::numeric_limits<std::uint32_t>::max();
  EXPECT_EQ(next_free_slot({}), 1u);
  EXPECT_EQ(next_free_slot(entries({AutoSlot{}, QuickSlot{}})), 1u);
  EXPECT_EQ(next_free_slot(entries({ManualSlot{1}, ManualSlot{2}, ManualSlot{5}})), 6u);
  EXPECT_EQ(next_free_slot(entries({ManualSlot{0}})), 1u);
  // At the top of the range the lowest unused number, never a wrap onto slot 0.
  EXPECT_EQ(next_free_slot(entries({ManualSlot{LAST}})), 1u);
  EXPECT_EQ(next_free_slot(entries({ManualSlot{LAST}, ManualSlot{1}, ManualSlot{0}, ManualSlot{2}, ManualSlot{4}})), 3u);
  EXPECT_EQ(next_free_slot(entries({ManualSlot{LAST}, ManualSlot{LAST - 1}})), 1u);
}

TEST(SlotScan, SlotsComeFromInfoFilesNotFolderNames) {
  TempDir dir;
  const fs::path saves = dir / "saves";
  EXPECT_TRUE(list_slots(saves).empty());
  EXPECT_EQ(find_free_slot(saves), 1u);

  slot_folder(saves / "save0001", info_of(1));
  slot_folder(saves / "save0002", info_of(2));
  slot_folder(saves / "save0005", info_of(5));
  EXPECT_EQ(find_free_slot(saves), 6u);
  slot_folder(saves / "my slot", "kind manual 40\n");
  EXPECT_EQ(find_free_slot(saves), 41u);
  slot_folder(saves / "save0099", "kind auto\n");  // not manual
  slot_folder(saves / "save0098", "kind manual\n");
  slot_folder(saves / "save0097", "kind Manual 97\n");
  slot_folder(saves / "save0096", "kind manual 96\n", /*with_save=*/false);
  slot_folder(saves / "save0095", "kind manual \xFF" "95\n");
  write_bytes(saves / "save0094", "kind manual 94\n");  // a file, not a folder
  EXPECT_EQ(find_free_slot(saves), 41u);

  auto slots = list_slots(saves);
  std::ranges::sort(slots, {}, [](const SlotEntry& e) { return e.folder; });
  ASSERT_EQ(slots.size(), 5u);
  EXPECT_EQ(slots[0], (SlotEntry{saves / "my slot", ManualSlot{40}}));
  EXPECT_EQ(slots[4], (SlotEntry{saves / "save0099", AutoSlot{}}));
}

TEST(SlotScan, CompleteTemporaryFoldersReplaceTheirSlotAndTheOthersGo) {
  TempDir dir;
  const fs::path saves = dir.path();
  // A complete leftover replaces the slot it stands for, whole.
  slot_folder(saves / "save0004", info_of(4));
  write_bytes(saves / "save0004/old-only.txt", "x");
  slot_folder(saves / "save0004.tmp", info_of(4));
  write_bytes(saves / "save0004.tmp/tmr.json", "{}");
  // Cut off before "info.txt": removed.
  write_bytes(saves / "save0006.tmp/save.txt", "quendar save 1\n");
  write_bytes(saves / "save0006.tmp/tmr.json", "{");
  // Cut off inside "info.txt": it exists but is not whole, so removed.
  write_bytes(saves / "save0007.tmp/save.txt", "quendar save 1\n");
  write_bytes(saves / "save0007.tmp/info.txt", "kind manual 7\nname Cou");
  write_bytes(saves / "save0008.tmp/save.txt", "quendar save 1\n");
  write_bytes(saves / "save0008.tmp/info.txt.part", info_of(8));
  // A doubled suffix still names its slot.
  slot_folder(saves / "save0003.tmp.tmp", info_of(3));
  slot_folder(saves / "quick.tmp", "kind quick\nwritten 1\n");

  EXPECT_EQ(find_free_slot(saves), 5u);
  EXPECT_EQ(folders(saves), (std::vector<std::string>{"quick", "save0003", "save0004"}));
  EXPECT_EQ(read_bytes(saves / "save0004/tmr.json"), "{}");
  EXPECT_FALSE(fs::exists(saves / "save0004/old-only.txt"));
}

TEST(SlotScan, TidiesOnlyFoldersItNames) {
  TempDir dir;
  const fs::path saves = dir.path();
  // Folders of the user that merely end in ".tmp", and names that are only
  // the suffix, stay as they are.
  write_bytes(saves / "my stuff.tmp/letter.txt", "keep");
  write_bytes(saves / ".tmp/a.txt", "keep");
  write_bytes(saves / ".tmp.tmp/a.txt", "keep");
  write_bytes(saves / "save7.tmp/a.txt", "keep");
  write_bytes(saves / "notes.old/a.txt", "keep");
  write_bytes(saves / "save0001.tmp", "a file, not a folder");
  (void)list_slots(saves);
  EXPECT_EQ(folders(saves),
            (std::vector<std::string>{".tmp", ".tmp.tmp", "my stuff.tmp", "notes.old", "save0001.tmp", "save7.tmp"}));
  EXPECT_EQ(read_bytes(saves / "my stuff.tmp/letter.txt"), "keep");
}

TEST(SlotScan, AnOldSlotMovedAsideGoesOnceItsSuccessorIsInPlace) {
  TempDir dir;
  const fs::path saves = dir.path();
  slot_folder(saves / "save0002", info_of(2));
  slot_folder(saves / "save0002.old", info_of(2));
  // With no successor the old slot comes back.
  slot_folder(saves / "save0003.old", info_of(3));
  EXPECT_EQ(find_free_slot(saves), 4u);
  EXPECT_EQ(folders(saves), (std::vector<std::string>{"save0002", "save0003"}));
}

TEST(SlotChoice, ASlotAskedForStillHasTheSavesFolderTidied) {
  TempDir dir;
  const fs::path saves = dir.path();
  slot_folder(saves / "save0002", info_of(2));
  write_bytes(saves / "save0009.tmp/save.txt", "cut off\n");
  slot_folder(saves / "save0004.tmp", info_of(4));
  EXPECT_EQ(choose_slot(saves, 12u), 12u);
  EXPECT_EQ(folders(saves), (std::vector<std::string>{"save0002", "save0004"}));
  EXPECT_EQ(choose_slot(saves, std::nullopt), 5u);
  EXPECT_EQ(choose_slot(dir / "missing", std::nullopt), 1u);
}

// A folder with a slot's name that is no slot holds the player's files: the
// free number passes over it, and asking for it is refused, never a
// replacement of those files.
TEST(SlotChoice, WhatHoldsASlotsNameButIsNoSlotIsNeverReplaced) {
  TempDir dir;
  const fs::path saves = dir.path();
  slot_folder(saves / "save0002", info_of(2));
  write_bytes(saves / "save0003/notes.txt", "keep");                              // no info.txt
  slot_folder(saves / "save0004", "kind manual\n");                              // an info.txt of no kind
  write_bytes(saves / "save0005", "a file");                                      // not a folder
  slot_folder(saves / "save0006", info_of(6), /*with_save=*/false);               // no save.txt
  slot_folder(saves / "save0008", "kind auto\n");                                // a slot, of another kind
  EXPECT_EQ(find_free_slot(saves), 7u);  // 3, 4, 5 and 6 passed over
  EXPECT_EQ(choose_slot(saves, std::nullopt), 7u);
  slot_folder(saves / "save0007", info_of(7));
  EXPECT_EQ(choose_slot(saves, std::nullopt), 9u);  // 8 is taken by the auto slot's folder

  for (const std::uint32_t held : {3u, 4u, 5u, 6u}) {
    const auto refused = choose_slot(saves, held);
    ASSERT_FALSE(refused) << held;
    EXPECT_EQ(refused.error().message,
              fmt::format("{}: holds no slot (its info.txt or save.txt is missing or unreadable); its files are left "
                          "as they are, choose another slot",
                          path_text(saves / fmt::format("save{:04}", held))));
  }
  // Slots of this program are replaced when asked for, whatever their kind.
  EXPECT_EQ(choose_slot(saves, 2u), 2u);
  EXPECT_EQ(choose_slot(saves, 8u), 8u);
  EXPECT_EQ(read_bytes(saves / "save0003/notes.txt"), "keep");
}

TEST(SlotWriting, WritesThroughATemporaryFolderAndReplacesTheOldSlot) {
  TempDir dir;
  const fs::path saves = dir / "deep/saves";
  SlotInfo info;
  info.name = "Courier";
  info.kind = ManualSlot{1};
  const std::vector<SlotFile> files = {{"save.txt", "quendar save 1\n"}, {"tmr.json", "{\"a\":1}"}};
  auto written = write_slot(saves, info, files);
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(*written, saves / "save0001");
  EXPECT_EQ(folders(saves), std::vector<std::string>{"save0001"});
  EXPECT_EQ(read_bytes(saves / "save0001/info.txt"), slot_info_text(info));
  EXPECT_EQ(read_bytes(saves / "save0001/tmr.json"), "{\"a\":1}");
  EXPECT_EQ(folders(saves / "save0001"), (std::vector<std::string>{"info.txt", "save.txt", "tmr.json"}));

  // Writing the same slot again replaces it; files the new write does not
  // make are gone.
  write_bytes(saves / "save0001/extra.txt", "old");
  info.name = "Six";
  ASSERT_TRUE(write_slot(saves, info, std::vector<SlotFile>{{"save.txt", "second\n"}}));
  EXPECT_EQ(folders(saves / "save0001"), (std::vector<std::string>{"info.txt", "save.txt"}));
  EXPECT_EQ(read_bytes(saves / "save0001/save.txt"), "second\n");
  EXPECT_EQ(folders(saves), std::vector<std::string>{"save0001"});

  info.kind = ManualSlot{12345};
  EXPECT_EQ(*write_slot(saves, info, files), saves / "save12345");
  // A stale temporary folder of the same slot is dropped first.
  write_bytes(saves / "save0002.tmp/stale.txt", "x");
  info.kind = ManualSlot{2};
  ASSERT_TRUE(write_slot(saves, info, files));
  EXPECT_EQ(folders(saves / "save0002"), (std::vector<std::string>{"info.txt", "save.txt", "tmr.json"}));
  EXPECT_EQ(find_free_slot(saves), 12346u);
}

// The save's header may give a name and a place of 65,535 characters each,
// "€" taking three bytes in UTF-8: the slot is still one, and is completed
// from its temporary folder.
TEST(SlotWriting, ASlotWithTheLongestNameAndPlaceIsStillASlot) {
  TempDir dir;
  const fs::path saves = dir.path();
  SlotInfo info;
  info.name.reserve(3 * 65535);
  for (int i = 0; i < 65535; ++i) info.name += "\u20AC";
  info.place = info.name;
  info.kind = ManualSlot{3};
  ASSERT_TRUE(write_slot(saves, info, std::vector<SlotFile>{{"save.txt", "quendar save 1\n"}}));
  EXPECT_EQ(list_slots(saves), (std::vector<SlotEntry>{{saves / "save0003", ManualSlot{3}}}));
  EXPECT_EQ(find_free_slot(saves), 4u);
  fs::rename(saves / "save0003", saves / "save0004.tmp");
  std::string text = read_bytes(saves / "save0004.tmp/info.txt");
  write_bytes(saves / "save0004.tmp/info.txt", "kind manual 4" + text.substr(text.find('\n')));
  EXPECT_EQ(list_slots(saves), (std::vector<SlotEntry>{{saves / "save0004", ManualSlot{4}}}));
}

// A game-state text of some megabytes goes to disk in slices; every byte
// lands where it belongs, the odd tail too.
TEST(SlotWriting, ALargeFileReadsBackWhole) {
  TempDir dir;
  std::string big((std::size_t{9} << 20) + 12345, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
  SlotInfo info;
  info.kind = ManualSlot{3};
  const std::vector<SlotFile> files = {{"save.txt", "quendar save 1\n"}, {"tmr.json", big}};
  auto written = write_slot(dir / "saves", info, files);
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_TRUE(read_bytes(*written / "tmr.json") == big);
}

TEST(SlotWriting, AFailedWriteLeavesTheOldSlotAndTheNextScanRemovesTheRest) {
  TempDir dir;
  const fs::path saves = dir.path();
  SlotInfo info;
  info.kind = ManualSlot{3};
  ASSERT_TRUE(write_slot(saves, info, std::vector<SlotFile>{{"save.txt", "old\n"}}));

  // The second file cannot be made: the write stops with the system's text.
  const std::vector<SlotFile> files = {{"save.txt", "new\n"}, {"missing/tmr.json", "{}"}};
  const auto failed = write_slot(saves, info, files);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, ziz::testing::ON_WINDOWS ? "Path not found" : "No such file or directory");
  EXPECT_EQ(read_bytes(saves / "save0003/save.txt"), "old\n");
  EXPECT_FALSE(fs::exists(saves / "save0003.tmp"));
  EXPECT_EQ(find_free_slot(saves), 4u);
  EXPECT_EQ(folders(saves), std::vector<std::string>{"save0003"});
  EXPECT_EQ(read_bytes(saves / "save0003/save.txt"), "old\n");
}

// A slot written a step at a time: a file streamed in pieces, a whole one,
// "info.txt" last; the slot is as one written in one go. Stopped before it
// finishes, by a drop or an abort, it leaves no temporary folder and the
// older slot of its number as it was.
TEST(SlotWriting, AStepwiseWriteFinishesAsAWholeOneOrLeavesNothing) {
  TempDir dir;
  const fs::path saves = dir / "saves";
  SlotInfo info;
  info.name = "Courier";
  info.kind = ManualSlot{4};
  std::string json;
  for (int i = 0; i < 5000; ++i) json += "{\"n\":" + std::to_string(i) + "},";
  {
    auto slot = SlotWriter::begin(saves, info.kind);
    ASSERT_TRUE(slot) << slot.error().message;
    EXPECT_TRUE(fs::is_directory(saves / "save0004.tmp"));
    auto file = slot->open_file("tmr.json");
    ASSERT_TRUE(file) << file.error().message;
    for (std::size_t at = 0; at < json.size(); at += 7777)
      ASSERT_TRUE(file->append(std::string_view(json).substr(at, 7777)));
    EXPECT_EQ(file->size(), json.size());
    ASSERT_TRUE(file->finish());
    ASSERT_TRUE(slot->write_file("save.txt", "quendar save 1\n"));
    EXPECT_FALSE(fs::exists(saves / "save0004"));
    const auto written = slot->finish(info);
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(written->folder, saves / "save0004");
    EXPECT_EQ(written->replaced, fs::path());
  }
  const fs::path whole = dir / "whole";
  const std::vector<SlotFile> files = {{"save.txt", "quendar save 1\n"}, {"tmr.json", json}};
  ASSERT_TRUE(write_slot(whole, info, files));
  for (const char* name : {"info.txt", "save.txt", "tmr.json"})
    EXPECT_TRUE(read_bytes(saves / "save0004" / name) == read_bytes(whole / "save0004" / name)) << name;
  EXPECT_EQ(folders(saves), std::vector<std::string>{"save0004"});

  for (const bool explicit_abort : {false, true}) {
    {
      auto slot = SlotWriter::begin(saves, info.kind);
      ASSERT_TRUE(slot);
      {
        auto file = slot->open_file("tmr.json");
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->append("{\"cut\":"));
      }  // dropped unfinished, and closed before the slot goes: Windows removes no open file
      if (explicit_abort) {
        slot->abort();
        EXPECT_FALSE(fs::exists(saves / "save0004.tmp"));
      }
    }
    EXPECT_EQ(folders(saves), std::vector<std::string>{"save0004"}) << explicit_abort;
    EXPECT_TRUE(read_bytes(saves / "save0004/tmr.json") == json) << explicit_abort;
  }
}

// A stepwise write over an older slot puts the new one in its place and
// leaves the old one moved aside whole. Its removal holds the saves folder
// until the old slot is gone, and lets it go then, while its holder still
// keeps it: a run waiting for the folder finds no old slot left.
TEST(SlotWriting, TheOldSlotsRemovalHoldsTheSavesFolderUntilTheOldSlotIsGone) {
  TempDir dir;
  const fs::path saves = dir / "saves";
  SlotInfo info;
  info.kind = ManualSlot{5};
  for (const bool replacing : {false, true}) {
    if (replacing) {
      ASSERT_TRUE(write_slot(saves, info, std::vector<SlotFile>{{"save.txt", "old\n"}}));
      // Enough files that the removal takes a while.
      for (int i = 0; i < 500; ++i) write_bytes(saves / "save0005" / fmt::format("old{}.txt", i), "old");
    }
    auto lock = lock_saves_folder(saves, {});
    ASSERT_TRUE(lock) << lock.error().message;
    lock->keep();
    auto slot = SlotWriter::begin(saves, info.kind);
    ASSERT_TRUE(slot) << slot.error().message;
    ASSERT_TRUE(slot->write_file("save.txt", "new\n"));
    auto finished = slot->finish(info);
    ASSERT_TRUE(finished) << finished.error().message;
    EXPECT_EQ(finished->folder, saves / "save0005");
    EXPECT_EQ(read_bytes(saves / "save0005/save.txt"), "new\n");
    if (replacing) {
      EXPECT_EQ(finished->replaced, saves / "save0005.old");
      EXPECT_EQ(read_bytes(saves / "save0005.old/save.txt"), "old\n");
      EXPECT_EQ(read_bytes(saves / "save0005.old/old499.txt"), "old");
    } else {
      EXPECT_EQ(finished->replaced, fs::path());
    }

    std::optional<SlotRemoval> removal;
    removal.emplace(finished->replaced, std::move(*lock));
    std::atomic<bool> locked = false;
    std::atomic<bool> old_left = true;
    std::thread other([&] {
      const auto next = lock_saves_folder(saves, {});
      old_left = fs::exists(saves / "save0005.old");
      locked = next.has_value();
    });
    for (int i = 0; i < 6000 && !locked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(locked) << replacing << ": the saves folder is still held";
    removal.reset();
    other.join();
    EXPECT_FALSE(old_left) << replacing;
    EXPECT_EQ(folders(saves), (std::vector<std::string>{std::string(SAVES_LOCK), "save0005"})) << replacing;
    EXPECT_EQ(folders(saves / "save0005"), (std::vector<std::string>{"info.txt", "save.txt"})) << replacing;
  }
}

TEST(SlotWriting, ASavesFolderThatCannotBeMadeFailsWithNothingWritten) {
  TempDir dir;
  write_bytes(dir / "file", "in the way");
  SlotInfo info;
  info.kind = ManualSlot{1};
  const auto failed = write_slot(dir / "file/saves", info, std::vector<SlotFile>{{"save.txt", "x"}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Not a directory");
  EXPECT_EQ(folders(dir.path()), std::vector<std::string>{"file"});
}

}  // namespace
}  // namespace kzr::dizaviriz
