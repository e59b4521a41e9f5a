/*
 * Turns script values and arrays into text in two ways. value_to_string and array_to_text write
 * one level and name a nested array by its id, so an array that holds itself still ends.
 * append_nested_text writes nested arrays out through NestedText, charging the run's steps for
 * elements and bytes and stopping at a depth limit and a byte cap; stringize_array is that walk
 * with fixed-point map keys. Arrays are looked up by id in the host's store, and their elements
 * are copied before the host is asked for names.
 */
#include "ziz/script/vm/text.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/hash.hpp"
#include "ziz/script/vm/context.hpp"
#include "ziz/script/vm/format.hpp"

namespace ziz::script {

namespace {

// Indexed by the numeric value of ArrayKind, so the names must stay in the order of its
// enumerators.
constexpr const char* KIND_NAMES[] = {"array", "map", "stringmap"};

std::string fixed_key(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  return format_number("", 'f', x);
}

std::string invalid_id(std::uint32_t id) { return fmt::format("array ID {} (invalid)", id); }

// A map's number key in "$": fixed with six digits.
std::string stringized_key(const ArrayKey& key) {
  if (const double* n = key.as_num()) return fixed_key(*n);
  return *key.as_str();
}

constexpr NestedTextForm STRINGIZED{&stringized_key, &invalid_id};

VmResult<void> text_cap_passed() {
  return vm_fail(VmError::message(fmt::format("the text of an array would take more than {} bytes", NESTED_TEXT_CAP)));
}

}  // namespace

std::string key_text(const ArrayKey& key) {
  if (const double* n = key.as_num()) return number_text(*n);
  return *key.as_str();
}

std::string value_to_string(ScriptHost& host, const ScriptValue& value) {
  if (const auto* n = value.as_num()) return number_text(n->value);
  if (const auto* r = value.as_ref()) {
    if (r->id == 0) return "<NULL>";
    return host.form_name(r->id).value_or("<no name>");
  }
  if (const auto* s = value.as_str()) return s->text;
  // Numbers, references and texts have returned by now, so the value holds an array and as_array()
  // is not null.
  return array_to_text(host, value.as_array()->id);
}

VmResult<std::string> value_text(VmContext& ctx, const ScriptValue& value) {
  if (const auto* a = value.as_array()) {
    const ArrayStore* store = ctx.host.arrays();
    // Charged by element count before the text is built; an id that names no array costs nothing.
    if (const ArrayEntry* e = store ? array_get(*store, a->id) : nullptr)
      ZIZ_TRY(take_element_steps(ctx, e->entries.size()));
  }
  return value_to_string(ctx.host, value);
}

std::string array_text_head(ScriptHost& host, std::uint32_t id) {
  ArrayStore* store = host.arrays();
  const ArrayEntry* entry = store ? array_get(*store, id) : nullptr;
  if (entry == nullptr) return "(no array)";
  return fmt::format("{} #{} [", KIND_NAMES[static_cast<int>(entry->kind)], id);
}

std::string array_to_text(ScriptHost& host, std::uint32_t id) {
  ArrayStore* store = host.arrays();
  const ArrayEntry* entry = store ? array_get(*store, id) : nullptr;
  if (entry == nullptr) return "(no array)";
  std::string head = array_text_head(host, id);
  std::vector<ArrayElement> elements = entry->entries;
  std::vector<std::string> parts;
  for (const auto& [key, value] : elements) {
    std::string text;
    if (const auto* s = value.as_str()) text = s->text;
    else if (const auto* a = value.as_array()) text = fmt::format("array #{}", a->id);
    else text = value_to_string(host, value);
    parts.push_back(fmt::format("{}: {}", key_text(key), text));
  }
  return fmt::format("{}{}]", head, fmt::join(parts, ", "));
}

namespace {

// One nested text: the ids open on the way down are kept in a set too, so a
// deep chain is not searched through at every nested array.
struct NestedText {
  VmContext& ctx;
  std::vector<std::uint32_t>& open;
  HashSet<std::uint32_t> on_the_way;
  const NestedTextForm& form;
  std::string& out;
  std::size_t paid;  // the length of `out` charged so far

  // The bytes written since the last charge: an array that holds one array
  // many times over makes a long text from a few elements, and the text
  // stops where the budget does.
  VmResult<void> pay() {
    const std::size_t written = out.size() - paid;
    // Moving the mark with each charge means a byte is paid for once: an outer array pays only for
    // what its nested arrays have not.
    paid = out.size();
    return take_element_steps(ctx, written);
  }

  VmResult<void> write(std::uint32_t id) {
    ArrayStore* store = ctx.host.arrays();
    if (store == nullptr) return vm_fail(VmError::not_built(NO_STORE));
    const ArrayEntry* entry = array_get(*store, id);
    if (entry == nullptr) {
      out += form.missing(id);
      return out.size() > NESTED_TEXT_CAP ? text_cap_passed() : VmResult<void>{};
    }
    if (open.size() >= MAX_NESTING)
      return vm_fail(VmError::message(fmt::format("arrays nested deeper than {}", MAX_NESTING)));
    ZIZ_TRY(take_element_steps(ctx, entry->entries.size()));
    const ArrayKind kind = entry->kind;
    // Copied: the texts of forms and values are read through the host.
    const std::vector<ArrayElement> elements = entry->entries;
    open.push_back(id);
    // Undoes the push on every exit, early failures included, so the caller gets `open` back as it
    // was. The set entry goes only if this call added it, and the id must be read from the back
    // before it is popped.
    struct Pop {
      NestedText& walk;
      bool inserted;
      ~Pop() {
        if (inserted) walk.on_the_way.erase(walk.open.back());
        walk.open.pop_back();
      }
    } pop{*this, on_the_way.insert(id).second};
    out += '[';
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const auto& [key, value] = elements[i];
      if (i > 0) out += ", ";
      if (kind != ArrayKind::List) {
        out += form.key(key);
        out += ": ";
      }
      if (const auto* s = value.as_str()) {
        out += s->text;
      } else if (const auto* a = value.as_array()) {
        // Only an array still being written around this one is shortened; siblings are written
        // again, so a list holding [1] twice gives [[1], [1]].
        if (on_the_way.contains(a->id)) out += fmt::format("array #{}", a->id);
        else ZIZ_TRY(write(a->id));
      } else {
        out += value_to_string(ctx.host, value);
      }
      ZIZ_TRY(pay());
      // Checked after each element, so on failure `out` is already past the cap and holds a
      // partial text.
      if (out.size() > NESTED_TEXT_CAP) return text_cap_passed();
    }
    out += ']';
    return {};
  }
};

}  // namespace

VmResult<void> append_nested_text(VmContext& ctx, std::uint32_t id, std::vector<std::uint32_t>& open,
                                  const NestedTextForm& form, std::string& out) {
  // Text already in `out` starts as paid, so it is not charged here, though it still counts toward
  // the cap.
  NestedText walk{ctx, open, HashSet<std::uint32_t>(open.begin(), open.end()), form, out, out.size()};
  ZIZ_TRY(walk.write(id));
  // Covers what the loop leaves unpaid, such as the outermost closing bracket or the text for an
  // id with no array.
  return walk.pay();
}

VmResult<std::string> stringize_array(VmContext& ctx, std::uint32_t id) {
  std::vector<std::uint32_t> open;
  std::string out;
  ZIZ_TRY(append_nested_text(ctx, id, open, STRINGIZED, out));
  return out;
}

}  // namespace ziz::script
