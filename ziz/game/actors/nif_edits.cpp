/*
 * Changes the blocks of a reference's models and records what was done. Except in
 * attach_nif_model, which records a request along with the outcome of a check, an edit first finds
 * the model and the block by name, and does nothing when either is absent. Node insertion goes
 * through the reference's models in every view and leaves name marks so that repeats add nothing;
 * the other edits name one view. Attached models are records alone and add no blocks, while
 * property values are also kept as overrides.
 */
#include "ziz/game/actors/nif_edits.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"

namespace ziz::game {
namespace {

// No value means that no id is recorded for the model. Two such empties compare equal in
// insert_nif_node, so name marks also work for models without an id.
std::optional<std::uint64_t> model_id_of(const NifBlockTree& tree, NifModelKey key) {
  const auto it = tree.model_ids.find(key);
  return it == tree.model_ids.end() ? std::nullopt : it->second;
}

NifBlock new_block(std::optional<std::size_t> parent, std::string_view name, std::array<float, 3> at = {}) {
  NifBlock b;
  b.parent = parent;
  b.name = std::string(name);
  b.translation = at;
  return b;
}

// A float truncated toward zero into 64 bits, saturating; NaN is 0.
std::int64_t saturating_i64(float x) {
  return saturate_cast<std::int64_t>(x);
}

// Takes the low `width` bits of the value and leaves the flag bits outside the field as they were;
// `width` must stay below 32. Writing 7 at bit 5 with width 4 into flags 1: the mask is 480, the
// shifted value 224, the result 225.
std::uint32_t replace_bits(std::uint32_t flags, unsigned first, unsigned width, std::uint32_t value) {
  const std::uint32_t mask = ((1u << width) - 1) << first;
  return (flags & ~mask) | ((value << first) & mask);
}

}  // namespace

bool insert_nif_node(NifBlockTree& tree, std::uint32_t reference, std::string_view anchor, std::string_view new_name,
                     bool above) {
  std::vector<ModelView> views;
  for (auto it = tree.models.lower_bound({reference, 0}); it != tree.models.end() && it->first.first == reference;
       ++it)
    views.push_back(it->first.second);
  bool found = false;
  const std::string lower = ascii_lowercase(new_name);
  for (ModelView view : views) {
    const NifModelKey key{reference, view};
    const std::optional<std::uint64_t> id = model_id_of(tree, key);
    NifBlockList& blocks = tree.models.at(key);
    const auto at = find_nif_block(blocks, anchor);
    if (!at) continue;
    // Set before the duplicate checks: holding the anchor is enough for true, even when no node is
    // added.
    found = true;
    if (find_nif_block(blocks, new_name)) continue;
    // A mark with the same model id means the name was already put into this very model, so it is
    // not added again even if no block bears it now. A mark with another id is out of date and
    // gets replaced below.
    if (const auto mark = tree.name_marks.find({reference, view, lower});
        mark != tree.name_marks.end() && mark->second.model_id == id)
      continue;
    if (above) {
      // The new node takes over the anchor's old parent before the anchor is hung under it; the
      // other order would lose that parent. Nodes go at the end, so the parent indexes held by
      // other blocks stay valid.
      blocks.push_back(new_block(blocks[*at].parent, new_name));
      blocks[*at].parent = blocks.size() - 1;
    } else {
      blocks.push_back(new_block(*at, new_name));
    }
    tree.name_marks.insert_or_assign(NameMarkKey{reference, view, lower}, NameMark{id, 0});
    log_nif_edit(tree, view,
                 NifEdit{NifInsertion{std::string(anchor), std::string(new_name), reference, above}});
  }
  return found;
}

bool attach_nif_light(NifBlockTree& tree, std::uint32_t reference, std::string_view parent, std::uint32_t light,
                      std::string_view new_name, std::array<float, 3> offset) {
  NifBlockList* blocks = nif_model(tree, reference, 0);
  if (!blocks) return false;
  const auto at = find_nif_block(*blocks, parent);
  if (!at) return false;
  // Copied before push_back, which can move the blocks and leave a reference to the name dangling.
  std::string parent_name = (*blocks)[*at].name;
  blocks->push_back(new_block(*at, new_name, offset));
  log_nif_edit(tree, 0,
               NifEdit{NifLightAttachment{std::move(parent_name), std::string(new_name), reference, light, offset}});
  return true;
}

void attach_form_model(NifBlockTree& tree, std::uint32_t reference, std::optional<std::string_view> block,
                       std::string_view model_path) {
  const NifBlockList* blocks = nif_model(tree, reference, 0);
  if (!blocks) return;
  std::optional<std::size_t> target;
  // A named block that is missing ends the call; the root does not stand in for it.
  if (block) {
    target = find_nif_block(*blocks, *block);
  } else {
    const auto root = std::find_if(blocks->begin(), blocks->end(), [](const NifBlock& b) { return !b.parent; });
    if (root != blocks->end()) target = static_cast<std::size_t>(root - blocks->begin());
  }
  if (!target) return;
  log_nif_edit(tree, 0,
               NifEdit{NifModelAttachment{(*blocks)[*target].name, std::string(model_path), reference}});
}

void attach_nif_model(NifBlockTree& tree, std::uint32_t reference, ModelView view, std::string_view target,
                      std::string_view model_path, std::uint8_t mode) {
  const NifEditCheck check =
      check_nif_edit(tree, view, NifEdit{NifModelAttachment{std::string(target), std::string(model_path), reference}});
  tree.attachment_log.push_back({check, std::string(target), std::string(model_path), reference,
                                 normal_view(tree, reference, view), mode});
  // Nothing reads the log back: like the edit log it keeps the newest
  // records only, here between one and two times the edit log's bound.
  if (tree.attachment_log.size() >= 2 * NIF_EDIT_LOG_LIMIT)
    tree.attachment_log.erase(tree.attachment_log.begin(),
                              tree.attachment_log.end() - static_cast<std::ptrdiff_t>(NIF_EDIT_LOG_LIMIT));
  tree.asked_references.insert(reference);
}

bool set_particle_value(NifBlockTree& tree, std::uint32_t reference, std::string_view block, std::uint64_t index,
                        std::uint32_t value) {
  NifBlockList* blocks = nif_model(tree, reference, 0);
  if (!blocks) return false;
  const auto at = find_nif_block(*blocks, block);
  if (!at) return false;
  NifBlock& b = (*blocks)[*at];
  if (!b.extra || index > 20 || !b.extra->particle_present) return false;
  // The argument carries a bit pattern, not a number: hex 3F800000 is stored as 1.0. The index was
  // checked above, before it reaches the array.
  b.extra->particle_values[index] = std::bit_cast<float>(value);
  log_nif_edit(tree, 0, NifEdit{NifParticleValue{b.name, index, reference, value}});
  return true;
}

bool set_nif_property(NifBlockTree& tree, std::uint32_t reference, std::string_view block, bool alpha,
                      std::uint64_t field, float value) {
  NifBlockList* blocks = nif_model(tree, reference, 0);
  if (!blocks) return false;
  const auto at = find_nif_block(*blocks, block);
  if (!at) return false;
  NifBlock& b = (*blocks)[*at];
  if (!b.extra || !(alpha ? b.extra->alpha_present : b.extra->stencil_present)) return false;
  NifBlockExtra& x = *b.extra;

  // Truncated toward zero, then cut to the low 32 bits: 2.9 gives 2, and -1 gives all bits set,
  // which fills whichever bit field it is written to.
  const auto n = static_cast<std::uint32_t>(saturating_i64(value));
  const auto as_float = [](std::uint32_t v) { return static_cast<float>(v); };
  if (alpha) {
    // Flags are held as a float, so they become an integer for the bit work and then a float
    // again; that is exact for whole numbers up to 2^24.
    const auto f = static_cast<std::uint32_t>(saturating_i64(x.alpha_flags));
    switch (field) {
      case 0: x.alpha_flags = as_float(replace_bits(f, 0, 1, n)); break;
      case 1: x.alpha_flags = as_float(replace_bits(f, 1, 4, n)); break;
      case 2: x.alpha_flags = as_float(replace_bits(f, 5, 4, n)); break;
      case 3: x.alpha_flags = as_float(replace_bits(f, 9, 1, n)); break;
      case 4: x.alpha_flags = as_float(replace_bits(f, 10, 3, n)); break;
      case 5: x.alpha_threshold = as_float(n & 255); break;
      // An unknown field leaves before any override or log entry is made.
      default: return false;
    }
  } else {
    const auto f = static_cast<std::uint32_t>(saturating_i64(x.stencil_flags));
    switch (field) {
      case 0: x.stencil_flags = as_float(replace_bits(f, 0, 1, n)); break;
      case 1: x.stencil_flags = as_float(replace_bits(f, 10, 2, n)); break;
      case 2: x.stencil_ref = as_float(n); break;
      case 3: x.stencil_mask = as_float(n); break;
      case 4: x.stencil_flags = as_float(replace_bits(f, 1, 3, n)); break;
      case 5: x.stencil_flags = as_float(replace_bits(f, 4, 3, n)); break;
      case 6: x.stencil_flags = as_float(replace_bits(f, 7, 3, n)); break;
      case 7: x.stencil_flags = as_float(replace_bits(f, 12, 4, n)); break;
      default: return false;
    }
  }

  const ModelView view = reference == NIF_PLAYER ? tree.player_view : 0;
  const std::uint8_t property = alpha ? 1 : 0;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  // One override is kept per reference, view, property, field and block name, ignoring letter
  // case, so the earlier one goes before the new one is appended. It holds the bits of the value
  // as given, not the truncated number.
  std::erase_if(tree.property_overrides, [&](const PropertyOverride& o) {
    return o.reference == reference && o.view == view && o.property == property && o.field == field &&
           iequals(o.block, b.name);
  });
  tree.property_overrides.push_back({b.name, field, reference, property, view, bits});
  if (alpha) log_nif_edit(tree, 0, NifEdit{NifAlphaProperty{b.name, field, reference, bits}});
  else log_nif_edit(tree, 0, NifEdit{NifStencilProperty{b.name, field, reference, bits}});
  return true;
}

}  // namespace ziz::game
