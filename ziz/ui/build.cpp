/*
 * Turns parsed menu XML into the tiles, traits and templates of a Ui. One walk over the nodes, in
 * document order, sorts the elements by name: a tile type adds a tile and descends into it, an
 * include is loaded and built in place, a template is stored with its includes already expanded,
 * and the rest become traits of the parent tile. Include failures and parser or trait diagnostics
 * go to ui.messages and the walk goes on. Includes of one build, nested or side by side, draw on
 * one budget passed by reference.
 */
#include "ziz/ui/build.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/hash.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/ui/menu_text.hpp"
#include "ziz/ui/update.hpp"

namespace ziz::ui {
namespace {

// What is left of one build's includes.
struct IncludeBudget {
  std::size_t includes = MAX_INCLUDES_PER_BUILD;
  std::size_t bytes = MAX_INCLUDED_BYTES_PER_BUILD;
};

// The first match wins, in any ASCII case. An absent attribute and an empty one both give an empty
// string.
std::string attribute(const XmlElement& e, std::string_view name) {
  for (const XmlAttribute& a : e.attributes)
    if (iequals(a.name, name)) return a.value;
  return {};
}

// An element with child elements is compiled to a program; one with only text or entities gives a
// constant. A trait the tile already has is overwritten in place, so its index stays the same.
void build_trait(Ui& ui, UiHost& host, TileId parent, const XmlElement& e) {
  const bool has_elements = std::any_of(e.children.begin(), e.children.end(),
                                        [](const XmlNode& n) { return n.element() != nullptr; });
  std::optional<std::vector<TraitStep>> program;
  TraitValue value = 0.0;
  if (has_elements) {
    std::vector<std::string> diagnostics;
    program = compile_trait_program(e.children, host, diagnostics, &ui.host_reads);
    for (const std::string& d : diagnostics) ui.messages.push_back(fmt::format("<{}>: {}", e.name, d));
  } else {
    value = content_value(e.children, host, &ui.host_reads);
  }

  const std::uint32_t slot = parent.slot;
  auto found = find_trait(ui.tiles[slot], e.name);
  if (!found) {
    ui.tick += 1;
    Tile& tile = ui.tiles[slot];
    Trait t;
    t.name = e.name;
    t.value = std::move(value);
    t.program = std::move(program);
    t.changed_at = ui.tick;
    const bool has_program = t.program.has_value();
    tile.traits.push_back(std::move(t));
    tile.trait_hashes.push_back(name_hash(e.name));
    index_added_trait(tile);
    const auto index = static_cast<std::uint32_t>(tile.traits.size() - 1);
    // The new index is the largest so far, so appending keeps program_traits ascending, as the
    // lower_bound further down needs.
    if (has_program) tile.program_traits.push_back(index);
    tile.trait_set_version += 1;
    if (iequals(e.name, "childcount")) tile.has_childcount = true;
    ui.dirty = true;
    note_structure_change(ui, parent);
    return;
  }

  const std::uint32_t i = *found;
  // Done while the trait still holds its old reads and watches, which are cleared just below.
  unregister_dependencies(ui, slot, i);
  Tile& tile = ui.tiles[slot];
  Trait& t = tile.traits[i];
  t.name = e.name;
  t.reads.clear();
  t.watches.clear();
  t.written_at = 0;
  t.from_eval = false;
  auto& programs = tile.program_traits;
  if (program) {
    ui.tick += 1;
    // The new program has not run yet, so there is no result to compare: the value restarts at 0.0
    // and dependants are notified in any case.
    t.value = 0.0;
    t.program = std::move(program);
    t.changed_at = ui.tick;
    auto pos = std::lower_bound(programs.begin(), programs.end(), i);
    if (pos == programs.end() || *pos != i) programs.insert(pos, i);
    ui.dirty = true;
    notify_dependants(ui, slot, i, true);
  } else {
    // Compared before the value is moved in. Writing 5 over a trait that holds 5 drops any program
    // but leaves the tick alone and notifies nobody.
    const bool changed = !same_value(t.value, value);
    t.value = std::move(value);
    t.program.reset();
    std::erase(programs, i);
    if (changed) {
      ui.tick += 1;
      ui.tiles[slot].traits[i].changed_at = ui.tick;
      ui.dirty = true;
      notify_dependants(ui, slot, i, false);
    }
  }
}

// The nodes as nodes_equal compares them, each piece with its length, so
// that two contents that differ give different texts.
void append_content_key(std::string& out, std::span<const XmlNode> nodes, bool ignore_blank) {
  // An element b holding the text hi gives "<1:bt2:hi>". The length tells where a piece ends, even
  // when its text contains marker characters.
  auto piece = [&](char kind, std::string_view s) { out += fmt::format("{}{}:{}", kind, s.size(), s); };
  for (const XmlNode& n : nodes) {
    if (const XmlElement* e = n.element()) {
      piece('<', e->name);
      for (const XmlAttribute& a : e->attributes) {
        piece('a', a.name);
        piece('v', a.value);
      }
      // Blank text is ignored only while each enclosing element is a tile type. Inside a trait it
      // counts as content, at every depth below.
      append_content_key(out, e->children, ignore_blank && is_tile_type(e->name));
      // The closing mark tells a child from a sibling: b inside a gives "<1:a<1:b>>", b after a
      // gives "<1:a><1:b>".
      out += '>';
    } else if (const TextNode* t = n.text()) {
      if (!ignore_blank || !trim_white_space(t->text).empty()) piece('t', t->text);
    } else {
      piece('&', n.entity()->name);
    }
  }
}

// Equal for templates that the build stores once: names equal but for ASCII
// case and contents equal but for blank text.
std::uint64_t template_key(std::string_view name, std::span<const XmlNode> content) {
  std::string text = ascii_lowercase(name);
  text += '\0';
  append_content_key(text, content, true);
  return sip13(process_hash_key(), text);
}

// The nodes of an included file, its parser's diagnostics as messages.
std::vector<XmlNode> parse_include(Ui& ui, std::string_view path, std::span<const std::uint8_t> bytes) {
  ParsedXml parsed = parse_menu_xml(decode_menu_text(bytes));
  for (const std::string& d : parsed.diagnostics) ui.messages.push_back(fmt::format("{}: {}", path, d));
  // Without the move the vector would be copied, since a member of a local is not moved implicitly
  // on return.
  return std::move(parsed.nodes);
}

// The include's nodes, when the file is there and the build may still read
// it; a message says why not otherwise.
std::optional<std::vector<XmlNode>> follow_include(Ui& ui, UiHost& host, const std::string& src,
                                                   IncludeBudget& budget) {
  const std::string path = include_path(src);
  if (budget.includes == 0) {
    ui.messages.push_back(fmt::format("include {}: too many includes; left out", src));
    return std::nullopt;
  }
  auto bytes = host.read_menu_file(path);
  if (!bytes) {
    ui.messages.push_back(fmt::format("include {}: not found", src));
    return std::nullopt;
  }
  if (bytes->size() > budget.bytes) {
    // One file over the remaining bytes ends including for the whole build, so later, smaller
    // files are refused as well. A file of exactly the remaining size still passes.
    budget.includes = 0;
    ui.messages.push_back(fmt::format("include {}: too many includes; left out", src));
    return std::nullopt;
  }
  // Charged only for files that were found and fit, so neither subtraction can go below zero.
  budget.includes -= 1;
  budget.bytes -= bytes->size();
  return parse_include(ui, path, *bytes);
}

// Copies the nodes with each include replaced by its file's nodes. The depth counts nested
// includes, not nested elements: it grows only on entering a file.
std::vector<XmlNode> expand_nodes(Ui& ui, UiHost& host, std::span<const XmlNode> nodes, std::uint32_t depth,
                                  IncludeBudget& budget) {
  std::vector<XmlNode> out;
  for (const XmlNode& node : nodes) {
    const XmlElement* e = node.element();
    if (!e) {
      out.push_back(node);
      continue;
    }
    // Past the depth limit an include is copied like any other element.
    if (iequals(e->name, "include") && depth <= MAX_INCLUDE_DEPTH) {
      auto loaded = follow_include(ui, host, attribute(*e, "src"), budget);
      if (!loaded) continue;
      auto expanded = expand_nodes(ui, host, *loaded, depth + 1, budget);
      std::move(expanded.begin(), expanded.end(), std::back_inserter(out));
      continue;
    }
    XmlElement copy{e->name, e->attributes, expand_nodes(ui, host, e->children, depth, budget), e->line};
    out.push_back(XmlNode{std::move(copy)});
  }
  return out;
}

void build_nodes(Ui& ui, UiHost& host, TileId parent, std::span<const XmlNode> nodes, std::uint32_t depth,
                 IncludeBudget& budget) {
  for (const XmlNode& node : nodes) {
    const XmlElement* e = node.element();
    if (!e) continue;
    if (is_tile_type(e->name)) {
      const TileId tile = add_tile(ui, e->name, attribute(*e, "name"), parent);
      build_nodes(ui, host, tile, e->children, depth, budget);
    } else if (iequals(e->name, "include")) {
      const std::string src = attribute(*e, "src");
      if (depth > MAX_INCLUDE_DEPTH) {
        ui.messages.push_back(fmt::format("include {}: nested too deep; left out", src));
        continue;
      }
      auto loaded = follow_include(ui, host, src, budget);
      if (!loaded) continue;
      // The included nodes get the same parent, as if they were written where the include stands.
      build_nodes(ui, host, parent, *loaded, depth + 1, budget);
    } else if (iequals(e->name, "template")) {
      std::string name = attribute(*e, "name");
      std::vector<XmlNode> content = expand_nodes(ui, host, e->children, depth, budget);
      Tile& tile = ui.tiles[parent.slot];
      std::vector<std::uint32_t>& same_key = tile.template_keys[template_key(name, content)];
      // Equal keys only narrow the search; name and contents are compared before a template counts
      // as a duplicate. The one stored first stays.
      const bool known = std::any_of(same_key.begin(), same_key.end(), [&](std::uint32_t i) {
        const TileTemplate& t = tile.templates[i];
        return names_match(t.name, name) && nodes_equal(t.elements, content, true);
      });
      if (known) continue;
      const auto index = static_cast<std::uint32_t>(tile.templates.size());
      same_key.push_back(index);
      std::vector<std::uint32_t>& same_name = tile.template_names[name_hash(name)];
      // Lists the first template of each name. A later one with the same name but other contents
      // is stored without being listed here; several entries mean different names with one hash.
      if (std::none_of(same_name.begin(), same_name.end(),
                       [&](std::uint32_t i) { return names_match(tile.templates[i].name, name); }))
        same_name.push_back(index);
      // Moved last, because the key, the comparisons and the name hash above still read both. It
      // lands at the index already recorded.
      tile.templates.push_back({std::move(name), std::move(content)});
      note_structure_change(ui, parent);
    } else {
      build_trait(ui, host, parent, *e);
    }
  }
}

}  // namespace

// Each call starts with a full budget, but the depth comes from the caller, so a higher starting
// depth leaves fewer levels of nested includes.
void build_elements(Ui& ui, UiHost& host, TileId parent, std::span<const XmlNode> nodes,
                    std::uint32_t depth) {
  IncludeBudget budget;
  build_nodes(ui, host, parent, nodes, depth, budget);
}

bool is_tile_or_template_kind(std::string_view name) {
  return is_tile_type(name) || iequals(name, "template");
}

}  // namespace ziz::ui
