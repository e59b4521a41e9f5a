#include "kzr/dizaviriz/text_appender.hpp"

#include <utility>

namespace kzr::dizaviriz {

TextAppender::TextAppender(SyncedFile& file) : file_(file), worker_([this] { run(); }) {}

TextAppender::~TextAppender() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

ziz::Result<void> TextAppender::append(ziz::game::JsonPiece piece) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !in_hand_; });
  if (failure_) return std::unexpected(*failure_);
  piece.take(piece_);
  in_hand_ = true;
  lock.unlock();
  changed_.notify_all();
  return {};
}

ziz::Result<void> TextAppender::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !in_hand_ && !finishing_; });
  if (failure_) return std::unexpected(*failure_);
  return {};
}

void TextAppender::finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  changed_.notify_all();
}

void TextAppender::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return in_hand_ || finishing_ || stopping_; });
    if (!in_hand_ && finishing_) {
      // The last piece's bytes are not needed while the disk catches up. A
      // file that missed a piece is closed unflushed when dropped.
      std::string().swap(piece_);
      if (!failure_) {
        lock.unlock();
        auto flushed = file_.finish();
        lock.lock();
        if (!flushed) failure_ = std::move(flushed.error());
      }
      finishing_ = false;
      changed_.notify_all();
      continue;
    }
    if (!in_hand_) return;
    // The piece is the caller's again only once it is written, so it is
    // read here without the lock. No piece comes after a failure.
    lock.unlock();
    auto written = file_.append(piece_);
    lock.lock();
    if (!written) failure_ = std::move(written.error());
    in_hand_ = false;
    changed_.notify_all();
  }
}

}  // namespace kzr::dizaviriz
