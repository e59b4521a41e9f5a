/*
 * Runs the script functions that build, search, change, sort and walk arrays, and passes names it
 * does not handle on to the host's commands. nvse_array_functions wraps the call in an ArrayCall
 * and picks the function by its lower-case name; that function evaluates its own arguments, turns
 * array values into ids and looks the ids up in the host's array store. Work that grows with an
 * array is charged to the step budget. Elements placed in an existing array must be retained and
 * those taken out released, while new arrays go through new_array. Misuse comes back as a VmError,
 * though several functions answer 0 instead.
 */
#include "ziz/script/vm/array_functions.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/script/vm/array_copy.hpp"
#include "ziz/script/vm/array_walks.hpp"
#include "ziz/script/vm/calls.hpp"
#include "ziz/script/vm/elements.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/operators.hpp"
#include "ziz/script/vm/quat.hpp"
#include "ziz/script/vm/text.hpp"

namespace ziz::script {

// The marker for a lookup that finds nothing, in the type of the array's keys: text for a string
// map, -99999 for a list or a number map. Ar_BadStringIndex and Ar_BadNumericIndex answer the same
// values, so the two places must stay in step.
ScriptValue bad_index(ArrayKind kind) {
  return kind == ArrayKind::StringMap ? ScriptValue::str("") : ScriptValue::num(-99999);
}

namespace {

// Counts above this are cut down to it without an error in Ar_Init, Ar_Resize and Ar_Generate.
// Ar_Range allows one element more.
constexpr std::uint64_t COUNT_CAP = 1000000;

// Counts and indexes: truncated toward zero, negatives and NaN 0, saturated.
std::uint64_t count_of(double x) { return saturate_cast<std::uint64_t>(x); }

// Text sizes are multiplied before a budget check. A product that wrapped round could look small
// and pass, so it sticks at SIZE_MAX; the test of b also keeps the division from dividing by zero.
std::size_t saturating_product(std::size_t a, std::size_t b) {
  return b != 0 && a > SIZE_MAX / b ? SIZE_MAX : a * b;
}

// Arguments stay expressions until a function asks for them, so a slice or a key::value pair can
// be recognised by its form before it is evaluated. The members are references and a view, so the
// struct must not outlive the call.
struct ArrayCall {
  VmContext& ctx;
  std::string_view name;
  const XCall& call;

  bool has(std::size_t i) const { return i < call.args.size(); }
  VmResult<ScriptValue> arg(std::size_t i) const { return required_arg_numbered(ctx, name, call, i); }
  VmResult<std::optional<ScriptValue>> optional(std::size_t i) const { return arg_value(ctx, call, i); }
  VmResult<double> number(std::size_t i) const {
    ScriptValue v = ZIZ_TRY(arg(i));
    return value_to_number(v);
  }
  VmResult<ArrayStore*> store() const { return wrap_array_store(ctx.host); }
  // The step budget's share of building or walking so many elements.
  VmResult<void> charge(std::size_t elements) const { return take_element_steps(ctx, elements); }
  VmError misuse(std::string_view text) const { return VmError::message(std::string(text)); }
  VmError empty_variable() const { return VmError::message(fmt::format("{} of an empty array variable", name)); }
  // A slice expression's bounds as keys of the array.
  VmResult<KeyRange> range(std::uint32_t id, const XExpr::Binary& slice) const {
    // Both bounds are evaluated before either becomes a key. The conversion needs the array's id,
    // so callers rule out id 0 first.
    ScriptValue lo = ZIZ_TRY(eval_expr(ctx, *slice.l));
    ScriptValue hi = ZIZ_TRY(eval_expr(ctx, *slice.r));
    ArrayKey klo = ZIZ_TRY(to_array_key(ctx.host, id, lo));
    ArrayKey khi = ZIZ_TRY(to_array_key(ctx.host, id, hi));
    return KeyRange{std::move(klo), std::move(khi)};
  }
};

// The id of a nonzero array value.
std::uint32_t array_id(const ScriptValue& v) {
  // Answers 0 both for a value that is no array and for the empty array value, so callers cover
  // the two with one test.
  const auto* a = v.as_array();
  return a ? a->id : 0;
}

// Points into the expression and owns nothing; null means some other form of argument.
const XExpr::Binary* as_slice(const XExpr& e) {
  const auto* b = std::get_if<XExpr::Binary>(&e.v);
  return b && b->op == XOp::Slice ? b : nullptr;
}

// The elements of an array, 0 for none; for charging a walk of it.
std::size_t entry_size(const ArrayCall& c, std::uint32_t id) {
  // Asks the host directly instead of through store(), so that a host without arrays counts as 0
  // elements and not as an error.
  ArrayStore* store = c.ctx.host.arrays();
  const ArrayEntry* e = store != nullptr && id != 0 ? array_get(*store, id) : nullptr;
  return e != nullptr ? e->entries.size() : 0;
}

// Callers may pass list elements that all have the key 0, or map elements in the order the script
// wrote them. Numbering and ordering are left to new_array.
VmResult<ScriptValue> new_array_value(const ArrayCall& c, ArrayKind kind, std::vector<ArrayElement> elements) {
  ArrayStore* store = ZIZ_TRY(c.store());
  return ScriptValue::array(new_array(*store, kind, std::move(elements)));
}

VmResult<ScriptValue> ar_map(const ArrayCall& c) {
  // The form of every argument is checked before any is evaluated, so a wrong argument fails the
  // call before the others have had an effect.
  for (const XExpr& a : c.call.args) {
    const auto* pair = std::get_if<XExpr::Binary>(&a.v);
    if (pair == nullptr || pair->op != XOp::Pair) return vm_fail(c.misuse("Ar_Map takes key::value pairs"));
  }
  std::vector<ArrayElement> elements;
  std::optional<bool> text_keys;
  for (const XExpr& a : c.call.args) {
    const auto& pair = std::get<XExpr::Binary>(a.v);
    ScriptValue key = ZIZ_TRY(eval_expr(c.ctx, *pair.l));
    ScriptValue value = ZIZ_TRY(eval_expr(c.ctx, *pair.r));
    // A NaN is no number to order a map by.
    if (!(key.is_num() && !std::isnan(key.as_num()->value)) && !key.is_str())
      return vm_fail(c.misuse("Ar_Map keys are numbers or strings"));
    // The first key settles the type for the whole map, and later pairs of the other type are
    // dropped after their value was evaluated. With 1::"a", "x"::"b", 2::"c" the keys 1 and 2
    // remain.
    if (!text_keys) text_keys = key.is_str();
    if (key.is_str() != *text_keys) continue;
    ArrayKey k = key.is_str() ? ArrayKey(std::move(std::get<ScriptValue::Str>(key.v).text))
                              : ArrayKey(key.as_num()->value);
    elements.emplace_back(std::move(k), std::move(value));
  }
  // With no pairs at all the type was never settled, and the result is an empty number map.
  return new_array_value(c, text_keys.value_or(false) ? ArrayKind::StringMap : ArrayKind::Map, std::move(elements));
}

VmResult<ScriptValue> ar_range(const ArrayCall& c) {
  // All three numbers lose their fraction first: Ar_Range 1.9, 5.2, 2 runs from 1 to 5 and gives
  // 1, 3, 5.
  double start = std::trunc(ZIZ_TRY(c.number(0)));
  double end = std::trunc(ZIZ_TRY(c.number(1)));
  double step = 1;
  if (c.has(2)) step = std::trunc(ZIZ_TRY(c.number(2)));
  // A step of 0 would never move towards the end. It is reported to the host and the script goes
  // on with the empty array value; a step of 0.5 ends here too, since it was truncated.
  if (step == 0) {
    c.ctx.host.script_error("Ar_Range with a step of 0");
    return ScriptValue::array(0);
  }
  std::vector<ArrayElement> elements;
  // The sign of the step picks the test, so a start already past the end gives an empty list. NaN
  // in any of the numbers fails both comparisons and does the same.
  for (double i = start; (step > 0 && i <= end) || (step < 0 && i >= end); i += step) {
    // Longer ranges are cut off here without an error. The extra one lets 0 to 1000000, both ends
    // included, fit whole.
    if (elements.size() >= COUNT_CAP + 1) break;
    // Charged one element at a time, so an exhausted budget stops a long range while it is being
    // built and not after.
    ZIZ_TRY(c.charge(1));
    elements.emplace_back(ArrayKey(0.0), ScriptValue::num(i));
  }
  return new_array_value(c, ArrayKind::List, std::move(elements));
}

// Ar_First, Ar_Last, Ar_Next, Ar_Prev.
VmResult<ScriptValue> ar_walk_key(const ArrayCall& c) {
  ScriptValue v = ZIZ_TRY(c.arg(0));
  std::uint32_t id = array_id(v);
  if (id == 0) return vm_fail(c.empty_variable());
  const bool step = c.name == "ar_next" || c.name == "ar_prev";
  // The first and last key need no second argument. An array that exists but is empty answers the
  // marker, while an id that names no array is an error.
  if (!step) {
    ArrayStore* store = ZIZ_TRY(c.store());
    const ArrayEntry* e = array_get(*store, id);
    if (e == nullptr) return vm_fail(VmError::message(fmt::format("{} of an empty array", c.name)));
    if (e->entries.empty()) return bad_index(e->kind);
    return key_to_value(c.name == "ar_first" ? e->entries.front().first : e->entries.back().first);
  }
  ScriptValue key = ZIZ_TRY(c.arg(1));
  ArrayKey k = ZIZ_TRY(to_array_key(c.ctx.host, id, key));
  // The entry is looked up only after the key has been evaluated and converted, so no pointer into
  // the store is held while script expressions run.
  ArrayStore* store = ZIZ_TRY(c.store());
  const ArrayEntry* e = array_get(*store, id);
  if (e == nullptr) return vm_fail(VmError::message("[] of an empty array variable"));
  // The entries stand in key order, a list's too: the key is searched for.
  const auto& entries = e->entries;
  auto at = std::lower_bound(entries.begin(), entries.end(), k, [](const ArrayElement& entry, const ArrayKey& sought) {
    return compare_array_keys(entry.first, sought) < 0;
  });
  // The search stops at the first key not below the sought one, which may be a different key, so
  // equality is tested separately. With keys 1, 2, 3, Ar_Next from 2 gives 3, and from 3 or from a
  // missing 5 it gives the marker.
  if (at == entries.end() || compare_array_keys(at->first, k) != 0) return bad_index(e->kind);
  if (c.name == "ar_next") return at + 1 != entries.end() ? key_to_value((at + 1)->first) : bad_index(e->kind);
  return at != entries.begin() ? key_to_value((at - 1)->first) : bad_index(e->kind);
}

VmResult<ScriptValue> ar_find(const ArrayCall& c) {
  ScriptValue sought = ZIZ_TRY(c.arg(0));
  ScriptValue v = ZIZ_TRY(c.arg(1));
  std::uint32_t id = array_id(v);
  if (id == 0) return vm_fail(c.misuse("Ar_Find in an empty array variable"));
  std::optional<KeyRange> range;
  if (c.has(2)) {
    // A third argument that is not a slice is left unevaluated, and the whole array is searched.
    if (const auto* slice = as_slice(c.call.args[2])) range = ZIZ_TRY(c.range(id, *slice));
  }
  ArrayStore* store = ZIZ_TRY(c.store());
  const ArrayEntry* e = array_get(*store, id);
  if (e == nullptr) return vm_fail(c.misuse("Ar_Find in an empty array"));
  // The full length is charged before the search starts, even when the first element turns out to
  // match.
  ZIZ_TRY(c.charge(e->entries.size()));
  EntryCursor cursor{e->entries, 0};
  if (const ArrayElement* found = next_matching_entry(cursor, range, sought)) return key_to_value(found->first);
  return bad_index(e->kind);
}

VmResult<ScriptValue> ar_erase(const ArrayCall& c) {
  ScriptValue v = ZIZ_TRY(c.arg(0));
  std::uint32_t id = array_id(v);
  if (id == 0) return vm_fail(c.misuse("Ar_Erase of an empty array variable"));
  std::optional<KeyRange> range;
  if (c.has(1)) {
    if (const auto* slice = as_slice(c.call.args[1])) {
      range = ZIZ_TRY(c.range(id, *slice));
    } else {
      ScriptValue key = ZIZ_TRY(eval_expr(c.ctx, c.call.args[1]));
      ArrayKey k = ZIZ_TRY(to_array_key(c.ctx.host, id, key));
      // A single key becomes a range from itself to itself, so one path below serves both forms.
      range = KeyRange{k, k};
    }
  }
  ArrayStore* store = ZIZ_TRY(c.store());
  ArrayEntry* e = array_get(*store, id);
  if (e == nullptr) return ScriptValue::num(0);
  ZIZ_TRY(c.charge(e->entries.size()));
  std::vector<ScriptValue> removed;
  std::vector<ArrayElement> kept;
  kept.reserve(e->entries.size());
  for (auto& entry : e->entries) {
    // The test puts the values it turns away into removed, whose size is the function's answer;
    // the rest move to kept in their old order.
    if (erase_keep_test(range, removed, entry)) kept.push_back(std::move(entry));
  }
  e->entries = std::move(kept);
  renumber_list(*e);
  // The references are given back last, when the array is whole and renumbered and e is no longer
  // used.
  for (const ScriptValue& r : removed) release_value(*store, r);
  return ScriptValue::num(static_cast<double>(removed.size()));
}

VmResult<ScriptValue> ar_insert(const ArrayCall& c) {
  ScriptValue v = ZIZ_TRY(c.arg(0));
  double index = ZIZ_TRY(c.number(1));
  ScriptValue value = ZIZ_TRY(c.arg(2));
  std::uint32_t id = array_id(v);
  if (id == 0) return vm_fail(c.misuse("Ar_Insert into an empty array variable"));
  ArrayStore* store = ZIZ_TRY(c.store());
  ArrayEntry* e = array_get(*store, id);
  if (e == nullptr) return ScriptValue::num(0);
  if (e->kind != ArrayKind::List) return vm_fail(c.misuse("Ar_Insert takes a list"));
  // Written as a negated comparison so that NaN is refused along with negatives. An index equal to
  // the length is allowed and appends; a fraction is cut, so 1.7 inserts at 1.
  if (!(index >= 0) || index > static_cast<double>(e->entries.size())) return ScriptValue::num(0);
  ZIZ_TRY(c.charge(e->entries.size()));
  auto at = saturate_cast<std::size_t>(index);
  // The list becomes one more holder of a nested array, so the value is retained before it goes
  // in. The entry is then fetched again, since the store was handed over for writing in between.
  retain_array(*store, value);
  e = array_get(*store, id);
  e->entries.insert(e->entries.begin() + static_cast<std::ptrdiff_t>(at), ArrayElement{ArrayKey(0.0), std::move(value)});
  renumber_list(*e);
  return ScriptValue::num(1);
}

VmResult<ScriptValue> ar_insert_range(const ArrayCall& c) {
  ScriptValue target = ZIZ_TRY(c.arg(0));
  double index = ZIZ_TRY(c.number(1));
  ScriptValue source = ZIZ_TRY(c.arg(2));
  std::uint32_t tid = array_id(target), sid = array_id(source);
  // Unlike Ar_Insert, this function answers 0 for unusable arrays and raises no script error.
  if (tid == 0 || sid == 0) return ScriptValue::num(0);
  ArrayStore* store = ZIZ_TRY(c.store());
  const ArrayEntry* s = array_get(*store, sid);
  if (s == nullptr || s->kind != ArrayKind::List) return ScriptValue::num(0);
  const ArrayEntry* t = array_get(*store, tid);
  if (t == nullptr || t->kind != ArrayKind::List || !(index >= 0) || index > static_cast<double>(t->entries.size()))
    return ScriptValue::num(0);
  // The count first: a call refused for its length costs nothing, so a loop
  // that keeps doubling past the cap stays as cheap as its steps.
  const std::size_t elements = t->entries.size() + s->entries.size();
  // Checked twice on purpose: the first check needs only the count, while the second sums the text
  // of both lists and has to walk them.
  ZIZ_TRY(check_array_budget(elements, 0));
  ZIZ_TRY(check_array_budget(elements, elements_text_bytes(t->entries) + elements_text_bytes(s->entries)));
  ZIZ_TRY(c.charge(elements));
  // A copy is needed because source and target may be the same list, and a vector cannot insert a
  // range of itself. Inserting 8, 9 at index 1 of 1, 2 gives 1, 8, 9, 2.
  std::vector<ArrayElement> copied = s->entries;
  auto at = saturate_cast<std::ptrdiff_t>(index);
  for (const auto& e : copied) retain_array(*store, e.second);
  ArrayEntry* into = array_get(*store, tid);
  into->entries.insert(into->entries.begin() + at, std::make_move_iterator(copied.begin()),
                       std::make_move_iterator(copied.end()));
  renumber_list(*into);
  return ScriptValue::num(1);
}

VmResult<ScriptValue> ar_resize(const ArrayCall& c) {
  ScriptValue v = ZIZ_TRY(c.arg(0));
  double size = ZIZ_TRY(c.number(1));
  // Without a third argument new places are filled with 0.
  ScriptValue pad = ZIZ_TRY(c.optional(2)).value_or(ScriptValue::num(0));
  std::uint32_t id = array_id(v);
  if (id == 0) return ScriptValue::num(0);
  ArrayStore* store = ZIZ_TRY(c.store());
  ArrayEntry* e = array_get(*store, id);
  if (e == nullptr || e->kind != ArrayKind::List || !(size >= 0)) return ScriptValue::num(0);
  auto n = static_cast<std::size_t>(std::min(count_of(size), COUNT_CAP));
  // The larger of the two lengths is charged, since shrinking has to visit the dropped elements as
  // well.
  ZIZ_TRY(c.charge(std::max(n, e->entries.size())));
  // Only growth can pass the limits. The text already held is added to that of the padding:
  // growing from 3 to 5 elements with a pad of 4 bytes adds 8.
  if (n > e->entries.size()) {
    const std::size_t kept = elements_text_bytes(e->entries);
    const std::size_t pad_text = pad.as_str() ? pad.as_str()->text.size() : 0;
    ZIZ_TRY(check_array_budget(n, kept + saturating_product(n - e->entries.size(), pad_text)));
  }
  std::vector<ScriptValue> removed;
  // Values are taken from the back, so removed holds them in reverse; the release below walks it
  // backwards to give them up in list order.
  while (e->entries.size() > n) {
    removed.push_back(std::move(e->entries.back().second));
    e->entries.pop_back();
  }
  // The bounds are the present length and the wanted one, so there is nothing to fill after a
  // shrink.
  std::vector<ArrayElement> padding =
      fill_elements(pad, static_cast<double>(e->entries.size()), static_cast<double>(n));
  const std::size_t added = padding.size();
  e->entries.insert(e->entries.end(), std::make_move_iterator(padding.begin()), std::make_move_iterator(padding.end()));
  renumber_list(*e);
  // The same pad value now stands in several places, and each place counts as a holder of its own.
  for (std::size_t i = 0; i < added; ++i) retain_array(*store, pad);
  for (auto it = removed.rbegin(); it != removed.rend(); ++it) release_value(*store, *it);
  return ScriptValue::num(1);
}

VmResult<ScriptValue> ar_unique(const ArrayCall& c) {
  ScriptValue v = ZIZ_TRY(c.arg(0));
  std::uint32_t id = array_id(v);
  if (id == 0) return vm_fail(c.misuse("Ar_Unique of an empty array variable"));
  ArrayStore* store = ZIZ_TRY(c.store());
  const ArrayEntry* e = array_get(*store, id);
  if (e == nullptr) return vm_fail(c.misuse("Ar_Unique of an empty array"));
  ZIZ_TRY(c.charge(e->entries.size()));
  // Equal values (values_equal_loose: the kind, then the number, the lower
  // case of a text or the id) sort next to each other; a stable sort puts
  // the first of them ahead, and that one is taken. A NaN equals nothing and
  // is always taken.
  struct Seen {
    std::size_t kind = 0;
    double number = 0;
    std::string text;
    std::size_t at = 0;
  };
  const auto& entries = e->entries;
  std::vector<Seen> seen;
  seen.reserve(entries.size());
  std::vector<char> take(entries.size(), 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ScriptValue& value = entries[i].second;
    // The record remembers the position in the source, because sorting loses it and the result
    // must keep the source's order.
    Seen s{value.v.index(), 0, {}, i};
    if (const auto* n = value.as_num()) {
      // A NaN is left out of the records: it would also break the strict ordering that
      // std::stable_sort relies on.
      if (std::isnan(n->value)) {
        take[i] = 1;
        continue;
      }
      s.number = n->value;
    } else if (const auto* t = value.as_str()) {
      s.text = unicode_lowercase(t->text);
    } else if (const auto* r = value.as_ref()) {
      s.number = r->id;
    } else {
      s.number = value.as_array()->id;
    }
    seen.push_back(std::move(s));
  }
  auto less = [](const Seen& a, const Seen& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.number != b.number) return a.number < b.number;
    return a.text < b.text;
  };
  // Positions are sorted, not the records, so that no text moves.
  std::vector<std::uint32_t> order(seen.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return less(seen[a], seen[b]); });
  // An element that is not below its successor equals it, so only the start of each run is taken.
  // For "b", "A", "a" the order is 1, 2, 0; positions 1 and 0 are taken, and the result is "b",
  // "A".
  for (std::size_t i = 0; i < order.size(); ++i)
    if (i == 0 || less(seen[order[i - 1]], seen[order[i]])) take[seen[order[i]].at] = 1;
  std::vector<ArrayElement> taken;
  taken.reserve(static_cast<std::size_t>(std::count(take.begin(), take.end(), 1)));
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (take[i]) taken.push_back(entries[i]);
  ArrayKind kind = e->kind;
  return ScriptValue::array(new_array(*store, kind, std::move(taken)));
}

// ---- sorting and per-element functions ------------------------------------

VmResult<ScriptValue> call_script_function(VmContext& ctx, const ScriptValue& fn, std::vector<ScriptValue> args) {
  // The function is called with an empty receiver, and a failure reported by the host becomes a
  // script error of the caller.
  auto r = ctx.host.call_function_value(fn, CallReceiver{}, std::move(args));
  if (!r) return vm_fail(VmError::host(std::move(r.error())));
  return std::move(*r);
}

// Copies the values, so that callers can sort them or run script functions without holding a
// pointer into the store. An id that names no array gives no values and no error.
VmResult<std::vector<ScriptValue>> values_of(const ArrayCall& c, std::uint32_t id) {
  ArrayStore* store = ZIZ_TRY(c.store());
  std::vector<ScriptValue> out;
  if (const ArrayEntry* e = array_get(*store, id)) {
    ZIZ_TRY(c.charge(e->entries.size()));
    out.reserve(e->entries.size());
    for (const auto& entry : e->entries) out.push_back(entry.second);
  }
  return out;
}

// The sort keys are worked out once for each element, so comparisons during the sort do no
// conversion or lower-casing.
struct SortRecord {
  bool other = false;  // not a number
  std::string text;
  double number = 0;
  ScriptValue value;
};

// Numbers come before other values, then text decides, then the number. Numbers have no text and
// so go straight to the last step. Once a NaN is present this is no strict weak ordering, which
// std::stable_sort would require.
bool record_less(const SortRecord& a, const SortRecord& b) {
  if (a.other != b.other) return !a.other;
  if (int t = a.text.compare(b.text); t != 0) return t < 0;
  return a.number < b.number;  // NaN: neither orders first
}

VmResult<ScriptValue> ar_sort(const ArrayCall& c) {
  ScriptValue v = ZIZ_TRY(c.arg(0));
  bool descending = false;
  if (c.has(1)) descending = value_truth(ZIZ_TRY(c.arg(1)));
  std::uint32_t id = array_id(v);
  if (id == 0) return vm_fail(c.empty_variable());
  std::vector<ScriptValue> values = ZIZ_TRY(values_of(c, id));
  const bool alpha = c.name == "ar_sortalpha";
  std::vector<SortRecord> records;
  for (auto& value : values) {
    // Only values of the first one's kind are sorted, the others are dropped: 3, "b", 1 gives 1,
    // 3. The first value has been moved from after its round, but a moved-from variant keeps its
    // index, so the test still holds.
    if (value.v.index() != values.front().v.index()) continue;
    SortRecord r;
    r.other = !value.is_num();
    // The texts of two arrays differ within their heads ("array #7 [")
    // unless they are one array, whose text is the same each time: the heads
    // order them as the whole texts would, without writing out each element.
    if (alpha && value.is_array())
      r.text = array_text_head(c.ctx.host, value.as_array()->id);
    else if (value.is_str() || (alpha && value.is_ref()))
      r.text = unicode_lowercase(value_to_string(c.ctx.host, value));
    if (const auto* n = value.as_num()) r.number = n->value;
    else if (!alpha && !value.is_str()) r.number = *value_to_number(value);
    r.value = std::move(value);
    records.push_back(std::move(r));
  }
  bounded_stable_sort(records, record_less);
  // Reversing the finished order also turns round the elements that compared equal.
  if (descending) std::reverse(records.begin(), records.end());
  std::vector<ArrayElement> elements;
  elements.reserve(records.size());
  for (auto& r : records) elements.emplace_back(ArrayKey(0.0), std::move(r.value));
  return new_array_value(c, ArrayKind::List, std::move(elements));
}

VmResult<ScriptValue> one_element_list(const ArrayCall& c, const ScriptValue& v) {
  std::vector<ArrayElement> one;
  one.emplace_back(ArrayKey(0.0), v);
  return new_array_value(c, ArrayKind::List, std::move(one));
}

// An insertion sort that asks the script function whether an element belongs before its left
// neighbour. With a "less than" function 3, 1, 2 becomes 1, 3, 2 and then 1, 2, 3 in three
// comparisons. A false answer for equal elements keeps their order.
VmResult<ScriptValue> ar_custom_sort(const ArrayCall& c) {
  ScriptValue v = ZIZ_TRY(c.arg(0));
  ScriptValue fn = ZIZ_TRY(c.arg(1));
  bool descending = false;
  if (c.has(2)) descending = value_truth(ZIZ_TRY(c.arg(2)));
  std::uint32_t id = array_id(v);
  if (id == 0) return vm_fail(c.misuse("Ar_CustomSort of an empty array variable"));
  std::vector<ScriptValue> values = ZIZ_TRY(values_of(c, id));
  for (std::size_t i = 1; i < values.size(); ++i) {
    for (std::size_t j = i; j > 0; --j) {
      ZIZ_TRY(take_step(c.ctx));
      // Remembers how many new arrays existed before the comparison, so that the sweep touches
      // only those made since.
      const std::size_t mark = ZIZ_TRY(c.store())->new_ids.size();
      ScriptValue a = ZIZ_TRY(one_element_list(c, values[j]));
      ScriptValue b = ZIZ_TRY(one_element_list(c, values[j - 1]));
      ScriptValue r = ZIZ_TRY(call_script_function(c.ctx, fn, {a, b}));
      // The answer is read before the sweep, because it may itself be an array that the sweep
      // removes.
      const bool before = value_truth(r);
      // The comparison lists, and what the function made and kept nowhere,
      // go with the comparison: a sort makes n(n-1)/2 of them.
      sweep_new_arrays(*ZIZ_TRY(c.store()), mark);
      if (!before) break;
      std::swap(values[j], values[j - 1]);
    }
  }
  if (descending) std::reverse(values.begin(), values.end());
  std::vector<ArrayElement> elements;
  elements.reserve(values.size());
  for (auto& value : values) elements.emplace_back(ArrayKey(0.0), std::move(value));
  return new_array_value(c, ArrayKind::List, std::move(elements));
}

VmResult<ScriptValue> ar_generate(const ArrayCall& c) {
  std::uint64_t count = std::min(count_of(ZIZ_TRY(c.number(0))), COUNT_CAP);
  ScriptValue generator = ZIZ_TRY(c.arg(1));
  auto key_generator = ZIZ_TRY(c.optional(2));
  std::vector<ArrayElement> elements;
  std::optional<bool> text_keys;
  // Each round takes a step and calls the value function before the key function, so generators
  // that share state see that order.
  for (std::uint64_t i = 0; i < count; ++i) {
    ZIZ_TRY(take_step(c.ctx));
    ScriptValue value = ZIZ_TRY(call_script_function(c.ctx, generator, {}));
    if (!key_generator) {
      elements.emplace_back(ArrayKey(static_cast<double>(elements.size())), std::move(value));
      continue;
    }
    ScriptValue key = ZIZ_TRY(call_script_function(c.ctx, *key_generator, {}));
    // A key that is neither number nor text ends the whole call with 0, and what was generated so
    // far is discarded.
    if (!key.is_num() && !key.is_str()) return ScriptValue::num(0);
    if (!text_keys) text_keys = key.is_str();
    if (key.is_str() != *text_keys) continue;  // as Ar_Map, a key of the other type is dropped
    ArrayKey k = key.is_str() ? ArrayKey(std::move(std::get<ScriptValue::Str>(key.v).text))
                              : ArrayKey(key.as_num()->value);
    elements.emplace_back(std::move(k), std::move(value));
  }
  // Without a key function the result is a list. With one, the first key's type decides, and a
  // count of 0 leaves a number map.
  ArrayKind kind = !key_generator ? ArrayKind::List : text_keys.value_or(false) ? ArrayKind::StringMap : ArrayKind::Map;
  return new_array_value(c, kind, std::move(elements));
}

VmResult<ScriptValue> per_element(const ArrayCall& c) {
  ScriptValue v = ZIZ_TRY(c.arg(0));
  ScriptValue fn = ZIZ_TRY(c.arg(1));
  std::uint32_t id = array_id(v);
  if (id == 0) return vm_fail(c.empty_variable());
  ArrayStore* store = ZIZ_TRY(c.store());
  std::vector<ArrayElement> elements;
  ArrayKind kind = ArrayKind::List;
  if (const ArrayEntry* e = array_get(*store, id)) {
    // The walk goes over a copy, so the script function may change or empty the array without
    // disturbing it. An id that names no array is walked as an empty list.
    elements = e->entries;
    kind = e->kind;
  }
  const std::string_view n = c.name;
  std::vector<ArrayElement> kept;
  // Ar_MapTo's results are held while the walk goes on, so that the sweep
  // after each element leaves them; the new array takes its own references.
  struct Held {
    const ArrayCall& c;
    std::vector<ScriptValue> values;
    // A destructor does the release because the walk can leave early through a failed step or
    // call, and the references must be given back on those paths too.
    ~Held() {
      if (ArrayStore* store = c.ctx.host.arrays())
        for (const ScriptValue& v : values) release_value(*store, v);
    }
  } held{c, {}};
  for (const auto& [key, value] : elements) {
    ZIZ_TRY(take_step(c.ctx));
    const std::size_t mark = ZIZ_TRY(c.store())->new_ids.size();
    std::vector<ArrayElement> pair;
    // The script function receives one map for each element, with the entries "key" and "value".
    pair.emplace_back(ArrayKey("key"), key_to_value(key));
    pair.emplace_back(ArrayKey("value"), value);
    ScriptValue element_map = ZIZ_TRY(new_array_value(c, ArrayKind::StringMap, std::move(pair)));
    ScriptValue r = ZIZ_TRY(call_script_function(c.ctx, fn, {element_map}));
    // Truth is taken here, ahead of the sweep, which may remove an array the function answered.
    const bool truth = value_truth(r);
    if (n == "ar_mapto" && r.is_array()) {
      retain_array(*store, r);
      held.values.push_back(r);
    }
    // The element map, and what the function made and kept nowhere, go
    // with the element.
    sweep_new_arrays(*store, mark);
    // These two stop at the first element that settles the answer, so the function is not called
    // for the rest. Ar_FindWhere answers the key, not the value.
    if (n == "ar_any" && truth) return ScriptValue::num(1);
    if (n == "ar_all" && !truth) return ScriptValue::num(0);
    if (n == "ar_findwhere" && truth) return key_to_value(key);
    if (n == "ar_filter" && truth) kept.emplace_back(key, value);
    if (n == "ar_mapto") kept.emplace_back(key, std::move(r));
  }
  // With no early exit nothing matched, so Ar_Any and Ar_FindWhere answer 0; Ar_All found no
  // exception and answers 1, also for an empty array.
  if (n == "ar_any" || n == "ar_findwhere" || n == "ar_foreach") return ScriptValue::num(0);
  if (n == "ar_all") return ScriptValue::num(1);
  // Ar_Filter and Ar_MapTo pass on the source's keys and kind: filtering the map 1::5, 2::8 for
  // values above 6 gives 2::8. The new array is made before held is destroyed, so mapped arrays
  // always have a holder.
  return new_array_value(c, kind, std::move(kept));
}

// ---- the table -------------------------------------------------------------

VmResult<ScriptValue> not_ours(const ArrayCall& c) {
  // Commands that write to some of their arguments get the call unevaluated, since a value alone
  // would not say where to write. The rest have their arguments evaluated here from left to right.
  if (auto outputs = out_arg_positions(c.name)) return call_command_with_outputs(c.ctx, c.name, c.call, *outputs);
  std::vector<ScriptValue> args;
  args.reserve(c.call.args.size());
  for (const XExpr& a : c.call.args) args.push_back(ZIZ_TRY(eval_expr(c.ctx, a)));
  CommandResult r = c.ctx.host.call_command(c.name, CallReceiver{}, std::move(args));
  // The host has three answers: a failure with its text, a value, or neither, which is reported as
  // a function that is not built.
  if (auto* f = std::get_if<CommandResult::Failed>(&r.v)) return vm_fail(VmError::host(std::move(f->text)));
  if (auto* value = std::get_if<ScriptValue>(&r.v)) return std::move(*value);
  return vm_fail(VmError::not_built(fmt::format("the extender function {}", c.name)));
}

}  // namespace

// Names are compared exactly, so the caller has to pass them in lower case. A name that matches no
// branch goes to not_ours at the end.
VmResult<ScriptValue> nvse_array_functions(VmContext& ctx, std::string_view n, const XCall& call) {
  const ArrayCall c{ctx, n, call};
  if (n == "typeof") {
    auto v = c.arg(0);
    if (!v) {
      // Asking for the type of an element that is not there is a valid question with the answer
      // "NULL"; other errors are passed on.
      if (v.error().kind == VmErrorKind::NoElementAtKey) return ScriptValue::str("NULL");
      return vm_fail(std::move(v.error()));
    }
    ArrayStore* store = nullptr;
    // The store is fetched for array values only, so the type of a number or text can be told
    // without one.
    if (v->is_array()) store = ZIZ_TRY(c.store());
    return ScriptValue::str(std::string(value_type_name(store, *v)));
  }
  if (n == "ar_null") return ScriptValue::array(0);
  if (n == "ar_list") {
    std::vector<ArrayElement> elements;
    elements.reserve(call.args.size());
    for (const XExpr& a : call.args) elements.emplace_back(ArrayKey(0.0), ZIZ_TRY(eval_expr(ctx, a)));
    return new_array_value(c, ArrayKind::List, std::move(elements));
  }
  if (n == "ar_map") return ar_map(c);
  if (n == "ar_construct") {
    ScriptValue v = ZIZ_TRY(c.arg(0));
    // Letter case does not matter in the kind's name, and an argument that is no text or an
    // unknown word makes a list.
    ArrayKind kind = ArrayKind::List;
    if (const auto* s = v.as_str()) {
      if (iequals(s->text, "map")) kind = ArrayKind::Map;
      else if (iequals(s->text, "stringmap")) kind = ArrayKind::StringMap;
    }
    return new_array_value(c, kind, {});
  }
  if (n == "ar_init") {
    std::uint64_t count = std::min(count_of(ZIZ_TRY(c.number(0))), COUNT_CAP);
    ScriptValue value = ZIZ_TRY(c.arg(1));
    const std::size_t text = value.as_str() ? value.as_str()->text.size() : 0;
    // The limits are checked before anything is charged or built. Ar_Init 100000, "abc" is weighed
    // as 100000 elements and 300000 bytes of text.
    ZIZ_TRY(check_array_budget(count, saturating_product(count, text)));
    ZIZ_TRY(c.charge(count));
    std::vector<ArrayElement> elements = fill_elements(value, 0, static_cast<double>(count));
    return new_array_value(c, ArrayKind::List, std::move(elements));
  }
  if (n == "ar_range") return ar_range(c);
  if (n == "ar_size") {
    ScriptValue v = ZIZ_TRY(c.arg(0));
    if (!v.is_array()) return ScriptValue::num(-1);
    ArrayStore* store = ZIZ_TRY(c.store());
    const ArrayEntry* e = array_get(*store, array_id(v));
    // The answer -1 marks a value that names no array, which sets it apart from an existing array
    // with 0 elements.
    return ScriptValue::num(e ? static_cast<double>(e->entries.size()) : -1);
  }
  if (n == "ar_packed") {
    ScriptValue v = ZIZ_TRY(c.arg(0));
    return ScriptValue::num(v.is_array() && array_kind(ctx.host, array_id(v)) == ArrayKind::List ? 1 : 0);
  }
  if (n == "ar_haskey") {
    ScriptValue v = ZIZ_TRY(c.arg(0));
    std::uint32_t id = array_id(v);
    // Answered before the key is evaluated, so the second argument has no effect on an empty
    // variable.
    if (id == 0) return ScriptValue::num(0);
    ScriptValue key = ZIZ_TRY(c.arg(1));
    ArrayKey k = ZIZ_TRY(to_array_key(ctx.host, id, key));
    ArrayStore* store = ZIZ_TRY(c.store());
    const ArrayEntry* e = array_get(*store, id);
    return ScriptValue::num(e && has_key(*e, k) ? 1 : 0);
  }
  if (n == "ar_keys") {
    ScriptValue v = ZIZ_TRY(c.arg(0));
    std::uint32_t id = array_id(v);
    if (id == 0) return vm_fail(c.misuse("Ar_Keys of an empty array variable"));
    ArrayStore* store = ZIZ_TRY(c.store());
    const ArrayEntry* e = array_get(*store, id);
    if (e != nullptr) ZIZ_TRY(c.charge(e->entries.size()));
    // An id that names no array gives an empty list here, while the empty variable above is an
    // error.
    std::vector<ArrayElement> keys = e ? keys_as_list(e->entries) : std::vector<ArrayElement>{};
    return ScriptValue::array(new_array(*store, ArrayKind::List, std::move(keys)));
  }
  if (n == "ar_first" || n == "ar_last" || n == "ar_next" || n == "ar_prev") return ar_walk_key(c);
  if (n == "ar_find") return ar_find(c);
  if (n == "ar_append") {
    ScriptValue v = ZIZ_TRY(c.arg(0));
    std::uint32_t id = array_id(v);
    if (id == 0) return vm_fail(c.misuse("Ar_Append to an empty array variable"));
    ScriptValue value = ZIZ_TRY(c.arg(1));
    ArrayStore* store = ZIZ_TRY(c.store());
    const ArrayEntry* e = array_get(*store, id);
    if (e == nullptr || e->kind != ArrayKind::List) return vm_fail(c.misuse("Ar_Append takes a list"));
    // The length is the first free key of a list: three elements hold the keys 0 to 2, so the
    // value goes to key 3.
    ZIZ_TRY(set_array_element(ctx.host, v, ScriptValue::num(static_cast<double>(e->entries.size())), std::move(value)));
    return ScriptValue::num(0);
  }
  if (n == "ar_insert") return ar_insert(c);
  if (n == "ar_insertrange") return ar_insert_range(c);
  if (n == "ar_erase") return ar_erase(c);
  if (n == "ar_resize") return ar_resize(c);
  if (n == "ar_copy" || n == "ar_deepcopy") {
    ScriptValue v = ZIZ_TRY(c.arg(0));
    std::uint32_t id = array_id(v);
    if (id == 0) return vm_fail(c.empty_variable());
    ArrayStore* store = ZIZ_TRY(c.store());
    if (n == "ar_deepcopy") {
      // A deep copy is counted before it is made, since nested arrays can make it far larger than
      // the source. That count is then charged, where a shallow copy costs its own length.
      const std::size_t made = ZIZ_TRY(check_deep_copy_budget(*store, id));
      ZIZ_TRY(c.charge(made));
    } else if (const ArrayEntry* e = array_get(*store, id)) {
      ZIZ_TRY(c.charge(e->entries.size()));
    }
    return ScriptValue::array(copy_array(*store, id, n == "ar_deepcopy"));
  }
  if (n == "ar_unique") return ar_unique(c);
  if (n == "ar_deepequals") {
    ScriptValue a = ZIZ_TRY(c.arg(0));
    ScriptValue b = ZIZ_TRY(c.arg(1));
    ArrayStore* store = ZIZ_TRY(c.store());
    std::uint64_t visits = 0;
    const bool equal = deep_equal(*store, a, b, visits);
    // The work is known only after the comparison, so it is charged afterwards. Even an early
    // difference pays for the pairs and elements already looked at.
    ZIZ_TRY(c.charge(visits));
    return ScriptValue::num(equal ? 1 : 0);
  }
  if (n == "ar_dump") {
    ScriptValue v = ZIZ_TRY(c.arg(0));
    std::uint32_t id = array_id(v);
    ZIZ_TRY(c.charge(entry_size(c, id)));
    ctx.host.print(id == 0 ? std::string("(no array)") : array_to_text(ctx.host, id));
    return ScriptValue::num(0);
  }
  if (n == "ar_dumpid") {
    double x = ZIZ_TRY(c.number(0));
    // The number is used directly as an array id, brought into the range of 32 bits first. The
    // charge and the printing convert it the same way, so they mean the same array.
    ZIZ_TRY(c.charge(entry_size(c, saturate_cast<std::uint32_t>(x))));
    ctx.host.print(array_to_text(ctx.host, saturate_cast<std::uint32_t>(x)));
    return ScriptValue::num(0);
  }
  if (n == "ar_dumpf") return ScriptValue::num(0);
  if (n == "ar_badnumericindex") return ScriptValue::num(-99999);
  if (n == "ar_badstringindex") return ScriptValue::str("");
  if (n == "ar_sort" || n == "ar_sortalpha") return ar_sort(c);
  if (n == "ar_customsort") return ar_custom_sort(c);
  if (n == "ar_generate") return ar_generate(c);
  if (n == "ar_foreach" || n == "ar_filter" || n == "ar_mapto" || n == "ar_any" || n == "ar_all" ||
      n == "ar_findwhere")
    return per_element(c);
  return not_ours(c);
}

}  // namespace ziz::script
