#include "ziz/base/hash.hpp"
#include "ziz/script/vm/array_copy.hpp"

#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace ziz::script {

namespace {

// Work stacks instead of recursion: a chain of nested arrays of any length
// is copied and compared in constant call depth.
struct CopyFrame {
  std::uint32_t source = 0, copy = 0;
  std::vector<ArrayElement> elements;
  std::size_t pos = 0;
};

std::uint32_t deep_copy_array(ArrayStore& store, std::uint32_t source) {
  HashMap<std::uint32_t, std::uint32_t> memo;  // copies in progress
  std::vector<CopyFrame> stack;
  // Starts the copy of one array: its copy id at once (a cycle or an absent
  // source), or a new frame (then 0 is returned and the frame delivers).
  auto open = [&](std::uint32_t id, std::uint32_t& result) -> bool {
    if (auto m = memo.find(id); m != memo.end()) {
      result = m->second;
      return false;
    }
    const ArrayEntry* src = array_get(store, id);
    if (src == nullptr) {
      result = 0;
      return false;
    }
    CopyFrame f;
    f.source = id;
    f.elements = src->entries;
    f.copy = new_array(store, src->kind, {});
    memo.emplace(id, f.copy);
    stack.push_back(std::move(f));
    return true;
  };
  std::uint32_t result = 0;
  if (!open(source, result)) return result;
  while (true) {
    CopyFrame& f = stack.back();
    if (f.pos < f.elements.size()) {
      ScriptValue& value = f.elements[f.pos].second;
      if (const auto* a = value.as_array()) {
        std::uint32_t child = 0;
        if (open(a->id, child)) continue;  // resumes here when the child is done
        value = ScriptValue::array(child);
        retain_array(store, value);
      }
      ++f.pos;
      continue;
    }
    ArrayEntry* out = array_get(store, f.copy);
    if (out != nullptr) {
      out->entries = std::move(f.elements);
      renumber_list(*out);
    }
    std::uint32_t done = f.copy;
    memo.erase(f.source);
    stack.pop_back();
    if (stack.empty()) return done;
    CopyFrame& parent = stack.back();
    parent.elements[parent.pos].second = ScriptValue::array(done);
    retain_array(store, parent.elements[parent.pos].second);
    ++parent.pos;
  }
}

// Arrays found equal, as classes of array ids (a union-find). Two arrays
// are equal when, along every path of element positions taken from both at
// once, the arrays met hold the same count of elements, the same keys and
// values equal but for arrays, which are compared in turn. That equality is
// symmetric and transitive, so a pair of arrays already in one class needs
// no second look: each array is compared once for each class it joins,
// and two cycles of different lengths cost their sum, not their product.
// A class is marked checked once its arrays have been compared with one
// another: an array alone is compared with itself once, since an element
// that is not a number (NaN) makes an array unequal even to itself.
class ArrayClasses {
 public:
  bool known_equal(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t rx = find(x);
    return rx == find(y) && nodes_.at(rx).checked;
  }
  void join(std::uint32_t x, std::uint32_t y) {
    std::uint32_t rx = find(x), ry = find(y);
    if (rx != ry) {
      if (nodes_.at(rx).rank < nodes_.at(ry).rank) std::swap(rx, ry);
      Node& root = nodes_.at(rx);
      Node& child = nodes_.at(ry);
      child.parent = rx;
      if (root.rank == child.rank) ++root.rank;
    }
    nodes_.at(rx).checked = true;
  }

 private:
  struct Node {
    std::uint32_t parent;
    std::uint32_t rank = 0;
    bool checked = false;
  };
  std::uint32_t find(std::uint32_t id) {
    auto [it, added] = nodes_.try_emplace(id, Node{id});
    if (added) return id;
    // Path halving: every other array on the way points at its grandparent.
    while (it->second.parent != id) {
      Node& parent = nodes_.at(it->second.parent);
      it->second.parent = parent.parent;
      id = it->second.parent;
      it = nodes_.find(id);
    }
    return id;
  }
  HashMap<std::uint32_t, Node> nodes_;
};

}  // namespace

VmResult<std::size_t> check_deep_copy_budget(const ArrayStore& store, std::uint32_t source) {
  // The same walk as the copy, counting instead of building: an array named
  // twice is counted twice, a cycle once. It stops as soon as the total is
  // past the cap, so it costs no more than the cap itself.
  struct Frame {
    std::uint32_t id;
    const ArrayEntry* entry;
    std::size_t pos = 0;
  };
  std::set<std::uint32_t> open;
  std::vector<Frame> stack;
  std::size_t elements = 0, text_bytes = 0;
  auto enter = [&](std::uint32_t id) {
    if (open.contains(id)) return;
    const ArrayEntry* e = array_get(store, id);
    if (e == nullptr) return;
    elements += e->entries.size();
    for (const auto& element : e->entries) text_bytes += element_text_bytes(element);
    open.insert(id);
    stack.push_back({id, e});
  };
  enter(source);
  while (!stack.empty() && elements <= ARRAY_ELEMENT_CAP && text_bytes <= ARRAY_TEXT_BYTES_CAP) {
    Frame& f = stack.back();
    if (f.pos == f.entry->entries.size()) {
      open.erase(f.id);
      stack.pop_back();
      continue;
    }
    const ScriptValue& value = f.entry->entries[f.pos++].second;
    if (const auto* a = value.as_array()) enter(a->id);
  }
  if (elements > ARRAY_ELEMENT_CAP)
    return vm_fail(VmError::message(
        fmt::format("a deep copy would make more than the {} elements an array may hold", ARRAY_ELEMENT_CAP)));
  if (text_bytes > ARRAY_TEXT_BYTES_CAP)
    return vm_fail(VmError::message(
        fmt::format("a deep copy would hold more than the {} bytes of text an array may hold", ARRAY_TEXT_BYTES_CAP)));
  return elements;
}

std::uint32_t copy_array(ArrayStore& store, std::uint32_t source, bool deep) {
  if (deep) return deep_copy_array(store, source);
  const ArrayEntry* src = array_get(store, source);
  if (src == nullptr) return 0;
  ArrayKind kind = src->kind;
  std::vector<ArrayElement> elements = src->entries;
  return new_array(store, kind, std::move(elements));
}

bool deep_equal(const ArrayStore& store, const ScriptValue& a, const ScriptValue& b, std::uint64_t& visits) {
  ArrayClasses classes;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pending;  // pairs of live arrays to compare
  // False when the two values differ by themselves; two live arrays are
  // equal so far and their pair is left to compare.
  auto judge = [&](const ScriptValue& x, const ScriptValue& y) -> bool {
    const auto* xa = x.as_array();
    const auto* ya = y.as_array();
    if (xa && ya) {
      const bool l = array_get(store, xa->id) != nullptr;
      const bool r = array_get(store, ya->id) != nullptr;
      if (l && r) pending.emplace_back(xa->id, ya->id);
      return l == r;
    }
    if (xa || ya) {
      const auto* n = xa ? y.as_num() : x.as_num();
      const std::uint32_t id = xa ? xa->id : ya->id;
      return n && n->value == 0 && array_get(store, id) == nullptr;
    }
    if (x.v.index() != y.v.index()) return false;
    if (const auto* n = x.as_num()) return n->value == y.as_num()->value;
    return x == y;
  };
  if (!judge(a, b)) return false;
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    ++visits;
    if (classes.known_equal(x, y)) continue;
    const ArrayEntry& l = *array_get(store, x);
    const ArrayEntry& r = *array_get(store, y);
    if (l.entries.size() != r.entries.size()) return false;
    for (std::size_t i = 0; i < l.entries.size(); ++i) {
      ++visits;
      if (compare_array_keys(l.entries[i].first, r.entries[i].first) != 0) return false;
      if (!judge(l.entries[i].second, r.entries[i].second)) return false;
    }
    classes.join(x, y);
  }
  return true;
}

}  // namespace ziz::script
