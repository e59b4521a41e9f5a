// Screen effects, shaders and visuals. The program draws nothing: each
// function leaves its request in the game for the port's renderer.

#include <algorithm>
#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/state/nif_tree.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/functions/securitron_faces.hpp"
#include "ziz/game/functions/visual_functions.hpp"
#include "ziz/game/runs/effect_ops.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Queues one strength per call. A missing argument counts as 1, a negative one as 0.
CallResult trigger_hit_shader(Game& game, const ScriptCall&, CallArgs args) {
  const double x = arg_number_or(args, 0, 1);
  // The finite test has to come before std::max, which would hand a NaN in its first argument
  // straight through.
  game.hit_shader_requests.push_back(!std::isfinite(x) ? 1.0f : static_cast<float>(std::max(x, 0.0)));
  return ZERO;
}

// Works like the hit shader request, but a missing or non-finite value becomes 0 instead of 1.
CallResult fade_sfx(Game& game, const ScriptCall&, CallArgs args) {
  const double x = arg_number_or(args, 0, 0);
  game.sfx_fade_requests.push_back(!std::isfinite(x) ? 0.0f : static_cast<float>(std::max(x, 0.0)));
  return ZERO;
}

CallResult trigger_screen_blood(Game& game, const ScriptCall&, CallArgs args) {
  const double x = arg_number_or(args, 0, 1);
  // 250 becomes 100, and a NaN or an infinity becomes 1, the same as no argument. The entry goes
  // into the list trigger_screen_splatter also fills, with no duration and both factors at 1.
  const double amount = std::isfinite(x) ? std::clamp(x, 0.0, 100.0) : 1.0;
  game.screen_splatters.push_back(ScreenSplatter{std::nullopt, saturate_cast<std::uint32_t>(amount), 1, 1});
  return ZERO;
}

// Holds a factor within 0 to 10, so 20 becomes 10; a NaN or an infinity gives the neutral 1.
float splatter_factor(double x) { return std::isfinite(x) ? static_cast<float>(std::clamp(x, 0.0, 10.0)) : 1.0f; }

CallResult trigger_screen_splatter(Game& game, const ScriptCall&, CallArgs args) {
  const double amount = arg_number_or(args, 0, 0);
  const double duration = arg_number_or(args, 1, 0);
  ScreenSplatter s;
  // The upper bound is the largest 32-bit unsigned value, so the conversion gets a number that
  // fits.
  s.amount = std::isfinite(amount) ? to_u32(std::clamp(amount, 0.0, 4294967295.0)) : 0;
  // Only the top is capped here, at 3600; a negative duration passes on to the next test, which
  // leaves the field unset. So 5000 is stored as 3600, while 0 and -3 store no duration at all.
  const double d = std::isfinite(duration) ? std::min(duration, 3600.0) : 0.0;
  if (d > 0) s.duration = static_cast<float>(d);
  s.factor_a = splatter_factor(arg_number_or(args, 2, 1));
  s.factor_b = splatter_factor(arg_number_or(args, 3, 1));
  game.screen_splatters.push_back(s);
  return ZERO;
}

// Called without arguments this sets the fade to 0 and the flag to on, since the two fallbacks
// differ.
CallResult set_screen_splatter_fade(Game& game, const ScriptCall&, CallArgs args) {
  const double x = arg_number_or(args, 0, 0);
  game.splatter_fade = std::isfinite(x) ? static_cast<float>(std::clamp(x, 0.0, 1.0)) : 0.0f;
  game.splatter_fade_flag = is_on(arg_number_or(args, 1, 1));
  return ZERO;
}

CallResult clear_screen_splatter(Game& game, const ScriptCall&, CallArgs) {
  clear_screen_splatters(game);
  return ZERO;
}

CallResult trigger_lod_apocalypse(Game& game, const ScriptCall&, CallArgs) {
  game.forms.lod_apocalypse = true;
  return ZERO;
}

CallResult set_cell_image_space(Game& game, const ScriptCall&, CallArgs args) {
  const FormId cell = ZIZ_TRY(arg_form(args, 0));
  const FormId space = ZIZ_TRY(arg_form(args, 1));
  // Both forms are checked before anything is stored, the cell first, so a call with two wrong
  // forms reports the first one. A later call for the same cell replaces its image space.
  if (!has_record_type(game.data, cell, "CELL")) return fail("{} is not a cell", form_label(game.data, cell));
  if (!has_record_type(game.data, space, "IMGS")) return fail("{} is not an image space", form_label(game.data, space));
  game.forms.cell_image_spaces.insert_or_assign(cell, space);
  return ZERO;
}

CallResult apply_image_space_modifier(Game& game, const ScriptCall&, CallArgs args) {
  const FormId modifier = ZIZ_TRY(arg_form(args, 0));
  if (!game.data.image_space_modifiers.contains(modifier))
    return fail("{} is not an image space modifier", hex_id(modifier));
  // This is what brings the modifier into image_modifiers, the list is_image_space_active
  // searches. The set filled on the next line holds an id once, however often it is applied.
  fire_on_apply_imod(game, modifier);
  game.applied_image_modifiers.insert(modifier);
  return ZERO;
}

// Unlike applying, removing does not check that the form is an image space modifier; erasing an id
// that was not applied changes nothing in the set.
CallResult remove_image_space_modifier(Game& game, const ScriptCall&, CallArgs args) {
  const FormId modifier = ZIZ_TRY(arg_form(args, 0));
  fire_on_remove_imod(game, modifier);
  game.applied_image_modifiers.erase(modifier);
  return ZERO;
}

CallResult is_image_space_active(Game& game, const ScriptCall&, CallArgs args) {
  const FormId modifier = ZIZ_TRY(arg_form(args, 0));
  return CallValue::yes_no(std::ranges::find(game.image_modifiers, modifier, &ImageModifierEntry::modifier) !=
                           game.image_modifiers.end());
}

// The magic shaders the add-ons show as families: one of a family replaces
// another on a target, and a neutral one stands in for the one it shows.
struct ShaderFamily {
  std::string_view plugin;
  // The low 24 bits of the form ids. The top byte depends on where the plugin stands in the load
  // order, so it is left out here and worked out in shader_family.
  std::array<FormId, 3> local_ids;
  std::uint8_t family;
};
constexpr ShaderFamily SHADER_FAMILIES[] = {
    {"DeadMoney.esm", {0x001118, 0x00307C, 0x00307D}, 0},
    {"OldWorldBlues.esm", {0x012080, 0x012081, 0x012082}, 1},
};

// Splits the id into plugin index and local id: with DeadMoney.esm at index 2, 0x0200307C gives
// local id 0x00307C and so family 0. A shader without a family is an ordinary visual.
std::optional<std::uint8_t> shader_family(const Game& game, FormId shader) {
  const std::size_t index = shader >> 24;
  // The top byte can lie past the end of the plugin list, so it is checked before it is used as an
  // index.
  if (index >= game.data.plugin_names.size()) return std::nullopt;
  for (const ShaderFamily& f : SHADER_FAMILIES)
    if (iequals(game.data.plugin_names[index], f.plugin) &&
        std::ranges::find(f.local_ids, shader & 0xFFFFFF) != f.local_ids.end())
      return f.family;
  return std::nullopt;
}

bool is_neutral(const Game& game, FormId shader) {
  auto it = game.data.editor_ids.find(shader);
  return it != game.data.editor_ids.end() && ascii_lowercase(it->second).ends_with("neutral");
}

FormId shader_target(const ScriptCall& call) { return call.receiver.value_or(PLAYER_REF); }

// Appends one visual. At the limit of 65536 the first 4096 entries go before the new one is added,
// which leaves 61441, so the list never grows past the limit through this function.
void show_visual(Game& game, FormId target, FormId shader, bool timed, double duration) {
  ShaderVisuals& v = game.shader_visuals;
  // A sixteenth goes at once, so that keeping the list costs linear time.
  if (v.active.size() >= SHADER_VISUAL_LIMIT)
    v.active.erase(v.active.begin(), v.active.begin() + SHADER_VISUAL_LIMIT / 16);
  // The number is raised before it is stored, so later visuals carry higher ones and the front of
  // the list is the oldest.
  v.sequence += 1;
  v.active.push_back(ShaderVisual{timed, duration, v.sequence, target, shader});
  v.changes += 1;
}

// play_magic_shader_visuals calls this before it adds a record, and so leaves one pairing per
// target and family at most.
void drop_family_records(ShaderVisuals& v, FormId target, std::uint8_t family) {
  std::erase_if(v.families, [&](const ShaderFamilyRecord& r) { return r.target == target && r.family == family; });
}

// An ordinary shader is simply added, even when it is already playing on the target. A family
// shader first settles the pairing with its neutral one, then replaces what the family shows
// there. Say neutral N is active and A is played: the pair N, A is recorded and A takes N's place.
// Playing B next finds N in that record and changes the pair to N, B.
CallResult play_magic_shader_visuals(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId shader = ZIZ_TRY(arg_form(args, 0));
  const FormId target = shader_target(call);
  const double d = arg_number_or(args, 1, 0);
  // A missing, zero or negative duration makes the visual untimed.
  const bool timed = d > 0;
  ShaderVisuals& v = game.shader_visuals;
  const std::optional<std::uint8_t> family = shader_family(game, shader);
  if (!family) {
    show_visual(game, target, shader, timed, d);
    return ZERO;
  }
  const std::uint8_t f = *family;
  // Leaves out the shader being played, so that a repeated call does not take its own visual for
  // another member of the family.
  const auto of_family = [&](FormId s) { return s != shader && shader_family(game, s) == f; };
  if (is_neutral(game, shader)) {
    auto shown = std::ranges::find_if(v.active, [&](const ShaderVisual& a) { return a.target == target && of_family(a.shader); });
    if (shown != v.active.end()) {
      const FormId other = shown->shader;
      drop_family_records(v, target, f);
      // The neutral shader is only noted as the partner of the one already showing. Nothing is
      // added to or taken from the active list, and the change counter stays as it was.
      v.families.push_back(ShaderFamilyRecord{target, shader, other, f});
      return ZERO;
    }
    drop_family_records(v, target, f);
  } else {
    std::optional<FormId> neutral;
    for (const ShaderVisual& a : v.active)
      if (a.target == target && of_family(a.shader) && is_neutral(game, a.shader)) {
        neutral = a.shader;
        break;
      }
    // The neutral shader may have been replaced earlier and no longer be active; the record is
    // then the one place that still knows it.
    if (!neutral)
      for (const ShaderFamilyRecord& r : v.families)
        if (r.target == target && r.family == f) {
          neutral = r.neutral;
          break;
        }
    if (neutral) {
      drop_family_records(v, target, f);
      v.families.push_back(ShaderFamilyRecord{target, *neutral, shader, f});
    }
  }
  // This has to follow the search above, which may find the neutral shader among the very entries
  // erased here. The second erase takes the shader's own old visual, so playing it again restarts
  // it instead of doubling it.
  std::erase_if(v.active, [&](const ShaderVisual& a) { return a.target == target && of_family(a.shader); });
  std::erase_if(v.active, [&](const ShaderVisual& a) { return a.target == target && a.shader == shader; });
  show_visual(game, target, shader, timed, d);
  return ZERO;
}

CallResult stop_magic_shader_visuals(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId shader = ZIZ_TRY(arg_form(args, 0));
  const FormId target = shader_target(call);
  stop_shader_visuals(game.shader_visuals, target, shader);
  return ZERO;
}

CallResult set_actor_alpha(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  // A NaN alpha leaves the actor opaque: kept, it would pass the clamp as NaN.
  const double asked = ZIZ_TRY(arg_number(args, 0));
  const float alpha = std::isnan(asked) ? 1.0f : std::clamp(static_cast<float>(asked), 0.0f, 1.0f);
  // Full opacity is kept as the absence of an entry: an alpha of 2 is clamped to 1 and erases what
  // was stored.
  if (alpha == 1.0f) game.actor_alphas.erase(actor);
  else game.actor_alphas.insert_or_assign(actor, alpha);
  // Alpha changes share the counter of the shader visuals, and it moves even if the value stays
  // the same.
  game.shader_visuals.changes += 1;
  return ZERO;
}

CallResult swap_texture(Game& game, const ScriptCall&, CallArgs args) {
  const FormId form = ZIZ_TRY(arg_form(args, 0));
  const std::string_view texture = ZIZ_TRY(arg_string(args, 1));
  const std::string_view path = ZIZ_TRY(arg_string(args, 2));
  swap_texture_of(game, form, texture, path);
  return ZERO;
}

CallResult set_securitron_expression(Game& game, const ScriptCall&, CallArgs args) {
  const FormId form = ZIZ_TRY(arg_form(args, 0));
  const std::string_view a = trim_white_space(ZIZ_TRY(arg_string(args, 1)));
  const std::string_view b = trim_white_space(ZIZ_TRY(arg_string(args, 2)));
  // Only the path half of the pair is used, put into the form texture swaps are stored in: " Happy
  // " and "Day" end as textures\creatures\securitron\happy_day.dds.
  std::string path = texture_swap_pair("Screen01:0", fmt::format("creatures\\securitron\\{}_{}", a, b)).second;
  // The qualified name picks the function declared in ziz::game itself, not this handler of the
  // same name.
  ziz::game::set_securitron_expression(game, form, std::move(path));
  return ZERO;
}

CallResult match_face_geometry_fn(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId target = ZIZ_TRY(required_calling_ref(call));
  const FormId source = ZIZ_TRY(arg_form(args, 0));
  // There is no fallback for the percentage: without it the call fails before the target is
  // touched.
  const double percent = ZIZ_TRY(arg_number(args, 1));
  if (auto r = match_face_geometry(game, target, source, static_cast<float>(percent)); !r)
    return std::unexpected(std::move(r).error());
  return ZERO;
}

// What the game keeps of the reference's 3D, its models' edited blocks, is
// forgotten; the reset itself is queued for the port, at most 256 events
// deep.
constexpr std::uint16_t RESET_3D_EVENT = 4;
constexpr std::size_t REF_EVENT_QUEUE_MAX = 256;

CallResult reset_3d_state(Game& game, const ScriptCall& call, CallArgs) {
  const FormId ref = ZIZ_TRY(required_calling_ref(call));
  // Comes before the queue test, so the models are forgotten even when the queue is full and the
  // event is dropped. The call succeeds either way.
  forget_reference_models(game.nif_blocks, ref);
  if (game.queued_ref_events.size() < REF_EVENT_QUEUE_MAX)
    game.queued_ref_events.push_back(QueuedRefEvent{ref, RESET_3D_EVENT, std::nullopt});
  return ZERO;
}

// The handlers are local to this source, so scripts reach them through this table alone.
constexpr FunctionBinding VISUAL_FUNCTIONS[] = {
    {0x1144, trigger_hit_shader},
    {0x1227, fade_sfx},
    {0x1205, trigger_screen_blood},
    {0x1240, trigger_screen_splatter},
    {0x1243, set_screen_splatter_fade},
    {0x1241, clear_screen_splatter},
    {0x11F3, trigger_lod_apocalypse},
    {0x1196, set_cell_image_space},
    {0x1191, apply_image_space_modifier},
    {0x1192, remove_image_space_modifier},
    {0x1232, is_image_space_active},
    {0x1123, play_magic_shader_visuals},
    {0x1125, stop_magic_shader_visuals},
    {0x1129, set_actor_alpha},
    {0x1269, swap_texture},
    {0x1248, set_securitron_expression},
    {0x11DF, match_face_geometry_fn},
    {0x1146, reset_3d_state},
};

}  // namespace

// Pairings go only where the shader is the neutral side. One in which it is the shader shown
// stays, so a later play of that family on the reference can still find its neutral partner.
void stop_shader_visuals(ShaderVisuals& v, FormId reference, FormId shader) {
  std::erase_if(v.active, [&](const ShaderVisual& a) { return a.target == reference && a.shader == shader; });
  std::erase_if(v.families, [&](const ShaderFamilyRecord& r) { return r.target == reference && r.neutral == shader; });
  v.changes += 1;
}

void clear_screen_splatters(Game& game) {
  // An emptied list looks like one that was never filled; the count tells the two apart.
  game.screen_splatters.clear();
  game.splatter_clears += 1;
}

FunctionFamily visual_functions() { return VISUAL_FUNCTIONS; }

}  // namespace ziz::game
