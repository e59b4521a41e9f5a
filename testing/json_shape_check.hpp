/*
 * Compares a parsed JSON value with the C++ value it stands for, descending both together. `check`
 * unwraps an optional and hands over to the `Check` specialization of the codec, and the list,
 * tuple, map and record specializations come back to `check` for their parts. One `Checker`
 * travels by reference through the whole walk, so faults from any depth land in one list. A
 * mismatch of kind or size ends only the branch it is found in, and siblings are still compared.
 */
#pragma once
// For tests: walks a text read back with the shared JSON reader against the
// value it was written from, by the same shape tables as the writer. Every
// key must stand in its place and order, be left out exactly when its table
// says, and hold the right kind (a form-id text, an integer, a float, ...)
// with the same value: integers exactly, floats to the bit at their width,
// texts byte for byte. Each difference becomes one line in `faults`.
// It keeps the shape tables' namespace: each `Check` mirrors one of their codecs.

#include <bit>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "testing/json_read.hpp"
#include "ziz/base/json.hpp"
#include "ziz/game/json/shape.hpp"
#include "ziz/game/json/snapshot_shape.hpp"

namespace ziz::game::shape {

struct Checker {
  std::vector<std::string> faults;
  // Where a float is NaN or an infinity, which the text holds as null.
  std::vector<std::string> non_finite;
  // Grows and shrinks through `at` as the walk descends, so a fault two steps down reads like
  // "$.items[2]: not an array".
  std::string path = "$";

  void fault(std::string what) { faults.push_back(path + ": " + std::move(what)); }
};

// One checker per codec; records may add one for a hand-written shape.
template <class C>
struct Check;
template <class T>
struct RecCheck;

// An empty optional must be null in the text. A filled one is checked as its contents, so the
// codecs themselves never see an optional.
template <class C, class T>
void check(Checker& k, const JsonValue& v, const T& x) {
  if constexpr (IsOptional<T>::value) {
    if (!x) {
      if (!v.is_null()) k.fault("absent value not written as null");
    } else {
      Check<C>::run(k, v, *x);
    }
  } else {
    Check<C>::run(k, v, x);
  }
}

// Runs `f` with `segment` added to the path.
template <class F>
void at(Checker& k, const std::string& segment, F&& f) {
  // The old length is enough to undo the step: nested calls cut the path back to their own start
  // before this one does.
  const std::size_t n = k.path.size();
  k.path += segment;
  f();
  k.path.resize(n);
}

// Accepts exactly "0x" and eight upper-case hex digits, and gives nothing for other text.
// "0x0000001A" gives 26, while "0x1A" fails on its length.
inline std::optional<std::uint32_t> form_of_text(std::string_view s) {
  if (s.size() != 10 || s[0] != '0' || s[1] != 'x') return std::nullopt;
  std::uint32_t id = 0;
  for (char c : s.substr(2)) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return std::nullopt;  // lower-case digits are wrong too
    // Eight digits of four bits fill the 32 bits exactly, so this cannot overflow.
    id = id * 16 + static_cast<std::uint32_t>(d);
  }
  return id;
}

template <>
struct Check<Form> {
  static void run(Checker& k, const JsonValue& v, std::uint32_t id) {
    const auto* s = v.get_if<JsonString>();
    if (s == nullptr) return k.fault("form id not a string");
    auto back = form_of_text(*s);
    if (!back) return k.fault("not a form-id text: " + s->str());
    if (*back != id) k.fault(fmt::format("form id {} for {:08X}", *s, id));
  }
};

// The reader may hold an integer as unsigned or signed, so both alternatives are tried. A double
// is a fault even when its value is whole.
template <>
struct Check<Num> {
  template <class I>
  static void run(Checker& k, const JsonValue& v, I x) {
    if (const auto* u = v.get_if<std::uint64_t>()) {
      bool negative = false;
      // Without this flag the cast below would turn -1 into 18446744073709551615, and a text
      // holding that number would pass for -1.
      if constexpr (std::is_signed_v<I>) negative = x < 0;
      if (negative || *u != static_cast<std::uint64_t>(x)) k.fault(fmt::format("{} for {}", *u, x));
    } else if (const auto* i = v.get_if<std::int64_t>()) {
      if constexpr (std::is_signed_v<I>) {
        if (*i != x) k.fault(fmt::format("{} for {}", *i, x));
      } else {
        k.fault(fmt::format("{} for unsigned {}", *i, x));
      }
    } else {
      k.fault("integer not written as an integer");
    }
  }
};

// Shared by both float widths; `F` decides at which width the bits are compared.
template <class F>
void check_float(Checker& k, const JsonValue& v, F x) {
  if (!std::isfinite(x)) {
    // Recorded even when the text is right, because null loses which non-finite value stood here
    // and a caller may need to know the place.
    k.non_finite.push_back(k.path);
    if (!v.is_null()) k.fault("non-finite float not null");
    return;
  }
  const auto* d = v.get_if<double>();
  if (d == nullptr) return k.fault("float not written with a fraction or exponent");
  F back;
  // The text was read as a double, so it is narrowed before it is compared with a float.
  if constexpr (std::is_same_v<F, float>) back = to_f32(*d);
  else back = *d;
  // Comparing bytes instead of using == tells -0.0 from 0.0.
  if (std::bit_cast<std::array<char, sizeof(F)>>(back) != std::bit_cast<std::array<char, sizeof(F)>>(x))
    k.fault(fmt::format("{} for {}", back, x));
}

template <>
struct Check<F32> {
  static void run(Checker& k, const JsonValue& v, float x) { check_float(k, v, x); }
  // A double stored under a 32-bit codec is narrowed first, so only the precision that the codec
  // keeps is compared.
  static void run(Checker& k, const JsonValue& v, double x) { check_float(k, v, to_f32(x)); }
};
template <>
struct Check<F64> {
  static void run(Checker& k, const JsonValue& v, double x) { check_float(k, v, x); }
};

template <>
struct Check<Bool> {
  static void run(Checker& k, const JsonValue& v, bool b) {
    const bool* got = v.get_if<bool>();
    if (got == nullptr || *got != b) k.fault(fmt::format("not the boolean {}", b));
  }
};

template <>
struct Check<Text> {
  static void run(Checker& k, const JsonValue& v, std::string_view s) {
    const auto* got = v.get_if<JsonString>();
    if (got == nullptr || *got != s) k.fault(fmt::format("not the text \"{}\"", s));
  }
};

// The enumerator's value is the index into `NAMES`, so the table must follow the enumeration's
// order and cover every value passed in.
template <const auto& NAMES>
struct Check<Name<NAMES>> {
  template <class E>
  static void run(Checker& k, const JsonValue& v, E e) {
    Check<Text>::run(k, v, NAMES[static_cast<std::size_t>(e)]);
  }
};

// Elements are compared by position, through pointers so that sorting does not copy them.
template <class C>
struct Check<List<C>> {
  template <class R>
  static void run(Checker& k, const JsonValue& v, const R& r) {
    const auto* a = v.get_if<JsonArray>();
    if (a == nullptr) return k.fault("not an array");
    std::vector<const typename R::value_type*> elems;
    for (const auto& e : r) elems.push_back(&e);
    // A hashed container has no dependable iteration order, so its elements are expected in
    // ascending order in the text.
    if constexpr (requires { typename R::hasher; })
      std::sort(elems.begin(), elems.end(), [](auto* x, auto* y) { return *x < *y; });
    // Stops here on unequal sizes, since the loop below indexes both sides with one counter.
    if (a->size() != elems.size())
      return k.fault(fmt::format("{} elements for {}", a->size(), elems.size()));
    for (std::size_t i = 0; i < elems.size(); ++i)
      at(k, fmt::format("[{}]", i), [&] { check<C>(k, (*a)[i], *elems[i]); });
  }
};

// The codec list fixes the length of the array: three codecs need exactly three elements, each
// checked with the codec at its own position.
template <class... C>
struct Check<Tuple<C...>> {
  template <class T>
  static void run(Checker& k, const JsonValue& v, const T& t) {
    const auto* a = v.get_if<JsonArray>();
    if (a == nullptr || a->size() != sizeof...(C)) return k.fault("not an array of its members");
    members(k, *a, t, std::index_sequence_for<C...>{});
  }
  template <class T, std::size_t... I>
  static void members(Checker& k, const JsonArray& a, const T& t, std::index_sequence<I...>) {
    using std::get;
    (at(k, fmt::format("[{}]", I), [&] { check<C>(k, a[I], get<I>(t)); }), ...);
  }
};

// Object keys are always text, so each key codec compares the spelling with the entry's key.
template <class K>
struct KeyCheck;
template <>
struct KeyCheck<FormKey> {
  static void run(Checker& k, std::string_view key, std::uint32_t id) {
    auto back = form_of_text(key);
    if (!back || *back != id) k.fault(fmt::format("key {} for {:08X}", key, id));
  }
};
template <>
struct KeyCheck<DecKey> {
  template <class I>
  static void run(Checker& k, std::string_view key, I x) {
    // Comparing the spelling and not the number makes "007" a fault for 7.
    if (key != std::to_string(x)) k.fault(fmt::format("key {} for {}", key, x));
  }
};
template <>
struct KeyCheck<TextKey> {
  static void run(Checker& k, std::string_view key, std::string_view s) {
    if (key != s) k.fault(fmt::format("key {} for {}", key, s));
  }
};

// Members are matched to entries by position, so a wrong order shows up as key faults. The path
// uses the key found in the text, not the expected one.
template <class K, class V>
struct Check<Map<K, V>> {
  template <class M>
  static void run(Checker& k, const JsonValue& v, const M& m) {
    const auto* o = v.get_if<JsonObject>();
    if (o == nullptr) return k.fault("not an object");
    std::vector<const typename M::value_type*> entries;
    for (const auto& e : m) entries.push_back(&e);
    // Only a map that is not `Ordered` is sorted by key; an ordered one must appear in its own
    // iteration order.
    if constexpr (!Ordered<M>)
      std::sort(entries.begin(), entries.end(), [](auto* x, auto* y) { return x->first < y->first; });
    if (o->size() != entries.size())
      return k.fault(fmt::format("{} members for {} entries", o->size(), entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      at(k, "." + (*o)[i].key.str(), [&] {
        KeyCheck<K>::run(k, (*o)[i].key, entries[i]->first);
        check<V>(k, (*o)[i].value, entries[i]->second);
      });
    }
  }
};

// The members of an object written from a field table, from `next` on;
// gives the position after the last one checked.
template <class T, class... Fs>
std::size_t check_members(Checker& k, const JsonObject& o, const T& rec, std::size_t next,
                          Fields<Fs...>*) {
  // Runs once for each field in table order. Its returns leave only the current field, so one
  // fault does not hide those after it.
  auto one = [&]<class F>(F*) {
    const auto& m = member_of<F::MEMBER>(rec);
    bool written = true;
    // Only a field marked `Omit::Nothing` may be left out, and then it must be left out whenever
    // it holds nothing.
    if constexpr (F::OMIT == Omit::Nothing) written = !nothing(m);
    const std::string name(F::KEY.name());
    const bool there = next < o.size() && o[next].key == name;
    if (!written) {
      // Searches the whole object, because a key that should be absent may stand anywhere.
      for (const JsonMember& mem : o)
        if (mem.key == name) k.fault("\"" + name + "\" written though it holds nothing");
      return;
    }
    // `next` stays put here, so one missing key costs one fault. With fields a, b, c and the keys
    // a, c, b is reported and c still matches at position 1.
    if (!there) return k.fault("\"" + name + "\" missing or out of order");
    at(k, "." + name, [&] { check<typename F::Codec>(k, o[next].value, m); });
    ++next;
  };
  (one(static_cast<Fs*>(nullptr)), ...);
  return next;
}

// The null `Shape<T>` pointer only lets the compiler deduce the field list and is never
// dereferenced. Members from `end` on matched no field and are reported one by one.
template <class T>
struct RecCheck {
  static void run(Checker& k, const JsonValue& v, const T& rec) {
    const auto* o = v.get_if<JsonObject>();
    if (o == nullptr) return k.fault("record not an object");
    // The walk by position would report a second copy only as an unexpected key, so repeats are
    // looked for separately.
    std::set<std::string> keys;
    for (const JsonMember& m : *o)
      if (!keys.insert(m.key.str()).second) k.fault("key \"" + m.key.str() + "\" repeated");
    const std::size_t end = check_members(k, *o, rec, 0, static_cast<Shape<T>*>(nullptr));
    for (std::size_t i = end; i < o->size(); ++i) k.fault("unexpected key \"" + (*o)[i].key.str() + "\"");
  }
};

template <>
struct Check<Rec> {
  template <class T>
  static void run(Checker& k, const JsonValue& v, const T& rec) {
    RecCheck<T>::run(k, v, rec);
  }
};

// ---- hand-written shapes --------------------------------------------------------

// A one-key object: the variant's name, then its value.
inline const JsonValue* single(Checker& k, const JsonValue& v, std::string_view name) {
  // The pointer returned points into `v`. Null means the fault is already recorded, so callers
  // just skip the contents.
  const auto* o = v.get_if<JsonObject>();
  if (o == nullptr || o->size() != 1 || (*o)[0].key != name) {
    k.fault(fmt::format("not a one-key object \"{}\"", name));
    return nullptr;
  }
  return &(*o)[0].value;
}

template <>
struct Check<ScriptValueCodec> {
  static void run(Checker& k, const JsonValue& v, const script::ScriptValue& x) {
    if (const auto* n = x.as_num()) {
      if (const JsonValue* in = single(k, v, "Num")) check<F64>(k, *in, n->value);
    } else if (const auto* r = x.as_ref()) {
      if (const JsonValue* in = single(k, v, "Ref")) check<Num>(k, *in, r->id);
    } else if (const auto* s = x.as_str()) {
      if (const JsonValue* in = single(k, v, "Str")) check<Text>(k, *in, s->text);
    } else if (const JsonValue* in = single(k, v, "Array")) {
      check<Num>(k, *in, x.as_array()->id);
    }
  }
};

template <>
struct Check<ArrayKeyCodec> {
  static void run(Checker& k, const JsonValue& v, const script::ArrayKey& x) {
    if (const double* n = x.as_num()) {
      if (const JsonValue* in = single(k, v, "Num")) check<F64>(k, *in, *n);
    } else if (const JsonValue* in = single(k, v, "Str")) {
      check<Text>(k, *in, *x.as_str());
    }
  }
};

// The record is written as a bare array, so each column is known only by its position.
template <class... Cs>
struct Check<Row<Cs...>> {
  template <class T>
  static void run(Checker& k, const JsonValue& v, const T& rec) {
    const auto* a = v.get_if<JsonArray>();
    if (a == nullptr || a->size() != sizeof...(Cs)) return k.fault("not an array of its members");
    // The path segment is formatted before the lambda runs, so it shows the index that `i++` then
    // uses and advances.
    std::size_t i = 0;
    (at(k, fmt::format("[{}]", i), [&] { check<typename Cs::Codec>(k, (*a)[i++], rec.*Cs::MEMBER); }), ...);
  }
};

// An owner is an object whose first key, "kind", decides the names and codecs of the rest.
template <>
struct Check<OwnerCodec> {
  static void run(Checker& k, const JsonValue& v, const InstanceOwner& w) {
    const auto* o = v.get_if<JsonObject>();
    if (o == nullptr || o->empty() || (*o)[0].key != "kind") return k.fault("owner without kind first");
    // Both tables are indexed by the value of `w.kind` and must stay in step with `OwnerKind` and
    // with each other.
    static constexpr const char* KINDS[] = {"ref", "quest", "item", "effect", "challenge"};
    static constexpr const char* KEYS[] = {"reference", "quest", "holder", "id", "challenge"};
    const auto kind = static_cast<std::size_t>(w.kind);
    Check<Text>::run(k, (*o)[0].value, KINDS[kind]);
    // An item owner carries the item's form beside its holder, which makes three keys; the other
    // kinds have two.
    const std::size_t n = w.kind == OwnerKind::Item ? 3 : 2;
    if (o->size() != n || (*o)[1].key != KEYS[kind]) return k.fault("owner keys");
    // An effect's id is a plain integer in the text, while the other owners are named by form-id
    // text.
    if (w.kind == OwnerKind::Effect) check<Num>(k, (*o)[1].value, w.id);
    else check<Form>(k, (*o)[1].value, w.id);
    if (n == 3) {
      if ((*o)[2].key != "item") return k.fault("owner keys");
      check<Form>(k, (*o)[2].value, w.item);
    }
  }
};

template <>
struct Check<ScriptVarCodec> {
  static void run(Checker& k, const JsonValue& v, const ScriptVarValue& x) {
    if (x.is_ref()) {
      if (const JsonValue* in = single(k, v, "ref")) check<Num>(k, *in, x.form_id);
    } else if (const JsonValue* in = single(k, v, "num")) {
      check<F64>(k, *in, x.number);
    }
  }
};

// Code has its own tests against the script library's writer; here the
// text read back must be the value of the code's own text.
template <>
struct Check<LambdaCode> {
  static void run(Checker& k, const JsonValue& v, const XExpr& e) {
    JsonOut o;
    // A failure to write the code or to read it back is reported as the same fault as a
    // difference.
    auto r = put_code(o, e, 0);
    auto tree = ziz::testing::parse_json(o.view());
    if (!r || !tree || !(*tree == v)) k.fault("code not as its own text");
  }
};

// Two kinds are bare names; an assist nests two one-key objects, {"Assist": {"victim": form id}}.
template <>
struct Check<GrudgeReasonCodec> {
  static void run(Checker& k, const JsonValue& v, const GrudgeReason& r) {
    switch (r.kind) {
      case GrudgeReason::Kind::Assault: return Check<Text>::run(k, v, "Assault");
      case GrudgeReason::Kind::Aggro: return Check<Text>::run(k, v, "Aggro");
      case GrudgeReason::Kind::Assist:
        if (const JsonValue* in = single(k, v, "Assist"))
          if (const JsonValue* victim = single(k, *in, "victim")) check<Form>(k, *victim, r.victim);
    }
  }
};

// Every cause but `Event` is a bare name, and `Event` wraps the event's name in a one-key object.
template <>
struct Check<AlarmCauseCodec> {
  static void run(Checker& k, const JsonValue& v, const AlarmCause& c) {
    if (c.kind != AlarmCause::Kind::Event) return Check<Name<ALARM_CAUSE_NAMES>>::run(k, v, c.kind);
    if (const JsonValue* in = single(k, v, "Event")) Check<Name<ALARM_EVENT_NAMES>>::run(k, *in, c.event);
  }
};

template <>
struct Check<GlobalCodec> {
  // A value that `whole_global_value` accepts must be written as an integer, and any other as a
  // 32-bit float.
  static void run(Checker& k, const JsonValue& v, double x) {
    if (auto whole = sim::whole_global_value(x)) Check<Num>::run(k, v, *whole);
    else Check<F32>::run(k, v, x);
  }
};

// ---- the world's hand-written shapes ---------------------------------------------

template <>
struct RecCheck<snap::ItemStack> {
  static void run(Checker& k, const JsonValue& v, const snap::ItemStack& s) {
    const auto* o = v.get_if<JsonObject>();
    if (o == nullptr || o->empty() || (*o)[0].key != "count") return k.fault("stack without count first");
    at(k, ".count", [&] { check<Num>(k, (*o)[0].value, s.count); });
    // The stack's properties share the object with its count, so their fields are matched from
    // position 1 on.
    const std::size_t end =
        check_members(k, *o, s.extra, 1, static_cast<Shape<snap::StackProps>*>(nullptr));
    if (end != o->size()) k.fault("unexpected keys in a stack");
  }
};

template <>
struct RecCheck<sim::Inventory> {
  // Members must follow the iteration order of `inv.items`, one for each item.
  static void run(Checker& k, const JsonValue& v, const sim::Inventory& inv) {
    const auto* o = v.get_if<JsonObject>();
    if (o == nullptr || o->size() != inv.items.size()) return k.fault("inventory not one member an item");
    std::size_t i = 0;
    for (const auto& [item, stacks] : inv.items) {
      const JsonMember& m = (*o)[i++];
      KeyCheck<FormKey>::run(k, m.key, item);
      at(k, "." + m.key.str(), [&] {
        // A single plain stack is written as its bare count. Several stacks, or one with
        // properties, need the long form with a total and the list of stacks.
        if (stacks.size() == 1 && sim::is_plain(stacks[0].extra)) return check<Num>(k, m.value, stacks[0].count);
        const auto* g = m.value.get_if<JsonObject>();
        if (g == nullptr || g->size() != 2 || (*g)[0].key != "count" || (*g)[1].key != "groups")
          return k.fault("item of several stacks not {count, groups}");
        check<Num>(k, (*g)[0].value, snap::stack_total(stacks));
        check<List<Rec>>(k, (*g)[1].value, stacks);
      });
    }
  }
};

}  // namespace ziz::game::shape
