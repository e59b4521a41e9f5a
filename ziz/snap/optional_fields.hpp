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
// The optionals read like `std::optional<T>` (presence test, `*`, `value_or`,
// comparison with a value, `std::nullopt` or an optional) and convert to
// one; they are assigned a value, `std::nullopt` or a `std::optional<T>`.

#include <compare>
#include <concepts>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace ziz::snap {

namespace detail {
// An owning pointer held as unaligned bytes; otherwise a move-only
// `std::unique_ptr<T>`.
template <class T>
class UnalignedBox {
 public:
  UnalignedBox() noexcept = default;
  explicit UnalignedBox(std::unique_ptr<T> p) noexcept { put(p.release()); }
  UnalignedBox(UnalignedBox&& o) noexcept { put(o.release()); }
  UnalignedBox& operator=(UnalignedBox&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UnalignedBox(const UnalignedBox&) = delete;
  UnalignedBox& operator=(const UnalignedBox&) = delete;
  ~UnalignedBox() { destroy(get()); }

  T* get() const noexcept {
    T* p;
    std::memcpy(&p, bytes_, sizeof p);
    return p;
  }
  explicit operator bool() const noexcept { return get() != nullptr; }
  T& operator*() const noexcept { return *get(); }
  // The old box is deleted after the new one is in place, as unique_ptr's.
  void reset(T* p = nullptr) noexcept {
    T* old = get();
    put(p);
    destroy(old);
  }
  void reset(std::unique_ptr<T> p) noexcept { reset(p.release()); }
  T* release() noexcept {
    T* p = get();
    put(nullptr);
    return p;
  }

 private:
  void put(T* p) noexcept { std::memcpy(bytes_, &p, sizeof p); }
  // As unique_ptr's deleter: deleting a type only declared would skip its
  // destructor, so a box of one does not compile.
  static void destroy(T* p) noexcept {
    static_assert(sizeof(T) > 0, "a box is destroyed where its type is complete");
    delete p;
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
