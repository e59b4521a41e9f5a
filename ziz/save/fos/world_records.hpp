/*
 * Plain record types for decoded world change forms, with the readers that fill them from a parsed
 * save. A reader returns a list of results, so one broken form can be reported beside the good
 * ones, and callers must test an entry before using it. Optional fields keep "not stored" apart
 * from a stored zero. The readers take the save as const and do not depend on one another, so they
 * can be called in any order.
 */
#pragma once
// Change forms of world records: created references, leveled lists,
// encounter zones, factions, talking activators, containers, cells and
// quests.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ziz/save/fos/extra_data.hpp"
#include "ziz/save/fos/save.hpp"

namespace ziz::save {

// In a record that was read successfully, all six coordinates are finite.
struct CreatedRefLocation {
  std::uint32_t cell = 0;  // cell or worldspace
  std::array<float, 3> position{};
  std::array<float, 3> rotation{};
};

struct CreatedRef {
  std::uint32_t form_id = 0;
  // Empty when the saved reference resolves to no form.
  std::optional<std::uint32_t> base;
  std::optional<CreatedRefLocation> location;
};

struct LeveledEntry {
  std::optional<std::uint32_t> form;
  std::uint16_t value_a = 0;
  std::uint16_t value_b = 0;
  float condition = 0;
};

struct LeveledListChange {
  std::uint32_t form_id = 0;
  std::vector<LeveledEntry> entries;
};

struct EncounterZoneChange {
  std::uint32_t form_id = 0;
  // Stays 0 when the form carries no level data, so a stored 0 looks the same; zone_flag does make
  // that distinction.
  std::uint32_t zone_level = 0;
  std::optional<bool> zone_flag;
};

struct FactionRelation {
  std::optional<std::uint32_t> faction;
  std::uint32_t modifier = 0;
  std::uint32_t reaction = 0;
};

struct FactionChange {
  std::uint32_t form_id = 0;
  // Empty both when the form has no relation list and when the stored list has no entries.
  std::vector<FactionRelation> relations;
  std::optional<std::uint32_t> faction_flags;
};

struct TalkingActivatorChange {
  std::uint32_t form_id = 0;
  std::optional<std::string> name;
  ExtraRef actor;
};

struct ContainerChange {
  std::uint32_t form_id = 0;
  std::vector<InventoryEntry> inventory;
};

struct CellChange {
  std::uint32_t form_id = 0;
  std::optional<std::uint32_t> detach_value;
  std::optional<std::uint8_t> public_flags;
  // Left at its default when the form stores no owner.
  ExtraRef owner;
  // Tells that the body holds fog data, whose contents are not kept here.
  bool has_fog = false;
};

// Log entries of a stage are passed over in reading and leave no trace here.
struct QuestStage {
  std::uint8_t stage = 0;
  bool done = false;
  friend bool operator==(const QuestStage&, const QuestStage&) = default;
};

struct QuestChange {
  std::uint32_t form_id = 0;
  std::optional<std::uint8_t> quest_flags;
  std::optional<float> delay;
  std::vector<QuestStage> stages;
  std::vector<ScriptVar> variables;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> word_pairs;
};

// Covers references with IDs from CREATED_FORM_BASE up; read_containers takes only those below it.
std::vector<Result<CreatedRef>> read_created_refs(const FosSave& save);
// The readers of leveled lists, zones, factions, talking activators and
// cells take the save's change forms, or only `forms`, those of them that a
// pass gathered once for several readers, in file order.
std::vector<Result<LeveledListChange>> read_leveled_lists(const FosSave& save, std::span<const ChangeForm> forms);
// Passing every change form is fine, because the reader applies its own type and flag test to the
// span.
inline std::vector<Result<LeveledListChange>> read_leveled_lists(const FosSave& save) {
  return read_leveled_lists(save, save.change_forms);
}
std::vector<Result<EncounterZoneChange>> read_encounter_zones(const FosSave& save, std::span<const ChangeForm> forms);
inline std::vector<Result<EncounterZoneChange>> read_encounter_zones(const FosSave& save) {
  return read_encounter_zones(save, save.change_forms);
}
// The forms must come from this same save, because the faction references in their bodies are
// resolved through it.
std::vector<Result<FactionChange>> read_factions(const FosSave& save, std::span<const ChangeForm> forms);
inline std::vector<Result<FactionChange>> read_factions(const FosSave& save) {
  return read_factions(save, save.change_forms);
}
std::vector<Result<TalkingActivatorChange>> read_talking_activators(const FosSave& save,
                                                                    std::span<const ChangeForm> forms);
inline std::vector<Result<TalkingActivatorChange>> read_talking_activators(const FosSave& save) {
  return read_talking_activators(save, save.change_forms);
}
std::vector<Result<ContainerChange>> read_containers(const FosSave& save);
std::vector<Result<CellChange>> read_cells(const FosSave& save, std::span<const ChangeForm> forms);
inline std::vector<Result<CellChange>> read_cells(const FosSave& save) { return read_cells(save, save.change_forms); }
// Selects by change type alone, so a quest with unsupported data comes back as an error entry
// instead of being left out.
std::vector<Result<QuestChange>> read_quests(const FosSave& save);

}  // namespace ziz::save
