#include "kzr/dizaviriz/text_appender.hpp"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include "testing/failing_new.hpp"
#include "testing/temp_dir.hpp"
#include "testing/platform.hpp"
#include "ziz/base/result.hpp"

namespace kzr::dizaviriz {
namespace ZIZ_FILE_LOCAL {

using ziz::testing::read_bytes;
using ziz::testing::TempDir;

// Each way of flushing behind the pieces, with the writer waited for and
// with it dropped.
std::vector<std::pair<std::uint64_t, bool>> both_ends(std::initializer_list<std::uint64_t> flush_every) {
  std::vector<std::pair<std::uint64_t, bool>> cases;
  for (const std::uint64_t every : flush_every)
    for (const bool wait_first : {true, false}) cases.emplace_back(every, wait_first);
  return cases;
}

// The file holds every piece in order, although the caller's buffer is
// overwritten as soon as each append returns; pieces from empty to larger
// than the writer ever held before, and a writer dropped with one in hand.
// Flushed behind the pieces after each one, every few or only at the end.
TEST(TextAppender, TheFileHoldsEveryPieceInOrderWhateverTheCallerDoesWithItsBuffer) {
  TempDir dir;
  for (const auto& [flush_every, wait_first] : both_ends({0, 1, 150'000, TextAppender::FLUSH_EVERY})) {
    SCOPED_TRACE(flush_every);
    const auto path = dir.path() / (wait_first ? "waited.json" : "dropped.json");
    auto file = SyncedFile::create(path);
    ASSERT_TRUE(file);
    std::string expected;
    {
      TextAppender appender(*file, flush_every);
      std::string buffer;
      for (std::size_t i = 0; i < 60; ++i) {
        buffer.assign((i * 7919) % 70000, static_cast<char>('a' + i % 26));
        expected += buffer;
        ASSERT_TRUE(appender.append(buffer));
        buffer.assign(buffer.size(), '#');  // the next piece is made in the same bytes
      }
      if (wait_first) {
        EXPECT_TRUE(appender.wait());
      }
    }
    EXPECT_EQ(file->size(), expected.size());
    ASSERT_TRUE(file->finish());
    EXPECT_EQ(read_bytes(path), expected);
  }
}

// A writer's buffer is taken, not copied: the writer gets back the buffer
// of the piece before, written by then, and makes the next piece in it, so
// that two buffers go round; the file holds every piece in order.
TEST(TextAppender, TakesAWritersBufferAndHandsBackTheOneWritten) {
  TempDir dir;
  const auto path = dir.path() / "taken.json";
  auto file = SyncedFile::create(path);
  ASSERT_TRUE(file);
  std::string expected;
  std::set<const char*> buffers;
  {
    TextAppender appender(*file);
    std::string buffer;
    for (std::size_t i = 0; i < 40; ++i) {
      buffer.reserve(80'000);  // a new buffer only while fewer than two go round
      buffer.assign(70'000 + (i * 7919) % 9000, static_cast<char>('a' + i % 26));
      buffers.insert(buffer.data());
      expected += buffer;
      const std::string_view piece(buffer);
      ASSERT_TRUE(appender.append(ziz::game::JsonPiece(piece, &buffer)));
      buffer.assign(buffer.capacity(), '#');  // the next piece is made in what came back
    }
    EXPECT_TRUE(appender.wait());
  }
  EXPECT_EQ(buffers.size(), 2u);
  ASSERT_TRUE(file->finish());
  EXPECT_EQ(read_bytes(path), expected);
}

// The flush waits on the appender's thread: the file is whole and closed
// once the wait returns, and a writer dropped right after asking for it
// still flushes every piece in hand first; a flush behind the pieces that
// runs then is over before the file is closed.
TEST(TextAppender, TheFlushComesAfterTheLastPieceAndClosesTheFile) {
  TempDir dir;
  for (const auto& [flush_every, wait_first] : both_ends({1, TextAppender::FLUSH_EVERY})) {
    SCOPED_TRACE(flush_every);
    const auto path = dir.path() / (wait_first ? "waited.json" : "dropped.json");
    auto file = SyncedFile::create(path);
    ASSERT_TRUE(file);
    std::string expected;
    {
      TextAppender appender(*file, flush_every);
      for (std::size_t i = 0; i < 20; ++i) {
        const std::string piece((i * 4099) % 50000, static_cast<char>('a' + i % 26));
        expected += piece;
        ASSERT_TRUE(appender.append(piece));
      }
      appender.finish();
      if (wait_first) {
        EXPECT_TRUE(appender.wait());
      }
    }
    EXPECT_EQ(file->size(), expected.size());
    EXPECT_EQ(read_bytes(path), expected);
  }
}

// Once the file is flushed and closed, no flush behind the pieces begins
// on the handle it had, even one woken by the last piece before it could
// run: the wait after the final flush stays a success while the writer
// lives on. Several writers at once, so that a woken flusher often waits
// for a processor.
TEST(TextAppender, NoFlushBehindThePiecesComesAfterTheFileIsClosed) {
  TempDir dir;
  std::vector<std::string> failures(8);
  std::vector<std::thread> writers;
  for (std::size_t w = 0; w < failures.size(); ++w)
    writers.emplace_back([&, w] {
      const auto path = dir.path() / ("closed" + std::to_string(w) + ".json");
      for (int round = 0; round < 100 && failures[w].empty(); ++round) {
        auto file = SyncedFile::create(path);
        if (!file) {
          failures[w] = file.error().message;
          return;
        }
        TextAppender appender(*file, 1);
        ziz::ignore(appender.append("the only piece"),
                    "the test listens for a stray flush, not for this piece's own answer");
        appender.finish();
        auto synced = appender.wait();
        // A stray flush would be heard of while the game is verified.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (synced) synced = appender.wait();
        if (!synced) failures[w] = synced.error().message;
        else if (read_bytes(path) != "the only piece") failures[w] = "the file lost its piece";
      }
    });
  for (std::thread& writer : writers) writer.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
}

// The memory for a thread fails at each allocation of the writer's making
// in turn: the writer is not made at all, or it is made and writes the file
// whole, with a flush behind the pieces or without one.
TEST(TextAppender, AWriterMadeWhileMemoryFailsIsNoneOrAWholeOne) {
  TempDir dir;
  for (std::int64_t fail_at = 0;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    const auto path = dir.path() / "short.json";
    auto file = SyncedFile::create(path);
    ASSERT_TRUE(file);
    bool failed = false;
    try {
      ziz::testing::allocations_left = fail_at;
      TextAppender appender(*file, 1);
      failed = ziz::testing::allocations_left < 0;
      ziz::testing::allocations_left = -1;
      ASSERT_TRUE(appender.append("a piece"));
      ASSERT_TRUE(appender.append(" and the next"));
      appender.finish();
      ASSERT_TRUE(appender.wait());
    } catch (const std::bad_alloc&) {
      ziz::testing::allocations_left = -1;
      continue;
    }
    EXPECT_EQ(read_bytes(path), "a piece and the next");
    if (!failed) break;  // every allocation went through
  }
}

#ifndef _WIN32
// A piece the disk refuses: the next append or the wait reports it, and no
// piece after it reaches the file.
TEST(TextAppender, APieceTheDiskRefusesStopsThoseAfterIt) {
  auto file = SyncedFile::create("/dev/full");
  ASSERT_TRUE(file);
  TextAppender appender(*file);
  ASSERT_TRUE(appender.append("the first piece"));
  std::optional<ziz::Error> failure;
  for (int i = 0; i < 3 && !failure; ++i)
    if (auto appended = appender.append("a later piece"); !appended) failure = appended.error();
  if (!failure) failure = appender.wait().error();
  EXPECT_EQ(failure->message, "No space left on device");
  EXPECT_EQ(appender.append("one more"), std::unexpected(*failure));
  EXPECT_EQ(appender.wait(), std::unexpected(*failure));
  EXPECT_EQ(file->size(), 0u);
  // Nothing is flushed after a lost piece: the wait still gives that piece's failure.
  appender.finish();
  EXPECT_EQ(appender.wait(), std::unexpected(*failure));
}

// A flush behind the pieces that fails ("/dev/null" takes any bytes and
// flushes none) is reported as a piece's failure would be, before the file
// is finished: the appends after it refuse their pieces, and the file is not
// flushed again.
TEST(TextAppender, AFlushBehindThePiecesThatFailsStopsThoseAfterIt) {
  auto file = SyncedFile::create("/dev/null");
  ASSERT_TRUE(file);
  TextAppender appender(*file, 1024);
  const std::string piece(2048, 'x');
  std::optional<ziz::Error> failure;
  // The flush runs on a thread of its own: the pieces go on until it is heard of.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!failure && std::chrono::steady_clock::now() < deadline)
    if (auto appended = appender.append(piece); !appended) failure = appended.error();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Invalid argument");
  EXPECT_EQ(appender.append(piece), std::unexpected(*failure));
  EXPECT_EQ(appender.wait(), std::unexpected(*failure));
  appender.finish();
  EXPECT_EQ(appender.wait(), std::unexpected(*failure));
}

// A file of many megabytes, given room on the disk ahead of its pieces,
// keeps the size of its bytes while written and holds exactly them; once
// finished, the disk keeps no room past them, also when it is synced and
// closed as two steps (the room goes with the sync). The pieces end short
// of, at and past multiples of 8 MiB, and one is larger than the room given
// at a time.
TEST(SyncedFile, ALargeFileHoldsItsBytesAndNoRoomPastThemOnceFinished) {
  TempDir dir;
  for (const bool in_two_steps : {false, true}) {
    SCOPED_TRACE(in_two_steps);
    const auto path = dir.path() / (in_two_steps ? "synced.json" : "finished.json");
    auto file = SyncedFile::create(path);
    ASSERT_TRUE(file);
    constexpr std::size_t MIB = std::size_t{1} << 20;
    std::string expected;
    for (const std::size_t size : {std::size_t{1}, std::size_t{65535}, 8 * MIB - 65536, std::size_t{1}, 3 * MIB,
                                   9 * MIB, std::size_t{12345}}) {
      const std::string piece(size, static_cast<char>('a' + expected.size() % 26));
      expected += piece;
      ASSERT_TRUE(file->append(piece));
      struct stat st {};
      ASSERT_EQ(::stat(path.c_str(), &st), 0);
      EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), expected.size());
    }
    const auto room_left = [&] {
      struct stat st {};
      EXPECT_EQ(::stat(path.c_str(), &st), 0);
      return static_cast<std::uint64_t>(st.st_blocks) * 512;
    };
    if (in_two_steps) {
      ASSERT_TRUE(file->sync());
      EXPECT_LE(room_left(), expected.size() + 65536);
      ASSERT_TRUE(file->close());
    } else {
      ASSERT_TRUE(file->finish());
    }
    EXPECT_EQ(read_bytes(path), expected);
    EXPECT_LE(room_left(), expected.size() + 65536);
  }
}
#endif

#if defined(__linux__)
// A file in memory (tmpfs) is given no room ahead of its pieces: each block
// held there would be a page zeroed and then filled again.
TEST(SyncedFile, AFileInMemoryIsGivenNoRoomAhead) {
  struct statfs fs {};
  if (::statfs("/dev/shm", &fs) != 0 || fs.f_type != TMPFS_MAGIC) GTEST_SKIP() << "no tmpfs at /dev/shm";
  const TempDir dir("/dev/shm", "quendar-test-");
  ASSERT_FALSE(dir.path().empty());
  const auto path = dir / "tmr.json";
  auto file = SyncedFile::create(path);
  ASSERT_TRUE(file);
  const std::string piece(std::size_t{1} << 20, 'q');
  ASSERT_TRUE(file->append(piece));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_LE(static_cast<std::uint64_t>(st.st_blocks) * 512, piece.size() + 4096);
  ASSERT_TRUE(file->finish());
  EXPECT_EQ(read_bytes(path), piece);
}
#endif

}  // namespace
}  // namespace kzr::dizaviriz
