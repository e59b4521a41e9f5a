#pragma once
// The live states of references. A state keeps its own slot in a pool of
// fixed chunks, so that a pointer to it stays valid while others come and
// go; an open-addressed index of (form id, slot) under the keyed hash finds
// it with one probe run and no node to chase. The ids come from the save
// and "game.snap", hence the keyed hash. Iteration follows the index: its
// order depends on the key, as a hash map's does, and no result may rest on it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/sim/world/records.hpp"

namespace ziz::sim {

class LiveRefs {
  static constexpr std::uint32_t EMPTY = 0xFFFFFFFFu;
  struct Slot {
    FormId id = 0;
    std::uint32_t at = EMPTY;
  };

 public:
  using key_type = FormId;
  using mapped_type = RefState;
  using value_type = std::pair<const FormId, RefState>;
  using size_type = std::size_t;

  template <bool Const>
  class Iter {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = LiveRefs::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const value_type*, value_type*>;
    using reference = std::conditional_t<Const, const value_type&, value_type&>;
    using Owner = std::conditional_t<Const, const LiveRefs, LiveRefs>;

    Iter() = default;
    Iter(Owner* owner, const Slot* slot) : owner_(owner), slot_(slot) { skip(); }
    operator Iter<true>() const { return Iter<true>(owner_, slot_); }  // NOLINT: as a map's iterator converts

    reference operator*() const { return *owner_->entry(slot_->at); }
    pointer operator->() const { return owner_->entry(slot_->at); }
    Iter& operator++() {
      ++slot_;
      skip();
      return *this;
    }
    Iter operator++(int) {
      Iter before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.slot_ == b.slot_; }

   private:
    friend class LiveRefs;
    void skip() {
      const Slot* end = owner_->index_.data() + owner_->index_.size();
      while (slot_ != end && slot_->at == EMPTY) ++slot_;
    }
    Owner* owner_ = nullptr;
    const Slot* slot_ = nullptr;
  };
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  LiveRefs() = default;
  LiveRefs(LiveRefs&& other) noexcept;
  LiveRefs& operator=(LiveRefs&& other) noexcept;
  LiveRefs(const LiveRefs&) = delete;
  LiveRefs& operator=(const LiveRefs&) = delete;
  ~LiveRefs();

  size_type size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  // Room for `n` states without growing the index.
  void reserve(size_type n);
  void clear() noexcept;

  iterator begin() noexcept { return {this, index_.data()}; }
  iterator end() noexcept { return {this, index_.data() + index_.size()}; }
  const_iterator begin() const noexcept { return {this, index_.data()}; }
  const_iterator end() const noexcept { return {this, index_.data() + index_.size()}; }

  iterator find(FormId id) noexcept { return {this, find_slot(id)}; }
  const_iterator find(FormId id) const noexcept { return {this, find_slot(id)}; }
  bool contains(FormId id) const noexcept { return find_slot(id) != index_.data() + index_.size(); }
  size_type count(FormId id) const noexcept { return contains(id) ? 1 : 0; }
  RefState& at(FormId id);
  const RefState& at(FormId id) const;
  RefState& operator[](FormId id) { return try_emplace(id).first->second; }

  template <class... A>
  std::pair<iterator, bool> try_emplace(FormId id, A&&... args) {
    auto [slot, found] = slot_for(id);
    if (found) return {iterator(this, slot), false};
    slot->at = take_entry();
    std::construct_at(entry(slot->at), std::piecewise_construct, std::forward_as_tuple(id),
                      std::forward_as_tuple(std::forward<A>(args)...));
    slot->id = id;
    ++size_;
    return {iterator(this, slot), true};
  }
  template <class... A>
  std::pair<iterator, bool> emplace(FormId id, A&&... args) {
    return try_emplace(id, std::forward<A>(args)...);
  }
  template <class M>
  std::pair<iterator, bool> insert_or_assign(FormId id, M&& state) {
    auto r = try_emplace(id, std::forward<M>(state));
    if (!r.second) r.first->second = std::forward<M>(state);
    return r;
  }
  size_type erase(FormId id);

  // Every state in the pool's order, as `f(id, state)`; `drain` visits them
  // in the same order.
  template <class F>
  void for_each_in_pool_order(F&& f) const {
    std::vector<std::uint32_t> given_back = free_;
    std::sort(given_back.begin(), given_back.end());
    auto next_given = given_back.begin();
    for (std::uint32_t at = 0; at < used_; ++at) {
      if (next_given != given_back.end() && *next_given == at) {
        ++next_given;
        continue;
      }
      const value_type* e = entry(at);
      f(e->first, e->second);
    }
  }
  // Hands every state over as `f(id, std::move(state))` in the pool's order,
  // each chunk given back to the allocator once its states are handed over:
  // what the states move into takes the memory the chunks held, instead of
  // the table's whole pool and its new home being held at once. The table is
  // empty afterwards, also when `f` throws.
  template <class F>
  void drain(F&& f) {
    std::sort(free_.begin(), free_.end());
    std::vector<Slot>().swap(index_);  // the pool is walked without it
    auto next_given = free_.begin();
    std::uint32_t at = 0;
    try {
      for (; at < used_; ++at) {
        if (next_given != free_.end() && *next_given == at) {
          ++next_given;
        } else {
          value_type* e = entry(at);
          f(e->first, std::move(e->second));
          std::destroy_at(e);
        }
        if ((at + 1) % CHUNK == 0 || at + 1 == used_) chunks_[at / CHUNK].reset();
      }
    } catch (...) {
      abandon_drain(at);
      throw;
    }
    chunks_.clear();
    free_.clear();
    used_ = 0;
    size_ = 0;
  }

 private:
  static constexpr std::size_t CHUNK = 256;  // states per pool chunk
  struct Chunk {
    alignas(value_type) std::byte bytes[CHUNK * sizeof(value_type)];
  };

  std::size_t home(FormId id) const noexcept {
    return static_cast<std::size_t>(sip13_word(key_, id)) & (index_.size() - 1);
  }
  value_type* entry(std::uint32_t at) const noexcept {
    return std::launder(reinterpret_cast<value_type*>(chunks_[at / CHUNK]->bytes)) + at % CHUNK;
  }
  const Slot* find_slot(FormId id) const noexcept;
  // The id's slot, or the free slot it goes into (the index grown first when
  // it would be too full); true when the id is there.
  std::pair<Slot*, bool> slot_for(FormId id);
  std::uint32_t take_entry();
  void grow_index(std::size_t slots);
  // A drain stopped at entry `at`: the states from it on are destroyed and
  // the table emptied.
  void abandon_drain(std::uint32_t at) noexcept;

  HashKey key_ = current_hash_key();
  std::vector<Slot> index_;  // a power of two of slots, at most half full
  std::vector<std::unique_ptr<Chunk>> chunks_;
  std::vector<std::uint32_t> free_;  // pool entries given back by `erase`
  std::uint32_t used_ = 0;            // pool entries ever handed out
  std::size_t size_ = 0;
};

// The ids recorded as changed. A reference is touched many times over, so
// the ids go onto a vector that is sorted and made unique whenever it has
// doubled since, rather than into a tree node per id and a walk per touch.
class ChangedIds {
 public:
  void insert(FormId id) {
    if (!ids_.empty() && ids_.back() == id) return;
    ids_.push_back(id);
    if (ids_.size() >= 2 * sorted_ + 64) compact();
  }
  bool contains(FormId id) const;

 private:
  void compact();
  std::vector<FormId> ids_;
  std::size_t sorted_ = 0;  // the first `sorted_` ids are sorted and unique
};

}  // namespace ziz::sim
