#pragma once
// A large file written piece by piece from a thread of its own: while the
// system copies one piece into the file, the caller makes the next. One
// piece waits in hand at most, so the writer holds one piece's bytes. The
// file's flush to the disk can wait there too, while the caller goes on.
// A disk that keeps what it is given in a cache of its own writes it out
// only when flushed, at its own pace: a third thread flushes the file each
// time a few MiB more are in it, so that the disk writes the file while the
// rest is made and the final flush finds little left.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "kzr/dizaviriz/platform.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/json/out.hpp"

namespace kzr::dizaviriz {

class TextAppender {
 public:
  // The bytes appended between two flushes while the pieces come.
  static constexpr std::uint64_t FLUSH_EVERY = std::uint64_t{4} << 20;

  // Appends to `file`, which outlives the writer, is the writer's alone
  // while it lives and is left open; flushes it each time `flush_every`
  // bytes more are in it (0: only when finished).
  explicit TextAppender(SyncedFile& file, std::uint64_t flush_every = FLUSH_EVERY);
  TextAppender(const TextAppender&) = delete;
  TextAppender& operator=(const TextAppender&) = delete;
  // Writes what is in hand first.
  ~TextAppender();

  // Takes `piece` for the file once the piece before it is written: a
  // writer's buffer by swapping it for the written piece's, so that the
  // writer fills that one next, any other text as a copy. The failure of
  // an earlier piece, which stops all after it.
  ziz::Result<void> append(ziz::game::JsonPiece piece);
  // Once every piece is in the file (and, after `finish`, the file is
  // flushed and closed): the first failure, if any, also one of a flush
  // made while the pieces came.
  ziz::Result<void> wait();
  // Flushes the file to the disk and closes it once the pieces in hand are
  // written, without waiting for either; no piece may come after it. A
  // writer dropped meanwhile waits for the flush.
  void finish();

 private:
  void run();
  void flush_behind();

  SyncedFile& file_;
  const std::uint64_t flush_every_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string piece_;
  bool in_hand_ = false;
  bool finishing_ = false;
  bool closing_ = false;  // from `finish` on, for good: no flush behind begins
  bool stopping_ = false;
  std::uint64_t written_ = 0;  // the bytes of the pieces in the file
  std::uint64_t flushed_ = 0;  // those the last flush behind them found there
  bool flushing_ = false;      // while a flush behind the pieces runs
  std::optional<ziz::Error> failure_;
  std::thread worker_;   // the threads last: they start once the rest is made
  std::thread flusher_;  // none when the system gives no thread for it
};

}  // namespace kzr::dizaviriz
