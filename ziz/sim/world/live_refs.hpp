#pragma once
// The live states of references. A state keeps its own slot in the pool,
// so that a pointer to it stays valid while others come and go; an
// open-addressed index of (form id, slot) under a keyed tabulation hash
// finds it with one probe run and no node to chase. The ids come from the
// save and "game.snap", hence the key. Beside the pool, a tag per entry
// (its id, marked live) lets the pool be walked without the index, and a
// look-up of the entry after the last one found be answered without it.
// Iteration walks the pool, in the order the states were made (an entry
// given back is taken again first), so that a pass over every state reads
// memory in order; no result may rest on that order, as on a hash map's.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/base/os_memory.hpp"
#include "ziz/sim/world/records.hpp"
#include "ziz/sim/world/ref_pool.hpp"

namespace ziz::sim {

class LiveRefs {
  // The index's slots are those a pool keeps its index in when handed over.
  using Slot = RefPool::IdSlot;
  static constexpr std::uint32_t EMPTY = Slot::EMPTY;

 public:
  using key_type = FormId;
  using mapped_type = RefState;
  using value_type = RefPool::value_type;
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
    Iter(Owner* owner, std::uint32_t at) : owner_(owner), at_(at) { skip(); }
    operator Iter<true>() const { return Iter<true>(owner_, at_); }  // NOLINT: as a map's iterator converts

    reference operator*() const { return *owner_->entry(at_); }
    pointer operator->() const { return owner_->entry(at_); }
    Iter& operator++() {
      ++at_;
      skip();
      return *this;
    }
    Iter operator++(int) {
      Iter before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.at_ == b.at_; }

   private:
    friend class LiveRefs;
    void skip() {
      while (at_ < owner_->pool_.used() && !owner_->is_live(at_)) ++at_;
    }
    Owner* owner_ = nullptr;
    std::uint32_t at_ = 0;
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

  iterator begin() noexcept { return {this, 0}; }
  iterator end() noexcept { return {this, pool_.used()}; }
  const_iterator begin() const noexcept { return {this, 0}; }
  const_iterator end() const noexcept { return {this, pool_.used()}; }

  iterator find(FormId id) noexcept { return {this, entry_of(find_slot(id))}; }
  const_iterator find(FormId id) const noexcept { return {this, entry_of(find_slot(id))}; }
  bool contains(FormId id) const noexcept { return find_slot(id) != index_.data() + index_.size(); }
  size_type count(FormId id) const noexcept { return contains(id) ? 1 : 0; }
  RefState& at(FormId id);
  const RefState& at(FormId id) const;
  RefState& operator[](FormId id) { return try_emplace(id).first->second; }
  // The state of `id`, or none. The passes over a save's change forms visit
  // the references in the order the first of them made their states, so the
  // entry after the last one found, and that one again, are tried first: a
  // tag read in the pool's order instead of a cache miss in the index.
  RefState* find_state(FormId id) noexcept { return const_cast<RefState*>(std::as_const(*this).find_state(id)); }
  const RefState* find_state(FormId id) const noexcept {
    const std::uint32_t at = find_entry(id);
    return at == pool_.used() ? nullptr : &entry(at)->second;
  }

  // Each entry carries one mark for its owner, unset while the entry is
  // made and gone with it: the world marks a state once it has recorded the
  // reference as changed, so that a reference changed again and again is
  // put in that record once rather than at every change.
  //
  // `find_state`, with whether the state found was marked already; it is
  // marked from now on.
  std::pair<RefState*, bool> find_state_marking(FormId id) noexcept { return mark_entry(find_entry(id)); }
  // `find_state`, with whether the state found is marked; marks nothing.
  std::pair<RefState*, bool> find_state_with_mark(FormId id) noexcept {
    const std::uint32_t at = find_entry(id);
    if (at == pool_.used()) return {nullptr, false};
    return {&entry(at)->second, (tags_[at].second & MARKED) != 0};
  }
  // Marks the state `it` points to; whether it was marked already.
  bool mark(iterator it) noexcept {
    const bool marked = (tags_[it.at_].second & MARKED) != 0;
    tags_[it.at_].second |= MARKED;
    return marked;
  }
  // Takes the mark off `id`'s state, for an owner whose record of it failed
  // after a marking look-up; nothing for an id without a state.
  void unmark(FormId id) noexcept {
    if (const std::uint32_t at = find_entry(id); at != pool_.used()) tags_[at].second &= ~MARKED;
  }

  // Starts bringing in the index slot where a look-up of `id` begins, for a
  // caller that will look it up after other work: the cache miss in the
  // index is then under way meanwhile, instead of after it.
  void prefetch(FormId id) const noexcept {
    if (!index_.empty()) ziz::prefetch(index_.data() + home(id));
  }

  // An id's hash under the table's key, for a caller that brings in its
  // index slot ahead and then looks it up, and makes its state on a miss:
  // the id is hashed once for the three. One kept across a change of key
  // (the table moved into or handed a pool) is worked out again.
  struct Home {
    FormId id = 0;
    HashKey key{};
    std::uint64_t hash = 0;
  };
  Home home_of(FormId id) const noexcept { return {id, hash_.key(), hash_(id)}; }
  void prefetch(const Home& h) const noexcept {
    if (!index_.empty()) ziz::prefetch(index_.data() + (hash_of(h) & (index_.size() - 1)));
  }
  // `find_state_marking(h.id)`.
  std::pair<RefState*, bool> find_state_marking(const Home& h) noexcept {
    return mark_entry(find_entry(h.id, hash_of(h)));
  }
  // `try_emplace(h.id)`, a state made of no arguments.
  std::pair<iterator, bool> try_emplace(const Home& h) { return emplace_hashed(h.id, hash_of(h)); }

  template <class... A>
  std::pair<iterator, bool> try_emplace(FormId id, A&&... args) {
    return emplace_hashed(id, hash_(id), std::forward<A>(args)...);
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

  // Takes `pool` whole as the table's, its states those in the slots
  // `placed` gives with their ids (each id once), and makes the index for
  // them once, in the order of its slots, unless the pool kept the index of
  // the table it came from for just these states: no state moves. Iteration then
  // goes as the pool's slots do; a slot that holds no state stays empty.
  // The table is cleared first; when it throws, the pool is given back as it
  // came and the table is left empty.
  void adopt(RefPool& pool, std::span<const std::pair<FormId, std::uint32_t>> placed);

  // Hands the whole pool over as `take(pool, placed)`, `placed` the id and
  // slot of each state `keep(id, state)` holds for, in the order of
  // iteration; the states it refuses are destroyed first. `take` moves the
  // pool out, or throws leaving the pool as it came and the slots of
  // `placed` its states, in any order. With every state kept, the pool
  // keeps the table's index, for the table it comes back to. The table is
  // empty afterwards, also when anything throws.
  template <class K, class F>
  void hand_over(K&& keep, F&& take) {
    const std::size_t states = size_;
    // `placed` is made over the tags, in their own room: the tag of the
    // entry it puts next has been read already, as it never holds more
    // entries than the walk has passed. No list of fresh pages beside them.
    std::size_t kept = 0;
    std::uint32_t next = 0;
    try {
      for (; next < pool_.used(); ++next) {
        if (!is_live(next)) continue;
        // The id from the entry's tag: a `keep` that asks the id alone
        // reads no state's bytes.
        const FormId id = tags_[next].first;
        if (keep(id, std::as_const(entry(next)->second))) {
          tags_[kept++] = {id, next};
          continue;
        }
        pool_.give_back(next);
        --size_;
      }
    } catch (...) {
      // The states kept so far are named by the list, the one `keep` was
      // asked about and those after it by their tags.
      for (std::size_t i = 0; i < kept; ++i) std::destroy_at(entry(tags_[i].second));
      for (; next < pool_.used(); ++next)
        if (is_live(next)) std::destroy_at(entry(next));
      // The tags no longer tell the live entries: `clear`'s walk is done.
      index_ = {};
      pool_.release();
      std::vector<Tag>().swap(tags_);
      size_ = 0;
      hint_.store(0, std::memory_order_relaxed);
      throw;
    }
    // With every state kept, the index goes with the pool for the live
    // table the states come back to (unless the pool changes meanwhile);
    // else its memory goes now. `placed` names every state: the tags are
    // gone into it, so that the pool and its order are not held beside them.
    if (size_ == states && size_ != 0)
      pool_.keep_index(RefPool::IdIndex{hash_.key(), size_, std::exchange(index_, {})});
    else
      index_ = {};
    tags_.resize(kept);
    std::vector<std::pair<FormId, std::uint32_t>> placed = std::exchange(tags_, {});
    try {
      std::forward<F>(take)(pool_, placed);
    } catch (...) {
      for (const auto& [id, at] : placed) std::destroy_at(entry(at));
      pool_.release();
      clear();
      throw;
    }
    clear();
  }

 private:
  // An entry's tag: its id, and its flags, LIVE with the owner's mark, or
  // none while it holds no state. The same pair as a handed-over pool's
  // list of (id, slot), which is made in the tags' room.
  using Tag = std::pair<FormId, std::uint32_t>;
  static constexpr std::uint32_t LIVE = 1;
  static constexpr std::uint32_t MARKED = 2;

  // At most three quarters full. Most look-ups are of references that have
  // no live state yet, and a miss walks its whole run of probes; at this
  // bound such a run is a few slots, eight to a cache line, and a save's
  // states take half the memory a bound of one half gave them, in the same
  // time.
  static constexpr bool index_holds(std::size_t entries, std::size_t slots) noexcept {
    return entries * 4 <= slots * 3;
  }
  static constexpr std::size_t index_slots_for(std::size_t entries) noexcept {
    std::size_t slots = 16;
    while (!index_holds(entries, slots)) slots *= 2;
    return slots;
  }
  std::size_t home(FormId id) const noexcept { return static_cast<std::size_t>(hash_(id)) & (index_.size() - 1); }
  std::uint64_t hash_of(const Home& h) const noexcept { return h.key == hash_.key() ? h.hash : hash_(h.id); }
  // The state of a `find_entry` result, marked; whether it was marked
  // already. None for `pool_.used()`.
  std::pair<RefState*, bool> mark_entry(std::uint32_t at) noexcept {
    if (at == pool_.used()) return {nullptr, false};
    const bool marked = (tags_[at].second & MARKED) != 0;
    tags_[at].second |= MARKED;
    return {&entry(at)->second, marked};
  }
  template <class... A>
  std::pair<iterator, bool> emplace_hashed(FormId id, std::uint64_t hash, A&&... args) {
    auto [slot, found] = slot_for(id, hash);
    if (found) return {iterator(this, slot->at), false};
    const std::uint32_t at = put_entry(id, std::forward<A>(args)...);
    slot->at = at;
    slot->id = id;
    return {iterator(this, at), true};
  }
  value_type* entry(std::uint32_t at) const noexcept { return pool_.slot(at); }
  bool is_live(std::uint32_t at) const noexcept { return tags_[at].second != 0; }
  // The pool entry of an index slot `find_slot` gave; the end for none.
  std::uint32_t entry_of(const Slot* slot) const noexcept {
    return slot == index_.data() + index_.size() ? pool_.used() : slot->at;
  }
  // A pool entry holding `id`'s state, made from `args`, not yet indexed;
  // an entry whose state fails to be made goes back.
  template <class... A>
  std::uint32_t put_entry(FormId id, A&&... args) {
    // The tag of an entry the pool hands out fresh is there before its
    // state, so that every entry below `used()` has one. A given-back entry
    // has its tag already: a spare one pushed for it would outgrow the room
    // reserved and double the tags.
    // Past a short last block (an adopted pool's), the fresh slot is the
    // next block's first: the tags of the slots between stay 0.
    if (pool_.takes_fresh()) tags_.resize(std::max<std::size_t>(tags_.size(), pool_.next_fresh() + std::size_t{1}));
    const std::uint32_t at = pool_.put(id, std::forward<A>(args)...);
    tags_[at] = {id, LIVE};
    ++size_;
    return at;
  }
  // Makes the index afresh for the pool's live entries, dropping an entry
  // whose id an earlier one holds.
  void index_all();
  const Slot* find_slot(FormId id) const noexcept { return find_slot(id, hash_(id)); }
  const Slot* find_slot(FormId id, std::uint64_t hash) const noexcept;
  // The pool entry holding `id`'s state, or `pool_.used()` for none; `hash`
  // its hash, worked out only when the entry after the last one found is not
  // it.
  std::uint32_t find_entry(FormId id) const noexcept;
  std::uint32_t find_entry(FormId id, std::uint64_t hash) const noexcept;
  // The entry after the last one found, or that one, when it holds `id`;
  // else `pool_.used()`.
  std::uint32_t hinted_entry(FormId id) const noexcept;
  std::uint32_t indexed_entry(FormId id, std::uint64_t hash) const noexcept;
  // The id's slot, or the free slot it goes into (the index grown first when
  // it would be too full); true when the id is there. `hash` is its hash.
  std::pair<Slot*, bool> slot_for(FormId id, std::uint64_t hash);
  void grow_index(std::size_t slots);

  IdHash hash_;
  RefPool::IdSlots index_;  // a power of two of slots, at most three quarters full
  RefPool pool_{RefPool::Pages::AtOnce};
  std::vector<Tag> tags_;  // one per pool entry handed out
  std::size_t size_ = 0;
  // The entry the last `find_state` found; only ever a guess, checked
  // against its tag, so that readers sharing a const table race on nothing.
  mutable std::atomic<std::uint32_t> hint_{0};
};

// The ids recorded as changed. A reference is touched many times over, so
// the ids go onto a vector that is sorted and made unique whenever it has
// doubled since, rather than into a tree node per id and a walk per touch.
class ChangedIds {
 public:
  ChangedIds() = default;
  ChangedIds(const ChangedIds&) = default;
  ChangedIds& operator=(const ChangedIds&) = default;
  // A moved-from set is empty, its sorted run too: a run longer than the
  // ids left would be searched and merged past their end.
  ChangedIds(ChangedIds&& o) noexcept : ids_(std::move(o.ids_)), sorted_(std::exchange(o.sorted_, 0)) { o.ids_.clear(); }
  ChangedIds& operator=(ChangedIds&& o) noexcept {
    ids_ = std::move(o.ids_);
    sorted_ = std::exchange(o.sorted_, 0);
    o.ids_.clear();
    return *this;
  }
  ~ChangedIds() = default;

  // Room for `n` ids more, for a pass that knows how many references it
  // changes at most: the ids then go into one buffer, not into one doubled
  // again and again whose old buffers the pass leaves behind.
  void reserve(std::size_t n) { ids_.reserve(ids_.size() + n); }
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
