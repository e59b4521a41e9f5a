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

#include "ziz/game/state/nif_block_tree.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::script {
struct ArrayStore;
}

namespace ziz::game {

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
