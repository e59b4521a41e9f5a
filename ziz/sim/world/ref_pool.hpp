#pragma once
// The slots that reference states stand in, for the live states of a world
// and for the saved ones of a snapshot alike: fixed blocks of 256 entries
// `std::pair<const FormId, RefState>`, so that a state stays where it is
// while others come and go, a slot given back being taken again first. The
// pool does not know which of its slots hold a state: its owner does (the
// live tags, the saved id order), makes and destroys the states through it.
// A world built from a saved world takes the saved pool whole, and a saved
// world taken from a world the live one: the states never move.
//
// A pool told to make room for many states takes their blocks from the
// heap while the heap has memory that is in already, then from huge pages of
// its own, as far as the blocks still to come fill whole ones: a fill of a
// hundred thousand states then faults a page in per 2 MiB rather than per
// 4 KiB, and is read through a few TLB entries. The huge pages go with the
// pool when it changes hands and are unmapped with it. A small pool, or one
// where the system gives none, takes its blocks from the heap.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/base/os_memory.hpp"
#include "ziz/sim/world/records.hpp"

namespace ziz::sim {

class RefPool {
 public:
  using value_type = std::pair<const FormId, RefState>;
  static constexpr std::size_t BLOCK = 256;  // states per block

  // An open-addressed index of the ids of the pool's states under a keyed
  // hash, as the live table keeps it. An owner that hands the pool over
  // may leave its index with it, so that the next live table need not make
  // it again: it holds for as long as no slot is taken or given back, and
  // the pool drops it at the first that is.
  struct IdSlot {
    static constexpr std::uint32_t EMPTY = 0xFFFFFFFFu;
    FormId id = 0;
    std::uint32_t at = EMPTY;
  };
  // An index's slots, all empty at first. A table of 2 MiB and more lies in
  // huge pages of its own, each brought in at one fault and unmapped with
  // it, so that nothing of it stays on the heap: a save's index would
  // otherwise be half 4 KiB pages at its two ends. A smaller table, or one
  // where the system gives no huge pages, is the heap's.
  class IdSlots {
   public:
    IdSlots() = default;
    explicit IdSlots(std::size_t n);
    IdSlots(IdSlots&& o) noexcept
        : pages_(std::move(o.pages_)),
          heap_(std::move(o.heap_)),
          data_(std::exchange(o.data_, nullptr)),
          size_(std::exchange(o.size_, 0)) {}
    IdSlots& operator=(IdSlots&& o) noexcept {
      if (this != &o) {
        pages_ = std::move(o.pages_);
        heap_ = std::move(o.heap_);
        data_ = std::exchange(o.data_, nullptr);
        size_ = std::exchange(o.size_, 0);
      }
      return *this;
    }
    IdSlots(const IdSlots&) = delete;
    IdSlots& operator=(const IdSlots&) = delete;
    ~IdSlots() = default;

    IdSlot* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    IdSlot& operator[](std::size_t i) const noexcept { return data_[i]; }
    IdSlot* begin() const noexcept { return data_; }
    IdSlot* end() const noexcept { return data_ + size_; }

   private:
    HugePages pages_;
    std::unique_ptr<IdSlot[]> heap_;
    IdSlot* data_ = nullptr;
    std::size_t size_ = 0;
  };
  struct IdIndex {
    HashKey key{};
    std::size_t entries = 0;  // the states it finds
    IdSlots slots;            // a power of two of them, at most three quarters full; none: no index
  };

  // How a new block's pages come in: at once, for a pool filled state by
  // state from fresh memory; or as its states touch them.
  enum class Pages : std::uint8_t { AtOnce, AsTouched };

  explicit RefPool(Pages pages) noexcept : pages_(pages) {}
  // For the blocks taken from now on.
  void set_pages(Pages pages) noexcept { pages_ = pages; }
  Pages pages() const noexcept { return pages_; }
  RefPool(RefPool&& other) noexcept;
  // Only into a pool whose states are destroyed already.
  RefPool& operator=(RefPool&& other) noexcept;
  RefPool(const RefPool&) = delete;
  RefPool& operator=(const RefPool&) = delete;
  ~RefPool() = default;  // the owner destroys the states it holds first

  value_type* slot(std::uint32_t at) const noexcept {
    return std::launder(
        reinterpret_cast<value_type*>(blocks_[at / BLOCK].get() + (at % BLOCK) * sizeof(value_type)));
  }
  // The slots ever handed out lie below this; some of them hold no state.
  std::uint32_t used() const noexcept { return used_; }
  // Whether the next slot taken is one never handed out: a slot given back
  // is taken first.
  bool takes_fresh() const noexcept { return free_.empty(); }

  // Room in the table of blocks for `n` slots; the blocks still to come for
  // them go into huge pages once the heap has no more memory that is in.
  void reserve(std::size_t n);
  // About `n` slots are to be taken, as a fill or a copy knows: the block
  // that holds the n-th of them takes only the room up to it, so that a
  // world of a few references keeps a few states' memory, not a block's.
  // Slots taken past it go into whole blocks.
  void expect(std::size_t n) {
    reserve(n);
    wanted_ = n;
  }
  // Later slots go into whole blocks.
  void end_expectation() noexcept { wanted_ = 0; }

  // A slot holding `id`'s state, made from `args`; a slot whose state fails
  // to be made goes back.
  template <class... A>
  std::uint32_t put(FormId id, A&&... args) {
    const std::uint32_t at = take();
    try {
      std::construct_at(slot(at), std::piecewise_construct, std::forward_as_tuple(id),
                        std::forward_as_tuple(std::forward<A>(args)...));
    } catch (...) {
      file(at);
      throw;
    }
    return at;
  }
  // Destroys the state in slot `at`, whose slot is taken again first.
  void give_back(std::uint32_t at) noexcept {
    std::destroy_at(slot(at));
    file(at);
  }

  // Keeps `index` with the pool; it must find every state the pool holds,
  // and only them.
  void keep_index(IdIndex&& index) noexcept { index_ = std::move(index); }
  // The index kept with the pool, which no longer holds it; none (no
  // slots) when a slot was taken or given back since it was kept.
  IdIndex take_index() noexcept { return std::exchange(index_, IdIndex{}); }

  // Forgets the slots given back: they stay empty rather than taken again,
  // so that a pool handed to a new owner puts that owner's new states after
  // the ones it holds, in the order they come, as a pool filled afresh would.
  void keep_holes() noexcept { std::vector<std::uint32_t>().swap(free_); }
  // The slot the next take hands out when it takes a fresh one: past a short
  // last block, the next block's first.
  std::uint32_t next_fresh() const noexcept {
    return used_ == room_end_ ? static_cast<std::uint32_t>(blocks_.size() * BLOCK) : used_;
  }

  // Frees every block, its huge pages with it, and forgets the slots; their
  // states are gone already.
  void release() noexcept;

 private:
  static_assert(alignof(value_type) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

  // A block's memory: the heap's, or a part of one of `huge_`, which frees it.
  struct BlockFree {
    bool heap = true;
    void operator()(std::byte* p) const noexcept {
      if (heap) delete[] p;
    }
  };
  using Block = std::unique_ptr<std::byte[], BlockFree>;
  static constexpr std::size_t BLOCK_BYTES = BLOCK * sizeof(value_type);

  std::uint32_t take();
  // Where the next block of `bytes` fits in the huge pages, or null; the
  // runs it passes over are used up.
  std::byte* huge_room(std::size_t bytes) noexcept;
  // Makes the current run's huge pages present up to the one holding its
  // byte `end`, those before it present already.
  void huge_present_to(std::size_t end) noexcept;
  // The next block's memory; a huge one is counted given once it is held.
  Block new_block(std::size_t bytes);
  // Files slot `at` to be taken again. When the list cannot grow, the slot
  // stays unused: no state is lost.
  void file(std::uint32_t at) noexcept;
  // A slot taken or given back: the kept index no longer holds.
  void forget_index() noexcept {
    if (!index_.slots.empty()) index_ = IdIndex{};
  }

  // Declared before the blocks, so that the blocks lying in them go first.
  std::vector<HugePages> huge_;                       // runs of huge pages, taken in order
  std::size_t huge_at_ = 0;                           // the run blocks are taken from
  std::size_t huge_next_ = 0;                         // its bytes given to blocks
  std::size_t huge_present_ = 0;                      // its bytes made present at once
  std::size_t huge_planned_ = 0;                      // blocks still to come that huge pages may hold
  std::vector<Block> blocks_;                         // block `b` holds slots from b * BLOCK
  std::vector<std::uint32_t> free_;                   // slots given back
  std::uint32_t used_ = 0;                            // slots ever handed out
  std::uint32_t room_end_ = 0;                        // the slot past the last block's room
  std::size_t wanted_ = 0;                            // the slots expected in all, or 0
  IdIndex index_;                                     // left by the pool's last owner, or none
  Pages pages_;
};

}  // namespace ziz::sim
