#pragma once
// A channel of text lines from the reader threads of one child process to the
// main thread. It ends when every sender has closed.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace kzr::cooker {

class LineChannel {
 public:
  explicit LineChannel(int senders) : senders_(senders) {}

  void send(std::string line) {
    {
      std::lock_guard lock(mutex_);
      lines_.push_back(std::move(line));
    }
    ready_.notify_one();
  }
  void close_sender() {
    {
      std::lock_guard lock(mutex_);
      --senders_;
    }
    ready_.notify_one();
  }
  // The next line; nothing once all senders closed and every line was taken.
  std::optional<std::string> receive() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !lines_.empty() || senders_ == 0; });
    if (lines_.empty()) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> lines_;
  int senders_;
};

}  // namespace kzr::cooker
