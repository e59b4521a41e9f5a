/*
 * Makes reduced copies of plugins in two passes over their bytes. Trimmer::add keeps a plugin's
 * bytes and turns its master names into load order positions, so that form ids of different
 * plugins can be compared. scan fills the shared tables of form types and referenced ids, and copy
 * reads them to decide which placed references go. All plugins must be added before scan, and scan
 * must run before copy, because a later plugin can point at a reference in an earlier one. Both
 * passes move through the bytes with walk, and write runs the whole sequence on files.
 */
#include "kzr/cooker/logic.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

namespace kzr::cooker::logic {
namespace fs = std::filesystem;

namespace {

// A REFR with this bit or the next one is kept without a look at its subrecords.
constexpr uint32_t FLAG_PERSISTENT = 0x400;
constexpr uint32_t FLAG_COMPRESSED = 0x40000;
// Groups and records both start with a header of this length. A group's size field counts the
// header, a record's does not.
constexpr size_t HEADER = 24;

// Base forms whose plain placed references are set dressing.
constexpr std::array<std::string_view, 8> SET_DRESSING_TYPES = {"TREE", "LIGH", "SCOL", "ADDN",
                                                                "GRAS", "STAT", "PWAT", "MSTT"};

uint32_t u32_at(std::string_view s, size_t pos) {
  // Without the cast to unsigned char a byte such as 0xFF could sign-extend and fill the higher
  // bytes as well.
  auto b = [&](size_t k) { return uint32_t(static_cast<unsigned char>(s[pos + k])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

uint16_t u16_at(std::string_view s, size_t pos) {
  auto b = [&](size_t k) { return uint16_t(static_cast<unsigned char>(s[pos + k])); };
  return static_cast<uint16_t>(b(0) | b(1) << 8);
}

void put_u32(std::string& s, size_t pos, uint32_t v) {
  for (int k = 0; k < 4; ++k) s[pos + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

using Type = std::array<char, 4>;

Type type_at(std::string_view s, size_t pos) { return {s[pos], s[pos + 1], s[pos + 2], s[pos + 3]}; }

bool is(const Type& t, std::string_view name) { return std::string_view(t.data(), 4) == name; }

struct PluginInput {
  std::string bytes;
  std::vector<uint32_t> masters;
  uint32_t position = 0;

  // Makes a plugin's own form id comparable across the load order. With masters {0, 2} and
  // position 3, 0x01000ABC becomes 0x02000ABC, and 0x02000ABC, past the masters, becomes
  // 0x03000ABC.
  uint32_t load_order_id(uint32_t form_id) const {
    uint32_t top = form_id >> 24;
    uint32_t index = top < masters.size() ? masters[top] : position;
    return (index << 24) | (form_id & 0xFFFFFF);
  }
};

// Keys and members are load order ids, so a raw id must go through load_order_id of its plugin
// before a lookup.
struct Tables {
  std::unordered_map<uint32_t, Type> form_types;
  std::unordered_set<uint32_t> referenced;
};

struct Counters {
  uint64_t kept = 0, landscape = 0, set_dressing = 0;
};

// Where the walk goes on after the group or record at `pos` of a range, or
// the range's end when that passes it.
size_t next_position(uint64_t next, size_t end) { return next > end ? end : static_cast<size_t>(next); }

// Walks the groups and records of [start, end) in file order: `enter` and
// `leave` are called around each group's contents (a group's contents end at
// its size or at the enclosing range's end; the walk goes on by its size, or
// by one header when the size is below 25), `record` for each record with
// the end its bytes are cut at. A tail shorter than a header is passed over.
// Groups are walked with a stack of their own rather than by recursion, so a
// plugin of deeply nested groups can't exhaust the call stack.
template <class Enter, class Leave, class Record>
void walk(std::string_view s, size_t start, size_t end, Enter&& enter, Leave&& leave, Record&& record) {
  struct Range {
    size_t pos, end;
    bool group;
  };
  std::vector<Range> stack{{start, end, false}};
  while (!stack.empty()) {
    Range& r = stack.back();
    // pos never passes end, so this unsigned subtraction can't wrap.
    if (r.end - r.pos < HEADER) {
      if (r.group) leave();
      stack.pop_back();
      continue;
    }
    size_t pos = r.pos;
    Type type = type_at(s, pos);
    uint32_t size = u32_at(s, pos + 4);
    if (is(type, "GRUP")) {
      size_t contents_end = std::min<uint64_t>(uint64_t(pos) + size, r.end);
      // Set before the push below, which can move the stack's storage and leave r dangling. The
      // step is at least one header, so a group of size 0 can't stall the walk.
      r.pos = next_position(uint64_t(pos) + (size < 25 ? HEADER : size), r.end);
      enter(pos);
      // A group size below 24 gives an empty range here instead of one that ends before it starts.
      stack.push_back({pos + HEADER, std::max(contents_end, pos + HEADER), true});
      continue;
    }
    uint64_t record_end = uint64_t(pos) + HEADER + size;
    size_t cut = next_position(record_end, r.end);
    r.pos = cut;
    record(pos, type, size, cut);
  }
}

void scan_references(const PluginInput& plugin, size_t start, size_t end, Tables& tables) {
  std::string_view s = plugin.bytes;
  auto record = [&](size_t pos, Type type, uint32_t size, size_t) {
    uint32_t flags = u32_at(s, pos + 8);
    // When several plugins hold the same form, the one scanned last sets its type.
    tables.form_types.insert_or_assign(plugin.load_order_id(u32_at(s, pos + 12)), type);
    bool placed = is(type, "REFR") || is(type, "ACHR") || is(type, "ACRE") || is(type, "PGRE");
    if (!placed || (flags & FLAG_COMPRESSED)) return;
    for (const auto& sub : split_subrecords(s, pos, size)) {
      if (sub.type != "XTEL" && sub.type != "XLKR" && sub.type != "XESP") continue;
      // Each whole word counts as an id: 10 bytes give two and the last two bytes are ignored. A
      // word that is no id can at most keep a reference too many, never remove one.
      for (size_t k = 0; k + 4 <= sub.data.size(); k += 4)
        tables.referenced.insert(plugin.load_order_id(u32_at(sub.data, k)));
    }
  };
  walk(s, start, end, [](size_t) {}, [] {}, record);
}

// In doubt the reference stays. It goes only when nothing scanned points to it, it has no EDID and
// its base is known to be set dressing.
bool keeps_reference(const PluginInput& plugin, size_t pos, uint32_t size, const Tables& tables) {
  std::string_view s = plugin.bytes;
  if (tables.referenced.contains(plugin.load_order_id(u32_at(s, pos + 12)))) return true;
  bool has_base = false;
  uint32_t base = 0;
  for (const auto& sub : split_subrecords(s, pos, size)) {
    if (sub.type == "EDID") return true;
    if (sub.type == "NAME" && sub.data.size() >= 4) {
      has_base = true;
      base = u32_at(sub.data, 0);
    }
  }
  if (!has_base) return true;
  auto it = tables.form_types.find(plugin.load_order_id(base));
  // A base that none of the added plugins holds has no known type.
  if (it == tables.form_types.end()) return true;
  for (auto t : SET_DRESSING_TYPES)
    if (is(it->second, t)) return false;
  return true;
}

// Each group header is copied on entry with its old size. What is left of the contents is known
// only on leaving, when the header is either removed or given its new size.
void copy_filtered_group(const PluginInput& plugin, size_t start, size_t end, std::string& out,
                         Counters& counters, const Tables& tables) {
  std::string_view s = plugin.bytes;
  struct Group {
    size_t header_at;  // the group's header in the copy
    uint32_t group_type;
  };
  std::vector<Group> groups;
  auto enter = [&](size_t pos) {
    groups.push_back({out.size(), u32_at(s, pos + 12)});
    out.append(s.substr(pos, HEADER));
  };
  auto leave = [&] {
    Group g = groups.back();
    groups.pop_back();
    // An empty group goes whole, unless it is a top-level one.
    if (out.size() == g.header_at + HEADER && g.group_type != 0) {
      // Inner groups are left first, so a parent whose last child is removed here is found empty
      // in its turn.
      out.resize(g.header_at);
    } else {
      // The size includes the header, so a top-level group left empty gets 24.
      put_u32(out, g.header_at + 4, static_cast<uint32_t>(out.size() - g.header_at));
    }
  };
  auto record = [&](size_t pos, Type type, uint32_t size, size_t cut) {
    uint32_t flags = u32_at(s, pos + 8);
    // Tested first, so these go even when they are persistent or something points to them.
    if (is(type, "LAND") || is(type, "NAVI") || is(type, "NAVM")) {
      ++counters.landscape;
    } else if (is(type, "REFR") && !(flags & (FLAG_PERSISTENT | FLAG_COMPRESSED)) &&
               !keeps_reference(plugin, pos, size, tables)) {
      ++counters.set_dressing;
    } else {
      // A record that runs past its range is copied up to the cut, with its own size field
      // unchanged.
      out.append(s.substr(pos, cut - pos));
      ++counters.kept;
    }
  };
  walk(s, start, end, enter, leave, record);
}

double mib(uint64_t bytes) { return double(bytes) / 1048576.0; }

}  // namespace

std::vector<Subrecord> split_subrecords(std::string_view file, size_t offset, uint32_t data_size) {
  std::vector<Subrecord> subs;
  uint64_t n = file.size();
  // Positions are 64-bit, so a large declared size can't wrap round and pass the end checks.
  uint64_t e = std::min<uint64_t>(uint64_t(offset) + HEADER + data_size, n);
  uint64_t q = uint64_t(offset) + HEADER;
  while (q + 6 <= e) {
    std::string_view type = file.substr(q, 4);
    uint64_t declared;
    if (type == "XXXX") {
      // Its value is 4 bytes after the header; a header without them ends the list.
      if (q + 10 > e) break;
      // With a value of 70000 before an XRGD whose own size says 5, the XRGD gets 70000 bytes. The
      // step of 10 is the 6-byte header and the value.
      uint64_t v = u32_at(file, q + 6);
      q += 10;
      while (q + 6 <= e && file.substr(q, 4) == "XXXX") {
        if (q + 10 > e) {
          // Leaves only the inner loop; with q at the end, the check after it stops the outer one.
          q = e;
          break;
        }
        v = u32_at(file, q + 6);
        q += 10;
      }
      if (q + 6 > e) break;
      type = file.substr(q, 4);
      declared = v;
    } else {
      declared = u16_at(file, q + 4);
    }
    uint64_t data_start = q + 6;
    uint64_t data_end = std::min(data_start + declared, e);
    // Both are views into file, so the list is valid only as long as those bytes are.
    subs.push_back({type, file.substr(data_start, data_end - data_start)});
    // Moves by the declared size, not the cut one, so a subrecord that overruns the end is the
    // last.
    q = data_start + declared;
  }
  return subs;
}

// The three lists run in parallel: plugins[i] is the file named by load_order[i], and lower[i] is
// that name as master lookups compare it.
struct Trimmer::State {
  std::vector<std::string> load_order;
  std::vector<std::string> lower;
  std::vector<PluginInput> plugins;
  Tables tables;
};

Trimmer::Trimmer(std::vector<std::string> load_order) : state_(std::make_unique<State>()) {
  // Must run before the list is moved away on the next line.
  for (const auto& name : load_order) state_->lower.push_back(ascii_lower(name));
  state_->load_order = std::move(load_order);
}

// Defined here, where State is complete, as unique_ptr needs that to delete it.
Trimmer::~Trimmer() = default;
Trimmer::Trimmer(Trimmer&&) noexcept = default;

Result<void> Trimmer::add(std::string bytes) {
  State& st = *state_;
  // A failed add stores nothing, so the next call gets the same position.
  size_t i = st.plugins.size();
  const std::string& name = i < st.load_order.size() ? st.load_order[i] : std::string();
  if (bytes.size() < HEADER) return std::unexpected(fmt::format("{}: not a plugin", name));
  PluginInput p;
  p.bytes = std::move(bytes);
  p.position = static_cast<uint32_t>(i);
  for (const auto& sub : split_subrecords(p.bytes, 0, u32_at(p.bytes, 4))) {
    if (sub.type != "MAST") continue;
    std::string master = ascii_lower(lossy_utf8(sub.data.substr(0, sub.data.find('\0'))));
    auto at = std::find(st.lower.begin(), st.lower.end(), master);
    if (at == st.lower.end())
      return std::unexpected(fmt::format("{}: its master {} is not in the load order", name, master));
    // Kept in the order of the MAST entries, because the top byte of a form id is an index into
    // this list.
    p.masters.push_back(static_cast<uint32_t>(at - st.lower.begin()));
  }
  st.plugins.push_back(std::move(p));
  return {};
}

void Trimmer::scan() {
  for (const auto& p : state_->plugins) scan_references(p, 0, p.bytes.size(), state_->tables);
}

std::string Trimmer::summary() const {
  return fmt::format("{} forms, {} referenced by other references", state_->tables.form_types.size(),
                     state_->tables.referenced.size());
}

Trimmer::Copy Trimmer::copy(size_t index) const {
  const PluginInput& p = state_->plugins[index];
  Copy c;
  // Copying only takes bytes out or rewrites them in place, so the original size is enough.
  c.bytes.reserve(p.bytes.size());
  Counters counters;
  copy_filtered_group(p, 0, p.bytes.size(), c.bytes, counters, state_->tables);
  c.line = fmt::format(
      "{}: {:.1f} -> {:.1f} MiB; {} records kept, {} landscape/navmesh and {} set-dressing references left out",
      state_->load_order[index], mib(p.bytes.size()), mib(c.bytes.size()), counters.kept, counters.landscape,
      counters.set_dressing);
  return c;
}

size_t Trimmer::size() const { return state_->plugins.size(); }

// Every plugin is read and its masters checked before the folder is made, so a bad load order
// writes nothing. A failed write later on leaves the earlier copies in place.
Result<std::vector<std::string>> write(const fs::path& data, const fs::path& logic_dir,
                                       const std::vector<std::string>& load_order) {
  Trimmer trimmer(load_order);
  for (const auto& name : load_order) {
    auto bytes = read_file(data / path_of(name));
    if (!bytes) return std::unexpected(fmt::format("{}: {}", name, bytes.error()));
    if (auto r = trimmer.add(std::move(*bytes)); !r) return std::unexpected(r.error());
  }
  trimmer.scan();
  std::vector<std::string> lines{trimmer.summary()};

  std::error_code ec;
  fs::create_directories(logic_dir, ec);
  if (ec) return std::unexpected(fmt::format("{}: {}", path_text(logic_dir), ec.message()));

  for (size_t i = 0; i < trimmer.size(); ++i) {
    // Each copy is written and dropped before the next is made, so only one is in memory beside
    // the inputs.
    auto copy = trimmer.copy(i);
    if (auto w = write_file(logic_dir / path_of(load_order[i]), copy.bytes); !w)
      return std::unexpected(fmt::format("{}: {}", load_order[i], w.error()));
    lines.push_back(std::move(copy.line));
  }
  return lines;
}

}  // namespace kzr::cooker::logic
