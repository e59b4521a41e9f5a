#pragma once
// The first value of "game.snap": the simulation's static data. Base forms,
// the signature of every form, globals, game settings, encounter zones and
// the closing pair of text maps.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/snap/base_forms.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

// A game setting's value; the alternative's index is the stored variant index
// (0 float, 1 integer, 2 text, 3 bytes).
using Setting = std::variant<float, std::int32_t, std::string, std::vector<std::uint8_t>>;
inline constexpr std::uint64_t SETTING_COUNT = std::variant_size_v<Setting>;

// Float as it stands, integer converted; texts and bytes are not numeric.
std::optional<float> setting_number(const Setting& s);
// Float widened, integer exactly (every 32-bit integer is a double); texts
// and bytes are not numeric.
std::optional<double> setting_value(const Setting& s);

struct EncounterZone {
  std::optional<std::uint32_t> zone_form;
  std::uint8_t byte_a = 0;
  std::int8_t min_level = 0;  // a negative minimum counts as 0
  bool never_resets = false;
  bool match_pc_below_min = false;
  friend bool operator==(const EncounterZone&, const EncounterZone&) = default;

  int effective_min_level() const { return min_level < 0 ? 0 : min_level; }
};

// The base forms by id, in id order. Nearly every reference a save touches
// looks its base up: beside the map, whose records stay put as others are
// added, their ids are kept in one sorted array with a pointer to each
// record, so that a look-up halves a few kilobytes that stay in cache
// instead of walking a dozen nodes spread over the heap. A plugin's forms
// share the id's top byte and mostly lie close together, so where the ids of
// one top byte fill enough of their range, a window of pointers over that
// range answers in one read instead of a dozen halvings; the ids of a top
// byte spread too thinly for one are searched. The interface is the part of
// `std::map` the game needs.
class BaseTable {
 public:
  using Map = std::map<std::uint32_t, BaseRecord>;
  using key_type = std::uint32_t;
  using mapped_type = BaseRecord;
  using value_type = Map::value_type;
  using iterator = Map::iterator;
  using const_iterator = Map::const_iterator;
  using size_type = std::size_t;

  BaseTable() = default;
  explicit BaseTable(Map bases) : bases_(std::move(bases)) { index_all(); }
  BaseTable(const BaseTable& other) : bases_(other.bases_) { index_all(); }
  // Made whole aside, then moved in: a copy that runs out of memory leaves
  // this table as it was, not a map whose ids are missing from the search.
  BaseTable& operator=(const BaseTable& other) {
    if (this != &other) *this = BaseTable(other);
    return *this;
  }
  // A moved map keeps its nodes, so the pointers stay right.
  BaseTable(BaseTable&& other) noexcept
      : bases_(std::move(other.bases_)),
        ids_(std::move(other.ids_)),
        records_(std::move(other.records_)),
        windows_(other.windows_),
        direct_(std::move(other.direct_)) {
    other.clear();
  }
  BaseTable& operator=(BaseTable&& other) noexcept {
    if (this != &other) {
      bases_ = std::move(other.bases_);
      ids_ = std::move(other.ids_);
      records_ = std::move(other.records_);
      windows_ = other.windows_;
      direct_ = std::move(other.direct_);
      other.clear();
    }
    return *this;
  }
  ~BaseTable() = default;

  // The record of `id`, or none.
  const BaseRecord* record(std::uint32_t id) const noexcept {
    const Window& w = windows_[id >> 24];
    const std::uint32_t at = id - w.first;
    if (at < w.span) return direct_[w.start + at];
    return w.searched ? search(id) : nullptr;
  }
  BaseRecord* record(std::uint32_t id) noexcept {
    return const_cast<BaseRecord*>(std::as_const(*this).record(id));
  }

  iterator begin() noexcept { return bases_.begin(); }
  iterator end() noexcept { return bases_.end(); }
  const_iterator begin() const noexcept { return bases_.begin(); }
  const_iterator end() const noexcept { return bases_.end(); }
  size_type size() const noexcept { return bases_.size(); }
  bool empty() const noexcept { return bases_.empty(); }

  iterator find(std::uint32_t id) { return bases_.find(id); }
  const_iterator find(std::uint32_t id) const { return bases_.find(id); }
  bool contains(std::uint32_t id) const noexcept { return record(id) != nullptr; }
  size_type count(std::uint32_t id) const noexcept { return contains(id) ? 1 : 0; }
  BaseRecord& at(std::uint32_t id) {
    if (BaseRecord* r = record(id)) return *r;
    throw std::out_of_range("BaseTable::at: no such base");
  }
  const BaseRecord& at(std::uint32_t id) const {
    if (const BaseRecord* r = record(id)) return *r;
    throw std::out_of_range("BaseTable::at: no such base");
  }
  BaseRecord& operator[](std::uint32_t id) { return try_emplace(id).first->second; }

  template <class... A>
  std::pair<iterator, bool> try_emplace(std::uint32_t id, A&&... args) {
    make_room();
    auto [it, inserted] = bases_.try_emplace(id, std::forward<A>(args)...);
    if (inserted) index_one(id, &it->second);
    return {it, inserted};
  }
  template <class... A>
  std::pair<iterator, bool> emplace(std::uint32_t id, A&&... args) {
    return try_emplace(id, std::forward<A>(args)...);
  }
  template <class M>
  std::pair<iterator, bool> insert_or_assign(std::uint32_t id, M&& record) {
    auto [it, inserted] = try_emplace(id, std::forward<M>(record));
    if (!inserted) it->second = std::forward<M>(record);
    return {it, inserted};
  }

  friend bool operator==(const BaseTable& a, const BaseTable& b) { return a.bases_ == b.bases_; }

 private:
  // The ids of one top byte: those in [first, first + span) are answered by
  // `direct_[start + (id - first)]`, which holds every record of that range
  // and none for the ids between them; an id outside is searched when
  // `searched`, else it has no record (no id of that top byte lies outside).
  struct Window {
    std::uint32_t first = 0;
    std::uint32_t span = 0;
    std::uint32_t start = 0;
    bool searched = false;
  };
  using Windows = std::array<Window, 256>;

  // Halved without a branch on the comparison, which would mispredict at
  // every other step.
  const BaseRecord* search(std::uint32_t id) const noexcept {
    if (ids_.empty()) return nullptr;
    const std::uint32_t* first = ids_.data();
    for (std::size_t n = ids_.size(); n > 1; n -= n / 2) first = first[n / 2] <= id ? first + n / 2 : first;
    return *first == id ? records_[static_cast<std::size_t>(first - ids_.data())] : nullptr;
  }
  void clear() noexcept {
    bases_.clear();
    ids_.clear();
    records_.clear();
    windows_ = Windows{};
    direct_.clear();
  }
  void index_all() {
    ids_.clear();
    records_.clear();
    windows_ = Windows{};
    direct_.clear();
    ids_.reserve(bases_.size());
    records_.reserve(bases_.size());
    for (auto& [id, r] : bases_) {
      ids_.push_back(id);
      records_.push_back(&r);
    }
    index_windows();
  }
  // Both arrays grown before the map takes a record, so that adding its id
  // and pointer cannot fail: a failure after the map took it would leave a
  // record the search never finds, or an id with no pointer beside it. The
  // windows are made afresh at each growth, for the ids added since.
  void make_room() {
    if (ids_.size() < ids_.capacity() && records_.size() < records_.capacity()) return;
    const std::size_t n = std::max<std::size_t>(16, 2 * ids_.size());
    ids_.reserve(n);
    records_.reserve(n);
    index_windows();
  }
  // Bases mostly come in id order: each then goes on the end. An id outside
  // its top byte's window leaves that top byte to the search until the
  // windows are made again.
  void index_one(std::uint32_t id, BaseRecord* r) {
    const auto at = static_cast<std::size_t>(std::lower_bound(ids_.begin(), ids_.end(), id) - ids_.begin());
    ids_.insert(ids_.begin() + static_cast<std::ptrdiff_t>(at), id);
    records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(at), r);
    Window& w = windows_[id >> 24];
    if (const std::uint32_t d = id - w.first; d < w.span) {
      direct_[w.start + d] = r;
    } else {
      w = Window{.searched = true};
    }
  }
  // Made aside and put in whole: one that runs out of memory leaves the
  // windows as they were, which still answer right.
  void index_windows();

  Map bases_;
  std::vector<std::uint32_t> ids_;
  std::vector<BaseRecord*> records_;
  Windows windows_{};
  std::vector<BaseRecord*> direct_;
};

struct SimData {
  BaseTable bases;
  HashMap<std::uint32_t, Signature> form_types;
  // Keys are stored lower-case; lookups fold the asked name, not the keys.
  HashMap<std::string, std::uint32_t> global_ids;
  HashMap<std::uint32_t, float> global_values;
  HashMap<std::string, Setting> settings;
  HashMap<std::string, std::string> setting_names;  // name as the plugin writes it
  HashMap<std::uint32_t, EncounterZone> encounter_zones;
  TextMapPair text_maps;
  friend bool operator==(const SimData&, const SimData&) = default;

  // By editor id or setting name in any ASCII case.
  const std::uint32_t* global_id(std::string_view editor_id) const;
  const Setting* setting(std::string_view name) const;
};

Result<Setting> read_setting(SnapReader& r);
Result<EncounterZone> read_encounter_zone(SnapReader& r);
Result<SimData> read_snap_part1(SnapReader& r);

}  // namespace ziz::snap
