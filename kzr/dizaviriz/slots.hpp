#pragma once
// The saves folder: one sub-folder per slot ("auto", "quick", "save0007").
// A slot is written into a sibling temporary folder ("save0007.tmp") that
// takes the slot's name only once every file in it is whole; the next scan
// of the folder finishes or removes what a cut-off write left behind.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "kzr/dizaviriz/platform.hpp"
#include "kzr/dizaviriz/slot_text.hpp"
#include "ziz/base/result.hpp"

namespace kzr::dizaviriz {

// "auto", "quick", or "save" and the number with at least four digits.
std::string slot_folder_name(const SlotKind& kind);
// A name `slot_folder_name` gives for some kind.
bool is_slot_folder_name(std::string_view name);

// The slot's kind as its "info.txt" names it; nothing when it names none.
std::optional<SlotKind> parse_slot_info(std::string_view text);

struct SlotEntry {
  std::filesystem::path folder;
  SlotKind kind;
  friend bool operator==(const SlotEntry&, const SlotEntry&) = default;
};

// Finishes or removes the temporary folders a cut-off write left, then gives
// the slots (order unspecified). Never fails: what cannot be read is left out.
std::vector<SlotEntry> list_slots(const std::filesystem::path& saves);

// One above the highest manual slot number, 1 when there is none; when the
// highest is 4294967295, the lowest number no manual slot has.
std::uint32_t next_free_slot(std::span<const SlotEntry> slots);
// `next_free_slot` of the scanned slots, passed over onto the next number
// while that number's folder name is in use (by a slot of another number or
// kind, a folder without a readable "info.txt", a file), which a write would
// replace.
std::uint32_t find_free_slot(const std::filesystem::path& saves);

// The slot an import writes: the one asked for, else `find_free_slot`'s. The
// saves folder is scanned either way, so that what a killed run left behind
// is finished or removed before another slot is written. A slot asked for
// whose folder name is held by something that is no slot is refused rather
// than replaced.
ziz::Result<std::uint32_t> choose_slot(const std::filesystem::path& saves, std::optional<std::uint32_t> requested);

struct SlotFile {
  std::string name;
  std::string text;
};

// The file inside the saves folder that imports lock. It is removed only
// with a saves folder that a refused import made, and a run that then finds
// it gone locks it anew.
inline constexpr std::string_view SAVES_LOCK = "kzr-dizaviriz.lock";

// The saves folder held for this run. Dropped without `keep`, it removes
// the folders that this run made for it, with the lock file, when nothing
// else is in them: a refused import leaves no saves folder behind, and one
// that was there before stays as it was.
class SavesLock {
 public:
  SavesLock(FileLock lock, std::filesystem::path saves, std::vector<std::filesystem::path> made)
      : lock_(std::move(lock)), saves_(std::move(saves)), made_(std::move(made)) {}
  SavesLock(SavesLock&& other) noexcept = default;
  SavesLock& operator=(SavesLock&&) = delete;
  ~SavesLock();
  // The folder holds what this run wrote: it stays.
  void keep() { made_.clear(); }

 private:
  std::optional<FileLock> lock_;
  std::filesystem::path saves_;
  std::vector<std::filesystem::path> made_;  // the saves folder first, then its parents made with it
};

// The saves folder for this run alone, from the scan that picks the slot
// number to the last rename of the write: two imports at once would pick the
// same number and tidy away each other's temporary folders. Creates the
// folder. Calls `waiting` once when another run holds the lock.
ziz::Result<SavesLock> lock_saves_folder(const std::filesystem::path& saves, const std::function<void()>& waiting);

// The old slot that a finished write moved aside, removed on a thread of
// its own: unlinking its large "tmr.json" waits on the disk while the
// file's blocks are freed, and the run tears down what it built meanwhile.
// The saves folder stays held until the old slot is gone, so that no other
// run moves a slot aside onto one still being removed, and is let go then.
// Dropping it waits for the removal. What a failed removal leaves is tidied
// by the next scan.
class SlotRemoval {
 public:
  // Removes `aside` (nothing when empty), here when the system gives no
  // thread for it.
  SlotRemoval(std::filesystem::path aside, SavesLock lock);
  SlotRemoval(const SlotRemoval&) = delete;
  SlotRemoval& operator=(const SlotRemoval&) = delete;
  ~SlotRemoval();

 private:
  void remove();

  std::filesystem::path aside_;
  std::optional<SavesLock> lock_;
  std::thread remover_;  // last: it starts once the rest is made
};

// A slot in its place, and the old slot of that name it replaced (empty
// when there was none), moved aside whole for the caller to remove.
struct FinishedSlot {
  std::filesystem::path folder;
  std::filesystem::path replaced;
};

// One slot's write, a step at a time: begun (its temporary folder made
// afresh), its files written, finished ("info.txt" last, under its own name
// once whole, then the folder put in the slot's place, replacing an older
// slot of that name). Dropped or aborted before it finished, it removes its
// temporary folder, so that a write that stopped leaves nothing behind.
// Failures are the system's text of the error.
class SlotWriter {
 public:
  static ziz::Result<SlotWriter> begin(const std::filesystem::path& saves, const SlotKind& kind);
  SlotWriter(SlotWriter&& other) noexcept;
  SlotWriter& operator=(SlotWriter&&) = delete;
  SlotWriter(const SlotWriter&) = delete;
  ~SlotWriter();

  // A file of the slot written piece by piece; finished by the caller
  // before the slot is, and closed before the slot is aborted or dropped
  // (Windows removes no file that is still open).
  ziz::Result<SyncedFile> open_file(std::string_view name);
  ziz::Result<void> write_file(std::string_view name, std::string_view bytes);
  // "info.txt" from `info`, of the kind begun, then the renames.
  ziz::Result<FinishedSlot> finish(const SlotInfo& info);
  // `finish` in two steps, for a caller with a file of its own still on
  // its way to the disk: "info.txt" written and synced under a name of its
  // own, then, once every file is on the disk, given its name and the
  // folder put in place.
  ziz::Result<void> write_info(const SlotInfo& info);
  ziz::Result<FinishedSlot> complete();
  void abort();

 private:
  SlotWriter(std::filesystem::path temporary, std::filesystem::path final_folder)
      : temporary_(std::move(temporary)), final_(std::move(final_folder)) {}
  std::filesystem::path temporary_;
  std::filesystem::path final_;
  bool open_ = true;
};

// Writes `files` and then "info.txt" into the slot in one go, and removes
// the old slot it replaced.
ziz::Result<std::filesystem::path> write_slot(const std::filesystem::path& saves, const SlotInfo& info,
                                              std::span<const SlotFile> files);

}  // namespace kzr::dizaviriz
