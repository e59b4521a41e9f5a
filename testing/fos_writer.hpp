#pragma once
// Builds .fos saves from records: the header, screenshot, plugin list,
// form-id array, global data and change forms, and the bodies of change
// forms and global data in the save's wire form.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/bytes.hpp"
#include "ziz/save/fos/references.hpp"
#include "ziz/save/fos/save.hpp"

namespace ziz::testing {

// A RefId's three bytes in file order; the 22-bit value is big-endian.
struct FosRef {
  std::array<std::uint8_t, 3> b{};

  static FosRef make(std::uint8_t kind, std::uint32_t value) {
    return {{static_cast<std::uint8_t>(kind << 6 | ((value >> 16) & 0x3F)),
             static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}};
  }
  static FosRef null() { return make(0, 0); }
  // Entry `index` (from 1) of the form-id array.
  static FosRef index(std::uint32_t index) { return make(0, index); }
  // A form id of 22 bits; larger ids travel through the form-id array.
  static FosRef form(std::uint32_t id) { return make(1, id); }
  static FosRef created(std::uint32_t value) { return make(2, value); }
  // Kind 3, which never resolves.
  static FosRef bad() { return make(3, 0); }
};

// A change-form body or global data entry: every number little-endian,
// separators written where the caller says.
class FosBody {
 public:
  FosBody& u8(std::uint8_t v) { w_.u8(v); return *this; }
  FosBody& u16(std::uint16_t v) { w_.u16(v); return *this; }
  FosBody& u32(std::uint32_t v) { w_.u32(v); return *this; }
  FosBody& i32(std::int32_t v) { w_.i32(v); return *this; }
  FosBody& f32(float v) { w_.f32(v); return *this; }
  FosBody& f64(double v) { w_.f64(v); return *this; }
  FosBody& sep() { w_.u8('|'); return *this; }
  FosBody& ref(FosRef r) { w_.u8(r.b[0]).u8(r.b[1]).u8(r.b[2]); return *this; }
  FosBody& fill(std::size_t n, std::uint8_t v = 0) { w_.fill(n, v); return *this; }
  FosBody& bytes(const Bytes& b) { w_.bytes(b); return *this; }
  FosBody& body(const FosBody& b) { return bytes(b.data()); }
  // The smallest width that holds `v` (below 2^30).
  FosBody& vsval(std::uint32_t v);
  // A vsval in the width given (0, 1 or 2).
  FosBody& vsval_width(std::uint32_t v, int width);
  // u16 length, '|', the bytes, and a '|' when `trailing` and not empty.
  FosBody& string(std::string_view s, bool trailing = true);

  // Fields each followed by '|'.
  FosBody& u8s(std::uint8_t v) { return u8(v).sep(); }
  FosBody& u16s(std::uint16_t v) { return u16(v).sep(); }
  FosBody& u32s(std::uint32_t v) { return u32(v).sep(); }
  FosBody& f32s(float v) { return f32(v).sep(); }
  FosBody& refs(FosRef r) { return ref(r).sep(); }
  FosBody& vsvals(std::uint32_t v) { return vsval(v).sep(); }

  // An extra-data entry header: the code and its separator.
  FosBody& extra(std::uint8_t code) { return u8s(code); }
  // A counted extra-data list (vsval count, '|', then the entries).
  FosBody& extra_list(const std::vector<FosBody>& entries);

  std::size_t size() const { return w_.size(); }
  const Bytes& data() const { return w_.data(); }
  Bytes take() const { return w_.data(); }

 private:
  ByteWriter w_;
};

// One extra-data entry: the code, its separator and the body.
inline FosBody extra_entry(std::uint8_t code, const FosBody& body = {}) { return FosBody().extra(code).body(body); }

// A script variable of a script extra or a quest body.
struct FosScriptVar {
  std::uint32_t index = 0;
  bool is_ref = false;
  double number = 0;
  FosRef ref;
};

// The script extra (code 0x0D) body after its code and separator.
FosBody fos_script_extra(FosRef script, const std::vector<FosScriptVar>& vars,
                         std::uint32_t trailing_refs = 0, std::uint8_t init_flag = 0);

// One variable in its wire form: word, '|', the value, '|'.
void fos_script_var(FosBody& out, const FosScriptVar& var);

struct FosInventoryItem {
  FosRef item;
  std::int32_t count = 1;
  std::vector<std::vector<FosBody>> lists;  // each list's extra-data entries
};

// An inventory block: vsval item count, '|', the items.
FosBody fos_inventory(const std::vector<FosInventoryItem>& items);

// The move block for change flags with 0x02, 0x04 or 0x08.
FosBody fos_move_block(std::uint32_t flags, FosRef cell, std::array<float, 6> pos_rot,
                       const Bytes& moved_bytes = {});

// An actor-value entry: index and value.
struct FosAv {
  std::uint8_t index = 0;
  float value = 0;
};

// vsval count, '|', then each (index, '|', f32, '|').
FosBody fos_av_list(const std::vector<FosAv>& entries);

// The marker that follows an actor's base actor-value overrides.
Bytes fos_av_marker();

// The fixed fields of an actor body's tail and the package RefId.
FosBody fos_actor_tail(FosRef package);

// An actor's package state. The tag's own part is written when
// `package_data` is set (the reader reads it only when a package is there).
struct FosPackageState {
  std::uint8_t tag = 0;
  bool package_data = true;
  std::uint32_t list_count = 0;  // the counted list of tags 12 and 13
  std::optional<std::vector<FosAv>> damage;
  std::optional<std::vector<FosAv>> active;
};

FosBody fos_package_state(const FosPackageState& state);

// The body of extra code 0x5F: (limb, gone) pairs, each with `refs` references.
FosBody fos_limbs_extra(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& limbs, std::uint32_t refs = 0);

// The 32-byte header of an actor created in the save.
FosBody fos_created_actor_header(FosRef base, std::array<float, 6> pos_rot, std::uint8_t byte, FosRef cell);

// The place of the player reference: cell, six f32, '|'.
FosBody fos_player_place(FosRef cell, std::array<float, 6> pos_rot);

// The player's 232 actor-value floats, 0 except those given by index.
FosBody fos_actor_values(const std::vector<std::pair<std::uint32_t, float>>& values);

struct FosAppearance {
  float fill = 0;  // every FaceGen float
  FosRef feature_form_1;
  FosRef feature_form_2;
  float feature_scalar = 0;
  std::uint32_t feature_color = 0;
  std::vector<FosRef> feature_forms;
};

FosBody fos_appearance(const FosAppearance& a);

// (RefId, '|', rank, '|') entries after their vsval count.
FosBody fos_ranked_list(const std::vector<std::pair<FosRef, std::uint8_t>>& entries);

struct FosActiveEffect {
  FosRef source;
  std::uint8_t effect_index = 0;
  float elapsed = 0;
  float magnitude = 0;
  float duration = 0;
  FosRef ref_1;
  FosRef ref_3;
  std::uint32_t block_size = 46;
};

// The counted list of active effects.
FosBody fos_active_effects(const std::vector<FosActiveEffect>& effects);

// The 77 fields that open the player reference's tail, with the flag word
// (field 70) and the magazine (field 76).
FosBody fos_magazine_fields(std::uint32_t flag, std::uint32_t magazine);

// AD DE AD DE '|'.
Bytes fos_deaddead();

// The block after the last DEADDEAD marker that holds the power-armor flag
// and, after its eleven reference slots, the note list.
FosBody fos_notes_block(std::uint8_t power_armor_flag, const std::vector<FosRef>& notes);

// The perk list: three byte fields, the counted list, and its closing of
// four byte fields and the 25-byte empty marker.
FosBody fos_perk_block(const std::vector<std::pair<FosRef, std::uint8_t>>& perks);

// The end of the tail: three words, the teammate perks and the closing
// 54 bytes. The active effects must end right before it.
FosBody fos_teammate_perk_block(const std::vector<std::pair<FosRef, std::uint8_t>>& perks);

// A whole player-reference tail that every scanner finds its value in.
struct FosPlayerTail {
  std::uint32_t magazine_flag = 0;
  std::uint32_t magazine = 0;
  std::vector<FosAv> base_av_overrides;
  std::uint8_t power_armor_flag = 0;
  std::vector<FosRef> notes;
  std::vector<std::pair<FosRef, std::uint8_t>> perks;
  std::vector<FosActiveEffect> active_effects;
  std::vector<std::pair<FosRef, std::uint8_t>> teammate_perks;
};

FosBody fos_player_tail(const FosPlayerTail& tail);

struct FosChangeFormEntry {
  FosRef ref;
  std::uint32_t change_flags = 0;
  std::uint8_t change_type = 0;
  Bytes data;
  std::uint8_t version = 0;
  int length_width = -1;  // 0 u8, 1 u16, 2 u32; -1 the smallest that fits
};

struct FosGlobalEntry {
  std::uint32_t data_type = 0;
  Bytes data;
};

// Offsets of the last `build`, for tests that damage a save in place.
struct FosOffsets {
  std::size_t header = 0;
  std::size_t screenshot = 0;
  std::size_t plugin_block = 0;  // the u32 block size
  std::size_t location_table = 0;
  std::size_t form_ids = 0;
  std::size_t globals_1 = 0;
  std::size_t change_forms = 0;
  std::size_t globals_2 = 0;
};

struct FosWriter {
  std::string player_name = "Courier";
  std::string header_text = "";
  std::string location = "Goodsprings";
  std::string play_time = "1.02.03";
  std::uint32_t header_number = 0;
  std::uint32_t level = 1;
  std::uint32_t screenshot_width = 0;
  std::uint32_t screenshot_height = 0;
  Bytes screenshot;  // filled with zeroes to width × height × 3 when short
  std::vector<std::string> plugins = {"FalloutNV.esm"};
  std::vector<std::uint32_t> form_ids;
  std::vector<std::uint32_t> trailing_ids;
  std::vector<FosGlobalEntry> globals_1;
  std::vector<FosGlobalEntry> globals_2;
  std::vector<FosChangeFormEntry> change_forms;

  FosWriter& change_form(std::uint8_t type, FosRef ref, std::uint32_t flags, Bytes data) {
    change_forms.push_back({ref, flags, type, std::move(data)});
    return *this;
  }
  FosWriter& change_form(std::uint8_t type, std::uint32_t form_id, std::uint32_t flags, Bytes data) {
    return change_form(type, FosRef::form(form_id), flags, std::move(data));
  }
  FosWriter& global(std::uint32_t type, Bytes data) {
    globals_1.push_back({type, std::move(data)});
    return *this;
  }

  Bytes build();
  // Builds the save and reads it back. A fixture the reader refuses is
  // broken: that throws, with the reader's message.
  save::FosSave read_back();
  FosOffsets offsets;
};

// Reads a save from a copy of `file` that the save holds, so that its views
// outlive the bytes they were read from.
Result<save::FosSave> read_fos_copy(save::ByteSpan file);
// What the program's passes over a save's references visit, as lists.
std::vector<save::RefChange> ref_changes(const save::FosSave& save);
std::vector<Result<save::RefPlacement>> ref_placements(const save::FosSave& save);

// Per item of a reader's results "<ok>" or its error text, so that a whole
// list of results compares at once.
template <class Expected>
std::vector<std::string> errors_of(const std::vector<Expected>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i ? "<ok>" : i.error().message);
  return out;
}

}  // namespace ziz::testing
