#pragma once
// Optional fields of large, numerous records (the world's placed references)
// laid out compactly. A `std::optional<float>` takes eight bytes and a
// `std::optional<RefTeleport>` thirty-six whether the field is there or not;
// with fifteen optional scalars and a handful of optional sub-records that
// most references lack, a record was more padding than data.
//
// `PackedOptional<T>`: a small trivially copyable value and its presence
// byte with no alignment, so consecutive fields do not pad each other. The
// value is read out by copy: `*field` is a `T`, not a reference.
//
// `BoxedOptional<T>`: a sub-record most records lack, held behind one
// pointer; copies are deep.
//
// `BoxedFields<T>`: a group of fields most records lack, held together
// behind one pointer. Read through `->` or `*`, which give a record of
// defaults when there is no box; written through `edit()`, which makes the
// box. No box and a box of defaults compare equal.
//
// The boxes hold their pointer as bytes, with no alignment, so that they do
// not raise the alignment of the record holding them (see `PlacedRef`).
//
// `SmallList<T, N>`: a list of small plain values held in line up to `N`.
//
// `BoxPool<T>`: makes the boxes of a table read at once (the world's placed
// references) one after another in shared blocks, where each box was a heap
// block of its own. A pooled box is owned, copied and moved as any other;
// its block is freed with the last of its boxes.
//
// The optionals read like `std::optional<T>` (presence test, `*`, `value_or`,
// comparison with a value, `std::nullopt` or an optional) and convert to
// one; they are assigned a value, `std::nullopt` or a `std::optional<T>`.

#include <algorithm>
#include <atomic>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace ziz::snap {

namespace detail {
// The head of a block of pooled boxes: how many of its boxes are alive, and
// while its pool still fills it, every place not yet taken and one more.
// Boxes may die on any thread, so the count is atomic; it is touched once
// for each box that dies and once when the pool leaves the block.
struct BoxBlock {
  std::atomic<std::size_t> held;
};

inline void drop_from_block(BoxBlock* b, std::size_t n) noexcept {
  if (b->held.fetch_sub(n, std::memory_order_acq_rel) == n) {
    b->~BoxBlock();
    ::operator delete(static_cast<void*>(b));
  }
}

// Where each pooled box is laid: its block's address, then the value.
template <class T>
struct PooledSlot {
  static constexpr std::size_t HEAD = (sizeof(BoxBlock*) + alignof(T) - 1) / alignof(T) * alignof(T);
  static constexpr std::size_t ALIGN = std::max(alignof(T), alignof(BoxBlock*));
  static constexpr std::size_t STRIDE = (HEAD + sizeof(T) + ALIGN - 1) / ALIGN * ALIGN;
};

template <class T>
void free_pooled(T* p) noexcept {
  p->~T();
  BoxBlock* b;
  std::memcpy(&b, reinterpret_cast<unsigned char*>(p) - PooledSlot<T>::HEAD, sizeof b);
  drop_from_block(b, 1);
}

// An owning pointer held as unaligned bytes; otherwise a move-only
// `std::unique_ptr<T>`. The low bit marks a box made by a `BoxPool`, which
// is freed into its block rather than deleted.
template <class T>
class UnalignedBox {
 public:
  UnalignedBox() noexcept = default;
  explicit UnalignedBox(std::unique_ptr<T> p) noexcept { put(bits_of(p.release())); }
  UnalignedBox(UnalignedBox&& o) noexcept { put(o.take()); }
  UnalignedBox& operator=(UnalignedBox&& o) noexcept {
    if (this != &o) replace(o.take());
    return *this;
  }
  UnalignedBox(const UnalignedBox&) = delete;
  UnalignedBox& operator=(const UnalignedBox&) = delete;
  ~UnalignedBox() { destroy(bits()); }

  T* get() const noexcept { return reinterpret_cast<T*>(bits() & ~POOLED); }
  explicit operator bool() const noexcept { return bits() != 0; }
  T& operator*() const noexcept { return *get(); }
  // The old box is deleted after the new one is in place, as unique_ptr's.
  void reset(T* p = nullptr) noexcept { replace(bits_of(p)); }
  void reset(std::unique_ptr<T> p) noexcept { reset(p.release()); }
  // Takes a box a `BoxPool` made.
  void reset_pooled(T* p) noexcept { replace(bits_of(p) | POOLED); }

 private:
  static constexpr std::uintptr_t POOLED = 1;
  static std::uintptr_t bits_of(T* p) noexcept { return reinterpret_cast<std::uintptr_t>(p); }
  std::uintptr_t bits() const noexcept {
    std::uintptr_t v;
    std::memcpy(&v, bytes_, sizeof v);
    return v;
  }
  void put(std::uintptr_t v) noexcept { std::memcpy(bytes_, &v, sizeof v); }
  std::uintptr_t take() noexcept {
    const std::uintptr_t v = bits();
    put(0);
    return v;
  }
  void replace(std::uintptr_t v) noexcept {
    const std::uintptr_t old = bits();
    put(v);
    destroy(old);
  }
  // As unique_ptr's deleter: deleting a type only declared would skip its
  // destructor, so a box of one does not compile.
  static void destroy(std::uintptr_t v) noexcept {
    static_assert(sizeof(T) > 0, "a box is destroyed where its type is complete");
    T* p = reinterpret_cast<T*>(v & ~POOLED);
    if (v & POOLED) free_pooled(p);
    else delete p;
  }

  unsigned char bytes_[sizeof(T*)]{};
};

template <class T>
inline constexpr bool is_std_optional = false;
template <class T>
inline constexpr bool is_std_optional<std::optional<T>> = true;

template <class T, class U>
bool value_equal(const T& a, const U& b) {
  if constexpr (std::is_integral_v<T> && std::is_integral_v<U> && !std::is_same_v<T, bool> &&
                !std::is_same_v<U, bool>)
    return std::cmp_equal(a, b);
  else
    return a == b;
}
}  // namespace detail

template <class T>
class PackedOptional {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 8);

 public:
  using value_type = T;

  constexpr PackedOptional() noexcept = default;
  constexpr PackedOptional(std::nullopt_t) noexcept {}
  PackedOptional(const T& v) noexcept { set(v); }  // NOLINT: implicit, as std::optional's
  PackedOptional& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }
  template <class U>
    requires(std::is_convertible_v<const U&, T> && !std::is_same_v<U, PackedOptional> &&
             !std::is_same_v<U, std::nullopt_t> && !detail::is_std_optional<U>)
  PackedOptional& operator=(const U& v) noexcept {
    set(static_cast<T>(v));
    return *this;
  }
  PackedOptional& operator=(const std::optional<T>& v) noexcept {
    if (v) set(*v);
    else reset();
    return *this;
  }

  bool has_value() const noexcept { return present_; }
  explicit operator bool() const noexcept { return present_; }
  T operator*() const noexcept {
    T v;
    std::memcpy(&v, bytes_, sizeof(T));
    return v;
  }
  T value() const {
    if (!present_) throw std::bad_optional_access();
    return **this;
  }
  template <class U>
  T value_or(U&& fallback) const {
    return present_ ? **this : static_cast<T>(std::forward<U>(fallback));
  }
  void reset() noexcept {
    std::memset(bytes_, 0, sizeof(T));
    present_ = false;
  }
  void emplace(const T& v) noexcept { set(v); }

  operator std::optional<T>() const { return present_ ? std::optional<T>(**this) : std::nullopt; }

  friend bool operator==(const PackedOptional& a, const PackedOptional& b) {
    return a.present_ == b.present_ && (!a.present_ || *a == *b);
  }
  friend bool operator==(const PackedOptional& a, std::nullopt_t) noexcept { return !a.present_; }
  friend bool operator==(const PackedOptional& a, const std::optional<T>& b) {
    return a.present_ == b.has_value() && (!a.present_ || *a == *b);
  }
  template <class U>
    requires(!std::is_same_v<U, PackedOptional> && !std::is_same_v<U, std::nullopt_t> &&
             !detail::is_std_optional<U> && requires(const T& t, const U& u) { t == u; })
  friend bool operator==(const PackedOptional& a, const U& v) {
    return a.present_ && detail::value_equal(*a, v);
  }

 private:
  void set(const T& v) noexcept {
    std::memcpy(bytes_, &v, sizeof(T));
    present_ = true;
  }

  unsigned char bytes_[sizeof(T)]{};
  bool present_ = false;
};

template <class T>
class BoxedOptional {
 public:
  using value_type = T;

  BoxedOptional() noexcept = default;
  BoxedOptional(std::nullopt_t) noexcept {}
  BoxedOptional(const T& v) : box_(std::make_unique<T>(v)) {}  // NOLINT: implicit, as std::optional's
  BoxedOptional(T&& v) : box_(std::make_unique<T>(std::move(v))) {}
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, BoxedOptional> &&
             !std::is_same_v<std::remove_cvref_t<U>, T> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
             !detail::is_std_optional<std::remove_cvref_t<U>> && std::is_constructible_v<T, U &&>)
  BoxedOptional(U&& v) : box_(std::make_unique<T>(std::forward<U>(v))) {}
  BoxedOptional(const BoxedOptional& o) : box_(o.box_ ? std::make_unique<T>(*o.box_) : nullptr) {}
  BoxedOptional(BoxedOptional&&) noexcept = default;
  BoxedOptional& operator=(const BoxedOptional& o) {
    if (this != &o) *this = o ? std::optional<T>(*o) : std::nullopt;
    return *this;
  }
  BoxedOptional& operator=(BoxedOptional&&) noexcept = default;
  BoxedOptional& operator=(std::nullopt_t) noexcept {
    box_.reset();
    return *this;
  }
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, BoxedOptional> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
             !detail::is_std_optional<std::remove_cvref_t<U>> && std::is_constructible_v<T, U &&>)
  BoxedOptional& operator=(U&& v) {
    if (box_) *box_ = T(std::forward<U>(v));
    else box_.reset(std::make_unique<T>(std::forward<U>(v)));
    return *this;
  }
  BoxedOptional& operator=(const std::optional<T>& v) {
    if (!v) box_.reset();
    else if (box_) *box_ = *v;
    else box_.reset(std::make_unique<T>(*v));
    return *this;
  }
  BoxedOptional& operator=(std::optional<T>&& v) {
    if (!v) box_.reset();
    else if (box_) *box_ = std::move(*v);
    else box_.reset(std::make_unique<T>(std::move(*v)));
    return *this;
  }
  ~BoxedOptional() = default;

  bool has_value() const noexcept { return static_cast<bool>(box_); }
  explicit operator bool() const noexcept { return static_cast<bool>(box_); }
  T& operator*() noexcept { return *box_; }
  const T& operator*() const noexcept { return *box_; }
  T* operator->() noexcept { return box_.get(); }
  const T* operator->() const noexcept { return box_.get(); }
  const T& value() const {
    if (!box_) throw std::bad_optional_access();
    return *box_;
  }
  T& value() {
    if (!box_) throw std::bad_optional_access();
    return *box_;
  }
  template <class U>
  T value_or(U&& fallback) const {
    return box_ ? *box_ : static_cast<T>(std::forward<U>(fallback));
  }
  void reset() noexcept { box_.reset(); }
  template <class... A>
  T& emplace(A&&... args) {
    box_.reset(std::make_unique<T>(std::forward<A>(args)...));
    return *box_;
  }

  operator std::optional<T>() const { return box_ ? std::optional<T>(*box_) : std::nullopt; }

  friend bool operator==(const BoxedOptional& a, const BoxedOptional& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
  }
  friend bool operator==(const BoxedOptional& a, std::nullopt_t) noexcept { return !a; }
  friend bool operator==(const BoxedOptional& a, const std::optional<T>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
  }
  template <class U>
    requires(!std::is_same_v<U, BoxedOptional> && !std::is_same_v<U, std::nullopt_t> &&
             !detail::is_std_optional<U> && requires(const T& t, const U& u) { t == u; })
  friend bool operator==(const BoxedOptional& a, const U& v) {
    return a.has_value() && detail::value_equal(*a, v);
  }

 private:
  detail::UnalignedBox<T> box_;
};

// A list of small plain values that nearly always holds at most `N`, held in
// line up to `N` and in a heap block beyond: a reference's activate parents,
// one when there are any, each took a heap block of their own in a vector.
// Reads as a vector: size, indexing, iteration over contiguous values.
template <class T, std::size_t N>
class SmallList {
  static_assert(std::is_trivially_copyable_v<T> && N > 0);

 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;

  SmallList() noexcept = default;
  SmallList(std::initializer_list<T> l) { assign(l.begin(), l.size()); }
  SmallList(const SmallList& o) { assign(o.data(), o.size()); }
  SmallList(SmallList&& o) noexcept { steal(o); }
  SmallList& operator=(const SmallList& o) {
    if (this != &o) assign(o.data(), o.size());
    return *this;
  }
  SmallList& operator=(SmallList&& o) noexcept {
    if (this != &o) {
      free_heap();
      steal(o);
    }
    return *this;
  }
  SmallList& operator=(std::initializer_list<T> l) {
    assign(l.begin(), l.size());
    return *this;
  }
  template <class A>
  SmallList& operator=(const std::vector<T, A>& v) {
    assign(v.data(), v.size());
    return *this;
  }
  ~SmallList() { free_heap(); }

  size_type size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  T* data() noexcept { return on_heap() ? heap_ : reinterpret_cast<T*>(in_line_); }
  const T* data() const noexcept { return on_heap() ? heap_ : reinterpret_cast<const T*>(in_line_); }
  T* begin() noexcept { return data(); }
  T* end() noexcept { return data() + size_; }
  const T* begin() const noexcept { return data(); }
  const T* end() const noexcept { return data() + size_; }
  T& operator[](size_type i) noexcept { return data()[i]; }
  const T& operator[](size_type i) const noexcept { return data()[i]; }
  T& front() noexcept { return data()[0]; }
  const T& front() const noexcept { return data()[0]; }
  T& back() noexcept { return data()[size_ - 1]; }
  const T& back() const noexcept { return data()[size_ - 1]; }

  // New values are value-initialized, as a vector's.
  void resize(size_type n) {
    reserve(n);
    for (size_type i = size_; i < n; ++i) ::new (static_cast<void*>(data() + i)) T();
    size_ = static_cast<std::uint32_t>(n);
  }
  void reserve(size_type n) {
    if (n > capacity()) grow(n);
  }
  size_type capacity() const noexcept { return on_heap() ? cap_ : N; }
  void push_back(const T& v) {
    if (size_ == capacity()) {
      const T copy = v;  // `v` may lie in the block being replaced
      reserve(size_ + 1);
      ::new (static_cast<void*>(data() + size_)) T(copy);
    } else {
      ::new (static_cast<void*>(data() + size_)) T(v);
    }
    ++size_;
  }
  void clear() noexcept { size_ = 0; }

  friend bool operator==(const SmallList& a, const SmallList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  bool on_heap() const noexcept { return cap_ != 0; }
  // Out of line: a list past its line is rare, and its readers small.
  [[gnu::noinline]] void grow(size_type n) {
    if (n > UINT32_MAX) throw std::length_error("SmallList");
    const size_type cap = std::max<size_type>(n, 2 * capacity());
    T* block = static_cast<T*>(::operator new(cap * sizeof(T)));
    const std::uint32_t size = size_;
    if (size > 0) std::memcpy(static_cast<void*>(block), data(), size * sizeof(T));
    free_heap();
    heap_ = block;
    cap_ = static_cast<std::uint32_t>(cap);
    size_ = size;
  }
  void assign(const T* from, size_type n) {
    if (n > capacity()) {
      size_ = 0;
      reserve(n);
    }
    if (n > 0) std::memmove(static_cast<void*>(data()), from, n * sizeof(T));
    size_ = static_cast<std::uint32_t>(n);
  }
  void free_heap() noexcept {
    if (on_heap()) ::operator delete(static_cast<void*>(heap_));
    cap_ = 0;
    size_ = 0;
  }
  // Takes `o`'s values, leaving it empty; this list holds no heap block.
  void steal(SmallList& o) noexcept {
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&o), sizeof *this);
    o.cap_ = 0;
    o.size_ = 0;
  }

  union {
    alignas(T) unsigned char in_line_[N * sizeof(T)];
    T* heap_;
  };
  std::uint32_t size_ = 0;
  std::uint32_t cap_ = 0;  // 0 while the values are held in line
};

// Makes default boxes of `T` for one reader, one after another, in blocks
// that grow from a few boxes to a few hundred. A box outlives its pool; a
// block outlives the pool and every box in it but the last.
template <class T>
class BoxPool {
  static_assert(std::is_nothrow_default_constructible_v<T>, "a place taken is a box made");
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  using Slot = detail::PooledSlot<T>;

 public:
  BoxPool() noexcept = default;
  BoxPool(const BoxPool&) = delete;
  BoxPool& operator=(const BoxPool&) = delete;
  ~BoxPool() { leave(); }

  T* make() {
    if (next_ == end_) refill();
    unsigned char* slot = next_;
    next_ += Slot::STRIDE;
    std::memcpy(slot, &block_, sizeof block_);
    return ::new (static_cast<void*>(slot + Slot::HEAD)) T();
  }

 private:
  static constexpr std::size_t FIRST_BOXES = 16;
  static constexpr std::size_t MOST_BOXES = 256;  // a block stays below the C library's mmap threshold
  static constexpr std::size_t START =
      (sizeof(detail::BoxBlock) + Slot::ALIGN - 1) / Slot::ALIGN * Slot::ALIGN;

  [[gnu::noinline]] void refill() {
    const std::size_t boxes = block_ == nullptr ? FIRST_BOXES : std::min(boxes_ * 2, MOST_BOXES);
    auto* mem = static_cast<unsigned char*>(::operator new(START + boxes * Slot::STRIDE));
    leave();
    block_ = ::new (static_cast<void*>(mem)) detail::BoxBlock{boxes + 1};
    boxes_ = boxes;
    next_ = mem + START;
    end_ = next_ + boxes * Slot::STRIDE;
  }
  // The places not taken and the pool's own hold.
  void leave() noexcept {
    if (block_ != nullptr)
      detail::drop_from_block(block_, static_cast<std::size_t>(end_ - next_) / Slot::STRIDE + 1);
    block_ = nullptr;
  }

  detail::BoxBlock* block_ = nullptr;
  std::size_t boxes_ = 0;
  unsigned char* next_ = nullptr;
  unsigned char* end_ = nullptr;
};

template <class T>
class BoxedFields {
 public:
  using value_type = T;

  BoxedFields() noexcept = default;
  BoxedFields(const BoxedFields& o) : box_(o.box_ ? std::make_unique<T>(*o.box_) : nullptr) {}
  BoxedFields(BoxedFields&&) noexcept = default;
  BoxedFields& operator=(const BoxedFields& o) {
    if (this != &o) box_.reset(o.box_ ? std::make_unique<T>(*o.box_) : nullptr);
    return *this;
  }
  BoxedFields& operator=(BoxedFields&&) noexcept = default;
  ~BoxedFields() = default;

  // Whether a box is held: what a reader writes only when a field is there.
  bool boxed() const noexcept { return static_cast<bool>(box_); }
  const T& operator*() const noexcept { return box_ ? *box_ : defaults(); }
  const T* operator->() const noexcept { return &**this; }
  T& edit() {
    if (!box_) box_.reset(std::make_unique<T>());
    return *box_;
  }
  // As `edit()`, with a new box made by `pool`.
  T& edit(BoxPool<T>& pool) {
    if (!box_) box_.reset_pooled(pool.make());
    return *box_;
  }
  void reset() noexcept { box_.reset(); }

  friend bool operator==(const BoxedFields& a, const BoxedFields& b) { return *a == *b; }

 private:
  static const T& defaults() noexcept {
    static const T none{};
    return none;
  }

  detail::UnalignedBox<T> box_;
};

}  // namespace ziz::snap
