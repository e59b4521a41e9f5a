#pragma once
// The menu tile tree: tiles in generation-checked slots, their traits with
// optional operator programs, and the bookkeeping that lets the update
// recompute only what a change touched.

#include <cstdint>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/ui/xml_node.hpp"

namespace ziz::ui {

// ---- handles ---------------------------------------------------------------

struct TileId {
  std::uint32_t tree = 0;
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;
  bool operator==(const TileId&) const = default;
  auto operator<=>(const TileId&) const = default;
};

// (slot, trait index): how the update addresses a trait.
using SlotTrait = std::pair<std::uint32_t, std::uint32_t>;

struct TileIdHash {
  std::size_t operator()(const TileId& id) const {
    std::uint64_t h = (std::uint64_t{id.tree} << 32) ^ id.slot;
    h = (h ^ (std::uint64_t{id.generation} * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
};
struct SlotTraitHash {
  std::size_t operator()(const SlotTrait& k) const {
    std::uint64_t h = ((std::uint64_t{k.first} << 32) | k.second) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};
// Name hashes come from menu files and scripts, so they are keyed too.
using U64Hash = KeyedHash<std::uint64_t>;

// ---- values ----------------------------------------------------------------

// An entity reference left unresolved, lower-cased, without '&' and ';'.
struct Entity {
  std::string name;
  bool operator==(const Entity&) const = default;
};

// Number, Text or Entity, in that index order.
using TraitValue = std::variant<double, std::string, Entity>;

// The store comparison: same kind; numbers == or both NaN; bytes otherwise.
bool same_value(const TraitValue& a, const TraitValue& b);

// ---- programs --------------------------------------------------------------

enum class TraitOp : std::uint8_t {
  Copy, Add, Sub, Mul, Div, Mod, Min, Max, Floor, Ceil, Round, Trunc, Abs, Neg,
  Sin, Cos, Log, Pow, Bt, Land, Shl, Shr, Rand, Eq, Neq, Lt, Lte, Gt, Gte, And,
  Or, Not, OnlyIf, OnlyIfNot, Ref,
};
inline constexpr std::uint8_t NOT_AN_OPERATOR = 255;

struct TraitSource {
  enum class Kind : std::uint8_t {
    Me, Parent, Grandparent, ParentNamed, Child, Sibling, Screen, Globals, Io, Strings, Name,
  };
  Kind kind = Kind::Me;
  // ParentNamed: the name; Child, Sibling: the name or empty when absent;
  // Name: the whole trimmed text.
  std::string arg;
  bool operator==(const TraitSource&) const = default;
};

struct TraitStep;

struct SourceOperand {
  TraitSource source;
  std::string trait;  // empty when the element had no trait attribute
};

struct NestedOperand {
  std::vector<TraitStep> steps;
};

// None (the number 0), Literal, Source or Nested, in that index order.
using StepOperand = std::variant<std::monostate, TraitValue, SourceOperand, NestedOperand>;

struct TraitStep {
  StepOperand operand;
  TraitOp op = TraitOp::Copy;
};

struct TraitRead {
  TileId tile;
  std::uint32_t trait = 0;
  bool operator==(const TraitRead&) const = default;
};

// A structural fact an evaluation relied on; unused fields stay 0.
struct Watch {
  enum class Kind : std::uint8_t { ChildrenOf, ChildCountOf, TraitMissing, RootName, MenuName };
  Kind kind = Kind::ChildrenOf;
  TileId tile;                // ChildrenOf, ChildCountOf, TraitMissing; the menu of MenuName
  std::uint64_t stamp = 0;    // children stamp (ChildrenOf) or trait-set version (TraitMissing)
  std::uint64_t hash = 0;     // RootName, MenuName
  std::uint64_t version = 0;  // RootName, MenuName
  bool operator==(const Watch&) const = default;
};

// ---- records ---------------------------------------------------------------

struct Trait {
  std::string name;
  TraitValue value = 0.0;
  std::vector<TraitRead> reads;
  std::vector<Watch> watches;
  std::optional<std::vector<TraitStep>> program;
  std::uint64_t changed_at = 0;
  std::uint64_t written_at = 0;
  std::uint64_t names_version_seen = 0;
  std::uint64_t menus_version_seen = 0;
  bool from_eval = false;
};

struct TileTemplate {
  std::string name;
  std::vector<XmlNode> elements;
};

struct Tile {
  std::string tag;   // ASCII-lower-cased element name
  std::string name;  // as written
  std::vector<TileId> children;
  std::vector<Trait> traits;
  std::vector<std::uint64_t> trait_hashes;
  std::vector<std::uint32_t> trait_table;  // 0 empty, else 1 + trait index
  std::vector<std::uint32_t> program_traits;
  std::vector<TileTemplate> templates;
  // The templates by a key of their name and content, so that a template
  // given again is told from those kept without reading them all.
  HashMap<std::uint64_t, std::vector<std::uint32_t>> template_keys;
  // The first template of each name, by the name's name_hash.
  HashMap<std::uint64_t, std::vector<std::uint32_t>> template_names;
  std::optional<TileId> parent;
  std::uint64_t children_stamp = 0;
  std::uint64_t trait_set_version = 0;
  std::uint64_t names_version = 0;
  TileId menu;
  bool has_childcount = false;
  bool tracks_names = false;
  bool loaded = false;
};

struct WatchKey {
  bool is_name = false;  // NameKey when set, TileKey otherwise
  TileId menu;
  std::uint64_t hash = 0;
  bool operator==(const WatchKey&) const = default;
};
struct WatchKeyHash : Keyed {
  std::size_t operator()(const WatchKey& k) const noexcept {
    return k.is_name ? static_cast<std::size_t>(sip13_word(key(), k.hash)) : TileIdHash{}(k.menu);
  }
};

using TraitRef = std::pair<TileId, std::uint32_t>;
using PathCache = HashMap<std::string, std::optional<TraitRef>>;
using NameIndex = HashMap<std::string, TileId>;

struct WrittenKey {
  TileId tile;
  std::string name;  // exactly as passed
  bool operator==(const WrittenKey&) const = default;
};
struct WrittenKeyHash : Keyed {
  std::size_t operator()(const WrittenKey& k) const noexcept {
    return TileIdHash{}(k.tile) ^ static_cast<std::size_t>(sip13(key(), k.name));
  }
};

inline constexpr std::size_t PATH_CACHE_LIMIT = 4096;

// Lower-cased host value names, each with whether the host knew it.
using HostReads = std::map<std::string, bool>;

struct Ui {
  Ui();  // the three base tiles "screen()", "strings()" and "globals()"

  std::uint32_t tree_id = 0;
  std::vector<Tile> tiles;
  std::vector<std::uint32_t> generations;
  std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> free_slots;
  std::vector<TileId> roots;
  std::optional<TileId> screen_tile, strings_tile, globals_tile;
  std::vector<std::string> messages;
  // What the game is doing to the tree; the messages of a template copy
  // carry it, so a broken template tells which caller made it.
  std::string operation_label;
  HostReads host_reads;  // the host values the built menus asked for
  std::vector<SlotTrait> dirty_queue;
  PathCache path_cache, path_cache_from_first;
  std::unordered_map<SlotTrait, std::vector<SlotTrait>, SlotTraitHash> dependants;
  std::unordered_map<WatchKey, std::set<SlotTrait>, WatchKeyHash> watchers;
  std::unordered_map<SlotTrait, std::vector<WatchKey>, SlotTraitHash> registrations;
  std::set<TileId> structure_changed_menus;
  std::set<std::uint64_t> menu_name_changes;
  std::unordered_map<std::uint64_t, std::uint64_t, U64Hash> menu_name_versions;
  std::unordered_map<TileId, std::unordered_map<std::uint64_t, std::uint64_t, U64Hash>, TileIdHash>
      name_versions;
  // Built lazily by lookups that otherwise only read the tree.
  mutable std::unordered_map<TileId, std::optional<NameIndex>, TileIdHash> menu_name_index;
  std::unordered_map<WrittenKey, TraitValue, WrittenKeyHash> written_values;
  std::uint64_t menu_list_version = 0;
  std::uint64_t tick = 0;
  bool dirty = false;
};

// ---- host ------------------------------------------------------------------

// What the game lends the tree for one operation: menu files and named values.
class UiHost {
 public:
  virtual ~UiHost() = default;
  // Paths below the folder, sorted.
  virtual std::vector<std::string> list_menu_files(std::string_view folder) = 0;
  virtual std::optional<std::vector<std::uint8_t>> read_menu_file(std::string_view path) = 0;
  virtual bool has_menu_file(std::string_view path) = 0;
  virtual std::optional<std::vector<std::uint8_t>> menu_file_entry(std::string_view path) = 0;
  // The exact name, else some name equal ignoring ASCII case.
  virtual std::optional<std::string> host_value_exact(std::string_view name) = 0;
  // Whether the lower-cased name is in the host's set of names.
  virtual bool host_value_nocase(std::string_view name) = 0;
};

// ---- tree operations of this file -----------------------------------------

// Two names match when equal after mapping A-Z to a-z.
bool names_match(std::string_view a, std::string_view b);

// 64-bit FNV-1a over the ASCII-lower-cased bytes.
std::uint64_t name_hash(std::string_view text);

// The live tile, or the shared empty tile for any other id.
const Tile& tile_or_empty(const Ui& ui, TileId id);
bool tile_is_loaded(const Ui& ui, TileId id);

// Expects `parent`, when given, to be a loaded tile.
TileId add_tile(Ui& ui, std::string_view tag, std::string_view name, std::optional<TileId> parent);

std::optional<std::uint32_t> find_trait(const Tile& tile, std::string_view name);
void rebuild_trait_table(Tile& tile);
// Keeps the trait index after the tile's last trait was appended.
void index_added_trait(Tile& tile);

void note_structure_change(Ui& ui, TileId id);
void note_names_changed(Ui& ui, TileId menu, const std::vector<std::uint64_t>& hashes);
const NameIndex& build_menu_name_index(const Ui& ui, TileId menu);

// The host's value of a name. With a record, the lower-cased name is noted
// with whether the host knew it: always with `record_always`, else only
// when it was found.
std::optional<std::string> host_value(UiHost& host, std::string_view name, bool record_always = false,
                                      HostReads* reads = nullptr);
// None for a built-in entity; a read is noted only when found.
std::optional<std::string> host_value_unless_builtin(UiHost& host, std::string_view name,
                                                     HostReads* reads = nullptr);

}  // namespace ziz::ui
