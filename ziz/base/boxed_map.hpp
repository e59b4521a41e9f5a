#pragma once
// An ordered map held behind one pointer, for a record field that is empty
// in nearly every record: eight bytes instead of a `std::map`'s forty-eight.
// It reads and writes like the `std::map` it holds; an empty map needs no
// box, and an empty box and none compare equal. Copies are deep.

#include <initializer_list>
#include <map>
#include <memory>
#include <utility>

namespace ziz {

template <class K, class V>
class BoxedMap {
 public:
  using Map = std::map<K, V>;
  using key_type = typename Map::key_type;
  using mapped_type = typename Map::mapped_type;
  using value_type = typename Map::value_type;
  using key_compare = typename Map::key_compare;
  using size_type = typename Map::size_type;
  using iterator = typename Map::iterator;
  using const_iterator = typename Map::const_iterator;

  BoxedMap() noexcept = default;
  BoxedMap(Map m) { *this = std::move(m); }  // NOLINT: implicit, as the map it stands for
  BoxedMap(std::initializer_list<value_type> values) : BoxedMap(Map(values)) {}
  BoxedMap(const BoxedMap& o) : box_(o.empty() ? nullptr : std::make_unique<Map>(*o.box_)) {}
  BoxedMap(BoxedMap&&) noexcept = default;
  BoxedMap& operator=(const BoxedMap& o) {
    if (this != &o) box_ = o.empty() ? nullptr : std::make_unique<Map>(*o.box_);
    return *this;
  }
  BoxedMap& operator=(BoxedMap&&) noexcept = default;
  BoxedMap& operator=(Map m) {
    if (m.empty()) box_.reset();
    else box_ = std::make_unique<Map>(std::move(m));
    return *this;
  }
  BoxedMap& operator=(std::initializer_list<value_type> values) { return *this = Map(values); }
  ~BoxedMap() = default;

  // The map itself: an empty one shared by every record without a box.
  const Map& map() const noexcept { return box_ ? *box_ : none(); }
  operator const Map&() const noexcept { return map(); }  // NOLINT: reads as the map it stands for
  // The map to write into, boxed on first use.
  Map& edit() {
    if (!box_) box_ = std::make_unique<Map>();
    return *box_;
  }

  bool empty() const noexcept { return !box_ || box_->empty(); }
  size_type size() const noexcept { return box_ ? box_->size() : 0; }
  const_iterator begin() const noexcept { return map().begin(); }
  const_iterator end() const noexcept { return map().end(); }
  // Without a box, the shared empty map's ends: nothing is written through them.
  iterator begin() noexcept { return box_ ? box_->begin() : mutable_none().begin(); }
  iterator end() noexcept { return box_ ? box_->end() : mutable_none().end(); }

  const_iterator find(const K& k) const { return map().find(k); }
  iterator find(const K& k) { return box_ ? box_->find(k) : end(); }
  bool contains(const K& k) const { return box_ && box_->contains(k); }
  size_type count(const K& k) const { return contains(k) ? 1 : 0; }
  const V& at(const K& k) const { return map().at(k); }
  V& at(const K& k) { return edit().at(k); }
  V& operator[](const K& k) { return edit()[k]; }

  template <class M>
  std::pair<iterator, bool> insert_or_assign(const K& k, M&& v) {
    return edit().insert_or_assign(k, std::forward<M>(v));
  }
  template <class... A>
  std::pair<iterator, bool> try_emplace(const K& k, A&&... args) {
    return edit().try_emplace(k, std::forward<A>(args)...);
  }
  template <class... A>
  std::pair<iterator, bool> emplace(A&&... args) {
    return edit().emplace(std::forward<A>(args)...);
  }
  size_type erase(const K& k) {
    if (!box_) return 0;
    const size_type n = box_->erase(k);
    if (box_->empty()) box_.reset();
    return n;
  }
  iterator erase(iterator it) {
    iterator next = box_->erase(it);
    if (box_->empty()) {
      box_.reset();
      return end();
    }
    return next;
  }
  void clear() noexcept { box_.reset(); }

  friend bool operator==(const BoxedMap& a, const BoxedMap& b) { return a.map() == b.map(); }
  friend bool operator==(const BoxedMap& a, const Map& b) { return a.map() == b; }

 private:
  static const Map& none() noexcept { return mutable_none(); }
  static Map& mutable_none() noexcept {
    static Map empty;
    return empty;
  }

  std::unique_ptr<Map> box_;
};

}  // namespace ziz
