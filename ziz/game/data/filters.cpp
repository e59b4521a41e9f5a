/*
 * Checks optional ids against the dialogue tables and turns a raw 32-bit condition parameter into
 * a script argument. The parameter's type name is first sorted into a kind, and the kind decides
 * how the raw bits are read; only forms go through the caller's resolver.
 */
#include "ziz/game/data/filters.hpp"

#include <algorithm>
#include <array>

#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// A name in neither this list nor the next is taken for a form, so a number type left out would
// have its value sent to the resolver as an id.
constexpr std::array<std::string_view, 5> NUMBER_TYPES{"ptInteger", "ptQuestStage", "ptVariableName",
                                                        "ptQuestObjective", "ptVATSValueParam"};
constexpr std::array<std::string_view, 14> CODE_TYPES{
    "ptSex",         "ptAxis",        "ptMiscStat",     "ptMenuMode",         "ptFormType",
    "ptAlignment",   "ptEquipType",   "ptCrimeType",    "ptActorValue",       "ptBodyLocation",
    "ptPlayerAction", "ptCreatureType", "ptCriticalStage", "ptVATSValueFunction"};

script::CallArg number_arg(std::uint32_t raw) {
  // The cast to a signed integer comes before the one to double, so 0xFFFFFFFF becomes -1 and not
  // 4294967295.
  return script::CallArg{script::CallArg::Number{false, 0, static_cast<double>(static_cast<std::int32_t>(raw))}};
}

bool listed(std::string_view name, std::span<const std::string_view> names) {
  return std::ranges::find(names, name) != names.end();
}

}  // namespace

std::optional<FormId> dialogue_info_id(const snap::GameData& data, std::optional<FormId> id) {
  return id && data.dialogue_entries.contains(*id) ? id : std::nullopt;
}

std::optional<FormId> dialogue_topic_id(const snap::GameData& data, std::optional<FormId> id) {
  return id && data.dialogue_records.contains(*id) ? id : std::nullopt;
}

ConditionParamKind condition_param_kind(std::string_view type_name) {
  if (listed(type_name, NUMBER_TYPES)) return ConditionParamKind::Number;
  if (listed(type_name, CODE_TYPES)) return ConditionParamKind::Code;
  return ConditionParamKind::Form;
}

script::CallArg condition_param_arg(std::optional<std::string_view> type_name, std::uint32_t raw,
                                    const std::function<std::optional<FormId>(std::uint32_t)>& resolve) {
  // A parameter of no known type is read as a number.
  switch (type_name ? condition_param_kind(*type_name) : ConditionParamKind::Number) {
    case ConditionParamKind::Number: return number_arg(raw);
    case ConditionParamKind::Code:
      return script::CallArg{script::CallArg::Code{static_cast<std::uint16_t>(raw & 0xFFFF)}};
    case ConditionParamKind::Form: break;
  }
  FormId id = 0;
  // Zero skips the resolver, and a refused value also ends as 0, so the caller can't tell the two
  // apart.
  if (raw != 0) id = resolve(raw).value_or(0);
  // A double holds every 32-bit id exactly, so the number equals the id.
  return script::CallArg{script::CallArg::Number{true, id, static_cast<double>(id)}};
}

}  // namespace ziz::game
