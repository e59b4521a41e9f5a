/*
 * Keeps three lists in the menu UI state: interpolations of NIF blocks, handlers for their finish,
 * and values bound to HUD bars. Script commands reach shared workers through thin wrappers that
 * fix the kind or mode and pass on the receiver and arguments. An interpolation is only recorded
 * here, with its start time and end values, and later commands find it again by receiver, block
 * name, kind and flag. Two further commands read the vertices of a block without touching the
 * lists. The table at the end serves both the listing and the dispatch of the commands.
 */
#include "ziz/game/extender/hud_bar_extra/hud_bar_extra.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/menus/hud_bars.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/runs/handler_reports.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/nif_tree.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {
namespace {

using answers::number;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// Empty text counts as missing. The pointer leads into the arguments and is valid only while they
// live.
const std::string* name_arg(Args args, std::size_t i) {
  const auto* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr && !s->text.empty() ? &s->text : nullptr;
}
using readers::nonzero;
using readers::number_arg;
using readers::ref_arg;

double number_or(Args args, std::size_t i, double fallback) { return number_arg(args, i).value_or(fallback); }

HudBarExtras& extras(Game& game) { return menu_ui(game).hud_bar_extras; }

// The kind filter is on for a number of at least 0; a fraction matches no kind.
struct Filters {
  // Borrowed from the call's arguments; null lets every block name pass, as an unset kind or flag
  // does for its field.
  const std::string* block = nullptr;
  std::optional<double> kind;
  std::optional<bool> flag;
};
bool matches(const BlockInterpolation& e, FormId receiver, const Filters& f) {
  if (e.receiver != receiver) return false;
  // Block names match in any case.
  if (f.block != nullptr && !iequals(e.block, *f.block)) return false;
  if (f.kind && static_cast<double>(e.kind) != *f.kind) return false;
  if (f.flag && e.flag != *f.flag) return false;
  return true;
}
// The list is searched by a sample entry, and the receiver is the only part of it filled in for
// the lookup.
BlockInterpolation of_receiver(FormId receiver) {
  BlockInterpolation probe;
  probe.receiver = receiver;
  return probe;
}
std::optional<double> kind_filter(Args args, std::size_t i) {
  const std::optional<double> k = number_arg(args, i);
  // NaN fails the comparison as well, so it leaves the filter off just like a negative number.
  return k && *k >= 0 ? k : std::nullopt;
}

// The arguments are the block, the from and to values, the duration, the shape, the flag and
// whether to start from the block's present state. For scale these last four sit at 3, 4, 5 and 6,
// for rotation at 7, 8, 9 and 10, and for translation at 7, 8, 10 and 11.
CommandResult interpolate(Game& game, std::optional<FormId> receiver, Args args, std::uint8_t kind) {
  const std::string* block = name_arg(args, 0);
  if (block == nullptr || !receiver) return number(0);
  const std::size_t values = kind == 0 ? 2 : 6;
  auto f32 = [&](std::size_t i) { return static_cast<float>(number_or(args, i, 0)); };
  BlockInterpolation e;
  e.block = *block;
  e.receiver = *receiver;
  e.kind = kind;
  if (kind == 0) {
    // A scale is a single number, repeated over all three components so that the kinds can share
    // one array shape.
    e.from.fill(f32(1));
    e.to.fill(f32(2));
  } else {
    e.from = {f32(1), f32(2), f32(3)};
    e.to = {f32(4), f32(5), f32(6)};
  }
  const double duration = number_or(args, values + 1, 0);
  // A negative or NaN duration becomes 0.
  e.duration = duration > 0 ? duration : 0;
  const double shape = number_or(args, values + 2, 0);
  // NaN has to be caught first, since clamp would pass it on. The rest is held to 0 through 3 and
  // cut to a whole number: 2.7 gives 2 and 9 gives 3.
  e.shape = std::isnan(shape) ? 0 : saturate_cast<std::uint8_t>(std::trunc(std::clamp(shape, 0.0, 3.0)));
  // Translation takes one more argument before the flag, at index 9, which is not read here.
  const std::size_t flag_index = values + (kind == 2 ? 4 : 3);
  e.flag = nonzero(args, flag_index);
  // The block's present state replaces the from values given; when the block is not found, the
  // given ones stay.
  if (nonzero(args, flag_index + 1)) {
    if (std::optional<NifBlock> now = nif_block_copy(game.nif_blocks, *receiver, 0, *block)) {
      if (kind == 0) e.from.fill(now->scale);
      else e.from = kind == 1 ? now->rotation : now->translation;
    }
  }
  e.start_time = game.time;
  auto& list = extras(game).block_interpolations;
  // A receiver holds one interpolation per block, kind and flag, so starting it again replaces the
  // old one. A scale and a rotation of the same block can run side by side.
  list.erase_twins(e, [&](const BlockInterpolation& old) {
    return old.receiver == e.receiver && old.kind == e.kind && old.flag == e.flag && iequals(old.block, e.block);
  });
  return number(add_handler(game, list, std::move(e), "NIF block interpolations") ? 1 : 0);
}

// Query and stop share the matching. The query answers 1 or 0; the stop answers 1 when it removed
// something, -1 when the receiver has entries but none matches, and 0 when it has none at all.
CommandResult is_interpolated(Game& game, std::optional<FormId> receiver, Args args, bool stop) {
  const std::string* block = name_arg(args, 0);
  if (block == nullptr || !receiver) return number(0);
  // The flag filter is always on here, so an entry with its flag set is found only when argument 2
  // is nonzero; the kind can be left open.
  const Filters f{block, kind_filter(args, 1), nonzero(args, 2)};
  auto& list = extras(game).block_interpolations;
  const std::vector<const BlockInterpolation*> matched =
      list.of_kind(of_receiver(*receiver), [&](const BlockInterpolation& e) { return matches(e, *receiver, f); });
  if (!stop) return number(matched.empty() ? 0 : 1);
  if (list.of_kind(of_receiver(*receiver), [](const BlockInterpolation&) { return true; }).empty()) return number(0);
  if (matched.empty()) return number(-1);
  // Each entry is alone among its twins: a new one replaces the old.
  std::vector<BlockInterpolation> gone;
  // Copies are made first because the matched pointers lead into the list that the erasing below
  // changes.
  for (const BlockInterpolation* e : matched) gone.push_back(*e);
  for (const BlockInterpolation& e : gone) list.erase_twins(e, [&](const BlockInterpolation& x) { return x == e; });
  return number(1);
}

CommandResult set_trait(Game& game, std::optional<FormId> receiver, Args args) {
  const std::optional<double> trait = number_arg(args, 0);
  // Trait 0 is the only one acted on, and the answer is 0 whether or not anything changed.
  if (!receiver || !trait || *trait != 0) return number(0);
  const bool value = nonzero(args, 1);
  Filters f;
  f.block = name_arg(args, 2);
  const std::optional<double> kind = number_arg(args, 3);
  f.kind = kind && *kind >= 0 ? kind : std::nullopt;
  // Without a flag argument, a named block means its entries with the flag off, while no name
  // means entries with either flag.
  if (args.size() > 4) f.flag = nonzero(args, 4);
  else if (f.block != nullptr) f.flag = false;
  auto& list = extras(game).block_interpolations;
  // Held is neither what an entry is known by nor what it is filed under.
  for (const BlockInterpolation* e : list.of_kind(of_receiver(*receiver), [&](const BlockInterpolation& x) {
         return matches(x, *receiver, f);
       }))
    const_cast<BlockInterpolation*>(e)->held = value;
  return number(0);
}

std::optional<std::vector<std::array<float, 3>>> vertices(Game& game, std::optional<FormId> receiver,
                                                          const std::string* block) {
  if (block == nullptr || !receiver) return std::nullopt;
  auto list = nif_vertex_list(game.nif_blocks, *receiver, *block);
  // An empty list counts as none, so callers that get a list can rely on at least one vertex.
  if (!list || list->empty()) return std::nullopt;
  return list;
}

// Answers the count, -2 when the block is found without vertices, or -1 when the block or its
// model cannot be found.
CommandResult vertex_count(Game& game, std::optional<FormId> receiver, Args args) {
  const std::string* block = name_arg(args, 0);
  if (auto list = vertices(game, receiver, block)) return number(static_cast<double>(list->size()));
  if (block == nullptr || !receiver) return number(-1);
  if (nif_block_copy(game.nif_blocks, *receiver, 0, *block)) return number(-2);
  // The block may still be in the model file, under its length-prefixed name.
  const std::optional<std::string> path = model_path(game, *receiver);
  if (!path) return number(-1);
  // The model path is taken relative to the meshes folder. A file that cannot be read answers -1.
  const std::optional<FileBytes> bytes = host_read_file("meshes\\" + *path);
  return number(bytes && contains_prefixed_string(*bytes, *block) ? -2 : -1);
}

// The result is grouped by axis, not by vertex: the vertices (1,2,3) and (4,5,6) become the lists
// {1,4}, {2,5} and {3,6}. Without vertices it is one empty list, not three.
CommandResult vertex_arrays(Game& game, std::optional<FormId> receiver, Args args) {
  auto list = vertices(game, receiver, name_arg(args, 0));
  if (!list) return CommandResult{ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::List, {}))};
  std::vector<script::ArrayElement> axes;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    std::vector<script::ArrayElement> values;
    values.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i)
      values.emplace_back(script::ArrayKey(static_cast<double>(i)), ScriptValue::num((*list)[i][axis]));
    // Each inner array is created before the outer one, which holds only its id.
    const std::uint32_t id = script::new_array(game.arrays, script::ArrayKind::List, std::move(values));
    axes.emplace_back(script::ArrayKey(static_cast<double>(axis)), ScriptValue::array(id));
  }
  return CommandResult{ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::List, std::move(axes)))};
}

// Numbers by value, references and arrays by id, texts byte for byte.
bool same_handler(const ScriptValue& a, const ScriptValue& b) {
  // Values of different types never match. Past this line both hold the same type, so the reads
  // from b below cannot come back null.
  if (a.v.index() != b.v.index()) return false;
  if (const auto* n = a.as_num()) return n->value == b.as_num()->value;
  if (const auto* r = a.as_ref()) return r->id == b.as_ref()->id;
  if (const auto* s = a.as_str()) return s->text == b.as_str()->text;
  if (const auto* x = a.as_array()) return x->id == b.as_array()->id;
  return false;
}

CommandResult set_finish_handler(Game& game, Args args) {
  const std::optional<FormId> handler = ref_arg(args, 0);
  if (!handler) return number(0);
  const bool flag = nonzero(args, 1);
  auto& list = extras(game).interpolation_finish_handlers;
  const FinishHandler added{ScriptValue::ref(*handler), flag};
  // Setting a handler again only updates its flag, so it stays a single entry and keeps its place
  // in the list.
  if (FinishHandler* h = list.find_twin(added, [&](const FinishHandler& f) { return f.handler == added.handler; })) {
    h->flag = flag;
    return number(0);
  }
  add_handler(game, list, added, "interpolation finish handlers");
  return number(0);
}

CommandResult remove_finish_handler(Game& game, Args args) {
  if (args.empty()) return number(0);
  // The argument may be any kind of script value, so it is compared by type and content and not
  // read as a form first.
  extras(game).interpolation_finish_handlers.erase_twins(
      FinishHandler{args[0]}, [&](const FinishHandler& h) { return same_handler(h.handler, args[0]); });
  return number(0);
}

// Binds a bar to a script variable or to a function. Each failure answers -1 before the list is
// touched, so a bad call leaves the bar's earlier binding in place.
CommandResult bind_bar(Game& game, Args args, bool script_var) {
  const std::string* bar_name = name_arg(args, 0);
  if (bar_name == nullptr) return number(-1);
  BarValueBinding binding;
  if (script_var) {
    // Handle -1 names the first variable binding, -2 the second and so on.
    const std::optional<double> handle = number_arg(args, 1);
    // The negated comparison also turns away NaN, and the truncation check turns away fractions
    // such as -1.5.
    if (!handle || !(*handle <= -1) || std::trunc(*handle) != *handle) return number(-1);
    // Handle -1 becomes index 0 and -3 becomes index 2; the next line rejects an index past the
    // last binding.
    const double index = -*handle - 1;
    if (!(index < static_cast<double>(game.var_bindings.size()))) return number(-1);
    binding.source = BarVariableSource{saturate_cast<std::uint64_t>(index)};
  } else {
    const std::optional<FormId> function = ref_arg(args, 1);
    if (!function) return number(-1);
    // The reference in argument 3 is optional and is stored together with the function.
    binding.source = BarFunctionSource{*function, ref_arg(args, 3)};
  }
  const std::optional<std::size_t> bar = find_hud_bar(game, *bar_name);
  if (!bar) return number(-1);
  // The bar is remembered by its id, not by its position in hud_bars, and the erase below compares
  // the same id.
  binding.bar_id = menu_ui(game).hud_bars[*bar].id;
  binding.flag = nonzero(args, 2);
  binding.time = game.time;
  auto& list = extras(game).bar_value_bindings;
  // A bar has at most one binding, so a new one takes the place of the old, whichever source that
  // had.
  std::erase_if(list, [&](const BarValueBinding& b) { return b.bar_id == binding.bar_id; });
  list.push_back(std::move(binding));
  return number(1);
}

}  // namespace

namespace {

// The last argument is the kind: 0 for scale here, 1 for rotation and 2 for translation below. It
// decides the argument layout and is stored with the entry.
CommandResult nif_block_interpolate_scale(Game& game, const DispatchCall& call) {
  return interpolate(game, call.receiver, call.args, 0);
}

CommandResult nif_block_interpolate_rotation(Game& game, const DispatchCall& call) {
  return interpolate(game, call.receiver, call.args, 1);
}

CommandResult nif_block_interpolate_translation(Game& game, const DispatchCall& call) {
  return interpolate(game, call.receiver, call.args, 2);
}

CommandResult is_nif_block_interpolated(Game& game, const DispatchCall& call) {
  return is_interpolated(game, call.receiver, call.args, false);
}

CommandResult nif_block_interpolate_stop(Game& game, const DispatchCall& call) {
  return is_interpolated(game, call.receiver, call.args, true);
}

CommandResult nif_block_interpolate_set_trait(Game& game, const DispatchCall& call) {
  return set_trait(game, call.receiver, call.args);
}

CommandResult get_nif_block_num_verticles(Game& game, const DispatchCall& call) {
  return vertex_count(game, call.receiver, call.args);
}

CommandResult nif_block_get_verticles(Game& game, const DispatchCall& call) {
  return vertex_arrays(game, call.receiver, call.args);
}

CommandResult set_sup_on_interpolate_finish_event(Game& game, const DispatchCall& call) {
  return set_finish_handler(game, call.args);
}

CommandResult remove_sup_on_interpolate_finish_event(Game& game, const DispatchCall& call) {
  return remove_finish_handler(game, call.args);
}

CommandResult hudbar_set_value_udf(Game& game, const DispatchCall& call) { return bind_bar(game, call.args, false); }

CommandResult hudbar_set_value_script_var(Game& game, const DispatchCall& call) {
  return bind_bar(game, call.args, true);
}

// The names, with their spelling, are what scripts call, so changing one breaks its callers.
constexpr ModuleCommand COMMANDS[] = {
    {"nifblockinterpolatescale", nif_block_interpolate_scale},
    {"nifblockinterpolaterotation", nif_block_interpolate_rotation},
    {"nifblockinterpolatetranslation", nif_block_interpolate_translation},
    {"isnifblockinterpolated", is_nif_block_interpolated},
    {"nifblockinterpolatestop", nif_block_interpolate_stop},
    {"nifblockinterpolatesettrait", nif_block_interpolate_set_trait},
    {"getnifblocknumverticles", get_nif_block_num_verticles},
    {"nifblockgetverticles", nif_block_get_verticles},
    {"setsuponinterpolatefinishevent", set_sup_on_interpolate_finish_event},
    {"removesuponinterpolatefinishevent", remove_sup_on_interpolate_finish_event},
    {"hudbarsetvalueudf", hudbar_set_value_udf},
    {"hudbarsetvaluescriptvar", hudbar_set_value_script_var},
};
// Packed at compile time from the table itself, so a new row needs no second list of names.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// With constinit the names are ready before any dynamic initialisation runs, so other static
// objects can read them at start-up.
constinit const CommandNames HUD_BAR_EXTRA_NAMES = PACKED.names();

// The span views a constant with static storage, so callers may keep it.
std::span<const ModuleCommand> hud_bar_extra_command_list() { return COMMANDS; }

CommandResult hud_bar_extra_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
