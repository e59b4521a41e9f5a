#pragma once
// The saved reference states of a world, by ascending id. The states stand
// in fixed blocks, in the order they were put, and a sorted table of (id,
// place) orders them. A save takes the live pool whole and orders its
// states, none of them moved; a world built from the save takes the pool
// back whole, with no node to make, link, unlink or free.
//
// The interface is the part of `std::map` the world's users need, entries
// `std::pair<const FormId, RefState>` in ascending id. A state stays where
// it is while others are put or erased, as in a map; an iterator is a place
// in the id order, which a put or erase before it moves.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <ranges>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "ziz/sim/world/records.hpp"
#include "ziz/sim/world/ref_pool.hpp"
#include "ziz/snap/flat_map.hpp"

namespace ziz::sim {

class SavedRefs {
 public:
  using key_type = FormId;
  using mapped_type = RefState;
  using value_type = RefPool::value_type;
  using key_compare = std::less<FormId>;
  using size_type = std::size_t;

  template <bool Const>
  class Iter {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = SavedRefs::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const value_type*, value_type*>;
    using reference = std::conditional_t<Const, const value_type&, value_type&>;
    using Owner = std::conditional_t<Const, const SavedRefs, SavedRefs>;

    Iter() = default;
    Iter(Owner* owner, std::size_t rank) : owner_(owner), rank_(rank) {}
    operator Iter<true>() const { return Iter<true>(owner_, rank_); }  // NOLINT: as a map's iterator converts

    reference operator*() const { return *owner_->slot(owner_->order_.begin()[rank_].second); }
    pointer operator->() const { return owner_->slot(owner_->order_.begin()[rank_].second); }
    Iter& operator++() {
      ++rank_;
      return *this;
    }
    Iter operator++(int) {
      Iter before = *this;
      ++rank_;
      return before;
    }
    Iter& operator--() {
      --rank_;
      return *this;
    }
    Iter operator--(int) {
      Iter before = *this;
      --rank_;
      return before;
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.rank_ == b.rank_; }

   private:
    friend class SavedRefs;
    Owner* owner_ = nullptr;
    std::size_t rank_ = 0;
  };
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  SavedRefs() = default;
  SavedRefs(const SavedRefs& other);
  SavedRefs(SavedRefs&& other) noexcept;
  SavedRefs& operator=(const SavedRefs& other);
  SavedRefs& operator=(SavedRefs&& other) noexcept;
  ~SavedRefs();

  size_type size() const noexcept { return order_.size(); }
  bool empty() const noexcept { return order_.empty(); }
  void clear() noexcept;

  iterator begin() noexcept { return {this, 0}; }
  iterator end() noexcept { return {this, size()}; }
  const_iterator begin() const noexcept { return {this, 0}; }
  const_iterator end() const noexcept { return {this, size()}; }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  // The ids in ascending order, without a state's bytes read.
  auto ids() const { return std::views::keys(order_); }

  iterator find(FormId id) { return {this, rank_of(id)}; }
  const_iterator find(FormId id) const { return {this, rank_of(id)}; }
  bool contains(FormId id) const { return order_.contains(id); }
  size_type count(FormId id) const { return contains(id) ? 1 : 0; }
  RefState& at(FormId id) { return slot(order_.at(id))->second; }
  const RefState& at(FormId id) const { return slot(order_.at(id))->second; }
  RefState& operator[](FormId id) { return try_emplace(id).first->second; }

  template <class... A>
  std::pair<iterator, bool> try_emplace(FormId id, A&&... args) {
    const auto place = order_.lower_bound(id);
    const auto rank = static_cast<std::size_t>(place - order_.begin());
    if (place != order_.end() && place->first == id) return {iterator(this, rank), false};
    const std::uint32_t at = pool_.put(id, std::forward<A>(args)...);
    try {
      order_.try_emplace(id, at);
    } catch (...) {
      pool_.give_back(at);
      throw;
    }
    return {iterator(this, rank), true};
  }
  template <class... A>
  std::pair<iterator, bool> emplace(FormId id, A&&... args) {
    return try_emplace(id, std::forward<A>(args)...);
  }
  std::pair<iterator, bool> emplace(value_type e) { return try_emplace(e.first, std::move(e.second)); }
  std::pair<iterator, bool> insert(value_type e) { return try_emplace(e.first, std::move(e.second)); }
  template <class... A>
  iterator emplace_hint(const_iterator, FormId id, A&&... args) {
    return try_emplace(id, std::forward<A>(args)...).first;
  }
  template <class M>
  std::pair<iterator, bool> insert_or_assign(FormId id, M&& state) {
    auto [it, inserted] = try_emplace(id, std::forward<M>(state));
    if (!inserted) it->second = std::forward<M>(state);
    return {it, inserted};
  }

  // Erases every entry `drop(entry)` holds for, in one pass over the order.
  template <class P>
  size_type erase_if(P&& drop) {
    auto kept = order_.begin();
    auto it = order_.begin();
    try {
      for (; it != order_.end(); ++it) {
        if (drop(std::as_const(*slot(it->second)))) pool_.give_back(it->second);
        else *kept++ = *it;
      }
    } catch (...) {
      // The entries not yet asked about stay; those erased so far are gone.
      order_.erase(std::move(it, order_.end(), kept), order_.end());
      throw;
    }
    const auto erased = static_cast<size_type>(order_.end() - kept);
    order_.erase(kept, order_.end());
    return erased;
  }

  // Fills the store afresh with what `source(put)` puts, `put(id, state
  // arguments...)` once per id, in any order of ids, about `expected` of
  // them: the states go into the blocks in the order put and are ordered by
  // id once, at the end. A later put of an id already put is dropped.
  template <class F>
  void fill(size_type expected, F&& source) {
    clear();
    pool_.expect(expected);
    std::vector<std::pair<FormId, std::uint32_t>> put_order;
    put_order.reserve(expected);
    try {
      source([&](FormId id, auto&&... args) {
        const std::uint32_t at = pool_.put(id, std::forward<decltype(args)>(args)...);
        try {
          put_order.emplace_back(id, at);
        } catch (...) {
          pool_.give_back(at);
          throw;
        }
      });
      order_by_id(put_order);
    } catch (...) {
      for (const auto& [id, at] : put_order) std::destroy_at(slot(at));
      pool_.release();
      throw;
    }
    pool_.end_expectation();
  }

  // Each saved id with its slot, in ascending id.
  using Placed = std::pair<FormId, std::uint32_t>;

  // Takes `pool` whole as the store's, its states those in the slots
  // `placed` gives with their ids, in any order of ids, and orders them by
  // id; of equal ids the first placed is kept, the other states destroyed.
  // No state moves. The store is cleared first; when it throws, the pool is
  // given back as it came, `placed` still naming its states, and the store
  // is left empty.
  void adopt(RefPool& pool, std::vector<Placed>& placed);

  // Hands the whole pool over as `take(pool, placed)`, `placed` each saved
  // id with its slot in ascending id. `take` either moves the pool out or
  // throws leaving it as it was: the store is empty afterwards, or whole
  // when `take` throws.
  template <class F>
  void hand_over(F&& take) {
    std::forward<F>(take)(pool_, std::span<const Placed>(order_.begin(), order_.end()));
    order_ = {};
    pool_.release();
  }

  friend bool operator==(const SavedRefs& a, const SavedRefs& b);

 private:
  value_type* slot(std::uint32_t at) const noexcept { return pool_.slot(at); }
  std::size_t rank_of(FormId id) const {
    return static_cast<std::size_t>(order_.find(id) - order_.begin());
  }
  // The order made from (id, slot) pairs in the order put: the first of
  // equal ids is kept, the states of the others destroyed. When it throws,
  // it has changed nothing.
  void order_by_id(std::vector<std::pair<FormId, std::uint32_t>>& put_order);

  RefPool pool_{RefPool::Pages::AsTouched};
  snap::FlatMap<FormId, std::uint32_t> order_;  // each saved id with its slot
};

}  // namespace ziz::sim
