/*
 * Answers questions about the block trees of models and logs the edits made to them, each with the
 * result of its check. A model is keyed by reference and view, and normal_view must settle the
 * view before a key is built. Lookups go through nif_model, which also notes the reference as
 * asked for, so even a read needs a tree it can change. An edit is checked first, then wrapped
 * with its view if it concerns the player, and then appended to a log of limited length.
 */
#include "ziz/game/state/nif_tree.hpp"

#include <algorithm>

#include "ziz/base/ascii.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {

// The edit sits behind a pointer because NifEdit can itself hold a NifForView, and a type cannot
// contain itself by value.
NifForView::NifForView(NifEdit e, ModelView v) : edit(std::make_unique<NifEdit>(std::move(e))), view(v) {}
// Copies the edit and not the pointer, so each wrapper owns its own. The source must still hold an
// edit.
NifForView::NifForView(const NifForView& other) : edit(std::make_unique<NifEdit>(*other.edit)), view(other.view) {}
NifForView& NifForView::operator=(const NifForView& other) {
  if (this != &other) {
    edit = std::make_unique<NifEdit>(*other.edit);
    view = other.view;
  }
  return *this;
}
NifForView::~NifForView() = default;
// Compares the edits themselves; two wrappers never share a pointer, so comparing pointers would
// find copies unequal.
bool NifForView::operator==(const NifForView& other) const { return view == other.view && *edit == *other.edit; }

namespace {

// The edit inside every view wrapper.
const NifEdit& innermost(const NifEdit& edit) {
  const NifEdit* e = &edit;
  while (const auto* wrapped = std::get_if<NifForView>(&e->kind)) e = wrapped->edit.get();
  return *e;
}

// The block name the edit check looks for.
const std::string& edit_block(const NifEdit& edit) {
  // The explicit return type keeps this a reference into the edit, valid as long as the edit is.
  // Without it the lambda would return a copy.
  return std::visit(
      [](const auto& e) -> const std::string& {
        if constexpr (std::is_same_v<std::decay_t<decltype(e)>, NifForView>) return edit_block(*e.edit);
        else return e.block;
      },
      edit.kind);
}

}  // namespace

std::uint32_t nif_edit_reference(const NifEdit& edit) {
  return std::visit(
      [](const auto& e) -> std::uint32_t {
        if constexpr (std::is_same_v<std::decay_t<decltype(e)>, NifForView>) return nif_edit_reference(*e.edit);
        else return e.reference;
      },
      edit.kind);
}

// Only the player has views. Any other reference gets 0, and for the player 0 means the tree's
// current view, so with player_view 1 a request for view 0 is keyed under 1.
ModelView normal_view(const NifBlockTree& tree, std::uint32_t reference, ModelView view) {
  if (reference != NIF_PLAYER) return 0;
  return view == 0 ? tree.player_view : view;
}

NifBlockList* nif_model(NifBlockTree& tree, std::uint32_t reference, ModelView view) {
  view = normal_view(tree, reference, view);
  // The reference is noted before the search, so it counts as asked for even when it has no model.
  tree.asked_references.insert(reference);
  const auto it = tree.models.find({reference, view});
  return it == tree.models.end() ? nullptr : &it->second;
}

// An exact match anywhere wins over an earlier one that differs in case: among "head" and "Head",
// the name "Head" gives position 1. The second pass takes the first match without regard to case.
std::optional<std::size_t> find_nif_block(const NifBlockList& blocks, std::string_view name) {
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i].name == name) return i;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (iequals(blocks[i].name, name)) return i;
  return std::nullopt;
}

// The order of the tests decides the answer: a missing model id comes first, then a missing model,
// then the block's marker, and last the model's id.
NifEditCheck check_nif_edit(const NifBlockTree& tree, ModelView view, const NifEdit& edit) {
  const NifEdit& inner = innermost(edit);
  const std::uint32_t reference = nif_edit_reference(inner);
  const NifModelKey key{reference, normal_view(tree, reference, view)};
  const auto id = tree.model_ids.find(key);
  if (id == tree.model_ids.end()) return {NifEditCheck::NoModelId};
  const auto model = tree.models.find(key);
  // An edit already wrapped for a view stops here, so the code below meets only bare edits.
  if (model == tree.models.end() || std::holds_alternative<NifForView>(edit.kind)) return {NifEditCheck::NotFound};
  const NifBlockList& blocks = model->second;

  std::optional<std::size_t> target = find_nif_block(blocks, edit_block(edit));
  // A switch edit is judged by the chosen child instead of the named block. Children are counted
  // from 0 in list order, so child 1 is the second block whose parent is the target.
  if (const auto* sw = std::get_if<NifSwitchChild>(&edit.kind); sw && target) {
    std::optional<std::size_t> child;
    std::uint64_t ordinal = 0;
    // The count goes up only for real children, because the earlier conditions cut the expression
    // short for other blocks.
    for (std::size_t i = 0; i < blocks.size() && !child; ++i)
      if (i != *target && blocks[i].parent == target && ordinal++ == sw->child) child = i;
    if (!child) return {NifEditCheck::NotFound};
    target = child;
  }
  if (target && blocks[*target].extra && blocks[*target].extra->marker)
    return {NifEditCheck::Marker, 0, *blocks[*target].extra->marker};
  // Reached both for a block without a marker and for a name that no block has. The key may be
  // known without an id, and then the answer is NotFound.
  if (id->second) return {NifEditCheck::ModelId, *id->second};
  return {NifEditCheck::NotFound};
}

void record_nif_edit(NifBlockTree& tree, ModelView view, NifEdit edit, NifEditCheck check) {
  if (nif_edit_reference(edit) == NIF_PLAYER) {
    const ModelView w = view == 0 ? tree.player_view : view;
    // The view is stored with the edit because the player's current view may differ later. If both
    // views are 0 the edit stays bare.
    if (w != 0) edit = NifEdit{NifForView(std::move(edit), w)};
  }
  tree.edit_log.push_back({check, std::move(edit)});
  // One entry goes in and at most one comes out, so a log within the limit stays within it, losing
  // its oldest edit first.
  if (tree.edit_log.size() > NIF_EDIT_LOG_LIMIT) tree.edit_log.pop_front();
}

void log_nif_edit(NifBlockTree& tree, ModelView view, NifEdit edit) {
  // The check needs the edit bare and whole, so it runs before the edit is moved and wrapped.
  const NifEditCheck check = check_nif_edit(tree, view, edit);
  record_nif_edit(tree, view, std::move(edit), check);
}

// Marks each name with kind 2 and the model's present id, replacing a mark already held for that
// name. Names are stored in lower case, so spellings that differ in case share one mark.
void retire_block_names(NifBlockTree& tree, std::uint32_t reference, ModelView view,
                        std::span<const std::string> names) {
  view = normal_view(tree, reference, view);
  const auto id = tree.model_ids.find({reference, view});
  // No id results both when the key is unknown and when it is known without one.
  const std::optional<std::uint64_t> model_id = id == tree.model_ids.end() ? std::nullopt : id->second;
  for (const std::string& name : names)
    tree.name_marks.insert_or_assign(NameMarkKey{reference, view, ascii_lowercase(name)}, NameMark{model_id, 2});
}

// Takes no view, so it lifts the name's marks of kind 2 in every view of the reference; marks of
// other kinds stay.
void unretire_block_name(NifBlockTree& tree, std::uint32_t reference, std::string_view name) {
  const std::string lower = ascii_lowercase(name);
  std::erase_if(tree.name_marks, [&](const auto& mark) {
    const auto& [ref, view, mark_name] = mark.first;
    return ref == reference && mark.second.kind == 2 && mark_name == lower;
  });
}

// Drops the reference's models in all views with their marks of kind 2. The model ids stay, so a
// check made afterwards answers NotFound and not NoModelId for a known key.
void forget_reference_models(NifBlockTree& tree, std::uint32_t reference) {
  std::erase_if(tree.models, [&](const auto& model) { return model.first.first == reference; });
  std::erase_if(tree.name_marks,
                [&](const auto& mark) { return std::get<0>(mark.first) == reference && mark.second.kind == 2; });
}

// Lists blocks depth first, each parent before its children and siblings in list order. With
// parents none, 0, 0, 1 the whole tree gives 0, 1, 3, 2. A start block is not part of its own
// result: from 1 the result is just 3.
std::vector<std::size_t> nif_descendants(const NifBlockList& blocks, std::optional<std::size_t> start) {
  std::vector<std::vector<std::size_t>> children(blocks.size());
  std::vector<std::size_t> roots;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // A block whose parent is itself or lies past the end is neither root nor child. The range
    // test also keeps the index into children valid.
    if (!blocks[i].parent) roots.push_back(i);
    else if (*blocks[i].parent < blocks.size() && *blocks[i].parent != i) children[*blocks[i].parent].push_back(i);
  }
  std::vector<std::size_t> out;
  // An explicit stack: a chain of blocks may be as deep as the list is long.
  std::vector<std::pair<std::size_t, std::size_t>> stack;  // block, next child
  const auto walk_below = [&](std::size_t from) {
    stack.emplace_back(from, 0);
    while (!stack.empty()) {
      // These are references into the stack, and the emplace_back below may move its storage. So
      // the child is read and the counter advanced first, and neither reference is used after the
      // push.
      auto& [block, next] = stack.back();
      if (next == children[block].size()) {
        stack.pop_back();
        continue;
      }
      const std::size_t child = children[block][next++];
      out.push_back(child);
      stack.emplace_back(child, 0);
    }
  };
  if (start) {
    // A start past the end gives an empty list.
    if (*start < blocks.size()) walk_below(*start);
    return out;
  }
  for (std::size_t root : roots) {
    out.push_back(root);
    walk_below(root);
  }
  return out;
}

// Returns a copy, so the caller's block is unaffected by later changes to the tree.
std::optional<NifBlock> nif_block_copy(NifBlockTree& tree, std::uint32_t reference, ModelView view,
                                       std::string_view name) {
  const NifBlockList* blocks = nif_model(tree, reference, view);
  if (!blocks) return std::nullopt;
  const auto at = find_nif_block(*blocks, name);
  if (!at) return std::nullopt;
  return (*blocks)[*at];
}

std::optional<NifBlockWithChildren> nif_block_with_children(NifBlockTree& tree, std::uint32_t reference,
                                                            std::string_view name) {
  const NifBlockList* blocks = nif_model(tree, reference, 0);
  if (!blocks) return std::nullopt;
  const auto at = find_nif_block(*blocks, name);
  if (!at) return std::nullopt;
  NifBlockWithChildren out{(*blocks)[*at], {}};
  // Takes direct children only. Since the found position is never empty here, a root's missing
  // parent cannot compare equal to it.
  for (std::size_t i = 0; i < blocks->size(); ++i)
    if (i != *at && (*blocks)[i].parent == at) out.children.push_back((*blocks)[i].name);
  return out;
}

std::optional<std::string> nif_root_name(NifBlockTree& tree, std::uint32_t reference) {
  const NifBlockList* blocks = nif_model(tree, reference, 0);
  if (!blocks) return std::nullopt;
  // If several blocks have no parent, the first in the list names the root.
  for (const NifBlock& block : *blocks)
    if (!block.parent) return block.name;
  return std::nullopt;
}

std::optional<std::vector<std::array<float, 3>>> nif_vertex_list(NifBlockTree& tree, std::uint32_t reference,
                                                                  std::string_view name) {
  // The key has no view, so the player's views share one vertex list per name.
  std::pair<std::uint32_t, std::string> key{reference, ascii_lowercase(name)};
  std::optional<std::vector<std::array<float, 3>>> out;
  // The search must come before the key is moved into the set below.
  if (const auto it = tree.vertex_lists.find(key); it != tree.vertex_lists.end()) out = it->second;
  // Nothing reads the set back: past the edit log's bound new names are
  // not remembered, so that a script asking in a loop holds no growing
  // memory.
  if (tree.asked_vertex_lists.size() < NIF_EDIT_LOG_LIMIT) tree.asked_vertex_lists.insert(std::move(key));
  return out;
}

NifBlockList clone_nif_blocks(const NifBlockList& blocks) { return blocks; }

// Builds a list of at most four numbers with keys counting from 0: first 1 and rest 2, 3 give keys
// 0, 1 and 2. Values in rest past the third are ignored.
script::ScriptValue number_array(script::ArrayStore& arrays, double first, std::span<const double> rest) {
  std::vector<script::ArrayElement> elements;
  elements.emplace_back(script::ArrayKey(0.0), script::ScriptValue::num(first));
  for (std::size_t i = 0; i < rest.size() && i < 3; ++i)
    elements.emplace_back(script::ArrayKey(static_cast<double>(i + 1)), script::ScriptValue::num(rest[i]));
  return script::ScriptValue::array(script::new_array(arrays, script::ArrayKind::List, std::move(elements)));
}

std::vector<script::ScriptValue> floats_to_values(std::span<const float> values) {
  std::vector<script::ScriptValue> out;
  out.reserve(values.size());
  for (float v : values) out.push_back(script::ScriptValue::num(v));
  return out;
}

}  // namespace ziz::game
