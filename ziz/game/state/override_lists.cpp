/*
 * Builds path lists out of runs and hands the same list to everyone who asks for the same runs. A
 * list is a shared, unchanging body, or no body at all when it is empty. The index that finds
 * earlier lists holds them weakly, so a list lives only as long as someone outside uses it.
 */
#include "ziz/game/state/override_lists.hpp"

#include <algorithm>
#include <iterator>

namespace ziz::game {

namespace {

// Compares addresses, not text. A live body owns its storage, so an equal address means the same
// paths.
bool same_runs(std::span<const AnimFileList::Run> a, std::span<const AnimFileList::Run> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const AnimFileList::Run& x, const AnimFileList::Run& y) {
    return x.first == y.first && x.count == y.count;
  });
}

}  // namespace

AnimFileList::AnimFileList(std::vector<std::string> paths) {
  if (paths.empty()) return;
  // The paths move to their shared home first, since the run points into that vector and keeps it
  // alive.
  auto held = std::make_shared<const std::vector<std::string>>(std::move(paths));
  auto body = std::make_shared<Body>();
  body->size = held->size();
  body->runs.push_back(Run{held, held->data(), held->size()});
  body_ = std::move(body);
}

AnimFileList::AnimFileList(std::initializer_list<std::string> paths)
    : AnimFileList(std::vector<std::string>(paths)) {}

AnimFileList::const_iterator AnimFileList::begin() const {
  return body_ ? const_iterator(body_->runs.data(), 0) : const_iterator();
}

AnimFileList::const_iterator AnimFileList::end() const {
  // Stepping past the last path of the last run lands on this same position, one run further at
  // offset 0.
  return body_ ? const_iterator(body_->runs.data() + body_->runs.size(), 0) : const_iterator();
}

bool operator==(const AnimFileList& a, const AnimFileList& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const AnimFileList& a, const std::vector<std::string>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

AnimFileList AnimFileLists::make(std::vector<AnimFileList::Run> runs) {
  // An empty run would break iteration, whose offset is 1 before it is first compared with the
  // count.
  std::erase_if(runs, [](const AnimFileList::Run& r) { return r.count == 0; });
  if (runs.empty()) return AnimFileList();
  std::string bytes;
  bytes.reserve(runs.size() * 16);
  for (const AnimFileList::Run& r : runs) {
    const auto at = reinterpret_cast<std::uintptr_t>(r.first);
    const std::uint64_t words[2] = {static_cast<std::uint64_t>(at), static_cast<std::uint64_t>(r.count)};
    bytes.append(reinterpret_cast<const char*>(words), sizeof(words));
  }
  // The hash only narrows the search; lists whose keys collide are told apart by their runs.
  const std::uint64_t key = sip13(process_hash_key(), bytes);
  std::vector<std::weak_ptr<const AnimFileList::Body>>& same_key = made_[key];
  for (const std::weak_ptr<const AnimFileList::Body>& w : same_key)
    if (std::shared_ptr<const AnimFileList::Body> body = w.lock(); body && same_runs(body->runs, runs))
      return AnimFileList(std::move(body));
  auto body = std::make_shared<AnimFileList::Body>();
  // The sizes must be summed before the runs are moved away.
  for (const AnimFileList::Run& r : runs) body->size += r.count;
  body->runs = std::move(runs);
  std::erase_if(same_key, [](const std::weak_ptr<const AnimFileList::Body>& w) { return w.expired(); });
  same_key.push_back(body);
  // Lists no actor holds any more leave the index now and then, so that it
  // stays within a small multiple of the lists in use.
  if (++made_since_sweep_ > made_.size() + 64) {
    made_since_sweep_ = 0;
    for (auto it = made_.begin(); it != made_.end();) {
      std::erase_if(it->second, [](const std::weak_ptr<const AnimFileList::Body>& w) { return w.expired(); });
      it = it->second.empty() ? made_.erase(it) : std::next(it);
    }
  }
  return AnimFileList(std::shared_ptr<const AnimFileList::Body>(std::move(body)));
}

}  // namespace ziz::game
