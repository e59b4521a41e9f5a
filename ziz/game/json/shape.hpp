#pragma once
// Record shapes as data. Each record of the game state lists its keys in
// order, how each value is written (a codec, which also fixes a float's
// width and whether a 32-bit number is a form id or a plain number) and
// whether the key is left out when its value holds nothing. One generic
// writer walks these tables; a test-side checker walks the same tables over
// the text read back.
//
//   template <> struct Shape<RefLock> : Fields<
//       Always<"level", &RefLock::level, Num>,
//       Always<"key", &RefLock::key, Form>,          // absent: null
//       WhenSet<"locked", &RefLock::locked, Bool>> {};  // false: left out
//
// "Holds nothing": an absent optional, an empty collection, false, a number
// equal to zero (so -0.0 too, but not NaN), and for a record every field
// holding nothing, unless its shape says otherwise with `nothing`.

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstring>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ziz/game/json/out.hpp"
#include "ziz/snap/optional_fields.hpp"

namespace ziz::game::shape {

// A key as it stands in the text, `,"name":`; the first member of an object
// drops the comma.
template <std::size_t N>
struct Key {
  char lit[N + 3]{};
  constexpr Key(const char (&k)[N]) {  // NOLINT: keys are written as literals
    lit[0] = ',';
    lit[1] = '"';
    for (std::size_t i = 0; i + 1 < N; ++i) lit[i + 2] = k[i];
    lit[N + 1] = '"';
    lit[N + 2] = ':';
  }
  constexpr std::string_view with_comma() const { return {lit, N + 3}; }
  constexpr std::string_view bare() const { return {lit + 1, N + 2}; }
  constexpr std::string_view name() const { return {lit + 2, N - 1}; }
};

template <class T>
struct Shape;

template <class T>
concept HasShape = requires { typename Shape<T>::IsShape; };

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsOptional<snap::BoxedOptional<T>> : std::true_type {};
template <class T>
struct IsOptional<snap::PackedOptional<T>> : std::true_type {};

template <class T>
concept Ordered = requires { typename T::key_compare; };

template <class T>
bool nothing(const T& v);

template <class T>
struct Unwrapped {
  using type = T;
};
template <class T>
struct Unwrapped<std::optional<T>> {
  using type = T;
};
template <class T>
struct Unwrapped<snap::BoxedOptional<T>> {
  using type = T;
};
template <class T>
struct Unwrapped<snap::PackedOptional<T>> {
  using type = T;
};

// A field is a data member, or a function of the record for a member held
// in a box (`const T& f(const R&)`).
template <class P>
struct MemberType;
template <class R, class T>
struct MemberType<T R::*> {
  using type = T;
};
template <class R, class T>
struct MemberType<const T& (*)(const R&)> {
  using type = T;
};
template <auto M, class R>
[[gnu::always_inline]] inline const auto& member_of(const R& rec) {
  if constexpr (std::is_member_object_pointer_v<decltype(M)>) return rec.*M;
  else return M(rec);
}

// The most bytes a codec writes of one value through a cursor, with no room
// check of its own; 0 for a codec whose text has no such bound. Such codecs
// have `static char* put(char* p, value)` beside the writer's `put`.
template <class C>
constexpr std::size_t room_of() {
  if constexpr (requires { C::ROOM; }) return C::ROOM;
  else return 0;
}
// The same for a member of type T: an absent optional takes "null". A
// record's codec is bounded by the record's shape.
template <class C, class T>
constexpr std::size_t room_for() {
  constexpr std::size_t r = [] {
    if constexpr (requires { C::template ROOM_OF<typename Unwrapped<T>::type>; })
      return C::template ROOM_OF<typename Unwrapped<T>::type>;
    else return room_of<C>();
  }();
  if constexpr (IsOptional<T>::value) return r == 0 ? 0 : std::max<std::size_t>(r, 4);
  else return r;
}

template <class C, class T>
[[gnu::always_inline]] inline char* put_at(char* p, const T& v) {
  if constexpr (IsOptional<T>::value) {
    if (v) return C::put(p, *v);
    std::memcpy(p, "null", 4);
    return p + 4;
  } else {
    return C::put(p, v);
  }
}

// ---- fields --------------------------------------------------------------------

enum class Omit : std::uint8_t { Never, Nothing };

template <class C, class T>
void put(JsonOut& o, const T& v) {
  if constexpr (IsOptional<T>::value) {
    if (v) C::put(o, *v);
    else o.null();
  } else {
    C::put(o, v);
  }
}

template <Key K, auto M, class C, Omit O>
struct Field {
  static constexpr Key KEY = K;
  static constexpr auto MEMBER = M;
  static constexpr Omit OMIT = O;
  using Codec = C;
  using Value = typename MemberType<decltype(M)>::type;

  // Key and value through a cursor, when the value's text is bounded; 0
  // when it is not.
  static constexpr std::size_t ROOM =
      room_for<C, Value>() == 0 ? 0 : K.with_comma().size() + room_for<C, Value>();
  // What the record's cursor holds room for: the whole member, or the key
  // alone of one that writes its value through the writer.
  static constexpr std::size_t CURSOR_ROOM = ROOM != 0 ? ROOM : K.with_comma().size();

  // Two copies of fixed size rather than one of a size chosen at run time.
  [[gnu::always_inline]] static char* put_key(char* p, bool first) {
    if (first) {
      std::memcpy(p, K.bare().data(), K.bare().size());
      return p + K.bare().size();
    }
    std::memcpy(p, K.with_comma().data(), K.with_comma().size());
    return p + K.with_comma().size();
  }
  template <class T>
  [[gnu::always_inline]] static char* put_at(char* p, const T& rec, bool first) {
    return shape::put_at<C>(put_key(p, first), member_of<M>(rec));
  }
};

// Written whatever it holds (an absent optional as null).
template <Key K, auto M, class C>
using Always = Field<K, M, C, Omit::Never>;
// Left out when it holds nothing.
template <Key K, auto M, class C>
using WhenSet = Field<K, M, C, Omit::Nothing>;

// The writer a record written wholly through a cursor has no use for.
struct NoWriter {};

template <class... Fs>
struct Fields {
  using IsShape = void;
  // The most bytes of the record when every member's text is bounded, as a
  // reference's lock or extra data: a record holding it then writes it
  // through its own cursor, with no room check, commit or call of its own.
  // Else 0.
  static constexpr std::size_t ROOM = ((Fs::ROOM != 0) && ...) ? 2 + (0 + ... + Fs::ROOM) : 0;

  // One room check for the record: its brace, its closing brace and every
  // bounded member, written through one cursor; another only after a
  // member of unbounded text that is written, as a reference state's
  // inventory, for the bounded members left.
  template <class T>
  static void write(JsonOut& o, const T& v) {
    char* p = o.room(2 + TAIL_ROOMS[0]);
    *p++ = '{';
    bool first = true;
    p = put_from<0>(o, p, v, first);
    *p++ = '}';
    o.commit(p);
  }
  template <class T>
    requires(ROOM != 0)
  [[gnu::always_inline]] static char* put_record(char* p, const T& v) {
    *p++ = '{';
    bool first = true;
    NoWriter none;
    p = put_from<0>(none, p, v, first);
    *p++ = '}';
    return p;
  }
  // The members alone, for a record that writes some keys of its own.
  template <class T>
  static void write_members(JsonOut& o, const T& v, bool& first) {
    o.commit(put_from<0>(o, o.room(TAIL_ROOMS[0] + 1), v, first));
  }
  template <class T>
  static bool nothing(const T& v) {
    return (shape::nothing(member_of<Fs::MEMBER>(v)) && ...);
  }

 private:
  template <std::size_t I>
  using At = std::tuple_element_t<I, std::tuple<Fs...>>;
  static constexpr std::array<std::size_t, sizeof...(Fs)> ROOMS{Fs::CURSOR_ROOM...};
  static constexpr std::array<bool, sizeof...(Fs)> ALWAYS{(Fs::OMIT == Omit::Never)...};

  // The cursor's room for the members from each one to the end.
  static constexpr std::array<std::size_t, sizeof...(Fs) + 1> TAIL_ROOMS = [] {
    std::array<std::size_t, sizeof...(Fs) + 1> t{};
    for (std::size_t i = sizeof...(Fs); i-- > 0;) t[i] = t[i + 1] + ROOMS[i];
    return t;
  }();
  // Whether a member always written comes before the I-th: then it is not
  // the first, whatever was left out.
  static constexpr bool after_always(std::size_t i) {
    for (std::size_t j = 0; j < i; ++j)
      if (ALWAYS[j]) return true;
    return false;
  }

  // The members from the I-th on, at `p`, which has their cursor's room and
  // one byte more; gives the end of what it wrote, with that byte's room
  // left after it.
  template <std::size_t I, class O, class T>
  [[gnu::always_inline]] static char* put_from(O& o, char* p, const T& v, bool& first) {
    if constexpr (I == sizeof...(Fs)) {
      return p;
    } else {
      // One call on to the next member whatever this one holds: the chain
      // is in line, and a second call would double it at every member.
      using F = At<I>;
      const bool first_here = !after_always(I) && first;
      if (written<F>(v)) {
        if constexpr (F::ROOM != 0) {
          p = F::put_at(p, v, first_here);
        } else {
          p = put_unbounded<I>(o, F::put_key(p, first_here), v);
          // A nested writer's refusal stops the record.
          if (o.failed()) return o.room(1);
        }
        first = false;
      }
      return put_from<I + 1>(o, p, v, first);
    }
  }
  template <class F, class T>
  [[gnu::always_inline]] static bool written(const T& v) {
    if constexpr (F::OMIT == Omit::Never) return true;
    else return !shape::nothing(member_of<F::MEMBER>(v));
  }
  // A member of unbounded text, its key at `p`, through the writer; then
  // the cursor afresh for the members after it.
  template <std::size_t I, class T>
  static char* put_unbounded(JsonOut& o, char* p, const T& v) {
    o.commit(p);
    put<typename At<I>::Codec>(o, member_of<At<I>::MEMBER>(v));
    return o.room(TAIL_ROOMS[I + 1] + 1);
  }
};

template <class T>
bool nothing(const T& v) {
  if constexpr (IsOptional<T>::value) return !v.has_value();
  else if constexpr (std::is_same_v<T, bool>) return !v;
  else if constexpr (std::is_arithmetic_v<T>) return v == 0;
  else if constexpr (HasShape<T>) return Shape<T>::nothing(v);
  else return v.empty();
}

// ---- codecs --------------------------------------------------------------------

// A form or reference id: "0x" and eight upper-case hexadecimal digits.
struct Form {
  static constexpr std::size_t ROOM = 12;
  static void put(JsonOut& o, std::uint32_t id) { o.form(id); }
  [[gnu::always_inline]] static char* put(char* p, std::uint32_t id) { return put_form(p, id); }
};

// An integer in decimal, whatever its width.
struct Num {
  static constexpr std::size_t ROOM = 20;  // "-9223372036854775808"
  template <std::integral I>
    requires(!std::is_same_v<I, bool>)
  static void put(JsonOut& o, I x) {
    if constexpr (std::is_signed_v<I>) o.i64(x);
    else o.u64(x);
  }
  template <std::integral I>
    requires(!std::is_same_v<I, bool>)
  [[gnu::always_inline]] static char* put(char* p, I x) {
    if constexpr (std::is_signed_v<I>) return put_i64(p, x);
    else return put_u64(p, x);
  }
};

// Rounds as the hardware does, to an infinity beyond the float range, which
// a plain conversion leaves undefined.
inline float to_f32(double d) {
  constexpr double OVERFLOW_AT = 0x1.ffffffp127;  // halfway past the largest float
  if (d >= OVERFLOW_AT) return INFINITY;
  if (d <= -OVERFLOW_AT) return -INFINITY;
  return static_cast<float>(d);
}

// A float written from the shortest digits of its own width.
struct F32 {
  static constexpr std::size_t ROOM = NUMBER_ROOM;
  static void put(JsonOut& o, float x) { o.f32(x); }
  static void put(JsonOut& o, double x) { o.f32(to_f32(x)); }
  [[gnu::always_inline]] static char* put(char* p, float x) { return put_f32(p, x); }
  [[gnu::always_inline]] static char* put(char* p, double x) { return put_f32(p, to_f32(x)); }
};
struct F64 {
  static constexpr std::size_t ROOM = NUMBER_ROOM;
  static void put(JsonOut& o, double x) { o.f64(x); }
  static char* put(char* p, double x) { return put_f64(p, x); }
};

struct Bool {
  static constexpr std::size_t ROOM = 5;
  static void put(JsonOut& o, bool b) { o.boolean(b); }
  [[gnu::always_inline]] static char* put(char* p, bool b) { return put_bool(p, b); }
};

struct Text {
  static void put(JsonOut& o, std::string_view s) { o.text(s); }
};

// A record with a shape of its own.
struct Rec {
  // The room of a record of type T, 0 when its text has no bound.
  template <class T>
  static constexpr std::size_t ROOM_OF = [] {
    if constexpr (requires { Shape<T>::ROOM; }) return Shape<T>::ROOM;
    else return std::size_t{0};
  }();
  template <HasShape T>
  static void put(JsonOut& o, const T& v) {
    Shape<T>::write(o, v);
  }
  template <HasShape T>
    requires(ROOM_OF<T> != 0)
  [[gnu::always_inline]] static char* put(char* p, const T& v) {
    return Shape<T>::put_record(p, v);
  }
};

// A unit-only enumeration: the variant's name, from a table of names in
// the enumeration's order.
template <const auto& NAMES>
struct Name {
  static constexpr std::size_t ROOM = [] {
    std::size_t n = 0;
    for (const std::string_view name : NAMES) n = std::max(n, name.size());
    return n + 2;
  }();
  template <class E>
  static void put(JsonOut& o, E e) {
    o.commit(put(o.room(ROOM), e));
  }
  template <class E>
  static char* put(char* p, E e) {
    const std::string_view n = NAMES[static_cast<std::size_t>(e)];
    *p++ = '"';
    std::memcpy(p, n.data(), n.size());
    p += n.size();
    *p++ = '"';
    return p;
  }
};

// The elements of a sequence, in the order a caller's container keeps them;
// the members of an unordered set sorted first.
template <class C>
struct List {
  template <class R>
  static void put(JsonOut& o, const R& r) {
    if constexpr (requires { typename R::hasher; }) {
      std::vector<typename R::value_type> sorted(r.begin(), r.end());
      std::sort(sorted.begin(), sorted.end());
      put_range(o, sorted);
    } else {
      put_range(o, r);
    }
  }
  template <class R>
  static void put_range(JsonOut& o, const R& r) {
    o.byte('[');
    bool first = true;
    for (const auto& e : r) {
      if (!first) o.byte(',');
      first = false;
      shape::put<C>(o, e);
    }
    o.byte(']');
  }
};

// A pair, tuple or fixed array: an array of its members, each by its codec.
template <class... C>
struct Tuple {
  // Bounded when every member is: the brackets and commas, and each
  // member's room or an absent optional's "null".
  static constexpr std::size_t ROOM =
      ((room_of<C>() != 0) && ...) ? 1 + (0 + ... + (std::max<std::size_t>(room_of<C>(), 4) + 1)) : 0;

  template <class T>
  static void put(JsonOut& o, const T& t) {
    if constexpr (ROOM != 0) {
      o.commit(put(o.room(ROOM), t));
    } else {
      o.byte('[');
      put_members(o, t, std::index_sequence_for<C...>{});
      o.byte(']');
    }
  }
  template <class T>
    requires(ROOM != 0)
  static char* put(char* p, const T& t) {
    *p++ = '[';
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((I == 0 ? void() : void(*p++ = ','), p = put_member<C, I>(p, t)), ...);
    }(std::index_sequence_for<C...>{});
    *p++ = ']';
    return p;
  }
  template <class T, std::size_t... I>
  static void put_members(JsonOut& o, const T& t, std::index_sequence<I...>) {
    using std::get;
    ((I == 0 ? void() : o.byte(','), shape::put<C>(o, get<I>(t))), ...);
  }

 private:
  template <class M, std::size_t I, class T>
  static char* put_member(char* p, const T& t) {
    using std::get;
    return shape::put_at<M>(p, get<I>(t));
  }
};

// A record written as an array of some of its members, in the order given.
template <auto M, class C>
struct Col {
  static constexpr auto MEMBER = M;
  using Codec = C;
};
template <class... Cs>
struct Row {
  template <class T>
  static void put(JsonOut& o, const T& v) {
    o.byte('[');
    bool first = true;
    ((first ? void() : o.byte(','), first = false, shape::put<typename Cs::Codec>(o, v.*Cs::MEMBER)), ...);
    o.byte(']');
  }
};

// A position or rotation: three 32-bit floats.
using Pos = Tuple<F32, F32, F32>;

// Map keys, each with the comma before it (unless first) and the colon
// after it: a form id, the decimal text of an integer, a text.
struct FormKey {
  [[gnu::always_inline]] static void put_key(JsonOut& o, bool first, std::uint32_t id) {
    char* p = o.room(14);
    if (!first) *p++ = ',';
    p = put_form(p, id);
    *p++ = ':';
    o.commit(p);
  }
};
struct DecKey {
  template <std::integral I>
  static void put_key(JsonOut& o, bool first, I x) {
    char* p = o.room(NUMBER_ROOM);
    if (!first) *p++ = ',';
    *p++ = '"';
    if constexpr (std::is_signed_v<I>) p = put_i64(p, x);
    else p = put_u64(p, x);
    *p++ = '"';
    *p++ = ':';
    o.commit(p);
  }
};
struct TextKey {
  static void put_key(JsonOut& o, bool first, std::string_view s) {
    if (!first) o.byte(',');
    o.text(s);
    o.byte(':');
  }
};

// An object of the map's entries in ascending key order; an unordered map
// is sorted by key first.
template <class K, class V>
struct Map {
  template <class M>
  static void put(JsonOut& o, const M& m) {
    if constexpr (Ordered<M>) {
      put_entries(o, m);
    } else {
      std::vector<const typename M::value_type*> sorted;
      sorted.reserve(m.size());
      for (const auto& e : m) sorted.push_back(&e);
      std::sort(sorted.begin(), sorted.end(),
                [](const auto* a, const auto* b) { return a->first < b->first; });
      o.byte('{');
      bool first = true;
      for (const auto* e : sorted) entry(o, first, e->first, e->second);
      o.byte('}');
    }
  }
  template <class M>
  static void put_entries(JsonOut& o, const M& m) {
    o.byte('{');
    bool first = true;
    for (const auto& [k, v] : m) entry(o, first, k, v);
    o.byte('}');
  }
  template <class KT, class VT>
  static void entry(JsonOut& o, bool& first, const KT& k, const VT& v) {
    K::put_key(o, first, k);
    first = false;
    shape::put<V>(o, v);
  }
};

template <class V>
using FormMap = Map<FormKey, V>;
template <class V>
using DecMap = Map<DecKey, V>;
template <class V>
using TextMap = Map<TextKey, V>;

// A form-id set, list or pair list as an array of form-id texts.
using Forms = List<Form>;
using FormPairs = List<Tuple<Form, Form>>;

}  // namespace ziz::game::shape
