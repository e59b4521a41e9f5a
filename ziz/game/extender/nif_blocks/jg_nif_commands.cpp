/*
 * Script commands that read and change the blocks of a reference's model, the camera, and what is
 * known of its animation sequences. The table at the end maps each name to a wrapper taking a
 * DispatchCall; where a model is needed, the wrapper gets the receiver from model_owner, gives a
 * fixed answer without one, and otherwise passes the arguments to a worker above. Block commands
 * work on game.nif_blocks, camera commands read game.render_camera and write
 * game.camera_overrides, and sequence commands look in game.animation_states. The argument readers
 * turn missing or mistyped arguments into defaults or an empty optional, so bad input ends in a
 * plain answer.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/nif_edits.hpp"
#include "ziz/game/actors/nif_transforms.hpp"
#include "ziz/game/anim/overrides.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/nif_blocks/nif_commands.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/runs/script_variables.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/nif_tree.hpp"
#include "ziz/game/state/world_to_screen.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using answers::number;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

CommandResult value(ScriptValue v) { return CommandResult{std::move(v)}; }

// A missing argument and one that is not text both read as the empty string; `bound` takes that as
// a request for the root block.
std::string text_at(Args args, std::size_t i) {
  if (i >= args.size()) return {};
  const ScriptValue::Str* s = args[i].as_str();
  return s != nullptr ? s->text : std::string();
}

// Keeps "no number given" apart from 0, which the setters need in order to refuse a call without a
// value.
std::optional<double> number_at(Args args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  const ScriptValue::Num* n = args[i].as_num();
  if (n == nullptr) return std::nullopt;
  return n->value;
}

// Absent coordinates and angles read as 0.
float f32_at(Args args, std::size_t i) { return static_cast<float>(number_at(args, i).value_or(0)); }

// Casting a double that is out of range to an integer is undefined in C++, so script numbers go
// through the saturating cast.
std::int64_t saturating(double x) {
  return saturate_cast<std::int64_t>(x);
}

// An index argument: the saturating integer of a number, -1 when absent.
std::int64_t index_at(Args args, std::size_t i) {
  const auto n = number_at(args, i);
  // Most callers refuse a negative index, so -1 makes an absent one fail the same way; in
  // switch_index it matches no child.
  return n ? saturating(*n) : -1;
}

// A reference argument: a reference other than the null one, or a whole
// number of at least 1 taken as a form id.
std::optional<FormId> reference_at(Args args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  // A null reference ends here with none and does not go on to the number test.
  if (const ScriptValue::Ref* r = args[i].as_ref()) return r->id != 0 ? std::optional<FormId>(r->id) : std::nullopt;
  // So 20 is taken as form id 20, while 0, 2.5 and NaN give none.
  if (const ScriptValue::Num* n = args[i].as_num(); n != nullptr && n->value >= 1 && std::trunc(n->value) == n->value)
    return saturate_cast<FormId>(n->value);
  return std::nullopt;
}

// Each call makes a new script array in the game.
ScriptValue numbers(Game& game, std::initializer_list<double> xs) {
  std::vector<ScriptValue> values;
  for (double x : xs) values.push_back(ScriptValue::num(x));
  return new_array_from_values(game, std::move(values));
}

// The pointer leads into the model's own block list, so do not hold it across a change to that
// list. Null covers both a missing model and an unknown name.
const NifBlock* block_of(Game& game, FormId receiver, std::string_view name) {
  NifBlockList* model = nif_model(game.nif_blocks, receiver, 0);
  if (model == nullptr) return nullptr;
  const auto at = find_nif_block(*model, name);
  return at ? &(*model)[*at] : nullptr;
}

// ---- bounds and distances ------------------------------------------------------------

CommandResult bound(Game& game, FormId receiver, Args args) {
  const std::string name = text_at(args, 0);
  // Gives none both for a block that is not there and for one without a bound, so the code below
  // treats the two alike.
  const auto with_bound = [&](std::string_view block) -> std::optional<std::array<float, 4>> {
    const auto b = nif_block_with_children(game.nif_blocks, receiver, block);
    if (!b || !b->block.extra || !b->block.extra->bound_present) return std::nullopt;
    return b->block.extra->bound;
  };
  const std::optional<std::string> root = nif_root_name(game.nif_blocks, receiver);
  // A script can tell failures apart by the array's size. For a named block, four zeros mean that
  // the model has a root but no such bound, and an empty array means that there is no root either.
  // Without a name, the answer is the root's bound or an empty array.
  if (!name.empty()) {
    if (const auto b = with_bound(name)) return value(new_array_from_values(game, floats_to_values(*b)));
    if (root) return value(numbers(game, {0, 0, 0, 0}));
    return value(new_array_from_values(game, {}));
  }
  if (root)
    if (const auto b = with_bound(*root)) return value(new_array_from_values(game, floats_to_values(*b)));
  return value(new_array_from_values(game, {}));
}

std::optional<std::array<float, 3>> block_position(Game& game, FormId reference, std::string_view name) {
  const auto t = nif_block_ref(game.nif_blocks, game.sim, reference, name, true, 0);
  if (!t) return std::nullopt;
  return t->translation;
}

// The sum is kept in single precision and widened on return. From (0, 0, 0) to (3, 4, 0) it is 9 +
// 16 = 25, giving 5.
double distance(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  float sum = 0;
  for (int i = 0; i < 3; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum);
}

CommandResult distance_to_point(Game& game, FormId receiver, Args args) {
  const auto at = block_position(game, receiver, text_at(args, 0));
  // A block that is not found answers 0, the same as a block lying exactly on the point.
  if (!at) return number(0);
  std::array<float, 3> point{};
  // With the block name alone the distance is to the origin; if some coordinates are given, the
  // rest read as 0.
  if (args.size() >= 2) point = {f32_at(args, 1), f32_at(args, 2), f32_at(args, 3)};
  return number(distance(*at, point));
}

// Takes both references first and then both block names, so argument 2 belongs to argument 0 and
// argument 3 to argument 1.
CommandResult distance_between(Game& game, Args args) {
  const auto a = reference_at(args, 0), b = reference_at(args, 1);
  if (!a || !b) return number(0);
  const auto pa = block_position(game, *a, text_at(args, 2));
  const auto pb = block_position(game, *b, text_at(args, 3));
  if (!pa || !pb) return number(0);
  return number(distance(*pa, *pb));
}

// ---- property values ------------------------------------------------------------------

std::uint64_t bits(float x) { return static_cast<std::uint64_t>(saturating(x)); }

// Index 0 to 4 picks a bit field of the alpha flags and 5 the low byte of the threshold; a larger
// index answers 0, as does a block without alpha data.
CommandResult alpha_value(Game& game, FormId receiver, Args args) {
  const NifBlock* b = block_of(game, receiver, text_at(args, 0));
  const std::int64_t i = index_at(args, 1);
  if (b == nullptr || !b->extra || !b->extra->alpha_present || i < 0) return number(0);
  // Flags and threshold are turned back into integers before bits can be cut out of them.
  const std::uint64_t f = bits(b->extra->alpha_flags), t = bits(b->extra->alpha_threshold);
  // With flags of 237 (binary 11101101), index 0 gives 1, index 1 gives 6 from bits 1 to 4, index
  // 2 gives 7 from bits 5 to 8, and index 3 gives 0.
  switch (i) {
    case 0: return number(static_cast<double>(f & 1));
    case 1: return number(static_cast<double>((f >> 1) & 15));
    case 2: return number(static_cast<double>((f >> 5) & 15));
    case 3: return number(static_cast<double>((f >> 9) & 1));
    case 4: return number(static_cast<double>((f >> 10) & 7));
    case 5: return number(static_cast<double>(t & 255));
    default: return number(0);
  }
}

CommandResult stencil_value(Game& game, FormId receiver, Args args) {
  const NifBlock* b = block_of(game, receiver, text_at(args, 0));
  const std::int64_t i = index_at(args, 1);
  if (b == nullptr || !b->extra || !b->extra->stencil_present || i < 0) return number(0);
  const std::uint64_t f = bits(b->extra->stencil_flags);
  // The index does not follow the order of the bits: 1 reads bits 10 and 11, while 4 reads bits 1
  // to 3. With flags of 0xC0D, index 0 gives 1, index 1 gives 3 and index 4 gives 6.
  switch (i) {
    case 0: return number(static_cast<double>(f & 1));
    case 1: return number(static_cast<double>((f >> 10) & 3));
    // Index 2 and 3 come from fields of their own and not from the flags.
    case 2: return number(b->extra->stencil_ref);
    case 3: return number(b->extra->stencil_mask);
    case 4: return number(static_cast<double>((f >> 1) & 7));
    case 5: return number(static_cast<double>((f >> 4) & 7));
    case 6: return number(static_cast<double>((f >> 7) & 7));
    case 7: return number(static_cast<double>((f >> 12) & 15));
    default: return number(0);
  }
}

// Shared by the alpha and stencil setters, which differ in the `alpha` argument. The script passes
// block name, index and value, in that order.
CommandResult set_property(Game& game, FormId receiver, Args args, bool alpha) {
  const auto v = number_at(args, 2);
  const std::int64_t i = index_at(args, 1);
  // The index is checked for being negative before its cast to unsigned, which would turn -1 into
  // a huge index. NaN and infinite values are refused too.
  if (!v || !std::isfinite(*v) || i < 0) return number(0);
  const bool set = set_nif_property(game.nif_blocks, receiver, text_at(args, 0), alpha, static_cast<std::uint64_t>(i),
                                    static_cast<float>(*v));
  return number(set ? 1 : 0);
}

// `fixed` names the slot for a command that takes no index argument; otherwise the script's second
// argument does.
CommandResult particle_value(Game& game, FormId receiver, Args args, std::optional<std::int64_t> fixed) {
  const NifBlock* b = block_of(game, receiver, text_at(args, 0));
  const std::int64_t i = fixed ? *fixed : index_at(args, 1);
  // Slot 20 holds the spawn rate and is open only to the fixed form; a script's own index stops at
  // 19.
  if (b == nullptr || !b->extra || !b->extra->particle_present || i < 0 || i > (fixed ? 20 : 19)) return number(0);
  return number(b->extra->particle_values[static_cast<std::size_t>(i)]);
}

// Answers 0 whether or not a value was written, unlike the spawn-rate setter.
CommandResult set_modifier(Game& game, FormId receiver, Args args) {
  const auto v = number_at(args, 2);
  const std::int64_t i = index_at(args, 1);
  // The limit of 19 keeps this command away from slot 20. The value is handed over as the bit
  // pattern of a 32-bit float, so 1 is passed as 0x3F800000 and not as the integer 1.
  if (v && std::isfinite(*v) && i >= 0 && i <= 19)
    set_particle_value(game.nif_blocks, receiver, text_at(args, 0), static_cast<std::uint64_t>(i),
                       std::bit_cast<std::uint32_t>(static_cast<float>(*v)));
  return number(0);
}

CommandResult set_spawn_rate(Game& game, FormId receiver, Args args) {
  // There is no index argument here, so the value comes second, right after the block name.
  const auto v = number_at(args, 1);
  if (!v || !std::isfinite(*v)) return number(0);
  // Writes the same slot 20 that getparticleemitterspawnrate reads, again as a float's bit
  // pattern.
  const bool set = set_particle_value(game.nif_blocks, receiver, text_at(args, 0), 20,
                                      std::bit_cast<std::uint32_t>(static_cast<float>(*v)));
  return number(set ? 1 : 0);
}

// ---- switch nodes -----------------------------------------------------------------------

CommandResult switch_index(Game& game, FormId receiver, Args args) {
  const std::string name = text_at(args, 0);
  NifBlockList* model = nif_model(game.nif_blocks, receiver, 0);
  if (model == nullptr) return number(0);
  const auto at = find_nif_block(*model, name);
  if (!at) return number(0);
  // An absent or negative index is allowed and selects no child.
  const std::int64_t index = index_at(args, 1);
  std::uint64_t child = 0;
  for (NifBlock& b : *model) {
    // `parent` is a position in this same list, so direct children match and deeper descendants do
    // not.
    if (b.parent != at) continue;
    // Bit 0 is cleared on the chosen child and set on its siblings. With three children and index
    // 1 the bit ends up set, clear, set; an index that selects none sets it on all three.
    if (index >= 0 && static_cast<std::uint64_t>(index) == child) b.flags &= ~1u;
    else b.flags |= 1u;
    // The new flags are also recorded as an edit, one per child. The check has to read the edit
    // before it is moved into the record.
    NifEdit edit{NifSwitchChild{name, child, receiver, b.flags}};
    const NifEditCheck check = check_nif_edit(game.nif_blocks, 0, edit);
    record_nif_edit(game.nif_blocks, 0, std::move(edit), check);
    // Counts matching children, not list positions, so the script's index is relative to the
    // switch node.
    ++child;
  }
  return number(0);
}

// ---- camera -----------------------------------------------------------------------------

CommandResult world_to_screen_command(Game& game, Args args) {
  std::array<float, 3> point{f32_at(args, 0), f32_at(args, 1), f32_at(args, 2)};
  const std::int64_t mode = saturating(number_at(args, 3).value_or(0));
  // With a reference the point is an offset from its position, added along the world's axes
  // without turning it. If the reference is not found in the simulation, the point stays a world
  // position.
  if (const auto ref = reference_at(args, 4)) {
    if (auto state = sim::ref_mut(game.sim, *ref))
      for (int i = 0; i < 3; ++i) point[i] += (*state)->pos[i];
  }
  // Without a camera the array has the usual four places, and its first value, 0, reads as
  // off-screen.
  if (!game.render_camera) return value(numbers(game, {0, 0, 0, 0}));
  // Modes 0 and 1 pull an off-screen point onto the edge; every other mode,
  // a negative one too, leaves it where it falls.
  const std::uint32_t edge = mode == 0 ? 0 : mode == 1 ? 1 : 2;
  const ScreenPoint p = world_to_screen(*game.render_camera, point, edge);
  return value(numbers(game, {p.on_screen ? 1.0 : 0.0, p.sx, p.sy, p.depth}));
}

CommandResult camera_translation(Game& game, Args args) {
  if (!game.render_camera) return value(numbers(game, {0, 0, 0}));
  const Camera& c = *game.render_camera;
  const auto relative = number_at(args, 0);
  // Without an argument, or with 0, the answer is the camera's world position; the relative form
  // continues below.
  if (!relative || *relative == 0) return value(numbers(game, {c.x, c.y, c.z}));
  // In this mode the relative offset is answered as zeros without looking at any placement.
  if (c.mode == 1) return value(numbers(game, {0, 0, 0}));
  const Placement p = ref_placement(game, 0x14).value_or(Placement{});
  const float dx = c.x - p.pos[0], dy = c.y - p.pos[1], dz = c.z - p.pos[2];
  const float h = p.rot[2];
  // Turns the horizontal offset by the heading and leaves the height alone. With a heading of a
  // quarter turn, an offset of (1, 0) comes out as (0, 1).
  return value(numbers(game, {std::cos(h) * dx - std::sin(h) * dy, std::sin(h) * dx + std::cos(h) * dy, dz}));
}

CommandResult camera_translate(Game& game, Args args) {
  CameraOverrides& o = game.camera_overrides;
  const auto on = number_at(args, 0);
  o.translate = on && *on != 0;
  // Turning the override off leaves the stored translation as it was and drops just the flag;
  // turning it on replaces all three coordinates.
  if (o.translate) o.translation = {f32_at(args, 1), f32_at(args, 2), f32_at(args, 3)};
  return number(0);
}

// The arguments are on or off, axis, angle and an optional reference to follow. Without an axis
// from 1 to 3, nothing changes.
CommandResult camera_rotate(Game& game, Args args) {
  const auto axis = number_at(args, 1);
  if (args.size() < 2 || !axis) return number(0);
  const std::int64_t a = saturating(*axis);
  if (a < 1 || a > 3) return number(0);
  CameraOverrides& o = game.camera_overrides;
  // Axes 1 to 3 become array slots 0 to 2, which the range test above makes valid.
  const auto i = static_cast<std::size_t>(a - 1);
  const auto on = number_at(args, 0);
  if (!on || *on == 0) {
    o.rotate[i] = false;
    // Following is shared by the three axes, so turning off any one of them ends it, while the
    // other axes keep their rotation.
    o.follow = false;
    return number(0);
  }
  o.rotate[i] = true;
  o.angles[i] = f32_at(args, 2);
  // Without a reference an earlier follow stays in force, so setting a second axis does not cancel
  // it.
  if (const auto ref = reference_at(args, 3)) {
    o.follow = true;
    o.follow_ref = *ref;
  }
  return number(0);
}

// ---- animation sequences ----------------------------------------------------------------

// The code of the animation group of that name, the first of 0 to 600.
std::optional<std::int64_t> anim_group_code(const Game& game, std::string_view name) {
  for (std::uint16_t code = 0; code <= 600; ++code) {
    const std::optional<std::string_view> group = game.data.script_library.script_var_name("anim_group", code);
    // Codes without a name are passed over, so a gap does not end the search. Letter case is
    // ignored.
    if (group && iequals(*group, name)) return code;
  }
  return std::nullopt;
}

// Null means that no state is on record. The pointer leads into the map's own entry, so it must
// not outlive that entry.
const AnimationState* animation_state(const Game& game, FormId reference) {
  const auto it = game.animation_states.find(reference);
  return it == game.animation_states.end() ? nullptr : &it->second;
}

// A sequence is active when it names one of the reference's animation-override
// files (for the player, those of its current view): the file's name without
// its folders and ".kf", or its whole path; or it is the sequence the
// reference's animation state plays now.
bool sequence_active(const Game& game, FormId receiver, std::string_view sequence) {
  // The playing sequence is tested first, so it counts as active even when the reference has no
  // override files.
  if (const AnimationState* state = animation_state(game, receiver);
      state != nullptr && state->current && iequals(*state->current, sequence))
    return true;
  const AnimFileList* files = anim_group_entry_player(game, receiver);
  if (files == nullptr) return false;
  for (const std::string& path : *files) {
    // This is a view into `path`, so the cuts below copy nothing and leave the path whole for the
    // second comparison.
    std::string_view name = path;
    // Either kind of slash ends a folder: "anims\walk.kf" becomes "walk.kf", and the next step
    // makes it "walk".
    if (const std::size_t cut = name.find_last_of("\\/"); cut != std::string_view::npos) name.remove_prefix(cut + 1);
    if (name.size() >= 3 && iequals(name.substr(name.size() - 3), ".kf")) name.remove_suffix(3);
    if (iequals(name, sequence) || iequals(path, sequence)) return true;
  }
  return false;
}

// The reload group of the weapon the reference holds, else of the one its
// actor entry recorded: 200 plus the weapon's reload animation 0 to 22.
double reload_anim_group(Game& game, FormId receiver) {
  constexpr double RELOAD_GROUP = 200;
  std::optional<FormId> weapon = has_equipped_weapon(game, receiver);
  if (!weapon)
    if (const ActorEntry* entry = actor_entry(game, receiver)) weapon = entry->drawn_weapon;
  if (!weapon) return RELOAD_GROUP;
  std::optional<ScriptValue> field = get_form_field(game, *weapon, "DNAM", "reload_animation");
  const std::optional<double> reload = field ? value_into_number(std::move(*field)) : std::nullopt;
  // A missing, non-finite or out-of-range value falls back to 200, which is also the answer for
  // reload animation 0.
  if (!reload || !std::isfinite(*reload) || *reload < 0 || *reload > 22) return RELOAD_GROUP;
  // The largest result is 222, which stays below the 223 that sequence_anim_group answers for
  // action 8.
  return RELOAD_GROUP + std::trunc(*reload);
}

// A weapon sequence is told by the action the reference's animation state
// plays (255 for none), and with no action by its alert; any other sequence
// by the animation group the state plays, "Idle" when it plays none.
CommandResult sequence_anim_group(Game& game, FormId receiver, Args args) {
  // An absent type becomes -1, which matches no case below and so answers -1.
  const std::int64_t type = index_at(args, 0);
  const AnimationState* state = animation_state(game, receiver);
  if (type == 4) {
    // A reference without a state is handled like one with no action, so its alert decides between
    // 24 and -1.
    switch (state != nullptr ? static_cast<std::uint8_t>(state->action) : std::uint8_t{255}) {
      case 0: return number(24);
      case 1: return number(25);
      case 8: return number(223);
      case 10: return number(reload_anim_group(game, receiver));
      case 255: return number(is_alerted(game, receiver) ? 24 : -1);
      default: return number(-1);
    }
  }
  // A name that belongs to no group answers -1, like a type that does not fit.
  const auto group_code = [&](std::string_view name) {
    return number(static_cast<double>(anim_group_code(game, name).value_or(-1)));
  };
  // A name that is not four characters long cannot be "Idle", so type 1 alone can find its group.
  // Four-letter names go on to the real comparison.
  if (state != nullptr && state->current && state->current->size() != 4)
    return type == 1 ? group_code(*state->current) : number(-1);
  const std::string name = state != nullptr && state->current ? *state->current : std::string("Idle");
  const bool idle = iequals(name, "idle");
  // Type 0 fits the idle sequence and type 1 the others: with "Idle" playing, type 0 gives its
  // group code and type 1 gives -1.
  if ((idle && type == 0) || (!idle && type == 1)) return group_code(name);
  return number(-1);
}

}  // namespace

namespace {

// The receiver whose loaded model a block command reads; the null
// reference is none.
std::optional<FormId> model_owner(const DispatchCall& call) {
  if (!call.receiver || *call.receiver == 0) return std::nullopt;
  return call.receiver;
}

// A block command of the receiver's model answers 0 without one.
template <CommandResult (*F)(Game&, FormId, Args)>
CommandResult on_model(Game& game, const DispatchCall& call) {
  // The worker is a template argument, so each instance has the plain signature that the command
  // table needs.
  const std::optional<FormId> r = model_owner(call);
  return r ? F(game, *r, call.args) : number(0);
}

CommandResult get_ni_bound(Game& game, const DispatchCall& call) {
  const std::optional<FormId> r = model_owner(call);
  // Without a receiver the answer is array id 0, not a newly made empty array as in `bound`.
  return r ? bound(game, *r, call.args) : value(ScriptValue::array(0));
}

CommandResult update_3d_alt(Game& game, const DispatchCall& call) {
  const std::int64_t n = saturating(number_at(call.args, 0).value_or(0));
  if (n == 0) return number(0);
  // Only the low four bits ask for an update: 3 adds one appearance change, while 16 adds none.
  // The answer is 1 in both cases, even without a receiver.
  if (const std::optional<FormId> r = model_owner(call); r && (n & 15) != 0)
    game.appearance_changes.emplace_back(*r, std::uint8_t{0});
  return number(1);
}

CommandResult world_to_screen(Game& game, const DispatchCall& call) { return world_to_screen_command(game, call.args); }
CommandResult set_camera_rotate(Game& game, const DispatchCall& call) { return camera_rotate(game, call.args); }

// Changes nothing in the game. A negative number or NaN answers 0; other arguments, and none at
// all, answer 1.
CommandResult update_scene_graph(Game&, const DispatchCall& call) {
  const auto n = number_at(call.args, 0);
  return number(n && (*n < 0 || std::isnan(*n)) ? 0 : 1);
}

CommandResult is_ni_sequence_active(Game& game, const DispatchCall& call) {
  const std::optional<FormId> r = model_owner(call);
  return number(r && sequence_active(game, *r, text_at(call.args, 0)) ? 1 : 0);
}

CommandResult set_camera_translate(Game& game, const DispatchCall& call) { return camera_translate(game, call.args); }

CommandResult get_sequence_anim_group(Game& game, const DispatchCall& call) {
  const std::optional<FormId> r = model_owner(call);
  // Answers -1 without a receiver, since 0 is itself a code that the group search can return.
  return r ? sequence_anim_group(game, *r, call.args) : number(-1);
}

CommandResult get_camera_translation(Game& game, const DispatchCall& call) {
  return camera_translation(game, call.args);
}

CommandResult set_alpha_property_value(Game& game, const DispatchCall& call) {
  const std::optional<FormId> r = model_owner(call);
  // The last argument selects the alpha property; the stencil command below passes false.
  return r ? set_property(game, *r, call.args, true) : number(0);
}

CommandResult set_stencil_property_value(Game& game, const DispatchCall& call) {
  const std::optional<FormId> r = model_owner(call);
  return r ? set_property(game, *r, call.args, false) : number(0);
}

CommandResult get_ni_psys_modifier_value(Game& game, const DispatchCall& call) {
  const std::optional<FormId> r = model_owner(call);
  // Passing no fixed slot makes the worker read the index from the script's second argument.
  return r ? particle_value(game, *r, call.args, std::nullopt) : number(0);
}

CommandResult get_particle_emitter_spawn_rate(Game& game, const DispatchCall& call) {
  const std::optional<FormId> r = model_owner(call);
  return r ? particle_value(game, *r, call.args, 20) : number(0);
}

// Both references come from the arguments, so the receiver plays no part and is not checked.
CommandResult distance_between_nodes(Game& game, const DispatchCall& call) { return distance_between(game, call.args); }

// No hit position is recorded for actors.
CommandResult distance_from_hit_to_node(Game&, const DispatchCall&) { return number(0); }

// Entries wrapped in on_model answer 0 without a receiver. The others have wrappers of their own
// because they need a different answer, an extra argument or no receiver at all.
constexpr ModuleCommand COMMANDS[] = {
    {"getnibound", get_ni_bound},
    {"update3dalt", update_3d_alt},
    {"worldtoscreen", world_to_screen},
    {"setcamerarotate", set_camera_rotate},
    {"updatescenegraph", update_scene_graph},
    {"setswitchnodeindex", on_model<switch_index>},
    {"isnisequenceactive", is_ni_sequence_active},
    {"setcameratranslate", set_camera_translate},
    {"getsequenceanimgroup", get_sequence_anim_group},
    {"getcameratranslation", get_camera_translation},
    {"get3ddistancetoninode", on_model<distance_to_point>},
    {"getalphapropertyvalue", on_model<alpha_value>},
    {"setalphapropertyvalue", set_alpha_property_value},
    {"getnipsysmodifiervalue", get_ni_psys_modifier_value},
    {"setnipsysmodifiervalue", on_model<set_modifier>},
    {"getstencilpropertyvalue", on_model<stencil_value>},
    {"setstencilpropertyvalue", set_stencil_property_value},
    {"get3ddistancebetweenninodes", distance_between_nodes},
    {"getparticleemitterspawnrate", get_particle_emitter_spawn_rate},
    {"setparticleemitterspawnrate", on_model<set_spawn_rate>},
    {"get3ddistancefromhittoninode", distance_from_hit_to_node},
};
// Worked out from the table during compilation, which keeps the names and the handlers in step.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// PACKED is local to this source file; this constant makes its names available to others,
// initialised before any run-time code.
constinit const CommandNames JG_NIF_NAMES = PACKED.names();

std::span<const ModuleCommand> jg_nif_command_list() { return COMMANDS; }

CommandResult jg_nif_commands(Game& game, const DispatchCall& call) { return run_listed_command(COMMANDS, game, call); }

}  // namespace ziz::game
