#pragma once
// The NIF block tree: the blocks of the models of references as the game
// state stands for them, and the log of the block edits scripts make. The
// game reads no model files, so nothing fills the models; the edits and the
// asked-for sets still grow. The operations take the tree and the parts of
// the game they read (the world's references, the array store) by
// reference.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "ziz/script/vm/value.hpp"

namespace ziz::script {
struct ArrayStore;
}

namespace ziz::game {

inline constexpr std::uint32_t NIF_PLAYER = 0x14;

// 0 an ordinary reference's model, 1 the player's third-person model, 2 the
// player's first-person model.
using ModelView = std::uint8_t;
using NifModelKey = std::pair<std::uint32_t, ModelView>;

struct NifBlockExtra {
  std::optional<std::array<std::uint64_t, 2>> marker;
  bool particle_present = false;
  std::array<float, 21> particle_values{};  // 0 to 19 the modifiers, 20 the emitter's spawn rate
  bool stencil_present = false;
  float stencil_flags = 0, stencil_ref = 0, stencil_mask = 0;
  bool bound_present = false;
  std::array<float, 4> bound{};  // centre x, y, z, radius
  bool alpha_present = false;
  float alpha_flags = 0, alpha_threshold = 0;
  bool operator==(const NifBlockExtra&) const = default;
};

struct NifBlock {
  std::optional<std::size_t> parent;  // always an earlier-made block of the same list; no cycles
  std::string name;
  std::optional<std::array<float, 9>> material;
  std::optional<NifBlockExtra> extra;
  std::array<float, 3> translation{};
  std::array<float, 3> rotation{};  // Euler angles in degrees
  float scale = 1;
  std::uint32_t flags = 0;  // bit 0: hidden
  bool operator==(const NifBlock&) const = default;
};

using NifBlockList = std::vector<NifBlock>;

struct NifEdit;

// An edit of the player's first- or third-person model.
struct NifForView {
  std::unique_ptr<NifEdit> edit;
  ModelView view = 0;
  NifForView(NifEdit e, ModelView v);
  NifForView(const NifForView& other);
  NifForView& operator=(const NifForView& other);
  NifForView(NifForView&&) noexcept = default;
  NifForView& operator=(NifForView&&) noexcept = default;
  ~NifForView();
  bool operator==(const NifForView& other) const;
};

struct NifTranslation {
  std::string block;
  std::uint32_t reference = 0;
  float x = 0, y = 0, z = 0;
  bool operator==(const NifTranslation&) const = default;
};
struct NifRotation {
  std::string block;
  std::uint32_t reference = 0;
  float x = 0, y = 0, z = 0;  // degrees
  bool operator==(const NifRotation&) const = default;
};
struct NifScale {
  std::string block;
  std::uint32_t reference = 0;
  float scale = 1;
  bool operator==(const NifScale&) const = default;
};
struct NifFlags {
  std::string block;
  std::uint32_t reference = 0;
  std::uint32_t flags = 0;
  bool operator==(const NifFlags&) const = default;
};
struct NifSwitchChild {
  std::string block;  // the switch block
  std::uint64_t child = 0;
  std::uint32_t reference = 0;
  std::uint32_t flags = 0;
  bool operator==(const NifSwitchChild&) const = default;
};
struct NifRename {
  std::string block;  // the old name
  std::string new_name;
  std::uint32_t reference = 0;
  bool operator==(const NifRename&) const = default;
};
struct NifRemoval {
  std::string block;
  std::uint32_t reference = 0;
  bool operator==(const NifRemoval&) const = default;
};
struct NifInsertion {
  std::string block;  // the anchor
  std::string new_name;
  std::uint32_t reference = 0;
  bool above = false;
  bool operator==(const NifInsertion&) const = default;
};
struct NifModelAttachment {
  std::string block;  // the target
  std::string model_path;
  std::uint32_t reference = 0;
  bool operator==(const NifModelAttachment&) const = default;
};
struct NifLightAttachment {
  std::string block;  // the parent
  std::string new_name;
  std::uint32_t reference = 0;
  std::uint32_t light = 0;
  std::array<float, 3> offset{};
  bool operator==(const NifLightAttachment&) const = default;
};
struct NifMaterialValue {
  std::string block;
  std::uint64_t index = 0;
  std::uint32_t reference = 0;
  float value = 0;
  bool operator==(const NifMaterialValue&) const = default;
};
// Property edits carry the bits of the float the caller gave.
struct NifAlphaProperty {
  std::string block;
  std::uint64_t field = 0;
  std::uint32_t reference = 0;
  std::uint32_t value = 0;
  bool operator==(const NifAlphaProperty&) const = default;
};
struct NifStencilProperty {
  std::string block;
  std::uint64_t field = 0;
  std::uint32_t reference = 0;
  std::uint32_t value = 0;
  bool operator==(const NifStencilProperty&) const = default;
};
struct NifParticleValue {
  std::string block;
  std::uint64_t index = 0;
  std::uint32_t reference = 0;
  std::uint32_t value = 0;
  bool operator==(const NifParticleValue&) const = default;
};

struct NifEdit {
  std::variant<NifForView, NifTranslation, NifRotation, NifScale, NifFlags, NifSwitchChild, NifRename, NifRemoval,
               NifInsertion, NifModelAttachment, NifLightAttachment, NifMaterialValue, NifAlphaProperty,
               NifStencilProperty, NifParticleValue>
      kind;
  bool operator==(const NifEdit&) const = default;
};

// What an edit met when it was recorded.
struct NifEditCheck {
  enum Tag : std::uint8_t { NoModelId = 0, NotFound = 1, ModelId = 2, Marker = 3 };
  Tag tag = NotFound;
  std::uint64_t model_id = 0;                // ModelId
  std::array<std::uint64_t, 2> marker{};     // Marker
  bool operator==(const NifEditCheck&) const = default;
};

struct LoggedNifEdit {
  NifEditCheck check;
  NifEdit edit;
  bool operator==(const LoggedNifEdit&) const = default;
};

struct NameMark {
  std::optional<std::uint64_t> model_id;
  std::uint8_t kind = 0;  // 0 inserted into that model instance, 2 retired
  bool operator==(const NameMark&) const = default;
};

struct AttachmentRecord {
  NifEditCheck check;
  std::string target;
  std::string model_path;
  std::uint32_t reference = 0;
  ModelView view = 0;
  std::uint8_t mode = 0;
  bool operator==(const AttachmentRecord&) const = default;
};

struct PropertyOverride {
  std::string block;
  std::uint64_t field = 0;
  std::uint32_t reference = 0;
  std::uint8_t property = 0;  // 0 stencil, 1 alpha
  ModelView view = 0;
  std::uint32_t value = 0;
  bool operator==(const PropertyOverride&) const = default;
};

// Nothing reads the edit log back; it keeps the newest edits only, so that a
// script editing blocks in a loop holds no growing memory.
inline constexpr std::size_t NIF_EDIT_LOG_LIMIT = 4096;

using NameMarkKey = std::tuple<std::uint32_t, ModelView, std::string>;  // name in ASCII lower case

struct NifBlockTree {
  std::deque<LoggedNifEdit> edit_log;
  std::vector<AttachmentRecord> attachment_log;
  std::vector<PropertyOverride> property_overrides;
  std::map<NifModelKey, NifBlockList> models;
  std::set<std::uint32_t> asked_references;
  std::map<NifModelKey, std::optional<std::uint64_t>> model_ids;
  std::set<std::pair<std::uint32_t, std::string>> asked_vertex_lists;
  std::map<std::pair<std::uint32_t, std::string>, std::vector<std::array<float, 3>>> vertex_lists;
  std::map<NameMarkKey, NameMark> name_marks;
  ModelView player_view = 0;
};

// The view a key uses: 0 for every reference but the player; for the player
// a given 0 is `player_view`.
ModelView normal_view(const NifBlockTree& tree, std::uint32_t reference, ModelView view);

// The model of (reference, view); remembers the reference as asked for.
NifBlockList* nif_model(NifBlockTree& tree, std::uint32_t reference, ModelView view);

// The first block of that name, else the first equal to it with ASCII
// letters folded.
std::optional<std::size_t> find_nif_block(const NifBlockList& blocks, std::string_view name);

NifEditCheck check_nif_edit(const NifBlockTree& tree, ModelView view, const NifEdit& edit);
void record_nif_edit(NifBlockTree& tree, ModelView view, NifEdit edit, NifEditCheck check);
void log_nif_edit(NifBlockTree& tree, ModelView view, NifEdit edit);

// The reference an edit names, inside any view wrapper.
std::uint32_t nif_edit_reference(const NifEdit& edit);

void retire_block_names(NifBlockTree& tree, std::uint32_t reference, ModelView view,
                        std::span<const std::string> names);
void unretire_block_name(NifBlockTree& tree, std::uint32_t reference, std::string_view name);
void forget_reference_models(NifBlockTree& tree, std::uint32_t reference);

// Depth-first, children in list order: below `start`, or every root with
// what lies below it.
std::vector<std::size_t> nif_descendants(const NifBlockList& blocks, std::optional<std::size_t> start);

std::optional<NifBlock> nif_block_copy(NifBlockTree& tree, std::uint32_t reference, ModelView view,
                                       std::string_view name);

struct NifBlockWithChildren {
  NifBlock block;
  std::vector<std::string> children;
};
std::optional<NifBlockWithChildren> nif_block_with_children(NifBlockTree& tree, std::uint32_t reference,
                                                            std::string_view name);
std::optional<std::string> nif_root_name(NifBlockTree& tree, std::uint32_t reference);
std::optional<std::vector<std::array<float, 3>>> nif_vertex_list(NifBlockTree& tree, std::uint32_t reference,
                                                                  std::string_view name);
NifBlockList clone_nif_blocks(const NifBlockList& blocks);

// A list array of one to four numbers, keys 0 to 3.
script::ScriptValue number_array(script::ArrayStore& arrays, double first, std::span<const double> rest);
std::vector<script::ScriptValue> floats_to_values(std::span<const float> values);

}  // namespace ziz::game
