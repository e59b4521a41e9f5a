#pragma once
// Placed-reference change forms: the position block, the decoded type-0
// bodies, the placements of references and actors, the map markers found
// and the placed grenades.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ziz/save/fos/extra_data.hpp"
#include "ziz/save/fos/save.hpp"

namespace ziz::save {

struct RefPlace {
  std::uint32_t cell = 0;  // cell or worldspace
  std::array<float, 3> position{};
  std::array<float, 3> rotation{};
  friend bool operator==(const RefPlace&, const RefPlace&) = default;
};

struct MoveBlock {
  std::optional<RefPlace> place;
  bool cell_changed = false;
  friend bool operator==(const MoveBlock&, const MoveBlock&) = default;
};

// Reads the position block when `change_flags` has 0x02, 0x04 or 0x08.
Result<MoveBlock> read_move_block(const FosSave& save, std::uint32_t change_flags, FosReader& r);

struct RefLock {
  std::uint8_t first_byte = 0;
  std::uint8_t second_byte = 0;
  std::optional<std::uint32_t> key;
  std::uint32_t first_word = 0;
  std::uint32_t second_word = 0;
  friend bool operator==(const RefLock&, const RefLock&) = default;
};

struct RefChange {
  std::uint32_t form_id = 0;
  std::uint32_t change_flags = 0;
  std::optional<std::uint32_t> form_flags;
  std::optional<float> scale;
  std::optional<ScriptExtra> script;
  ExtraRef owner;
  std::optional<RefLock> lock;
  std::optional<std::pair<std::uint8_t, std::uint8_t>> terminal;
  std::optional<float> destructible_health;
  std::optional<std::uint32_t> destructible_stage;
  std::optional<std::string> anim_group;
  std::optional<bool> door_open;
  std::optional<std::vector<InventoryEntry>> inventory;
  friend bool operator==(const RefChange&, const RefChange&) = default;
};

// Type-0 bodies of plugin references, one at a time, in file order, each
// gone once `visit` returns; bodies that cannot be read are left out. A
// pass that takes them in turn holds no list of them all.
void for_each_ref_change(const FosSave& save, const std::function<void(RefChange&)>& visit);

namespace detail {

// Decodes a type-0 body into `out`, every field of it set afresh, and
// tells whether anything in it is kept. Its inventory is read into `room`,
// which it then holds, so that one vector's room serves form after form;
// its reference list's entries into `values`, kept across forms likewise.
Result<bool> decode_ref_change(const FosSave& save, const ChangeForm& cf, RefChange& out,
                               std::vector<InventoryEntry>& room, ExtraValues& values);
// The same for a body as nearly every one is, read where it lies: every
// field whole, a reference list of fixed-size entries, inventory items
// without extra lists that fit in `room`'s capacity. Nothing for any other
// body, which `decode_ref_change` then reads afresh and which may fail;
// `room` is then in `out.inventory` if it was handed over.
std::optional<bool> decode_ref_change_in_place(const FosSave& save, const ChangeForm& cf, RefChange& out,
                                               std::vector<InventoryEntry>& room, ExtraValues& values);

}  // namespace detail

struct RefPlacement {
  std::uint32_t form_id = 0;
  std::uint8_t change_type = 0;
  std::optional<std::uint32_t> form_flags;
  std::optional<RefPlace> place;
  bool cell_changed = false;
};

namespace detail {

inline bool is_placement(const ChangeForm& cf) {
  return cf.change_type <= 2 && cf.form_id != PLAYER_REF && cf.form_id < CREATED_FORM_BASE &&
         (cf.change_flags & 0x0F) != 0;
}

// The placement of `cf` read into `entry`, every field set afresh, or the
// failure item in its place.
void read_placement_into(const FosSave& save, const ChangeForm& cf, Result<RefPlacement>& entry);

}  // namespace detail

// How many placements ahead of its visit each form id is told: with their
// fields read in line, placements go by fast, and the live states' slot
// and placed record found for one need this many placements' time to come in.
inline constexpr std::size_t REF_PLACEMENT_AHEAD = 8;

// Placements of references and actors (types 0 to 2), one at a time, in
// file order; a failure item is "reference {:08X}: {}". Each placement's
// saved form id is told to `ahead` once, in the same order,
// REF_PLACEMENT_AHEAD placements before it is visited (the first ones all
// at the start), so that what will be looked up for it can be brought in
// meanwhile: one placement's work is too short to hide a cache miss. Both
// are called in line, for every placement, rather than through a function
// object's indirect call.
template <class Ahead, class Visit>
void for_each_ref_placement(const FosSave& save, Ahead&& ahead, Visit&& visit) {
  const std::vector<ChangeForm>& forms = save.change_forms;
  const auto placement_from = [&](std::size_t i) {
    while (i < forms.size() && !detail::is_placement(forms[i])) ++i;
    return i;
  };
  // Each placement is read where the visitor is handed it, rather than into
  // a position block, then a placement, then a result, each moved on.
  Result<RefPlacement> entry;
  std::size_t next = placement_from(0);
  std::size_t told = next;
  for (std::size_t n = 0; n < REF_PLACEMENT_AHEAD && told < forms.size(); ++n) {
    ahead(forms[told].form_id);
    told = placement_from(told + 1);
  }
  while (next < forms.size()) {
    const ChangeForm& cf = forms[next];
    next = placement_from(next + 1);
    if (told < forms.size()) {
      ahead(forms[told].form_id);
      told = placement_from(told + 1);
    }
    detail::read_placement_into(save, cf, entry);
    visit(std::as_const(entry));
  }
}

struct MapMarkerChange {
  std::uint32_t form_id = 0;
  std::uint8_t marker_flags = 0;
};

// Map markers from the extra data of placed references: an item per list
// with a marker flag byte, an error item per list that does not read; a
// list without a flag byte gives nothing.
std::vector<Result<MapMarkerChange>> collect_map_markers(const FosSave& save);

struct PgreChange {
  std::uint32_t form_id = 0;
  MoveBlock move;
  std::optional<std::uint32_t> form_flags;
  std::uint8_t change_type = 4;
};

std::vector<Result<PgreChange>> read_pgre_changes(const FosSave& save);

}  // namespace ziz::save
