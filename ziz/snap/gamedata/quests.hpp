#pragma once
// Quest records: script, listing name and priority, stages with their log
// entries, objectives with their targets.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ziz/snap/gamedata/conditions.hpp"
#include "ziz/snap/gamedata/misc_records.hpp"
#include "ziz/snap/gamedata/small_records.hpp"
#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

struct QuestData {
  FormId form_id = 0;  // the top byte is the defining plugin's load-order index
  std::optional<std::string> editor_id;
  std::optional<std::string> name;
  std::uint8_t flags = 0;
  std::uint8_t priority = 0;
  std::optional<float> delay;
  std::optional<FormId> script;
  ConditionList conditions;
  std::map<std::int32_t, std::vector<QuestStageEntry>> stages;
  std::map<std::int32_t, IndexedEntry> objectives;
  std::vector<std::int32_t> numbers;
  std::optional<FormId> extra_form;
  friend bool operator==(const QuestData&, const QuestData&) = default;
};

Result<std::vector<std::int32_t>> read_i32_list(SnapReader& r);
Result<std::map<std::int32_t, std::vector<QuestStageEntry>>> read_stage_table(SnapReader& r);
Result<std::map<std::int32_t, IndexedEntry>> read_objective_table(SnapReader& r);
Result<QuestData> read_quest(SnapReader& r);

// Ordered by form id.
Result<std::map<FormId, QuestData>> read_quest_map(SnapReader& r);

}  // namespace ziz::snap
