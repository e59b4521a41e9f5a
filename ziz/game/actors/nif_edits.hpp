#pragma once
// Edits of NIF blocks that add blocks or set property values, each recorded
// in the tree's edit log.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ziz/game/state/nif_tree.hpp"

namespace ziz::game {

// A new node beside the anchor in every model of the reference: its child,
// or with `above` its parent in the anchor's place. True when some model
// holds the anchor.
bool insert_nif_node(NifBlockTree& tree, std::uint32_t reference, std::string_view anchor, std::string_view new_name,
                     bool above);

bool attach_nif_light(NifBlockTree& tree, std::uint32_t reference, std::string_view parent, std::uint32_t light,
                      std::string_view new_name, std::array<float, 3> offset);

// Records a model attached at the named block, else at the first root.
void attach_form_model(NifBlockTree& tree, std::uint32_t reference, std::optional<std::string_view> block,
                       std::string_view model_path);

void attach_nif_model(NifBlockTree& tree, std::uint32_t reference, ModelView view, std::string_view target,
                      std::string_view model_path, std::uint8_t mode);

// Index 0 to 20 of a particle system's values; `value` is the bits of an f32.
bool set_particle_value(NifBlockTree& tree, std::uint32_t reference, std::string_view block, std::uint64_t index,
                        std::uint32_t value);

// One field of the block's alpha (fields 0 to 5) or stencil (0 to 7)
// property.
bool set_nif_property(NifBlockTree& tree, std::uint32_t reference, std::string_view block, bool alpha,
                      std::uint64_t field, float value);

}  // namespace ziz::game
