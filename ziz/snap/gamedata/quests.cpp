/*
 * Reads quests from a snapshot into maps ordered by key. A quest is read field by field in stored
 * order, with its stages, objectives and number list handled by small table readers, and the first
 * failed read ends the whole load with its error.
 */
#include "ziz/snap/gamedata/quests.hpp"

namespace ziz::snap {

Result<std::vector<std::int32_t>> read_i32_list(SnapReader& r) { return read_list(r, by<read_i32>); }

// A stage number leads to a list of entries, whereas an objective number below leads to a single
// one.
Result<std::map<std::int32_t, std::vector<QuestStageEntry>>> read_stage_table(SnapReader& r) {
  return read_ordered_map<std::int32_t, std::vector<QuestStageEntry>>(
      r, by<read_i32>, [](SnapReader& rr) { return read_list(rr, by<read_quest_stage_entry>); });
}

Result<std::map<std::int32_t, IndexedEntry>> read_objective_table(SnapReader& r) {
  return read_ordered_map<std::int32_t, IndexedEntry>(r, by<read_i32>, by<read_indexed_entry>);
}

Result<QuestData> read_quest(SnapReader& r) {
  QuestData q;
  // The stored quest carries its own form id besides the map key, and the two are not compared
  // here.
  q.form_id = ZIZ_TRY(read_u32(r));
  q.editor_id = ZIZ_TRY(read_opt_string(r));
  q.name = ZIZ_TRY(read_opt_string(r));
  q.flags = ZIZ_TRY(read_u8(r));
  q.priority = ZIZ_TRY(read_u8(r));
  q.delay = ZIZ_TRY(read_opt_f32(r));
  q.script = ZIZ_TRY(read_opt_u32(r));
  q.conditions = ZIZ_TRY(read_condition_list(r));
  q.stages = ZIZ_TRY(read_stage_table(r));
  q.objectives = ZIZ_TRY(read_objective_table(r));
  q.numbers = ZIZ_TRY(read_i32_list(r));
  q.extra_form = ZIZ_TRY(read_opt_u32(r));
  return q;
}

Result<std::map<FormId, QuestData>> read_quest_map(SnapReader& r) {
  // The callback fills the quest it is handed instead of returning one; if read_quest fails, the
  // error leaves before the assignment.
  return read_ordered_map_in_place<FormId, QuestData>(
      r, by<read_u32>, [](SnapReader& rr, QuestData& q) -> Result<void> {
        q = ZIZ_TRY(read_quest(rr));
        return {};
      });
}

}  // namespace ziz::snap
