#pragma once
// A large file written piece by piece from a thread of its own: while the
// system copies one piece into the file, the caller makes the next. One
// piece waits in hand at most, so the writer holds one piece's bytes. The
// file's flush to the disk can wait there too, while the caller goes on.

#include <condition_variable>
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
  // Appends to `file`, which outlives the writer and is left open.
  explicit TextAppender(SyncedFile& file);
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
  // flushed and closed): the first failure, if any.
  ziz::Result<void> wait();
  // Flushes the file to the disk and closes it once the pieces in hand are
  // written, without waiting for either; no piece may come after it. A
  // writer dropped meanwhile waits for the flush.
  void finish();

 private:
  void run();

  SyncedFile& file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string piece_;
  bool in_hand_ = false;
  bool finishing_ = false;
  bool stopping_ = false;
  std::optional<ziz::Error> failure_;
  std::thread worker_;  // last: it starts once the rest is made
};

}  // namespace kzr::dizaviriz
