#include "kzr/dizaviriz/text_appender.hpp"

#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "testing/temp_dir.hpp"
#include "testing/platform.hpp"

namespace kzr::dizaviriz {
namespace ZIZ_FILE_LOCAL {

using ziz::testing::read_bytes;
using ziz::testing::TempDir;

// The file holds every piece in order, although the caller's buffer is
// overwritten as soon as each append returns; pieces from empty to larger
// than the writer ever held before, and a writer dropped with one in hand.
TEST(TextAppender, TheFileHoldsEveryPieceInOrderWhateverTheCallerDoesWithItsBuffer) {
  TempDir dir;
  for (const bool wait_first : {true, false}) {
    const auto path = dir.path() / (wait_first ? "waited.json" : "dropped.json");
    auto file = SyncedFile::create(path);
    ASSERT_TRUE(file);
    std::string expected;
    {
      TextAppender appender(*file);
      std::string buffer;
      for (std::size_t i = 0; i < 60; ++i) {
        buffer.assign((i * 7919) % 70000, static_cast<char>('a' + i % 26));
        expected += buffer;
        ASSERT_TRUE(appender.append(buffer));
        buffer.assign(buffer.size(), '#');  // the next piece is made in the same bytes
      }
      if (wait_first) EXPECT_TRUE(appender.wait());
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
// still flushes every piece in hand first.
TEST(TextAppender, TheFlushComesAfterTheLastPieceAndClosesTheFile) {
  TempDir dir;
  for (const bool wait_first : {true, false}) {
    const auto path = dir.path() / (wait_first ? "waited.json" : "dropped.json");
    auto file = SyncedFile::create(path);
    ASSERT_TRUE(file);
    std::string expected;
    {
      TextAppender appender(*file);
      for (std::size_t i = 0; i < 20; ++i) {
        const std::string piece((i * 4099) % 50000, static_cast<char>('a' + i % 26));
        expected += piece;
        ASSERT_TRUE(appender.append(piece));
      }
      appender.finish();
      if (wait_first) EXPECT_TRUE(appender.wait());
    }
    EXPECT_EQ(file->size(), expected.size());
    EXPECT_EQ(read_bytes(path), expected);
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
#endif

}  // namespace
}  // namespace kzr::dizaviriz
