#pragma once
// One kind of handler registration as the game keeps it: a list in the
// order the registrations were made, which is the order the handlers run
// in, with an index from what a registration is known by to its entries.
// A registration finds its twin among the entries filed under the same key
// instead of walking the whole list, and the list holds at most
// HANDLER_LIST_LIMIT entries.
//
// A record tells the list what it is known by with `handler_twin` (the
// fields that make two registrations the same one), which writes a
// `HandlerIdentity`; the list files the record under a keyed hash of it, so
// that no script can crowd one key with registrations of its choosing. A
// record whose handlers wait for one event among many says which with
// `handler_kind` as well, and the list files it by that too, so that an
// event finds its own handlers without a walk of the others.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The registrations one list holds at most, far more than any game makes.
// Past it a new registration is refused (a twin still replaces itself and a
// removal still removes) and the refusal is reported once per list and game.
inline constexpr std::size_t HANDLER_LIST_LIMIT = 65536;

// The fields a registration is known by, as bytes. A value is written as
// its kind and contents, a number with both zeros alike; a number that is
// not a number equals nothing, so it is written as a value no other is.
class HandlerIdentity {
 public:
  void number(std::uint64_t v);
  void text(std::string_view t);
  void value(const script::ScriptValue& v);
  void form(const std::optional<FormId>& id);
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The index's keys are keyed hashes already: the table takes them as they
// are instead of hashing them again.
struct KeyedHashValue {
  std::size_t operator()(std::uint64_t key) const noexcept { return static_cast<std::size_t>(key); }
};

template <class T>
concept HandlerOfKinds = requires(const T& t, HandlerIdentity& id) { handler_kind(t, id); };

template <class T>
class HandlerList {
  struct Node {
    T value;
    std::uint64_t twin = 0;
    std::uint64_t kind = 0;  // of a record of kinds
  };
  using Nodes = std::map<std::uint64_t, Node>;  // by registration number
  using Index = std::unordered_map<std::uint64_t, std::vector<std::uint64_t>, KeyedHashValue>;

 public:
  using value_type = T;

  class const_iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    reference operator*() const { return it_->second.value; }
    pointer operator->() const { return &it_->second.value; }
    const_iterator& operator++() {
      ++it_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++it_;
      return was;
    }
    const_iterator& operator--() {
      --it_;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator was = *this;
      --it_;
      return was;
    }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;

   private:
    friend class HandlerList;
    explicit const_iterator(typename Nodes::const_iterator it) : it_(it) {}
    typename Nodes::const_iterator it_;
  };
  using iterator = const_iterator;

  HandlerList() = default;
  HandlerList(std::initializer_list<T> items) {
    for (const T& t : items) push_back(t);
  }
  HandlerList& operator=(std::initializer_list<T> items) {
    clear();
    for (const T& t : items) push_back(t);
    return *this;
  }

  const_iterator begin() const { return const_iterator(nodes_.begin()); }
  const_iterator end() const { return const_iterator(nodes_.end()); }
  std::size_t size() const { return nodes_.size(); }
  bool empty() const { return nodes_.empty(); }
  bool full() const { return nodes_.size() >= HANDLER_LIST_LIMIT; }
  const T& front() const { return nodes_.begin()->second.value; }
  const T& back() const { return std::prev(nodes_.end())->second.value; }
  // The n-th entry in order, walking from the oldest.
  const T& operator[](std::size_t n) const {
    return std::next(nodes_.begin(), static_cast<std::ptrdiff_t>(n))->second.value;
  }
  // The entries in order, copied: what a run of the handlers walks, so that
  // handlers that register or remove others change only later runs.
  std::vector<T> copies() const { return std::vector<T>(begin(), end()); }

  // Appends the registration; false, with nothing added, when the list is
  // full.
  bool push_back(T value) {
    if (full()) return false;
    const std::uint64_t twin = twin_key(value);
    std::uint64_t kind = 0;
    if constexpr (HandlerOfKinds<T>) kind = kind_key(value);
    const std::uint64_t order = next_++;
    nodes_.emplace_hint(nodes_.end(), order, Node{std::move(value), twin, kind});
    twins_[twin].push_back(order);
    if constexpr (HandlerOfKinds<T>) kinds_[kind].push_back(order);
    return true;
  }

  // The entries filed with `probe`'s kind that `same` accepts, oldest
  // first: what an event of that kind walks.
  template <class Same>
    requires HandlerOfKinds<T>
  std::vector<const T*> of_kind(const T& probe, Same&& same) const {
    std::vector<const T*> out;
    const auto bucket = kinds_.find(kind_key(probe));
    if (bucket == kinds_.end()) return out;
    for (const std::uint64_t order : bucket->second)
      if (const T& candidate = nodes_.at(order).value; same(candidate)) out.push_back(&candidate);
    return out;
  }

  // The oldest entry filed with `probe`'s twin fields that `same` accepts.
  template <class Same>
  const T* find_twin(const T& probe, Same&& same) const {
    const auto bucket = twins_.find(twin_key(probe));
    if (bucket == twins_.end()) return nullptr;
    for (const std::uint64_t order : bucket->second)
      if (const T& candidate = nodes_.at(order).value; same(candidate)) return &candidate;
    return nullptr;
  }

  // The same, to change in place what is no twin field of it (a flag the
  // registration carries); its twin fields must stay as they are.
  template <class Same>
  T* find_twin(const T& probe, Same&& same) {
    return const_cast<T*>(std::as_const(*this).find_twin(probe, std::forward<Same>(same)));
  }

  // Removes, oldest first, the entries filed with `probe`'s twin fields that
  // `same` accepts; answers how many went.
  template <class Same>
  std::size_t erase_twins(const T& probe, Same&& same) {
    const auto bucket = twins_.find(twin_key(probe));
    if (bucket == twins_.end()) return 0;
    return remove_from(bucket->second, same);
  }

  // Removes, oldest first, every entry `pred` accepts, walking the list.
  template <class Pred>
  std::size_t erase_if(Pred&& pred) {
    std::vector<std::uint64_t> all;
    all.reserve(nodes_.size());
    for (const auto& [order, node] : nodes_) all.push_back(order);
    return remove_from(all, pred);
  }

  void clear() {
    nodes_.clear();
    twins_.clear();
    kinds_.clear();
  }

  friend bool operator==(const HandlerList& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const HandlerList& a, const HandlerList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::uint64_t hashed(const HandlerIdentity& id) const { return sip13(key_, id.bytes()); }
  std::uint64_t twin_key(const T& value) const {
    HandlerIdentity id;
    handler_twin(value, id);
    return hashed(id);
  }
  std::uint64_t kind_key(const T& value) const
    requires HandlerOfKinds<T>
  {
    HandlerIdentity id;
    handler_kind(value, id);
    return hashed(id);
  }
  // Takes out the entries of `orders` (a copy is walked: the buckets change
  // as entries go) that `pred` accepts, then mends each bucket they were
  // filed in once.
  template <class Pred>
  std::size_t remove_from(const std::vector<std::uint64_t>& bucket, Pred& pred) {
    const std::vector<std::uint64_t> orders = bucket;
    std::vector<std::uint64_t> twins, kinds;
    std::size_t removed = 0;
    for (const std::uint64_t order : orders) {
      const auto it = nodes_.find(order);
      if (it == nodes_.end() || !pred(std::as_const(it->second.value))) continue;
      twins.push_back(it->second.twin);
      kinds.push_back(it->second.kind);
      nodes_.erase(it);
      ++removed;
    }
    mend(twins_, twins);
    if constexpr (HandlerOfKinds<T>) mend(kinds_, kinds);
    return removed;
  }
  void mend(Index& index, std::vector<std::uint64_t>& keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const std::uint64_t key : keys) {
      const auto bucket = index.find(key);
      if (bucket == index.end()) continue;
      std::erase_if(bucket->second, [&](std::uint64_t order) { return !nodes_.contains(order); });
      if (bucket->second.empty()) index.erase(bucket);
    }
  }

  Nodes nodes_;
  Index twins_;
  Index kinds_;  // of a record of kinds
  std::uint64_t next_ = 0;
  HashKey key_ = current_hash_key();
};

}  // namespace ziz::game
