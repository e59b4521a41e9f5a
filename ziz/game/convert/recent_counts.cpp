#include "ziz/game/convert/recent_counts.hpp"

namespace ziz::game {

void RecentCounts::add(std::string_view key) {
  for (Recent& r : recent_) {
    if (r.count != nullptr && r.key == key) {
      ++*r.count;
      return;
    }
  }
  spelled_.assign(key);
  add_spelled();
}

void RecentCounts::add(std::string_view category, std::string_view reason) {
  const std::size_t size = category.size() + 2 + reason.size();
  for (Recent& r : recent_) {
    if (r.count == nullptr || r.key.size() != size) continue;
    const std::string_view k = r.key;
    if (k.starts_with(category) && k.substr(category.size(), 2) == ": " && k.ends_with(reason)) {
      ++*r.count;
      return;
    }
  }
  spelled_.assign(category).append(": ").append(reason);
  add_spelled();
}

void RecentCounts::add_spelled() {
  auto it = counts_->find(spelled_);
  if (it == counts_->end()) it = counts_->emplace(spelled_, 0).first;
  ++it->second;
  Recent& r = recent_[next_];
  next_ = (next_ + 1) % KEPT;
  r.key = spelled_;
  r.count = &it->second;
}

}  // namespace ziz::game
