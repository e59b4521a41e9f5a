#include "ziz/script/vm/text.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ziz/script/vm/context.hpp"
#include "ziz/script/vm/format.hpp"

namespace ziz::script {

namespace {

constexpr const char* KIND_NAMES[] = {"array", "map", "stringmap"};

std::string fixed_key(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  return format_number("", 'f', x);
}

VmResult<std::string> stringize_nested(ScriptHost& host, std::uint32_t id, std::vector<std::uint32_t>& open) {
  ArrayStore* store = host.arrays();
  if (store == nullptr) return vm_fail(VmError::not_built(NO_STORE));
  const ArrayEntry* entry = array_get(*store, id);
  if (entry == nullptr) return fmt::format("array ID {} (invalid)", id);
  if (open.size() >= MAX_NESTING) return vm_fail(VmError::message(fmt::format("arrays nested deeper than {}", MAX_NESTING)));
  ArrayKind kind = entry->kind;
  std::vector<ArrayElement> elements = entry->entries;
  open.push_back(id);
  std::vector<std::string> parts;
  for (const auto& [key, value] : elements) {
    std::string text;
    if (const auto* s = value.as_str()) {
      text = s->text;
    } else if (const auto* a = value.as_array()) {
      if (std::find(open.begin(), open.end(), a->id) != open.end()) text = fmt::format("array #{}", a->id);
      else text = ZIZ_TRY(stringize_nested(host, a->id, open));
    } else {
      text = value_to_string(host, value);
    }
    if (kind == ArrayKind::List) parts.push_back(std::move(text));
    else if (const double* n = key.as_num()) parts.push_back(fixed_key(*n) + ": " + text);
    else parts.push_back(*key.as_str() + ": " + text);
  }
  open.pop_back();
  return fmt::format("[{}]", fmt::join(parts, ", "));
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
  return array_to_text(host, value.as_array()->id);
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

VmResult<std::string> stringize_array(ScriptHost& host, std::uint32_t id) {
  std::vector<std::uint32_t> open;
  return stringize_nested(host, id, open);
}

}  // namespace ziz::script
