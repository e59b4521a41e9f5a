#pragma once
// A pass counts the same few report keys over and over, once or more per
// change form. The last keys counted are kept with the place of their count
// (a map's node stays where it is while others are added), so that counting
// one again compares a few short texts instead of searching the map. A key
// is kept with its length and its first and last eight bytes, which tell
// the usual short keys apart, and whole for one of up to sixteen bytes,
// without reading the map's node.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ziz/game/convert/report.hpp"

namespace ziz::game {

class RecentCounts {
 public:
  explicit RecentCounts(ReportCounts& counts) : counts_(&counts) {}

  // One more of `key`; its entry in the report's counts.
  ReportCounts::value_type& add(std::string_view key);
  // One more of "category: reason"; its entry.
  ReportCounts::value_type& add(std::string_view category, std::string_view reason);

 private:
  static constexpr std::size_t KEPT = 8;

  // A key's length and its first and last eight bytes (fewer, zero-filled,
  // for a shorter key).
  struct Print {
    std::size_t size = 0;
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    friend bool operator==(const Print&, const Print&) = default;
  };
  static Print print_of(std::string_view key);
  // The print of "category: reason", without spelling it.
  static Print print_of(std::string_view category, std::string_view reason);
  // Either print of a key shorter than eight bytes (`pair`: of the pair).
  [[gnu::noinline]] static Print short_print(std::string_view category, std::string_view reason, bool pair);
  struct Recent {
    ReportCounts::value_type* entry = nullptr;
    Print print;
  };
  // Keeps an entry the report's count just counted among the recent ones.
  void keep(ReportCounts::value_type& entry, const Print& print);

  ReportCounts* counts_;
  std::array<Recent, KEPT> recent_{};
  std::size_t next_ = 0;  // the entry a new key replaces
};

// A key that a pass counts for form after form: its entry in the report's
// counts is found through the recent keys at its first count, and counted
// in place after that, with no key compared. The entry stays where it is
// while the map grows; the key is not in the report before its first count.
class KeyTally {
 public:
  KeyTally(RecentCounts& counts, std::string_view key) : counts_(&counts), key_(key) {}
  // "category: reason".
  KeyTally(RecentCounts& counts, std::string_view category, std::string_view reason)
      : counts_(&counts), key_(category), reason_(reason), pair_(true) {}

  void add() {
    if (entry_ != nullptr) {
      ++entry_->second;
      return;
    }
    entry_ = pair_ ? &counts_->add(key_, reason_) : &counts_->add(key_);
  }

 private:
  RecentCounts* counts_;
  std::string_view key_;
  std::string_view reason_;
  bool pair_ = false;
  ReportCounts::value_type* entry_ = nullptr;
};

}  // namespace ziz::game
