#include "kzr/dizaviriz/slots.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <set>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "kzr/dizaviriz/platform.hpp"
#include "kzr/dizaviriz/text_lines.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/base/result.hpp"
#include "ziz/base/windows_1252.hpp"

namespace kzr::dizaviriz {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";
// An old slot moved aside while its successor takes its name; it never
// outlives a write or a scan.
constexpr std::string_view ASIDE_SUFFIX = ".old";
constexpr std::string_view INFO = "info.txt";
constexpr std::string_view INFO_PART = "info.txt.part";
constexpr std::string_view SAVE = "save.txt";
// Seven lines; the name and the place come from the save's header, each up
// to 65,535 characters that take up to three bytes each in UTF-8. Anything
// larger is no slot's.
constexpr ReadLimit INFO_LIMIT{.kind = "info.txt", .max_bytes = 1024 * 1024};

std::unexpected<ziz::Error> failure(const std::error_code& ec) { return ziz::fail_text(error_text(ec)); }

}  // namespace

std::string slot_folder_name(const SlotKind& kind) {
  return std::visit(ziz::Overloaded{
                        [](const AutoSlot&) -> std::string { return "auto"; },
                        [](const QuickSlot&) -> std::string { return "quick"; },
                        [](const ManualSlot& m) { return fmt::format("save{:04}", m.number); },
                    },
                    kind);
}

bool is_slot_folder_name(std::string_view name) {
  if (name == "auto" || name == "quick") return true;
  if (!name.starts_with("save")) return false;
  const std::string_view digits = name.substr(4);
  if (digits.empty() || digits.front() == '+') return false;
  const auto number = ziz::parse_unsigned<std::uint32_t>(digits);
  return number && slot_folder_name(ManualSlot{*number}) == name;
}

std::optional<SlotKind> parse_slot_info(std::string_view text) {
  std::optional<SlotKind> kind;
  for (const std::string_view line : text_lines(text)) {
    const auto [key, rest] = split_key(line);
    if (key != "kind") continue;
    const auto tokens = white_space_tokens(rest);
    kind.reset();
    if (tokens.empty()) continue;
    if (tokens[0] == "auto") {
      kind = AutoSlot{};
    } else if (tokens[0] == "quick") {
      kind = QuickSlot{};
    } else if (tokens[0] == "manual" && tokens.size() >= 2) {
      if (const auto n = ziz::parse_unsigned<std::uint32_t>(tokens[1])) kind = ManualSlot{*n};
    }
  }
  return kind;
}

namespace {

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool entry_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// A temporary folder is complete when its "info.txt" is there whole (it is
// written under another name and renamed once flushed, and it ends with its
// "written" line) and its "save.txt" is there.
bool is_complete(const fs::path& temporary) {
  if (!is_file(temporary / SAVE)) return false;
  const auto info = read_file(temporary / INFO, INFO_LIMIT);
  if (!info || !ziz::is_valid_utf8(*info) || !info->ends_with('\n')) return false;
  const auto lines = text_lines(*info);
  return !lines.empty() && split_key(lines.back()).key == "written" && parse_slot_info(*info).has_value();
}

fs::path aside_of(const fs::path& folder) {
  fs::path p = folder;
  p += ASIDE_SUFFIX;
  return p;
}

// Puts the complete `temporary` folder in `final`'s place; gives the old
// slot it replaced, renamed aside whole (empty when there was none). At no
// moment is `final` a half-removed folder: the old slot is removed only
// after its successor took its name.
ziz::Result<fs::path> put_in_place(const fs::path& temporary, const fs::path& final_folder) {
  std::error_code ec;
  fs::path aside;
  if (entry_exists(final_folder)) {
    aside = aside_of(final_folder);
    fs::remove_all(aside, ec);
    fs::rename(final_folder, aside, ec);
    if (ec) return failure(ec);
  }
  fs::rename(temporary, final_folder, ec);
  if (ec) return failure(ec);
  ziz::ignore(sync_folder(final_folder.parent_path()),
      "the slot is in place once renamed; a folder that cannot be flushed only risks the rename on a power cut");
  return aside;
}

// What is left of the old slot is tidied by the next scan if this fails.
void remove_replaced(const fs::path& aside) {
  std::error_code ec;
  if (!aside.empty()) fs::remove_all(aside, ec);
}

ziz::Result<void> replace_folder(const fs::path& temporary, const fs::path& final_folder) {
  remove_replaced(ZIZ_TRY(put_in_place(temporary, final_folder)));
  return {};
}

// The folder names directly in `saves` that are folders themselves (links
// are not followed), or nothing when it cannot be listed.
std::optional<std::vector<std::string>> folder_names(const fs::path& saves) {
  std::error_code ec;
  fs::directory_iterator it(saves, ec);
  if (ec) return std::nullopt;
  std::vector<std::string> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return std::nullopt;
    std::error_code sec;
    if (!fs::is_directory(it->symlink_status(sec))) continue;
    names.push_back(path_text(it->path().filename()));
  }
  return names;
}

// The slot folder a temporary folder stands for ("save0003.tmp.tmp" gives
// "save0003"), when its name is one this program gives.
std::optional<std::string> temporary_target(std::string_view name) {
  if (!name.ends_with(TEMPORARY_SUFFIX)) return std::nullopt;
  while (name.ends_with(TEMPORARY_SUFFIX)) name.remove_suffix(TEMPORARY_SUFFIX.size());
  if (!is_slot_folder_name(name)) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> aside_target(std::string_view name) {
  if (!name.ends_with(ASIDE_SUFFIX)) return std::nullopt;
  name.remove_suffix(ASIDE_SUFFIX.size());
  if (!is_slot_folder_name(name)) return std::nullopt;
  return std::string(name);
}

void tidy(const fs::path& saves, const std::vector<std::string>& names) {
  std::error_code ec;
  for (const std::string& name : names) {
    if (!ziz::is_valid_utf8(name)) continue;
    const auto target = temporary_target(name);
    if (!target) continue;
    const fs::path temporary = saves / path_from_text(name);
    if (is_complete(temporary))
      ziz::ignore(replace_folder(temporary, saves / path_from_text(*target)),
                  "tidying is best effort: a slot that cannot be put in place now is tried again by the next scan");
    else
      fs::remove_all(temporary, ec);
  }
  // An old slot moved aside goes once its successor is in place; with no
  // successor (never the case after a write of this program) it comes back.
  for (const std::string& name : names) {
    if (!ziz::is_valid_utf8(name)) continue;
    const auto target = aside_target(name);
    if (!target) continue;
    const fs::path aside = saves / path_from_text(name);
    const fs::path final_folder = saves / path_from_text(*target);
    if (!entry_exists(aside)) continue;
    if (entry_exists(final_folder))
      fs::remove_all(aside, ec);
    else
      fs::rename(aside, final_folder, ec);
  }
}

}  // namespace

std::vector<SlotEntry> list_slots(const fs::path& saves) {
  const auto before = folder_names(saves);
  if (!before) return {};
  tidy(saves, *before);

  std::vector<SlotEntry> slots;
  std::error_code ec;
  fs::directory_iterator it(saves, ec);
  if (ec) return {};
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code sec;
    if (!it->is_directory(sec)) continue;
    const fs::path folder = it->path();
    const auto info = read_file(folder / INFO, INFO_LIMIT);
    if (!info || !ziz::is_valid_utf8(*info)) continue;
    auto kind = parse_slot_info(*info);
    if (!kind || !entry_exists(folder / SAVE)) continue;
    slots.push_back({folder, *kind});
  }
  return slots;
}

std::uint32_t next_free_slot(std::span<const SlotEntry> slots) {
  std::set<std::uint32_t> used;
  for (const SlotEntry& s : slots) {
    if (const auto* manual = std::get_if<ManualSlot>(&s.kind)) used.insert(manual->number);
  }
  if (used.empty()) return 1;
  constexpr std::uint32_t LAST = std::numeric_limits<std::uint32_t>::max();
  if (*used.rbegin() != LAST) return *used.rbegin() + 1;
  // No number above the highest: the lowest one not in use, rather than
  // wrapping to 0 and perhaps onto a slot in use.
  std::uint32_t candidate = 1;
  for (const std::uint32_t n : used) {
    if (n < candidate) continue;
    if (n != candidate) break;
    ++candidate;
  }
  return candidate;
}

namespace {

// The manual slot numbers whose folder name ("save0041") an entry of the
// saves folder holds, and among them those whose entry is no slot (no
// readable "info.txt" or no "save.txt", or not a folder): writing such a
// number's slot would replace what is kept there.
struct NamesInUse {
  std::set<std::uint32_t> any;
  std::set<std::uint32_t> no_slot;
};

NamesInUse names_in_use(const fs::path& saves, std::span<const SlotEntry> slots) {
  std::set<std::string> slot_names;
  for (const SlotEntry& s : slots) slot_names.insert(path_text(s.folder.filename()));
  NamesInUse in_use;
  std::error_code ec;
  fs::directory_iterator it(saves, ec);
  if (ec) return in_use;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = path_text(it->path().filename());
    if (!name.starts_with("save") || !is_slot_folder_name(name)) continue;
    const auto number = ziz::parse_unsigned<std::uint32_t>(std::string_view(name).substr(4));
    if (!number) continue;
    in_use.any.insert(*number);
    if (!slot_names.contains(name)) in_use.no_slot.insert(*number);
  }
  return in_use;
}

// The number the slots' own rule gives, passed over onto the next one while
// its folder name is in use, by a slot of another number or kind or by
// something that is no slot.
std::uint32_t free_number(std::span<const SlotEntry> slots, std::set<std::uint32_t> taken) {
  for (const SlotEntry& s : slots) {
    if (const auto* manual = std::get_if<ManualSlot>(&s.kind)) taken.insert(manual->number);
  }
  constexpr std::uint32_t LAST = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t n = next_free_slot(slots);
  while (taken.contains(n)) n = n == LAST ? 1 : n + 1;
  return n;
}

}  // namespace

std::uint32_t find_free_slot(const fs::path& saves) {
  const auto slots = list_slots(saves);
  return free_number(slots, names_in_use(saves, slots).any);
}

ziz::Result<std::uint32_t> choose_slot(const fs::path& saves, std::optional<std::uint32_t> requested) {
  const auto slots = list_slots(saves);
  NamesInUse in_use = names_in_use(saves, slots);
  if (!requested) return free_number(slots, std::move(in_use.any));
  if (in_use.no_slot.contains(*requested))
    return ziz::fail("{}: holds no slot (its info.txt or save.txt is missing or unreadable); its files are left as "
                     "they are, choose another slot",
                     path_text(saves / slot_folder_name(ManualSlot{*requested})));
  return *requested;
}

namespace {

// The folders from `saves` up that do not exist yet, the deepest first.
std::vector<fs::path> missing_folders(const fs::path& saves) {
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path p = saves; !p.empty() && !fs::exists(p, ec) && !ec; p = p.parent_path()) {
    missing.push_back(p);
    if (p.parent_path() == p) break;
  }
  return missing;
}

// A run refused after making the saves folder removes it while another run
// waits on its lock file; the waiting run then locks a file no one else
// sees, and makes the folder and the lock anew. Each round follows another
// run's removal, so a few suffice.
constexpr int LOCK_ROUNDS = 64;

}  // namespace

SavesLock::~SavesLock() {
  if (made_.empty() || !lock_) return;
  FileLock::remove(std::move(*lock_), saves_ / SAVES_LOCK);
  lock_.reset();
  std::error_code ec;
  for (const fs::path& folder : made_)
    if (!fs::remove(folder, ec)) break;  // not empty: another run's or the player's files
}

ziz::Result<SavesLock> lock_saves_folder(const fs::path& saves, const std::function<void()>& waiting) {
  const fs::path file = saves / SAVES_LOCK;
  bool told = false;
  const auto wait_once = [&] {
    if (!told && waiting) waiting();
    told = true;
  };
  for (int round = 0;; ++round) {
    std::vector<fs::path> made = missing_folders(saves);
    std::error_code ec;
    fs::create_directories(saves, ec);
    if (ec) return failure(ec);
    auto lock = FileLock::acquire(file, wait_once);
    const bool last = round + 1 >= LOCK_ROUNDS;
    if (!lock) {
      if (!last && !fs::exists(saves, ec)) continue;  // removed between the folder's making and the open
      return std::unexpected(std::move(lock.error()));
    }
    if (lock->names(file)) return SavesLock(std::move(*lock), saves, std::move(made));
    if (last) return ziz::fail("{}: removed each time it was locked", path_text(file));
  }
}

ziz::Result<SlotWriter> SlotWriter::begin(const fs::path& saves, const SlotKind& kind) {
  const std::string name = slot_folder_name(kind);
  SlotWriter writer(saves / (name + std::string(TEMPORARY_SUFFIX)), saves / name);
  std::error_code ec;
  fs::remove_all(writer.temporary_, ec);  // usually there is none
  ec.clear();
  fs::create_directories(writer.temporary_, ec);
  if (ec) {
    // Nothing of this write's own to remove: what is there is not its.
    writer.open_ = false;
    return failure(ec);
  }
  return writer;
}

SlotWriter::SlotWriter(SlotWriter&& other) noexcept
    : temporary_(std::move(other.temporary_)), final_(std::move(other.final_)),
      open_(std::exchange(other.open_, false)) {}

SlotWriter::~SlotWriter() { abort(); }

void SlotWriter::abort() {
  if (!std::exchange(open_, false)) return;
  std::error_code ec;
  fs::remove_all(temporary_, ec);
}

ziz::Result<SyncedFile> SlotWriter::open_file(std::string_view name) {
  return SyncedFile::create(temporary_ / path_from_text(name));
}

ziz::Result<void> SlotWriter::write_file(std::string_view name, std::string_view bytes) {
  return write_file_synced(temporary_ / path_from_text(name), bytes);
}

ziz::Result<FinishedSlot> SlotWriter::finish(const SlotInfo& info) {
  ZIZ_TRY(write_info(info));
  return complete();
}

ziz::Result<void> SlotWriter::write_info(const SlotInfo& info) {
  return write_file_synced(temporary_ / INFO_PART, slot_info_text(info));
}

ziz::Result<FinishedSlot> SlotWriter::complete() {
  // "info.txt" last, and under its own name only once it is whole: from then
  // on the folder is complete.
  std::error_code ec;
  fs::rename(temporary_ / INFO_PART, temporary_ / INFO, ec);
  if (ec) return failure(ec);
  ZIZ_TRY(sync_folder(temporary_));
  // A complete folder that failed to take the slot's place still goes: the
  // write failed, and the next scan must not publish it after all.
  fs::path replaced = ZIZ_TRY(put_in_place(temporary_, final_));
  open_ = false;
  return FinishedSlot{final_, std::move(replaced)};
}

ziz::Result<fs::path> write_slot(const fs::path& saves, const SlotInfo& info, std::span<const SlotFile> files) {
  SlotWriter slot = ZIZ_TRY(SlotWriter::begin(saves, info.kind));
  for (const SlotFile& file : files) ZIZ_TRY(slot.write_file(file.name, file.text));
  FinishedSlot finished = ZIZ_TRY(slot.finish(info));
  remove_replaced(finished.replaced);
  return std::move(finished.folder);
}

SlotRemoval::SlotRemoval(fs::path aside, SavesLock lock) : aside_(std::move(aside)) {
  lock_.emplace(std::move(lock));
  if (aside_.empty()) {
    lock_.reset();
    return;
  }
  try {
    remover_ = std::thread([this] { remove(); });
  } catch (const std::exception&) {
    remove();
    return;
  }
  // On a single processor the removal's own work runs first, up to its wait
  // on the disk, rather than after all the work the run does meanwhile.
  std::this_thread::yield();
}

void SlotRemoval::remove() {
  // The largest file first, whatever order the folder lists its files in:
  // its discards are the long wait, which the run's own work is to cover,
  // and the small files' waits would each put it off until the run lets
  // this thread have the processor again.
  std::error_code ec;
  fs::path largest;
  std::uintmax_t most = 0;
  for (fs::directory_iterator it(aside_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code sec;
    if (!fs::is_regular_file(it->symlink_status(sec))) continue;
    if (const std::uintmax_t size = it->file_size(sec); !sec && size > most) {
      most = size;
      largest = it->path();
    }
  }
  if (!largest.empty()) fs::remove(largest, ec);
  remove_replaced(aside_);
  lock_.reset();
}

SlotRemoval::~SlotRemoval() {
  if (remover_.joinable()) remover_.join();
}

}  // namespace kzr::dizaviriz
