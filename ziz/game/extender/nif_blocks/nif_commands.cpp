/*
 * Runs the script commands that read or edit the named blocks of a reference's loaded model. A
 * call enters at nif_blocks_commands, is matched by name in COMMANDS, and passes through a thin
 * wrapper to a function that reads the argument list, picks a view, finds the block in
 * game.nif_blocks and answers a number or an array. Edits change the block in place and are also
 * written to the tree's edit log, which the shared nif_blocks state carries. Renames and removals
 * must take their edit check before they alter the tree, because the check looks at the tree as it
 * stands.
 */
#include "ziz/game/extender/nif_blocks/nif_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/nif_edits.hpp"
#include "ziz/game/actors/nif_transforms.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/nif_tree.hpp"
#include "ziz/script/vm/text_lists.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// Form ids that model_has_block accepts as references without asking whether they are placed or
// live.
constexpr FormId CAMERA_OVERLAY_A = 0xFE7F0001, CAMERA_OVERLAY_B = 0xFE7F0002;

CommandResult value(ScriptValue v) { return CommandResult{std::move(v)}; }
using answers::number;
// Array id 0 means that there is no such block. It differs from a real but empty list, which a
// block without children or parents gets.
CommandResult null_array() { return value(ScriptValue::array(0)); }

// A missing argument and one that is not a string both read as empty text, so callers need no
// count check of their own.
std::string text_at(Args args, std::size_t i) {
  if (i >= args.size()) return {};
  const ScriptValue::Str* s = args[i].as_str();
  return s != nullptr ? s->text : std::string();
}

using readers::number_arg;

using readers::nonzero;

// The fallback stands in for an argument that yields no number, so a setter called with too few
// coordinates writes 0 for the rest.
float f32_at(Args args, std::size_t i, float fallback = 0) {
  const auto n = number_arg(args, i);
  return n ? static_cast<float>(*n) : fallback;
}

// Converting a double outside the target's range with a plain cast is undefined in C++, and
// scripts can pass any number, hence the saturating conversion here and below.
std::int64_t saturating(double x) {
  return saturate_cast<std::int64_t>(x);
}

std::uint32_t saturating_u32(double x) {
  return saturate_cast<std::uint32_t>(x);
}

// 2 passes, 2.5 and 0 do not, and NaN fails the first comparison. Infinity passes both, so a
// caller must convert the value with saturation.
bool whole_at_least_one(double x) { return x >= 1 && std::trunc(x) == x; }

// The view a command reads: 1 or 2 when the argument says so; else the
// player's current view while the player's models are split.
ModelView view_at(const Game& game, FormId receiver, Args args, std::size_t i) {
  if (const auto n = number_arg(args, i); n && (*n == 1 || *n == 2)) return saturate_cast<ModelView>(*n);
  if (receiver == NIF_PLAYER && game.nif_blocks.player_view != 0) return game.first_person ? 2 : 1;
  // View 0 is the single, unsplit model: that of other references, and of the player while
  // player_view is 0.
  return 0;
}

// The outcome of a lookup, with three cases: no model, a model without the block, or both. It
// points into the tree, so the index and the pointer from block() stop being valid once the
// model's list is rebuilt.
struct Found {
  NifBlockList* model = nullptr;
  std::optional<std::size_t> at;
  // The model is dereferenced only when an index is set, and find_block sets one only after it has
  // a model.
  NifBlock* block() const { return at ? &(*model)[*at] : nullptr; }
};

// An exact name wins over one that differs in case; without an exact match the first one ignoring
// case is taken. So "ARM" finds "Arm", and the stored name may differ from the text the script
// gave.
Found find_block(NifBlockTree& tree, FormId receiver, ModelView view, std::string_view name) {
  Found f;
  f.model = nif_model(tree, receiver, view);
  if (f.model != nullptr) f.at = find_nif_block(*f.model, name);
  return f;
}

ScriptValue string_array(Game& game, std::vector<std::string> names) {
  return ScriptValue::array(
      script::new_array(game.arrays, script::ArrayKind::List, script::string_list_to_array_entries(std::move(names))));
}

ScriptValue floats_array(Game& game, std::span<const float> values) {
  return new_array_from_values(game, floats_to_values(values));
}

// The check must be made before the edit is moved into the log. This suits edits that keep names
// and structure; rename_block and remove_block take their check earlier instead, while the old
// block can still be found.
void checked_edit(NifBlockTree& tree, ModelView view, NifEdit edit) {
  const NifEditCheck check = check_nif_edit(tree, view, edit);
  record_nif_edit(tree, view, std::move(edit), check);
}

// ---- translation and rotation -------------------------------------------------

CommandResult get_translation(Game& game, FormId receiver, Args args) {
  const auto [is_axis, axis] = axis_letter(args.size() > 1 ? std::optional<ScriptValue>(args[1]) : std::nullopt);
  // The second argument is either an axis letter or already the flag, so a letter shifts the rest
  // by one. For ("Bip01", "z", 1, 2) the flag is args[2] and the view args[3]; for ("Bip01", 1, 2)
  // they are args[1] and args[2].
  const std::size_t flag = is_axis ? 2 : 1;
  const ModelView view = view_at(game, receiver, args, flag + 1);
  const auto t = nif_block_ref(game.nif_blocks, game.sim, receiver, text_at(args, 0), nonzero(args, flag), view);
  // A missing block answers the null array even when a single axis was asked for.
  if (!t) return null_array();
  if (is_axis) return number(t->translation[axis]);
  return value(floats_array(game, t->translation));
}

// Reads the three stored rotation values straight from the block, without going through
// nif_block_ref. The view sits where get_translation has it, at args[3] after an axis letter and
// at args[2] otherwise.
CommandResult get_rotation(Game& game, FormId receiver, Args args) {
  const auto [is_axis, axis] = axis_letter(args.size() > 1 ? std::optional<ScriptValue>(args[1]) : std::nullopt);
  const ModelView view = view_at(game, receiver, args, is_axis ? 3 : 2);
  const Found f = find_block(game.nif_blocks, receiver, view, text_at(args, 0));
  if (f.block() == nullptr) return null_array();
  const std::array<float, 3> r = f.block()->rotation;
  if (is_axis) return number(r[axis]);
  return value(floats_array(game, r));
}

// Answers an array whose first element tells whether the block was found: a translation of (1, 2,
// 3) gives [1, 1, 2, 3], a missing block gives [0].
CommandResult get_translation_alt(Game& game, FormId receiver, Args args) {
  const ModelView view = view_at(game, receiver, args, 2);
  const auto t = nif_block_ref(game.nif_blocks, game.sim, receiver, text_at(args, 0), nonzero(args, 1), view);
  if (!t) return value(number_array(game.arrays, 0, {}));
  const std::array<double, 3> xyz{t->translation[0], t->translation[1], t->translation[2]};
  return value(number_array(game.arrays, 1, xyz));
}

// The mode carries two choices: 1 and 3 set the flag handed to nif_block_ref, while values below 2
// and the rest differ in how the angles are taken from the matrix. As in get_translation_alt, the
// array starts with 1 or 0 for found or not.
CommandResult get_rotation_alt(Game& game, FormId receiver, Args args) {
  const std::int64_t mode = saturating(number_arg(args, 1).value_or(0));
  const ModelView view = view_at(game, receiver, args, 2);
  const auto t =
      nif_block_ref(game.nif_blocks, game.sim, receiver, text_at(args, 0), mode == 1 || mode == 3, view);
  if (!t) return value(number_array(game.arrays, 0, {}));
  const Mat3& r = t->rotation;
  float x = 0, y = 0, z = 0;
  if (mode < 2) {
    x = std::atan2(r[5], r[8]);
    // Rounding can push a matrix element slightly past 1 or -1, where asin would return NaN; the
    // clamp prevents that.
    y = std::asin(std::clamp(-r[2], -1.0f, 1.0f));
    z = std::atan2(r[1], r[0]);
  } else {
    // Reads the mirrored elements of the first branch (7 for 5, 6 for 2, 3 for 1), which gives the
    // angles of the transposed matrix, and for a pure rotation that is the inverse rotation.
    x = std::atan2(r[7], r[8]);
    y = std::asin(std::clamp(-r[6], -1.0f, 1.0f));
    z = std::atan2(r[3], r[0]);
  }
  // This is 180 / pi. With r[1] = 1 and r[0] = 0, atan2 gives 1.5708, which becomes 90 degrees.
  constexpr float DEGREES = 57.29578f;
  const std::array<double, 3> xyz{x * DEGREES, y * DEGREES, z * DEGREES};
  return value(number_array(game.arrays, 1, xyz));
}

// Tells set_transform which field to write, which edit to log and where the view argument sits.
enum class Part { Translation, Rotation, Scale };

// Shared by the three transform setters. The second argument is read both as x, with 0 when
// missing, and as the scale, with 1 when missing; the part decides which reading counts.
CommandResult set_transform(Game& game, FormId receiver, Args args, Part part) {
  const std::string name = text_at(args, 0);
  const float x = f32_at(args, 1), y = f32_at(args, 2), z = f32_at(args, 3);
  const float scale = f32_at(args, 1, 1.0f);
  const ModelView view = view_at(game, receiver, args, part == Part::Translation ? 4 : part == Part::Rotation ? 5 : 2);
  // The block is changed only when it is loaded, but the edit below is recorded either way. The
  // answer is 0 in both cases, so a script cannot tell them apart.
  if (NifBlock* b = find_block(game.nif_blocks, receiver, view, name).block()) {
    if (part == Part::Translation) b->translation = {x, y, z};
    else if (part == Part::Rotation) b->rotation = {x, y, z};
    else b->scale = scale;
  }
  if (part == Part::Translation) checked_edit(game.nif_blocks, view, NifEdit{NifTranslation{name, receiver, x, y, z}});
  else if (part == Part::Rotation) checked_edit(game.nif_blocks, view, NifEdit{NifRotation{name, receiver, x, y, z}});
  else checked_edit(game.nif_blocks, view, NifEdit{NifScale{name, receiver, scale}});
  return number(0);
}

// A missing block answers 0, the same as a block whose scale is 0.
CommandResult get_scale(Game& game, FormId receiver, Args args) {
  const NifBlock* b = find_block(game.nif_blocks, receiver, view_at(game, receiver, args, 1), text_at(args, 0)).block();
  return number(b != nullptr ? b->scale : 0);
}

// ---- flag bits ---------------------------------------------------------------------

unsigned bit_at(Args args) {
  const auto n = number_arg(args, 1);
  // A missing or negative bit number reads as bit 0.
  if (!n || *n < 0) return 0;
  // Shifting a 32-bit value by 32 or more is undefined, so larger numbers are held at the top bit:
  // 40 becomes 31.
  return std::min<std::uint32_t>(saturating_u32(*n), 31);
}

CommandResult get_flag(Game& game, FormId receiver, Args args) {
  const NifBlock* b = find_block(game.nif_blocks, receiver, view_at(game, receiver, args, 2), text_at(args, 0)).block();
  // With flags 5 (binary 101), bit 2 gives 5 >> 2 = 1 and so 1, while bit 1 gives 5 >> 1 = 2,
  // whose lowest bit is 0.
  return number(b != nullptr ? (b->flags >> bit_at(args)) & 1 : 0);
}

CommandResult set_flag(Game& game, FormId receiver, Args args) {
  const ModelView view = view_at(game, receiver, args, 3);
  const std::string name = text_at(args, 0);
  NifBlock* b = find_block(game.nif_blocks, receiver, view, name).block();
  // Unlike the transform setters, this one logs nothing when the block is missing.
  if (b == nullptr) return number(0);
  const std::uint32_t mask = 1u << bit_at(args);
  // A missing third argument counts as zero, so leaving it out clears the bit.
  if (nonzero(args, 2)) b->flags |= mask;
  else b->flags &= ~mask;
  // The log entry holds the whole resulting flags word, not the one bit, so it has to be built
  // after the change.
  log_nif_edit(game.nif_blocks, view, NifEdit{NifFlags{name, receiver, b->flags}});
  return number(0);
}

// ---- block lists -------------------------------------------------------------------

CommandResult child_blocks(Game& game, FormId receiver, Args args) {
  const std::string name = text_at(args, 0);
  const Found f = find_block(game.nif_blocks, receiver, view_at(game, receiver, args, 1), name);
  // An empty name asks for the whole model and needs only a loaded one; a name that is given must
  // be found.
  if (f.model == nullptr || (!name.empty() && !f.at)) return null_array();
  const NifBlockList blocks = clone_nif_blocks(*f.model);
  std::vector<std::string> names;
  // With no start index the list covers the model from its top, root included. With one, it holds
  // the blocks below the named block but not that block itself.
  for (std::size_t i : nif_descendants(blocks, name.empty() ? std::nullopt : f.at)) names.push_back(blocks[i].name);
  return value(string_array(game, std::move(names)));
}

CommandResult parent_nodes(Game& game, FormId receiver, Args args) {
  const Found f = find_block(game.nif_blocks, receiver, view_at(game, receiver, args, 1), text_at(args, 0));
  if (!f.at) return null_array();
  std::vector<std::string> names;
  const NifBlockList& blocks = *f.model;
  // Climbs from the nearest parent to the root, so "Hand" under "Arm" under "Root" gives Arm,
  // Root. The bound on the number of names ends the walk even if the parent links form a loop, and
  // an index past the end stops it too.
  for (auto p = blocks[*f.at].parent; p && *p < blocks.size() && names.size() < blocks.size(); p = blocks[*p].parent)
    names.push_back(blocks[*p].name);
  return value(string_array(game, std::move(names)));
}

CommandResult rename_block(Game& game, FormId receiver, Args args) {
  const ModelView view = view_at(game, receiver, args, 2);
  const std::string old_name = text_at(args, 0), new_name = text_at(args, 1);
  NifBlock* b = find_block(game.nif_blocks, receiver, view, old_name).block();
  if (b == nullptr) return number(0);
  NifEdit edit{NifRename{old_name, new_name, receiver}};
  // Taken while the block still carries its old name; after the assignment below a lookup by that
  // name could miss it.
  const NifEditCheck check = check_nif_edit(game.nif_blocks, view, edit);
  // Copied from the block rather than from the argument, since the match may have ignored case,
  // and copied before the name is overwritten.
  const std::string retired = b->name;
  b->name = new_name;
  retire_block_names(game.nif_blocks, receiver, view, std::span<const std::string>(&retired, 1));
  record_nif_edit(game.nif_blocks, view, std::move(edit), check);
  return number(1);
}

CommandResult remove_block(Game& game, FormId receiver, Args args) {
  const ModelView view = view_at(game, receiver, args, 1);
  const std::string name = text_at(args, 0);
  const Found f = find_block(game.nif_blocks, receiver, view, name);
  if (!f.at) return number(0);
  NifEdit edit{NifRemoval{name, receiver}};
  // Must run before the list is rebuilt, for the block is gone afterwards.
  const NifEditCheck check = check_nif_edit(game.nif_blocks, view, edit);
  NifBlockList& blocks = *f.model;
  std::vector<bool> removed(blocks.size(), false);
  removed[*f.at] = true;
  for (std::size_t i : nif_descendants(blocks, f.at)) removed[i] = true;
  // Maps old positions to positions in the shortened list. Removing block 1 and its child 2 from
  // five blocks leaves 0, 3 and 4, which move to 0, 1 and 2.
  std::vector<std::size_t> new_index(blocks.size(), 0);
  std::vector<std::string> retired;
  NifBlockList kept;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (removed[i]) {
      // The names of the whole removed subtree are retired, not just the one the script named.
      retired.push_back(blocks[i].name);
      continue;
    }
    new_index[i] = kept.size();
    kept.push_back(std::move(blocks[i]));
  }
  // Parents are stored as list positions and must be translated. A kept block cannot have a
  // removed parent, since descendants go along with it, so the entry read here was filled in
  // above.
  for (NifBlock& b : kept)
    if (b.parent) b.parent = new_index[*b.parent];
  // Replaces the model inside the tree, because blocks is a reference into it. The index in f no
  // longer applies from here on.
  blocks = std::move(kept);
  retire_block_names(game.nif_blocks, receiver, view, retired);
  record_nif_edit(game.nif_blocks, view, std::move(edit), check);
  return number(1);
}

// ---- material values ---------------------------------------------------------------

std::optional<std::size_t> material_index(Args args) {
  const double i = number_arg(args, 1).value_or(-1);
  // A missing index became -1 and is refused. The negated form also refuses NaN, for which both
  // comparisons are false.
  if (!(i >= 0 && i < 9)) return std::nullopt;
  return saturate_cast<std::size_t>(i);
}

// Materials are looked up in view 0; neither this command nor set_material reads a view argument.
CommandResult get_material(Game& game, FormId receiver, Args args) {
  const NifBlock* b = find_block(game.nif_blocks, receiver, 0, text_at(args, 0)).block();
  const auto i = material_index(args);
  if (b == nullptr || !b->material || !i) return number(0);
  return number((*b->material)[*i]);
}

CommandResult set_material(Game& game, FormId receiver, Args args) {
  const auto i = material_index(args);
  const auto v = number_arg(args, 2);
  // A missing, infinite or NaN value is turned away before it can reach the block or the log.
  if (!i || !v || !std::isfinite(*v)) return number(0);
  const std::string name = text_at(args, 0);
  NifBlock* b = find_block(game.nif_blocks, receiver, 0, name).block();
  if (b == nullptr || !b->material) return number(0);
  (*b->material)[*i] = static_cast<float>(*v);
  // Logs the value after its conversion to float, so the entry matches what the block holds.
  log_nif_edit(game.nif_blocks, 0, NifEdit{NifMaterialValue{name, *i, receiver, static_cast<float>(*v)}});
  return number(0);
}

// ---- inserted nodes and attached models -------------------------------------------------

FormId form_or_receiver(Args args, FormId receiver) {
  if (args.empty()) return receiver;
  // A null reference counts as not given and falls back to the receiver.
  if (const ScriptValue::Ref* r = args[0].as_ref()) return r->id != 0 ? r->id : receiver;
  // A plain number can name a form too: 20 means form 0x14, while 2.5 falls back to the receiver.
  if (const ScriptValue::Num* n = args[0].as_num(); n != nullptr && whole_at_least_one(n->value))
    return saturating_u32(n->value);
  return receiver;
}

// Serves both insertnode and attachmodel. It first updates the form's list in runtime_nodes, which
// happens whether or not a model is loaded, and then applies the request to the loaded tree.
CommandResult runtime_node(Game& game, FormId receiver, Args args, bool attach) {
  const FormId form = form_or_receiver(args, receiver);
  const std::optional<double> flags_number = number_arg(args, 1);
  const double flags = flags_number.value_or(1);
  // The lowest bit chooses between adding and removing: 1 and 3 add, 0 and 2 remove. Without the
  // argument the node is added.
  const bool add = (saturating(flags) & 1) != 0;
  const std::string text = text_at(args, 2);
  const std::size_t bar = text.find('|');
  if (bar == std::string::npos) return number(0);
  // The text splits at its first bar: "Bip01|Extra" gives target "Bip01" and second part "Extra".
  // Later bars stay in the second part.
  const std::string target = text.substr(0, bar);
  std::string second = text.substr(bar + 1);

  const std::uint8_t kind = attach ? 1 : 0;
  std::vector<RuntimeNode>& list = game.runtime_nodes[form];
  // Erasing first serves both directions: a removal is done here, and adding the same text twice
  // leaves one entry. The kind keeps inserted nodes and attached models apart.
  std::erase_if(list, [&](const RuntimeNode& n) { return n.kind == kind && n.text == text; });
  if (add) list.push_back(RuntimeNode{text, game.calling_source.name.value_or(std::string()), kind});
  // The lookup above creates an entry for the form, so an empty list is dropped again. The
  // reference to it is dead after this line.
  if (list.empty()) game.runtime_nodes.erase(form);

  NifBlockTree& tree = game.nif_blocks;
  const bool split_player = form == NIF_PLAYER && tree.player_view != 0;
  // Runs for removals as well, so it has to stand before the early return below. Only whole flags
  // from 0 to 3 get through, and a split player has both views handled.
  if (attach && std::isfinite(flags) && flags >= 0 && std::trunc(flags) == flags && flags <= 3) {
    const auto mode = saturate_cast<std::uint8_t>(flags);
    if (split_player) {
      attach_nif_model(tree, form, 1, target, second, mode);
      attach_nif_model(tree, form, 2, target, second, mode);
    } else {
      attach_nif_model(tree, form, 0, target, second, mode);
    }
  }
  if (!add) return number(0);

  if (!attach) {
    bool above = false;
    // A leading '^' is taken off the node's name and passed on as the last argument of
    // insert_nif_node; the text in runtime_nodes keeps it.
    if (second.starts_with('^')) {
      second.erase(0, 1);
      above = true;
    }
    // An earlier rename or removal may have retired this name, so it is restored before the node
    // goes in.
    unretire_block_name(tree, form, second);
    return number(insert_nif_node(tree, form, target, second, above) ? 1 : 0);
  }
  if (split_player) {
    bool any = false;
    for (ModelView v : {ModelView{1}, ModelView{2}}) {
      // A view without the target is skipped rather than failing the call; one view that has it is
      // enough for the answer 1.
      if (!find_block(tree, form, v, target).at) continue;
      checked_edit(tree, v, NifEdit{NifModelAttachment{target, second, NIF_PLAYER}});
      any = true;
    }
    return number(any ? 1 : 0);
  }
  if (!find_block(tree, form, 0, target).at) return number(0);
  log_nif_edit(tree, 0, NifEdit{NifModelAttachment{target, second, form}});
  return number(1);
}

// Takes its form from the first argument alone, with no fall back to a receiver. A loaded model
// settles the answer; otherwise the mesh file is searched.
CommandResult model_has_block(Game& game, Args args) {
  FormId form = 0;
  if (!args.empty()) {
    if (const ScriptValue::Ref* r = args[0].as_ref()) form = r->id;
    else if (const ScriptValue::Num* n = args[0].as_num(); n != nullptr && whole_at_least_one(n->value))
      form = saturating_u32(n->value);
  }
  if (form == 0) return number(0);
  const std::string name = text_at(args, 1);
  // Separates forms that may have a loaded model from the rest, which go straight to the mesh
  // file.
  const bool reference = form == NIF_PLAYER || form == CAMERA_OVERLAY_A || form == CAMERA_OVERLAY_B ||
                         (game.sim.world_data != nullptr && sim::placed_ref(*game.sim.world_data, form) != nullptr) ||
                         game.sim.is_live(form);
  if (reference) {
    if (const NifBlockList* model = nif_model(game.nif_blocks, form, 0)) {
      // Compares names exactly, unlike find_block: "ARM" does not match "Arm". An empty name never
      // matches.
      const bool has = !name.empty() && std::ranges::any_of(*model, [&](const NifBlock& b) { return b.name == name; });
      return number(has ? 1 : 0);
    }
  }
  // No loaded model: the mesh file tells.
  const std::optional<std::string> path = model_path(game, form);
  if (!path) return number(0);
  const std::optional<FileBytes> bytes = host_read_file("meshes\\" + *path);
  return number(bytes && contains_prefixed_string(*bytes, name) ? 1 : 0);
}

}  // namespace

namespace {

// The reference the script wrote before the command; none is 0.
FormId written_ref(const DispatchCall& call) { return call.explicit_receiver ? call.explicit_ref : 0; }

// This wrapper and those after it fit the functions above to the signature that COMMANDS stores.
CommandResult get_nif_block_translation(Game& game, const DispatchCall& call) {
  return get_translation(game, written_ref(call), call.args);
}

CommandResult get_nif_block_translation_alt(Game& game, const DispatchCall& call) {
  return get_translation_alt(game, written_ref(call), call.args);
}

CommandResult set_nif_block_translation(Game& game, const DispatchCall& call) {
  return set_transform(game, written_ref(call), call.args, Part::Translation);
}

CommandResult get_nif_block_rotation(Game& game, const DispatchCall& call) {
  return get_rotation(game, written_ref(call), call.args);
}

CommandResult get_nif_block_rotation_alt(Game& game, const DispatchCall& call) {
  return get_rotation_alt(game, written_ref(call), call.args);
}

CommandResult set_nif_block_rotation(Game& game, const DispatchCall& call) {
  return set_transform(game, written_ref(call), call.args, Part::Rotation);
}

CommandResult get_nif_block_scale(Game& game, const DispatchCall& call) {
  return get_scale(game, written_ref(call), call.args);
}

CommandResult set_nif_block_scale(Game& game, const DispatchCall& call) {
  return set_transform(game, written_ref(call), call.args, Part::Scale);
}

CommandResult get_nif_block_flag(Game& game, const DispatchCall& call) {
  return get_flag(game, written_ref(call), call.args);
}

CommandResult set_nif_block_flag(Game& game, const DispatchCall& call) {
  return set_flag(game, written_ref(call), call.args);
}

CommandResult get_child_blocks(Game& game, const DispatchCall& call) {
  return child_blocks(game, written_ref(call), call.args);
}

CommandResult get_nif_block_parent_nodes(Game& game, const DispatchCall& call) {
  return parent_nodes(game, written_ref(call), call.args);
}

CommandResult rename_nif_block(Game& game, const DispatchCall& call) {
  return rename_block(game, written_ref(call), call.args);
}

CommandResult remove_nif_block(Game& game, const DispatchCall& call) {
  return remove_block(game, written_ref(call), call.args);
}

CommandResult get_material_property_value(Game& game, const DispatchCall& call) {
  return get_material(game, written_ref(call), call.args);
}

CommandResult set_material_property_value(Game& game, const DispatchCall& call) {
  return set_material(game, written_ref(call), call.args);
}

// The last argument separates the two commands that share runtime_node, here and in attach_model.
CommandResult insert_node(Game& game, const DispatchCall& call) {
  return runtime_node(game, written_ref(call), call.args, false);
}

CommandResult attach_model(Game& game, const DispatchCall& call) {
  return runtime_node(game, written_ref(call), call.args, true);
}

CommandResult model_has_block_command(Game& game, const DispatchCall& call) { return model_has_block(game, call.args); }

// Names are matched byte for byte, so they must be listed, and asked for, in lower case. A new
// command needs a wrapper and a row here; its packed name follows from the table.
constexpr ModuleCommand COMMANDS[] = {
    {"getnifblocktranslation", get_nif_block_translation},
    {"getnifblocktranslationalt", get_nif_block_translation_alt},
    {"setnifblocktranslation", set_nif_block_translation},
    {"getnifblockrotation", get_nif_block_rotation},
    {"getnifblockrotationalt", get_nif_block_rotation_alt},
    {"setnifblockrotation", set_nif_block_rotation},
    {"getnifblockscale", get_nif_block_scale},
    {"setnifblockscale", set_nif_block_scale},
    {"getnifblockflag", get_nif_block_flag},
    {"setnifblockflag", set_nif_block_flag},
    {"getchildblocks", get_child_blocks},
    {"getnifblockparentnodes", get_nif_block_parent_nodes},
    {"renamenifblock", rename_nif_block},
    {"removenifblock", remove_nif_block},
    {"getmaterialpropertyvalue", get_material_property_value},
    {"setmaterialpropertyvalue", set_material_property_value},
    {"insertnode", insert_node},
    {"attachmodel", attach_model},
    {"modelhasblock", model_has_block_command},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit demands a compile-time initialiser, so the names are ready before dynamic
// initialisation begins in any translation unit.
constinit const CommandNames NIF_BLOCK_NAMES = PACKED.names();

std::span<const ModuleCommand> nif_blocks_command_list() { return COMMANDS; }

// A name that is not in the table answers NotMine instead of a value.
CommandResult nif_blocks_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}


}  // namespace ziz::game
