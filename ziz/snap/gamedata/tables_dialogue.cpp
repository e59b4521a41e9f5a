/*
 * Reads dialogue, topic, camera-shot and idle data from a snapshot, and answers two questions
 * about data already loaded: how long a response lasts and which idle to play. The readers take
 * fields strictly in wire order, with larger records calling the readers of their parts. Choosing
 * an idle walks the parent-to-children tree depth first, looks each child up in the idle table and
 * asks the caller's predicate whether it holds. The search state lives for one pick only.
 */
#include "ziz/snap/gamedata/tables_dialogue.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/base/hash.hpp"

namespace ziz::snap {

namespace {

Result<std::optional<FormId>> read_opt_id(SnapReader& r) { return read_opt_u32(r); }

}  // namespace

double response_seconds(const DialogueInfo& info, std::size_t i) {
  if (i >= info.durations.size()) return 1.1;
  return static_cast<double>(info.durations[i]) / 16.0 + 1.1;
}

Result<DialogueResponse> read_dialogue_response(SnapReader& r) {
  DialogueResponse out;
  out.byte_a = ZIZ_TRY(r.read_byte());
  out.byte_b = ZIZ_TRY(r.read_byte());
  out.signed_value = ZIZ_TRY(read_i32(r));
  out.id_a = ZIZ_TRY(read_opt_id(r));
  out.flag = ZIZ_TRY(read_bool(r));
  out.text_a = ZIZ_TRY(read_string(r));
  out.text_b = ZIZ_TRY(read_string(r));
  out.speaker_idle = ZIZ_TRY(read_opt_id(r));
  out.listener_idle = ZIZ_TRY(read_opt_id(r));
  return out;
}

Result<std::vector<DialogueResponse>> read_response_list(SnapReader& r) {
  return read_list(r, by<read_dialogue_response>);
}

Result<DialogueInfo> read_dialogue_info(SnapReader& r) {
  DialogueInfo out;
  out.link_a = ZIZ_TRY(read_opt_id(r));
  out.participant = ZIZ_TRY(read_opt_id(r));
  out.conditions = ZIZ_TRY(read_condition_list(r));
  out.value_a = ZIZ_TRY(read_opt_u64(r));
  out.value_b = ZIZ_TRY(read_opt_u64(r));
  out.speaker = ZIZ_TRY(read_opt_id(r));
  out.flag_a = ZIZ_TRY(read_bool(r));
  out.flag_b = ZIZ_TRY(read_bool(r));
  out.durations = ZIZ_TRY(read_u64_list(r));
  out.number = ZIZ_TRY(read_u32(r));
  out.kind = ZIZ_TRY(read_u8(r));
  out.byte_b = ZIZ_TRY(read_u8(r));
  out.flags = ZIZ_TRY(read_u16(r));
  out.prompt = ZIZ_TRY(read_opt_string(r));
  out.responses = ZIZ_TRY(read_response_list(r));
  // Four id lists of the same shape follow one another. Swapping two of these lines would still
  // decode without an error and only put the ids in the wrong fields.
  out.choices = ZIZ_TRY(read_u32_list(r));
  out.link_from_topics = ZIZ_TRY(read_u32_list(r));
  out.follow_ups = ZIZ_TRY(read_u32_list(r));
  out.list_4 = ZIZ_TRY(read_u32_list(r));
  out.id_c = ZIZ_TRY(read_opt_id(r));
  out.id_d = ZIZ_TRY(read_opt_id(r));
  out.flag_c = ZIZ_TRY(read_bool(r));
  out.id_e = ZIZ_TRY(read_opt_id(r));
  out.id_f = ZIZ_TRY(read_opt_id(r));
  return out;
}

Result<FormTable<DialogueInfo>> read_dialogue_info_table(SnapReader& r) {
  return read_form_table(r, by<read_dialogue_info>);
}

Result<TopicTriple> read_topic_triple(SnapReader& r) {
  TopicTriple out;
  out.first_id = ZIZ_TRY(read_opt_id(r));
  out.second_id = ZIZ_TRY(read_opt_id(r));
  out.signed_value = ZIZ_TRY(read_opt_i32(r));
  return out;
}

Result<std::vector<TopicTriple>> read_topic_triple_list(SnapReader& r) {
  return read_list(r, by<read_topic_triple>);
}

Result<TopicData> read_topic_data(SnapReader& r) {
  TopicData out;
  out.number = ZIZ_TRY(read_u32(r));
  out.first_text = ZIZ_TRY(read_opt_string(r));
  out.second_text = ZIZ_TRY(read_opt_string(r));
  out.kind_byte = ZIZ_TRY(r.read_byte());
  out.setting_byte = ZIZ_TRY(read_u8(r));
  out.float_value = ZIZ_TRY(read_f32(r));
  out.first_ids = ZIZ_TRY(read_u32_list(r));
  out.second_ids = ZIZ_TRY(read_u32_list(r));
  out.triples = ZIZ_TRY(read_topic_triple_list(r));
  out.closing_text = ZIZ_TRY(read_opt_string(r));
  out.pair = ZIZ_TRY(read_u64_pair(r));
  return out;
}

Result<FormTable<TopicData>> read_topic_table(SnapReader& r) {
  return read_form_table(r, by<read_topic_data>);
}

Result<CameraShot> read_camera_shot(SnapReader& r) {
  CameraShot out;
  out.text = ZIZ_TRY(read_opt_string(r));
  // The number passed to read_variant is the count of variants, so the index is checked before it
  // is cast to the enum.
  out.action = static_cast<ShotAction>(ZIZ_TRY(read_variant(r, "ShotAction", 4)));
  out.actor_1 = static_cast<ShotActor>(ZIZ_TRY(read_variant(r, "ShotActor", 3)));
  out.actor_2 = static_cast<ShotActor>(ZIZ_TRY(read_variant(r, "ShotActor", 3)));
  out.flags = ZIZ_TRY(read_u32(r));
  for (float& f : out.numbers) f = ZIZ_TRY(read_f32(r));
  out.link = ZIZ_TRY(read_opt_id(r));
  return out;
}

Result<FormTable<CameraShot>> read_camera_shot_table(SnapReader& r) {
  return read_form_table(r, by<read_camera_shot>);
}

Result<ConditionedList> read_conditioned_list(SnapReader& r) {
  ConditionedList out;
  out.id_1 = ZIZ_TRY(read_opt_id(r));
  out.id_2 = ZIZ_TRY(read_opt_id(r));
  out.byte = ZIZ_TRY(r.read_byte());
  out.ids = ZIZ_TRY(read_u32_list(r));
  out.conditions = ZIZ_TRY(read_condition_list(r));
  return out;
}

Result<FormTable<ConditionedList>> read_conditioned_list_table(SnapReader& r) {
  return read_form_table(r, by<read_conditioned_list>);
}

// The key is optional because the top level of the tree is stored under the absent id.
Result<OptFormTable<std::vector<std::uint32_t>>> read_idle_tree(SnapReader& r) {
  return read_opt_form_table(r, by<read_u32_list>);
}

bool names_animation_file(const IdleData& idle) {
  if (!idle.animation_file) return false;
  const std::string& f = *idle.animation_file;
  // The size test must come first: on a shorter name the subtraction would wrap and substr would
  // throw. A name that is just ".kf" passes.
  return f.size() >= 3 && iequals(std::string_view(f).substr(f.size() - 3), ".kf");
}

namespace {

// State of a single pick. The tree, table and predicate are held by reference, so they must
// outlive it.
struct IdlePick {
  const OptFormTable<std::vector<std::uint32_t>>& tree;
  const FormTable<IdleData>& idles;
  const std::function<bool(FormId, const IdleData&)>& holds;
  // Parents already searched in this pick. One that gave an answer ended the
  // pick, so any other either gave none or is still being searched (a loop):
  // neither is searched again, and a tree whose lists share parents costs one
  // search of each.
  HashSet<FormId> entered;
  // How many lists are open at this moment, not how many were searched.
  std::size_t depth = 0;

  // Searches one parent's children in list order, and the first answer wins. With 1 -> [2, 3] and
  // 2 -> [4], idle 4 is tried before 3; if 2 or 4 does not hold, the search moves on to 3.
  std::optional<FormId> under(FormId parent) {
    const auto children = tree.find(parent);
    // The insert comes last on purpose: a parent turned away for depth is not marked as entered,
    // so it can still be searched when reached by a shorter path.
    if (children == tree.end() || depth >= MAX_IDLE_DEPTH || !entered.insert(parent).second) return std::nullopt;
    ++depth;
    std::optional<FormId> found;
    for (const std::uint32_t child : children->second) {
      const auto idle = idles.find(child);
      // A child with a list of its own counts only as a branch. Its own animation file is never
      // the answer, even when nothing below it fits.
      if (tree.contains(child)) {
        // Skipped before the predicate runs, so a branch already entered is not asked about again.
        if (entered.contains(child)) continue;
        // A branch needs a record that holds before anything below it is looked at, so one failing
        // idle closes its whole subtree.
        if (idle == idles.end() || !holds(child, idle->second)) continue;
        if ((found = under(child))) break;
      } else if (idle != idles.end() && names_animation_file(idle->second) && holds(child, idle->second)) {
        found = child;
        break;
      }
    }
    // Reached after a break as well as after the last child, which keeps the depth right for the
    // next sibling.
    --depth;
    return found;
  }
};

}  // namespace

// The starting parent is not put to the predicate; only idles below it are. Each call begins with
// an empty set of entered parents, since the predicate may answer differently next time. The
// result is empty when the parent has no list or nothing under it fits.
std::optional<FormId> pick_idle(const OptFormTable<std::vector<std::uint32_t>>& tree,
                                const FormTable<IdleData>& idles, FormId parent,
                                const std::function<bool(FormId, const IdleData&)>& holds) {
  IdlePick pick{tree, idles, holds, {}};
  return pick.under(parent);
}

}  // namespace ziz::snap
