#include "kzr/dizaviriz/text_appender.hpp"

#include <exception>
#include <utility>

namespace kzr::dizaviriz {

TextAppender::TextAppender(SyncedFile& file, std::uint64_t flush_every)
    : file_(file), flush_every_(flush_every), worker_([this] { run(); }) {
  if (flush_every_ == 0) return;
  try {
    flusher_ = std::thread([this] { flush_behind(); });
  } catch (const std::exception&) {
    // No thread or no memory for one: the writer thread runs already, and
    // without a flusher the final flush takes the whole file, as it would
    // anyway.
  }
}

TextAppender::~TextAppender() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
  if (flusher_.joinable()) flusher_.join();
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
    closing_ = true;
  }
  changed_.notify_all();
  // On a single processor the woken writer would wait for the caller's
  // next block: it runs now, up to its wait on the disk, so that the disk
  // has the sync while the caller goes on.
  std::this_thread::yield();
}

void TextAppender::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return in_hand_ || finishing_ || stopping_; });
    if (!in_hand_ && finishing_) {
      // The last piece's bytes are not needed while the disk catches up. A
      // file that missed a piece is closed unflushed when dropped.
      std::string().swap(piece_);
      // The sync starts at once, beside a flush behind the pieces that may
      // still run; that one finishes before the file is closed, and none
      // begins after it was asked to finish.
      if (!failure_) {
        lock.unlock();
        auto synced = file_.sync();
        lock.lock();
        if (!synced && !failure_) failure_ = std::move(synced.error());
      }
      changed_.wait(lock, [this] { return !flushing_; });
      if (!failure_) {
        lock.unlock();
        auto closed = file_.close();
        lock.lock();
        if (!closed) failure_ = std::move(closed.error());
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
    if (written) written_ += piece_.size();
    else if (!failure_) failure_ = std::move(written.error());
    in_hand_ = false;
    changed_.notify_all();
  }
}

void TextAppender::flush_behind() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock,
                  [this] { return closing_ || stopping_ || failure_ || written_ - flushed_ >= flush_every_; });
    // The last bytes are the final flush's; a file that missed a piece or a
    // flush is not flushed again. Not `finishing_`: it is down again once
    // the file is closed, maybe before this thread woke.
    if (closing_ || stopping_ || failure_) return;
    flushed_ = written_;
    flushing_ = true;
    lock.unlock();
    auto flushed = file_.flush_written();
    lock.lock();
    flushing_ = false;
    if (!flushed && !failure_) failure_ = std::move(flushed.error());
    changed_.notify_all();
  }
}

}  // namespace kzr::dizaviriz
