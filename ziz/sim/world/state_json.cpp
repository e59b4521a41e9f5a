// The JSON form of a saved world. Form ids are "0x"-texts as keys and values,
// floats use the width they are kept in, and keys stand in a fixed order;
// empty maps and default flags are left out where the form allows it.

#include <cmath>
#include <limits>

#include "ziz/base/json.hpp"
#include "ziz/base/json_tree.hpp"
#include "ziz/sim/world/state.hpp"
#include "ziz/snap/form_text.hpp"

namespace ziz::sim {

namespace {

// Builds JSON text by appending to one string. It keeps no stack of open containers, so the caller
// must balance each open with its close and put a key before each value of an object. The single
// flag fresh_ decides about commas: for {"a":1,"b":2} it is true after the brace and after each
// colon, and false after each value, so the only comma lands before "b".
class Writer {
 public:
  std::string out;

  void key(std::string_view k) {
    comma();
    json_append_string(out, k);
    out.push_back(':');
    // The value that follows calls comma() itself; without this it would put a comma right after
    // the colon.
    fresh_ = true;
  }
  void open_object() { open('{'); }
  void close_object() { close('}'); }
  void open_array() { open('['); }
  void close_array() { close(']'); }

  void boolean(bool b) { scalar(b ? "true" : "false"); }
  void null() { scalar("null"); }
  void uint(std::uint64_t x) {
    comma();
    json_append_uint(out, x);
  }
  void integer(std::int64_t x) {
    comma();
    json_append_int(out, x);
  }
  // Kept apart from f64 so that a value is written at its own width: 0.1 as a 32-bit float, once
  // widened, is a slightly different 64-bit number and would need more digits.
  void f32(float x) {
    comma();
    json_append_float(out, x);
  }
  void f64(double x) {
    comma();
    json_append_double(out, x);
  }
  void text(std::string_view s) {
    comma();
    json_append_string(out, s);
  }
  void form(FormId id) { text(snap::form_id_text(id)); }
  void opt_form(const std::optional<FormId>& id) { id ? form(*id) : null(); }
  void vec3(const Vec3& v) {
    open_array();
    for (float x : v) f32(x);
    close_array();
  }

  // Writes one member for each entry, its value through the callback, which must append exactly
  // one JSON value. The map is ordered by id, so equal maps give equal text whatever order they
  // were filled in. An empty map becomes {}.
  template <class V, class F>
  void form_map(const std::map<FormId, V>& m, F&& value) {
    open_object();
    for (const auto& [k, v] : m) {
      key(snap::form_id_text(k));
      value(v);
    }
    close_object();
  }
  // Leaves out the key as well as the map when there is nothing to write. read_form_map takes a
  // missing key as an empty map, so the state reads back the same.
  template <class V, class F>
  void form_map_if_any(std::string_view k, const std::map<FormId, V>& m, F&& value) {
    if (m.empty()) return;
    key(k);
    form_map(m, value);
  }

 private:
  void comma() {
    if (!fresh_) out.push_back(',');
    fresh_ = false;
  }
  void scalar(std::string_view s) {
    comma();
    out.append(s);
  }
  void open(char c) {
    comma();
    out.push_back(c);
    fresh_ = true;
  }
  // The closed container is itself a value of the one around it, so the next sibling needs a
  // comma, even when the container was empty and fresh_ was still true.
  void close(char c) {
    out.push_back(c);
    fresh_ = false;
  }
  bool fresh_ = true;
};

// Adds members to an object the caller has already opened and will close, because a stack puts its
// own count in the same object. Members left out come back as the defaults of ItemExtra. Condition
// and magazine are tested for presence, not for their value, so a stored 0 is still written.
void write_extra_members(Writer& w, const ItemExtra& e) {
  if (e.condition) {
    w.key("condition");
    w.f32(*e.condition);
  }
  if (e.owner) {
    w.key("owner");
    w.form(*e.owner);
  }
  if (e.equipped) {
    w.key("equipped");
    w.boolean(true);
  }
  if (e.mods != 0) {
    w.key("mods");
    w.uint(e.mods);
  }
  if (e.live) {
    w.key("live");
    w.boolean(true);
  }
  if (e.magazine) {
    w.key("magazine");
    w.uint(*e.magazine);
  }
}

// Gives each item one of two forms, as compact_inventory sorted them: a bare count, such as
// "id":5, or an object with a total count and a list of groups that carry their own extras.
// read_inventory tells the two apart by whether the value is an object.
void write_inventory(Writer& w, const Inventory& inv) {
  snap::CompactInventory compact = snap::compact_inventory(inv.items);
  w.open_object();
  for (const auto& [item, stacks] : compact) {
    w.key(snap::form_id_text(item));
    if (const auto* bare = std::get_if<snap::BareStacks>(&stacks)) {
      w.integer(bare->count);
      continue;
    }
    const auto& grouped = std::get<snap::GroupedStacks>(stacks);
    w.open_object();
    w.key("count");
    w.integer(grouped.count);
    w.key("groups");
    w.open_array();
    for (const ItemStack& s : grouped.groups) {
      w.open_object();
      w.key("count");
      w.integer(s.count);
      write_extra_members(w, s.extra);
      w.close_object();
    }
    w.close_array();
    w.close_object();
  }
  w.close_object();
}

// Base, cell, pos, rot, enabled, deleted, count and open are written even at their defaults,
// because read_ref refuses a reference that lacks one of them. The other members appear only when
// they are set, and read_ref keeps its defaults for those that are absent.
void write_ref(Writer& w, const RefState& r) {
  w.open_object();
  w.key("base");
  w.form(r.base);
  w.key("cell");
  w.opt_form(r.cell);
  w.key("pos");
  w.vec3(r.pos);
  w.key("rot");
  w.vec3(r.rot);
  w.key("enabled");
  w.boolean(r.enabled);
  w.key("deleted");
  w.boolean(r.deleted);
  w.key("count");
  w.integer(r.count);
  if (r.inventory) {
    w.key("inventory");
    write_inventory(w, *r.inventory);
  }
  // An unlocked lock is still written, with locked false: a reference that has a lock which is
  // open differs from one that has no lock.
  if (r.lock) {
    w.key("lock");
    w.open_object();
    w.key("level");
    w.uint(r.lock->level);
    w.key("key");
    w.opt_form(r.lock->key);
    w.key("locked");
    w.boolean(r.lock->locked);
    w.close_object();
  }
  w.key("open");
  w.boolean(r.open);
  if (!is_plain(r.extra)) {
    w.key("extra");
    w.open_object();
    write_extra_members(w, r.extra);
    w.close_object();
  }
  // Keyed by the value's name, not by a form id, so form_map does not fit here.
  if (!r.actor_values.empty()) {
    w.key("actor_values");
    w.open_object();
    for (const auto& [name, v] : r.actor_values) {
      w.key(name);
      w.f32(v);
    }
    w.close_object();
  }
  if (r.last_restock) {
    w.key("last_restock");
    w.f32(*r.last_restock);
  }
  if (r.outfitted) {
    w.key("outfitted");
    w.boolean(true);
  }
  if (r.scale) {
    w.key("scale");
    w.f32(*r.scale);
  }
  // read_ref compares these two texts letter by letter and fails on any other, so a new or renamed
  // lock must change in both places.
  w.form_map_if_any("equip_locks", r.equip_locks.map(), [&](EquipLock l) {
    w.text(l == EquipLock::NoEquip ? "NoEquip" : "NoUnequip");
  });
  if (r.dropped_by) {
    w.key("dropped_by");
    w.form(*r.dropped_by);
  }
  if (r.player_drop) {
    w.key("player_drop");
    w.boolean(true);
  }
  // An array of two: the cell, or null for none, and then the position as an array of three.
  // read_ref relies on that order and length.
  if (r.made_at) {
    w.key("made_at");
    w.open_array();
    w.opt_form(r.made_at->first);
    w.vec3(r.made_at->second);
    w.close_array();
  }
  if (r.made_rot) {
    w.key("made_rot");
    w.vec3(*r.made_rot);
  }
  if (r.shot) {
    w.key("shot");
    w.boolean(true);
  }
  w.close_object();
}

// None becomes null and a pair becomes an array of two, so the key can stand in the object either
// way.
void write_pair(Writer& w, const std::optional<std::pair<float, float>>& p) {
  if (!p) return w.null();
  w.open_array();
  w.f32(p->first);
  w.f32(p->second);
  w.close_array();
}

// ---- reading ------------------------------------------------------------------

// The text is read into an arena tree and walked once; every value taken
// from it is copied into the state, so nothing outlives the tree.
using Members = std::span<const JsonNodeMember>;
using Elements = std::span<const JsonNode>;

// Searches in order and returns the first member with the key, or null when there is none. A
// member whose value is JSON null is found and gives a valid pointer, so callers that take null
// for "none" must test for it themselves. The pointer leads into the tree and lives no longer than
// it.
const JsonNode* member(Members o, std::string_view k) {
  for (const JsonNodeMember& m : o)
    if (m.key == k) return &m.value;
  return nullptr;
}

Result<Members> as_object(const JsonNode& v, std::string_view what) {
  if (v.is_object()) return v.members();
  return fail("{}: not an object", what);
}

// With n left at 0 an array of any length passes. With n given the length must match, which is
// what lets callers index the elements without a further check.
Result<Elements> as_array(const JsonNode& v, std::string_view what, std::size_t n = 0) {
  if (!v.is_array() || (n != 0 && v.size() != n)) return fail("{}: not an array of {}", what, n);
  return v.elements();
}

Result<bool> as_bool(const JsonNode& v, std::string_view what) {
  if (v.is_bool()) return v.boolean();
  return fail("{}: not a boolean", what);
}

Result<std::string_view> as_view(const JsonNode& v, std::string_view what) {
  if (v.is_string()) return v.string();
  return fail("{}: not a string", what);
}

Result<std::string> as_text(const JsonNode& v, std::string_view what) {
  return std::string(ZIZ_TRY(as_view(v, what)));
}

// Refuses a number that does not fit instead of cutting it down. The unsigned branch checks the
// upper bound and the signed one the lower bound: for an 8-bit unsigned type 255 passes and 256
// fails, and a negative number fails because the type has no sign. A number the tree holds as a
// real fails too, since neither branch takes it.
template <class I>
Result<I> as_int(const JsonNode& v, std::string_view what) {
  if (v.is_uint() && v.uint() <= std::uint64_t(std::numeric_limits<I>::max()))
    return static_cast<I>(v.uint());
  if (v.is_sint() && std::is_signed_v<I> && v.sint() >= std::int64_t(std::numeric_limits<I>::min()))
    return static_cast<I>(v.sint());
  return fail("{}: not a {}-bit integer in range", what, sizeof(I) * 8);
}

// A number that is not finite was written as null.
Result<double> as_f64(const JsonNode& v, std::string_view what) {
  // Null counts as a number here, so each float field accepts it and becomes NaN, unless its
  // caller looks for null first. A whole number written without a fraction is accepted as well.
  switch (v.kind()) {
    case JsonKind::null: return std::numeric_limits<double>::quiet_NaN();
    case JsonKind::real: return v.real();
    case JsonKind::uint: return static_cast<double>(v.uint());
    case JsonKind::sint: return static_cast<double>(v.sint());
    default: return fail("{}: not a number", what);
  }
}

Result<float> as_f32(const JsonNode& v, std::string_view what) {
  // The text may hold a number beyond the float range; 1e300 becomes an infinity here, where a
  // plain cast would be undefined.
  return narrow_to_f32(ZIZ_TRY(as_f64(v, what)));
}

Result<FormId> as_form(const JsonNode& v, std::string_view what) {
  const std::string_view s = ZIZ_TRY(as_view(v, what));
  return context(snap::parse_hex_form_id(s), what);
}

// Null is a successful read of "no form", while a text that is no form id stays an error.
Result<std::optional<FormId>> as_opt_form(const JsonNode& v, std::string_view what) {
  if (v.is_null()) return std::optional<FormId>{};
  return std::optional<FormId>{ZIZ_TRY(as_form(v, what))};
}

Result<Vec3> as_vec3(const JsonNode& v, std::string_view what) {
  const Elements a = ZIZ_TRY(as_array(v, what, 3));
  Vec3 out{};
  for (std::size_t i = 0; i < 3; ++i) out[i] = ZIZ_TRY(as_f32(a[i], what));
  return out;
}

// Reads an object keyed by form ids into out, each value through the callback. A missing key is no
// error and leaves out as it was. The first bad id or value stops the walk, with the entries
// before it already in out, so after a failure the caller has to drop the whole result.
template <class V, class F>
Result<void> read_form_map(Members parent, std::string_view k, std::map<FormId, V>& out,
                           F&& value) {
  const JsonNode* v = member(parent, k);
  if (v == nullptr) return {};
  const Members o = ZIZ_TRY(as_object(*v, k));
  for (const JsonNodeMember& m : o) {
    FormId id = ZIZ_TRY(context(snap::parse_hex_form_id(m.key), k));
    V parsed = ZIZ_TRY(value(m.value));
    // If an id occurs twice, the later entry wins, unlike member(), which takes the first.
    out.insert_or_assign(id, std::move(parsed));
  }
  return {};
}

// Reads a member that must be there; optional ones go through member() instead, where absence
// keeps the default. The result type is taken from the reader, which is called with the node and
// the key. A reader with a third parameter, such as as_array, does not fit, since a function
// pointer drops default arguments.
template <class F>
auto field(Members o, std::string_view k, F read)
    -> decltype(read(std::declval<const JsonNode&>(), k)) {
  const JsonNode* m = member(o, k);
  if (m == nullptr) return fail("missing {}", k);
  return read(*m, k);
}

// Looks up only the names it knows and ignores the rest, which is why a stack's count may stand in
// the same object.
Result<ItemExtra> read_extra_members(Members o, std::string_view what) {
  ItemExtra e;
  if (auto v = member(o, "condition")) e.condition = ZIZ_TRY(as_f32(*v, what));
  if (auto v = member(o, "owner")) e.owner = ZIZ_TRY(as_form(*v, what));
  if (auto v = member(o, "equipped")) e.equipped = ZIZ_TRY(as_bool(*v, what));
  if (auto v = member(o, "mods")) e.mods = ZIZ_TRY(as_int<std::uint8_t>(*v, what));
  if (auto v = member(o, "live")) e.live = ZIZ_TRY(as_bool(*v, what));
  if (auto v = member(o, "magazine")) e.magazine = ZIZ_TRY(as_int<std::uint32_t>(*v, what));
  return e;
}

// Builds the stacks from either form write_inventory gives. A bare 5 becomes one plain stack of 5;
// {"count":3,"groups":[{"count":2},{"count":1,"condition":0.5}]} becomes two stacks, of 2 and 1.
// The total beside the groups is not read, so only the counts of the groups matter.
Result<Inventory> read_inventory(const JsonNode& v) {
  const Members o = ZIZ_TRY(as_object(v, "inventory"));
  Inventory inv;
  for (const JsonNodeMember& m : o) {
    FormId item = ZIZ_TRY(context(snap::parse_hex_form_id(m.key), "inventory"));
    ItemStacks stacks;
    if (m.value.is_object()) {
      const JsonNode* groups = member(m.value.members(), "groups");
      if (groups == nullptr) return fail("inventory: {} has no groups", m.key);
      const Elements list = ZIZ_TRY(as_array(*groups, "groups"));
      for (const JsonNode& sv : list) {
        const Members so = ZIZ_TRY(as_object(sv, "groups"));
        const JsonNode* c = member(so, "count");
        if (c == nullptr) return fail("inventory: a stack of {} has no count", m.key);
        ItemStack s;
        s.count = ZIZ_TRY(as_int<std::int32_t>(*c, "count"));
        s.extra = ZIZ_TRY(read_extra_members(so, "groups"));
        // Stacks keep the order of the list, and groups with equal extras are not merged here.
        stacks.push_back(s);
      }
    } else {
      stacks.push_back(ItemStack{ZIZ_TRY(as_int<std::int32_t>(m.value, "inventory")), {}});
    }
    inv.items.insert_or_assign(item, std::move(stacks));
  }
  // The equipped index is not saved: it follows from the stacks.
  for (const auto& [item, stacks] : inv.items) sync_equipped_index(inv, item);
  return inv;
}

// Starts from a default RefState and fills it member by member; the first failure ends the read
// and no partial reference is returned. What write_ref always writes is read through field(), the
// rest through member().
Result<RefState> read_ref(const JsonNode& v) {
  const Members o = ZIZ_TRY(as_object(v, "refs"));
  RefState r;
  r.base = ZIZ_TRY(field(o, "base", as_form));
  r.cell = ZIZ_TRY(field(o, "cell", as_opt_form));
  r.pos = ZIZ_TRY(field(o, "pos", as_vec3));
  r.rot = ZIZ_TRY(field(o, "rot", as_vec3));
  r.enabled = ZIZ_TRY(field(o, "enabled", as_bool));
  r.deleted = ZIZ_TRY(field(o, "deleted", as_bool));
  r.count = ZIZ_TRY(field(o, "count", as_int<std::int32_t>));
  if (auto m = member(o, "inventory")) r.inventory = ZIZ_TRY(read_inventory(*m));
  if (auto m = member(o, "lock")) {
    const Members l = ZIZ_TRY(as_object(*m, "lock"));
    RefLock lock;
    // Each part of a lock may be missing and then keeps its default, but the presence of the
    // object alone gives the reference a lock.
    if (auto f = member(l, "level")) lock.level = ZIZ_TRY(as_int<std::uint8_t>(*f, "lock"));
    if (auto f = member(l, "key")) lock.key = ZIZ_TRY(as_opt_form(*f, "lock"));
    if (auto f = member(l, "locked")) lock.locked = ZIZ_TRY(as_bool(*f, "lock"));
    r.lock = lock;
  }
  r.open = ZIZ_TRY(field(o, "open", as_bool));
  if (auto m = member(o, "extra")) {
    const Members e = ZIZ_TRY(as_object(*m, "extra"));
    r.extra = ZIZ_TRY(read_extra_members(e, "extra"));
  }
  if (auto m = member(o, "actor_values")) {
    const Members values = ZIZ_TRY(as_object(*m, "actor_values"));
    for (const JsonNodeMember& av : values)
      r.actor_values.insert_or_assign(std::string(av.key),
                                      ZIZ_TRY(as_f32(av.value, "actor_values")));
  }
  if (auto m = member(o, "last_restock")) r.last_restock = ZIZ_TRY(as_f32(*m, "last_restock"));
  if (auto m = member(o, "outfitted")) r.outfitted = ZIZ_TRY(as_bool(*m, "outfitted"));
  if (auto m = member(o, "scale")) r.scale = ZIZ_TRY(as_f32(*m, "scale"));
  auto equip_lock = [](const JsonNode& x) -> Result<EquipLock> {
    const std::string_view s = ZIZ_TRY(as_view(x, "equip_locks"));
    if (s == "NoEquip") return EquipLock::NoEquip;
    if (s == "NoUnequip") return EquipLock::NoUnequip;
    return fail("equip_locks: unknown lock {}", s);
  };
  // read_form_map fills a std::map, so the locks are gathered in one and handed to the reference
  // whole, the counterpart of the map() call in write_ref.
  std::map<FormId, EquipLock> locks;
  ZIZ_TRY(read_form_map(o, "equip_locks", locks, equip_lock));
  r.equip_locks = std::move(locks);
  if (auto m = member(o, "dropped_by")) r.dropped_by = ZIZ_TRY(as_form(*m, "dropped_by"));
  if (auto m = member(o, "player_drop")) r.player_drop = ZIZ_TRY(as_bool(*m, "player_drop"));
  if (auto m = member(o, "made_at")) {
    const Elements a = ZIZ_TRY(as_array(*m, "made_at", 2));
    r.made_at =
        MadeAt{ZIZ_TRY(as_opt_form(a[0], "made_at")), ZIZ_TRY(as_vec3(a[1], "made_at"))};
  }
  if (auto m = member(o, "made_rot")) r.made_rot = ZIZ_TRY(as_vec3(*m, "made_rot"));
  if (auto m = member(o, "shot")) r.shot = ZIZ_TRY(as_bool(*m, "shot"));
  return r;
}

// The two layers differ in meaning: an empty optional is a good read of null, and a failed Result
// is a value that is neither null nor an array of two numbers.
Result<std::optional<std::pair<float, float>>> read_pair(const JsonNode& v,
                                                         std::string_view what) {
  if (v.is_null()) return std::optional<std::pair<float, float>>{};
  const Elements a = ZIZ_TRY(as_array(v, what, 2));
  return std::optional<std::pair<float, float>>{
      std::pair{ZIZ_TRY(as_f32(a[0], what)), ZIZ_TRY(as_f32(a[1], what))}};
}

}  // namespace

// Writes the members in a fixed order, so equal states give equal text. Format, config,
// rng_word_pos and next_dynamic must stay, since read_sim_state fails without them. Refs, globals
// and detached_cells are written even when empty, though the reader would take their absence for
// an empty map.
std::string write_sim_state(const SimState& s) {
  Writer w;
  w.open_object();
  w.key("format");
  w.text(s.format);
  w.key("config");
  w.open_object();
  w.key("seed");
  w.uint(s.config.seed);
  w.key("player_level");
  w.uint(s.config.player_level);
  w.key("hardcore");
  w.boolean(s.config.hardcore);
  w.key("respawn_hours");
  s.config.respawn_hours ? w.f32(*s.config.respawn_hours) : w.null();
  w.close_object();
  w.key("rng_word_pos");
  // Text rather than a number: the position may need 128 bits, more than uint() can take.
  w.text(s.rng_word_pos);
  w.key("next_dynamic");
  // A plain integer, unlike the form ids in the maps; the reader takes it with as_int, so an "0x"
  // text would fail here.
  w.uint(s.next_dynamic);
  w.key("refs");
  w.form_map(s.refs, [&](const RefState& r) { write_ref(w, r); });
  w.key("globals");
  // 16777217 has no exact 32-bit float and goes out as an integer; 16777216 has one and goes out
  // as a float. The reader tells the two kinds apart by how the number is written, so a float must
  // not be written as a bare integer.
  w.form_map(s.globals, [&](double v) {
    if (auto whole = whole_global_value(v)) w.uint(*whole);
    else w.f32(narrow_to_f32(v));
  });
  if (s.clock_hour) {
    w.key("clock_hour");
    w.text(*s.clock_hour);
  }
  if (s.clock_days_passed) {
    w.key("clock_days_passed");
    w.text(*s.clock_days_passed);
  }
  w.key("detached_cells");
  w.form_map(s.detached_cells, [&](float v) { w.f32(v); });
  w.form_map_if_any("quest_objects", s.quest_objects, [&](bool b) { w.boolean(b); });
  // An array and not a map, so the order of the entries and repeated ones survive.
  w.form_map_if_any("leveled_added", s.leveled_added, [&](const std::vector<LeveledEntry>& l) {
    w.open_array();
    for (const LeveledEntry& e : l) {
      w.open_object();
      w.key("level");
      w.uint(e.level);
      w.key("item");
      w.form(e.item);
      w.key("count");
      w.uint(e.count);
      if (e.condition) {
        w.key("condition");
        w.f32(*e.condition);
      }
      w.close_object();
    }
    w.close_array();
  });
  w.form_map_if_any("zone_levels", s.zone_levels, [&](std::uint16_t v) { w.uint(v); });
  w.form_map_if_any("zone_respawns", s.zone_respawns, [&](bool b) { w.boolean(b); });
  w.form_map_if_any("ref_levels", s.ref_levels, [&](const RefLevel& l) {
    w.open_object();
    w.key("level");
    w.uint(l.level);
    if (l.all_levels) {
      w.key("all_levels");
      w.boolean(true);
    }
    w.close_object();
  });
  w.form_map_if_any("death_items", s.death_items, [&](FormId id) { w.form(id); });
  w.form_map_if_any("deleted_created", s.deleted_created, [&](FormId id) { w.form(id); });
  w.form_map_if_any("created_inventory_sources", s.created_inventory_sources,
                    [&](FormId id) { w.form(id); });
  if (s.power_armor_training) {
    w.key("power_armor_training");
    w.boolean(true);
  }
  w.form_map_if_any("carry_bonus", s.carry_bonus, [&](double v) { w.f64(v); });
  w.form_map_if_any("weight_rules", s.weight_rules, [&](const WeightRules& r) {
    w.open_object();
    w.key("light");
    write_pair(w, r.light);
    w.key("heavy_weapons");
    write_pair(w, r.heavy_weapons);
    w.key("weightless");
    w.uint(r.weightless);
    w.key("weightless_worn_armor");
    w.boolean(r.weightless_worn_armor);
    w.key("weightless_worn_power_armor");
    w.boolean(r.weightless_worn_power_armor);
    w.key("ammo_weight");
    // Three states: null for no rule, and true or false for a rule that is set.
    r.ammo_weight ? w.boolean(*r.ammo_weight) : w.null();
    w.close_object();
  });
  w.form_map_if_any("default_open", s.default_open, [&](bool b) { w.boolean(b); });
  w.close_object();
  // The text is a member of a local, which a plain return would copy; the move hands over the
  // buffer instead.
  return std::move(w.out);
}

// Fills a fresh state and returns it only when every step succeeds; the first failure ends the
// read with an error that names the member. Unknown members are ignored. Format and the word
// position are taken as they stand, any text at all: check_sim_state is what compares the one and
// parses the other.
Result<SimState> read_sim_state(std::string_view json_text) {
  const JsonTree tree = ZIZ_TRY(context(parse_json_tree(json_text), "sim state"));
  const Members o = ZIZ_TRY(as_object(tree.root(), "sim state"));
  SimState s;
  s.format = ZIZ_TRY(field(o, "format", as_text));
  const Members c = ZIZ_TRY(field(o, "config", as_object));
  if (auto m = member(c, "seed")) s.config.seed = ZIZ_TRY(as_int<std::uint64_t>(*m, "seed"));
  if (auto m = member(c, "player_level"))
    s.config.player_level = ZIZ_TRY(as_int<std::uint16_t>(*m, "player_level"));
  if (auto m = member(c, "hardcore")) s.config.hardcore = ZIZ_TRY(as_bool(*m, "hardcore"));
  // Null has to be caught here, because as_f32 would turn it into NaN and the setting would then
  // count as set.
  if (auto m = member(c, "respawn_hours"); m != nullptr && !m->is_null())
    s.config.respawn_hours = ZIZ_TRY(as_f32(*m, "respawn_hours"));
  s.rng_word_pos = ZIZ_TRY(field(o, "rng_word_pos", as_text));
  s.next_dynamic = ZIZ_TRY(field(o, "next_dynamic", as_int<std::uint32_t>));
  ZIZ_TRY(read_form_map(o, "refs", s.refs, read_ref));
  // read_form_map passes its callback the node alone, so these helpers bind the name used in error
  // messages. They hold it as a view, which is fine for the literals given below but would dangle
  // with a temporary string.
  auto f32_of = [](std::string_view what) {
    return [what](const JsonNode& v) { return as_f32(v, what); };
  };
  auto bool_of = [](std::string_view what) {
    return [what](const JsonNode& v) { return as_bool(v, what); };
  };
  auto form_of = [](std::string_view what) {
    return [what](const JsonNode& v) { return as_form(v, what); };
  };
  // A plain integer of 32 bits is a form id stored whole (a float is always
  // written with a fraction or an exponent); any other number is a float.
  auto global_of = [](const JsonNode& v) -> Result<double> {
    // This must come before the float read, which would round 16777217 to 16777216 and so change a
    // stored form id.
    if (v.is_uint() && v.uint() <= 0xFFFFFFFFu) return static_cast<double>(v.uint());
    return static_cast<double>(ZIZ_TRY(as_f32(v, "globals")));
  };
  ZIZ_TRY(read_form_map(o, "globals", s.globals, global_of));
  if (auto m = member(o, "clock_hour")) s.clock_hour = ZIZ_TRY(as_text(*m, "clock_hour"));
  if (auto m = member(o, "clock_days_passed"))
    s.clock_days_passed = ZIZ_TRY(as_text(*m, "clock_days_passed"));
  ZIZ_TRY(read_form_map(o, "detached_cells", s.detached_cells, f32_of("detached_cells")));
  ZIZ_TRY(read_form_map(o, "quest_objects", s.quest_objects, bool_of("quest_objects")));
  auto added = [](const JsonNode& v) -> Result<std::vector<LeveledEntry>> {
    std::vector<LeveledEntry> out;
    const Elements list = ZIZ_TRY(as_array(v, "leveled_added"));
    for (const JsonNode& ev : list) {
      const Members e = ZIZ_TRY(as_object(ev, "leveled_added"));
      // Members missing from an entry keep the defaults of LeveledEntry; only a member of the
      // wrong type or range is an error.
      LeveledEntry le;
      if (auto m = member(e, "level")) le.level = ZIZ_TRY(as_int<std::uint16_t>(*m, "level"));
      if (auto m = member(e, "item")) le.item = ZIZ_TRY(as_form(*m, "item"));
      if (auto m = member(e, "count")) le.count = ZIZ_TRY(as_int<std::uint16_t>(*m, "count"));
      if (auto m = member(e, "condition")) le.condition = ZIZ_TRY(as_f32(*m, "condition"));
      out.push_back(le);
    }
    return out;
  };
  ZIZ_TRY(read_form_map(o, "leveled_added", s.leveled_added, added));
  ZIZ_TRY(read_form_map(o, "zone_levels", s.zone_levels, [](const JsonNode& v) {
    return as_int<std::uint16_t>(v, "zone_levels");
  }));
  ZIZ_TRY(read_form_map(o, "zone_respawns", s.zone_respawns, bool_of("zone_respawns")));
  auto ref_level_of = [](const JsonNode& v) -> Result<RefLevel> {
    const Members l = ZIZ_TRY(as_object(v, "ref_levels"));
    RefLevel out;
    if (auto m = member(l, "level")) out.level = ZIZ_TRY(as_int<std::uint16_t>(*m, "ref_levels"));
    if (auto m = member(l, "all_levels")) out.all_levels = ZIZ_TRY(as_bool(*m, "ref_levels"));
    return out;
  };
  ZIZ_TRY(read_form_map(o, "ref_levels", s.ref_levels, ref_level_of));
  ZIZ_TRY(read_form_map(o, "death_items", s.death_items, form_of("death_items")));
  ZIZ_TRY(read_form_map(o, "deleted_created", s.deleted_created, form_of("deleted_created")));
  ZIZ_TRY(read_form_map(o, "created_inventory_sources", s.created_inventory_sources,
                        form_of("created_inventory_sources")));
  if (auto m = member(o, "power_armor_training"))
    s.power_armor_training = ZIZ_TRY(as_bool(*m, "power_armor_training"));
  // Read at the full 64 bits, as f64 wrote it; going through as_f32 would round the bonus.
  ZIZ_TRY(read_form_map(o, "carry_bonus", s.carry_bonus,
                        [](const JsonNode& v) { return as_f64(v, "carry_bonus"); }));
  auto rules_of = [](const JsonNode& v) -> Result<WeightRules> {
    const Members r = ZIZ_TRY(as_object(v, "weight_rules"));
    WeightRules out;
    // read_pair turns null into "none" itself, so no test for null is needed here, unlike for
    // ammo_weight below.
    if (auto m = member(r, "light")) out.light = ZIZ_TRY(read_pair(*m, "light"));
    if (auto m = member(r, "heavy_weapons"))
      out.heavy_weapons = ZIZ_TRY(read_pair(*m, "heavy_weapons"));
    if (auto m = member(r, "weightless"))
      out.weightless = ZIZ_TRY(as_int<std::uint8_t>(*m, "weightless"));
    if (auto m = member(r, "weightless_worn_armor"))
      out.weightless_worn_armor = ZIZ_TRY(as_bool(*m, "weightless_worn_armor"));
    if (auto m = member(r, "weightless_worn_power_armor"))
      out.weightless_worn_power_armor = ZIZ_TRY(as_bool(*m, "weightless_worn_power_armor"));
    // as_bool refuses null, so without this test a state saved with no ammo rule could not be read
    // back.
    if (auto m = member(r, "ammo_weight"); m != nullptr && !m->is_null())
      out.ammo_weight = ZIZ_TRY(as_bool(*m, "ammo_weight"));
    return out;
  };
  ZIZ_TRY(read_form_map(o, "weight_rules", s.weight_rules, rules_of));
  ZIZ_TRY(read_form_map(o, "default_open", s.default_open, bool_of("default_open")));
  return s;
}

}  // namespace ziz::sim
