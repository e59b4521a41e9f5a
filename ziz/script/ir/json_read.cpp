// Reading the IR back from the parsed tree of its JSON text, by the shape
// tables (the shared reader of json_tree_reader.hpp), and what is
// read straight from the text so that its refusals name their place.

#include <limits>

#include "ziz/script/ir/json.hpp"
#include "ziz/script/ir/json_refusals.hpp"
#include "ziz/script/ir/json_schema.hpp"
#include "ziz/script/ir/json_text_forms.hpp"
#include "ziz/script/ir/json_tree_reader.hpp"

namespace ziz::script {

namespace {

using namespace json_schema;
using namespace ir_refusal;
using Status = Result<void>;

using TreeReader = IrTreeReader<TextTree>;
using Rest = TreeReader::Rest;

std::unexpected<Error> invalid_type(const JsonNode& v, std::string_view expected) {
  return TreeReader::invalid_type(v, expected);
}

// ---- reading straight from the text ----------------------------------------------

// Where the members or elements of a container stood in the text, one entry
// for each of the tree's, in order. Offsets of bytes.
struct TextItem {
  std::size_t key_last = 0;  // the key's closing quote
  std::size_t begin = 0;     // the value's first byte
  std::size_t last = 0;      // the value's last byte
};
struct TextItems {
  std::vector<TextItem> items;
  std::size_t last = 0;  // the closing bracket
};

TextItems text_items(std::string_view text, std::size_t begin) {
  const char close = text[begin] == '{' ? '}' : ']';
  TextItems c;
  std::size_t at = json_skip_space(text, begin + 1);
  while (at < text.size() && text[at] != close) {
    TextItem item;
    if (close == '}') {
      item.key_last = json_value_end(text, at) - 1;
      at = json_skip_space(text, json_skip_space(text, item.key_last + 1) + 1);  // past the ':'
    }
    item.begin = at;
    std::size_t end = json_value_end(text, at);
    item.last = end - 1;
    c.items.push_back(item);
    at = json_skip_space(text, end);
    if (at < text.size() && text[at] == ',') at = json_skip_space(text, at + 1);
  }
  c.last = at;
  return c;
}

// What the text itself holds is read here, so that its refusals name where
// the reader stood: the tag of a whole expression text, and the for-each
// head with its two expressions. A variant's fields are read from the tree;
// their refusals name no place, except inside the head, whose reading gives
// them the place of the field that held them.
struct TextReader {
  std::string_view text;
  TreeReader reader;

  std::unexpected<Error> at(std::size_t offset, Error e) const {
    e.message += json_place(text, offset);
    return std::unexpected(std::move(e));
  }

  // `field_place`: where a refusal among the variant's fields is placed.
  Status xexpr(const JsonNode& v, std::size_t begin, XExpr& out, std::optional<std::size_t> field_place) {
    // Places are looked up in the text only for a refusal: a walk of the
    // text for every expression read would cost more than the reading.
    const auto last = [&] { return json_value_end(text, begin) - 1; };
    const auto items = [&] { return text_items(text, begin); };
    Rest rest;
    std::size_t index = 0;
    if (v.is_object()) {
      const auto o = v.members();
      bool tagged = false;
      // Members in text order: the tag is judged where it stands.
      for (std::size_t m = 0; m < o.size(); ++m) {
        if (o[m].key != Tagged<XExpr>::TAG) continue;
        if (tagged) return at(items().items[m].key_last, duplicate_field(Tagged<XExpr>::TAG).error());
        auto i = TreeReader::variant_of(o[m].value, XEXPR_NAMES, /*top=*/true);
        if (!i) return at(items().items[m].last, std::move(i).error());
        index = *i;
        tagged = true;
        rest.skip = m;
      }
      if (!tagged) return at(items().last, missing_field(Tagged<XExpr>::TAG).error());
      rest.members = o.data();
      rest.n_members = o.size();
    } else if (v.is_array()) {
      const auto a = v.elements();
      if (a.empty()) return at(last(), missing_field(Tagged<XExpr>::TAG).error());
      auto i = TreeReader::variant_of(a.front(), XEXPR_NAMES, /*top=*/true);
      if (!i) return at(json_value_end(text, json_skip_space(text, begin + 1)) - 1, std::move(i).error());
      index = *i;
      rest.elems = a.data() + 1;
      rest.n_elems = a.size() - 1;
      rest.array = true;
    } else {
      return at(last(), invalid_type(v, "internally tagged enum XExpr").error());
    }
    auto st = reader.read_variant(index, rest, out);
    if (!st && field_place) return at(*field_place, std::move(st).error());
    return st;
  }

  Status head(const JsonNode& v, std::size_t begin, XForEach& out) {
    using R = Record<XForEach>;
    static constexpr std::array<std::string_view, 2> KEYS{std::get<0>(R::FIELDS).key,
                                                          std::get<1>(R::FIELDS).key};
    XExpr* fields[2] = {&out.var, &out.source};
    const std::size_t last = json_value_end(text, begin) - 1;
    if (v.is_object()) {
      const auto o = v.members();
      const auto items = text_items(text, begin);
      bool seen[2] = {};
      for (std::size_t m = 0; m < o.size(); ++m) {
        std::size_t k = 0;
        while (k < 2 && KEYS[k] != o[m].key) ++k;
        if (k == 2) continue;  // not a field: passed over
        if (seen[k]) return at(items.items[m].key_last, duplicate_field(KEYS[k]).error());
        seen[k] = true;
        const auto& item = items.items[m];
        ZIZ_TRY(xexpr(o[m].value, item.begin, *fields[k], item.last));
      }
      for (std::size_t k = 0; k < 2; ++k)
        if (!seen[k]) return at(items.last, missing_field(KEYS[k]).error());
      return {};
    }
    if (v.is_array()) {
      const auto a = v.elements();
      const auto items = text_items(text, begin);
      for (std::size_t k = 0; k < 2; ++k) {
        if (k >= a.size()) return at(items.last, invalid_length(k, length_text<XForEach>()).error());
        ZIZ_TRY(xexpr(a[k], items.items[k].begin, *fields[k], items.items[k].last));
      }
      // Read straight from the text, a third element is text after the value.
      if (a.size() > 2) return at(items.items[2].begin, Error{"trailing characters"});
      return {};
    }
    return at(last, invalid_type(v, type_text<XForEach>()).error());
  }
};

}  // namespace

Result<XExpr> xexpr_from_json(std::string_view text) {
  auto tree = ZIZ_TRY(parse_json_tree(text));
  XExpr out;
  ZIZ_TRY(TextReader{text, {}}.xexpr(tree.root(), json_skip_space(text, 0), out, std::nullopt));
  return out;
}

Result<XForEach> xforeach_from_json(std::string_view text) {
  auto tree = ZIZ_TRY(parse_json_tree(text));
  XForEach out;
  ZIZ_TRY(TextReader{text, {}}.head(tree.root(), json_skip_space(text, 0), out));
  return out;
}

}  // namespace ziz::script
