// Slot writes killed at random points: whatever moment the kill lands on,
// the slot's folder is never half there, the scan of the next run gives back
// either the old slot or the new one, whole, and the killed run's lock on
// the saves folder is gone with it.
#ifndef _WIN32

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "kzr/dizaviriz/slots.hpp"
#include "kzr/dizaviriz/testing/process.hpp"
#include "kzr/dizaviriz/testing/slot_generations.hpp"
#include "testing/temp_dir.hpp"

namespace kzr::dizaviriz {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using ziz::testing::read_bytes;

constexpr std::uint32_t SLOT = 3;
constexpr std::size_t JSON_BYTES = 1 << 20;
constexpr std::uint32_t WRITES_PER_RUN = 4;

std::uint32_t highest_written(const std::string& out) {
  std::uint32_t highest = 0;
  for (std::size_t at = out.find("wrote "); at != std::string::npos; at = out.find("wrote ", at + 1))
    highest = std::max<std::uint32_t>(highest, static_cast<std::uint32_t>(std::stoul(out.substr(at + 6))));
  return highest;
}

// The generation a slot folder holds, each of its files byte for byte that
// generation's, and nothing else in it.
std::uint32_t whole_generation(const fs::path& folder) {
  const std::string info = read_bytes(folder / "info.txt");
  const std::size_t at = info.find("name Generation ");
  EXPECT_NE(at, std::string::npos) << folder << " holds " << info;
  if (at == std::string::npos) return 0;
  const auto g = static_cast<std::uint32_t>(std::stoul(info.substr(at + 16)));
  EXPECT_EQ(info, slot_info_text(testing::generation_info(SLOT, g))) << folder;
  std::size_t count = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    (void)e;
    ++count;
  }
  EXPECT_EQ(count, 3u) << folder;
  for (const SlotFile& f : testing::generation_files(g, JSON_BYTES))
    EXPECT_TRUE(read_bytes(folder / f.name) == f.text) << folder / f.name << " is not generation " << g << "'s";
  return g;
}

TEST(SlotKill, NoSlotIsEverHalfWrittenAndThePreviousOneStaysWhole) {
  ziz::testing::TempDir dir;
  const fs::path saves = dir / "saves";
  const auto writer = [&](std::uint32_t first, std::uint32_t count) {
    return std::vector<std::string>{saves.string(), std::to_string(SLOT), std::to_string(count),
                                    std::to_string(JSON_BYTES), std::to_string(first)};
  };
  // The slot as the previous import left it, and how long a run of writes
  // takes: the shortest of a few, so that one run slowed by the machine
  // does not spread the kills past the writes of the others.
  constexpr std::uint32_t TIMED_RUNS = 3;
  auto one_run = std::chrono::steady_clock::duration::max();
  for (std::uint32_t r = 0; r < TIMED_RUNS; ++r) {
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(testing::run_program(KZR_SLOT_WRITER_EXE, writer(1 + r * WRITES_PER_RUN, WRITES_PER_RUN)).code, 0);
    one_run = std::min(one_run, std::chrono::steady_clock::now() - started);
  }
  // The generation the slot is known to hold whole, and the next one to write.
  std::uint32_t last = TIMED_RUNS * WRITES_PER_RUN;
  std::uint32_t next = last + 1;
  ASSERT_EQ(whole_generation(saves / "save0003"), last);

  std::mt19937 random(20261219);
  std::uniform_int_distribution<long long> delay(0, std::chrono::duration_cast<std::chrono::microseconds>(one_run).count());
  int cut_mid_write = 0;
  constexpr int RUNS = 40;
  for (int run = 0; run < RUNS; ++run) {
    const std::uint32_t first = next;
    next += WRITES_PER_RUN;  // later generations are all new
    testing::Child child(KZR_SLOT_WRITER_EXE, writer(first, WRITES_PER_RUN));
    // "waiting" instead: the killed run before it still holds the lock.
    ASSERT_EQ(child.read_line(), "ready\n") << "run " << run;
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    child.kill_now();
    const testing::Finished end = child.wait();
    const std::uint32_t finished = std::max(highest_written(end.out), last);

    // Right after the kill: the slot's own folder, when there, is whole; an
    // old slot moved aside is whole too.
    const bool cut = fs::exists(saves / "save0003.tmp") || fs::exists(saves / "save0003.old");
    cut_mid_write += cut ? 1 : 0;
    if (fs::exists(saves / "save0003")) {
      const std::uint32_t g = whole_generation(saves / "save0003");
      EXPECT_GE(g, finished);
    } else {
      ASSERT_TRUE(fs::exists(saves / "save0003.old")) << "run " << run << ": the slot is gone";
      EXPECT_GE(whole_generation(saves / "save0003.old"), last);
    }

    // The next run's scan: one slot, whole, no older than the last finished
    // write and no newer than the last one started.
    const auto slots = list_slots(saves);
    ASSERT_EQ(slots.size(), 1u) << "run " << run;
    EXPECT_EQ(slots[0].folder, saves / "save0003");
    EXPECT_EQ(slots[0].kind, SlotKind{ManualSlot{SLOT}});
    const std::uint32_t g = whole_generation(saves / "save0003");
    EXPECT_GE(g, finished) << "run " << run;
    EXPECT_LT(g, first + WRITES_PER_RUN) << "run " << run;
    EXPECT_TRUE(g == last || g >= first) << "run " << run << ": generation " << g;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(saves))
      if (e.path().filename() != SAVES_LOCK) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"save0003"}) << "run " << run;
    if (::testing::Test::HasFailure()) return;
    last = g;
  }
  // The kills must have landed inside writes, not only between them.
  EXPECT_GT(cut_mid_write, 0);
  std::printf("%d of %d kills cut a write short\n", cut_mid_write, RUNS);
}

}  // namespace
}  // namespace kzr::dizaviriz

#endif
