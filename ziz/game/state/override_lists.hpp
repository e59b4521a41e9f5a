#pragma once
// An actor's animation-override files of one view, held as the override
// table holds them: runs of paths in the table's folder lists, shared with
// the table and with every other actor the same runs were chosen for. A
// refreshed actor costs the runs its rows give, not copies of their paths,
// and actors whose runs are the same hold one list between them.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ziz/base/hash.hpp"

namespace ziz::game {

class AnimFileList {
 public:
  // Consecutive paths of a list that `owner` keeps alive; never empty.
  struct Run {
    std::shared_ptr<const void> owner;
    const std::string* first = nullptr;
    std::size_t count = 0;
  };

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;

    const_iterator() = default;
    reference operator*() const { return run_->first[offset_]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++offset_ == run_->count) {
        ++run_;
        offset_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;

   private:
    friend class AnimFileList;
    const_iterator(const Run* run, std::size_t offset) : run_(run), offset_(offset) {}
    const Run* run_ = nullptr;
    std::size_t offset_ = 0;
  };
  using value_type = std::string;
  using iterator = const_iterator;

  AnimFileList() = default;
  // A list that holds its own copy of the paths.
  AnimFileList(std::vector<std::string> paths);  // NOLINT(google-explicit-constructor)
  AnimFileList(std::initializer_list<std::string> paths);

  const_iterator begin() const;
  const_iterator end() const;
  std::size_t size() const { return body_ ? body_->size : 0; }
  bool empty() const { return size() == 0; }
  const std::string& front() const { return *begin(); }

  friend bool operator==(const AnimFileList& a, const AnimFileList& b);
  friend bool operator==(const AnimFileList& a, const std::vector<std::string>& b);

 private:
  friend class AnimFileLists;
  friend struct AnimFileListProbe;  // the tests' look at which lists share their runs
  struct Body {
    std::vector<Run> runs;
    std::size_t size = 0;
  };
  explicit AnimFileList(std::shared_ptr<const Body> body) : body_(std::move(body)) {}
  std::shared_ptr<const Body> body_;
};

// The lists made for actors, each kept once: a list asked for again with
// the same runs is the one made before, while some actor still holds it.
class AnimFileLists {
 public:
  AnimFileList make(std::vector<AnimFileList::Run> runs);

 private:
  HashMap<std::uint64_t, std::vector<std::weak_ptr<const AnimFileList::Body>>> made_;
  std::size_t made_since_sweep_ = 0;
};

}  // namespace ziz::game
