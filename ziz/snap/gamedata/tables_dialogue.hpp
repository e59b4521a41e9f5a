#pragma once
// Dialogue infos with their responses, dialogue topics, camera shots, the
// conditioned id lists and the idle tree.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ziz/snap/gamedata/conditions.hpp"
#include "ziz/snap/gamedata/misc_records.hpp"
#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

struct DialogueResponse {
  std::uint8_t byte_a = 0;
  std::uint8_t byte_b = 0;
  std::int32_t signed_value = 0;
  std::optional<FormId> id_a;
  bool flag = false;
  std::string text_a;
  std::string text_b;
  std::optional<FormId> speaker_idle;
  std::optional<FormId> listener_idle;
  friend bool operator==(const DialogueResponse&, const DialogueResponse&) = default;
};

// INFO flags the conversation code reads.
inline constexpr std::uint16_t INFO_RANDOM = 0x0002;
inline constexpr std::uint16_t INFO_RANDOM_END = 0x0020;

struct DialogueInfo {
  std::optional<FormId> link_a;
  std::optional<FormId> participant;
  ConditionList conditions;
  std::optional<std::uint64_t> value_a;
  std::optional<std::uint64_t> value_b;
  std::optional<FormId> speaker;
  bool flag_a = false;
  bool flag_b = false;
  std::vector<std::uint64_t> durations;  // sixteenths of a second, one per response
  std::uint32_t number = 0;
  std::uint8_t kind = 0;
  std::uint8_t byte_b = 0;
  std::uint16_t flags = 0;
  std::optional<std::string> prompt;
  std::vector<DialogueResponse> responses;
  std::vector<std::uint32_t> choices;           // 16, topics
  std::vector<std::uint32_t> link_from_topics;  // 17
  std::vector<std::uint32_t> follow_ups;        // 18, infos
  std::vector<std::uint32_t> list_4;            // 19
  std::optional<FormId> id_c;
  std::optional<FormId> id_d;
  bool flag_c = false;
  std::optional<FormId> id_e;
  std::optional<FormId> id_f;
  friend bool operator==(const DialogueInfo&, const DialogueInfo&) = default;
};

// Seconds that response `i` lasts: its entry / 16 + 1.1, or 1.1 without one.
double response_seconds(const DialogueInfo& info, std::size_t i);

Result<DialogueResponse> read_dialogue_response(SnapReader& r);
Result<std::vector<DialogueResponse>> read_response_list(SnapReader& r);
Result<DialogueInfo> read_dialogue_info(SnapReader& r);
Result<FormTable<DialogueInfo>> read_dialogue_info_table(SnapReader& r);

struct TopicTriple {
  std::optional<FormId> first_id;
  std::optional<FormId> second_id;
  std::optional<std::int32_t> signed_value;
  friend bool operator==(const TopicTriple&, const TopicTriple&) = default;
};

struct TopicData {
  std::uint32_t number = 0;
  std::optional<std::string> first_text;
  std::optional<std::string> second_text;
  std::uint8_t kind_byte = 0;  // 2 and 4 count as greetings for game events
  std::uint8_t setting_byte = 0;
  float float_value = 0;
  std::vector<std::uint32_t> first_ids;
  std::vector<std::uint32_t> second_ids;
  std::vector<TopicTriple> triples;
  std::optional<std::string> closing_text;
  U64Pair pair;
  friend bool operator==(const TopicData&, const TopicData&) = default;
};

Result<TopicTriple> read_topic_triple(SnapReader& r);
Result<std::vector<TopicTriple>> read_topic_triple_list(SnapReader& r);
Result<TopicData> read_topic_data(SnapReader& r);
Result<FormTable<TopicData>> read_topic_table(SnapReader& r);

enum class ShotAction : std::uint8_t { A0 = 0, A1 = 1, A2 = 2, A3 = 3 };
enum class ShotActor : std::uint8_t { A0 = 0, A1 = 1, A2 = 2 };

struct CameraShot {
  std::optional<std::string> text;
  ShotAction action = ShotAction::A0;
  ShotActor actor_1 = ShotActor::A0;
  ShotActor actor_2 = ShotActor::A0;
  std::uint32_t flags = 0;
  std::array<float, 6> numbers{};
  std::optional<FormId> link;
  friend bool operator==(const CameraShot&, const CameraShot&) = default;
};

Result<CameraShot> read_camera_shot(SnapReader& r);
Result<FormTable<CameraShot>> read_camera_shot_table(SnapReader& r);

struct ConditionedList {
  std::optional<FormId> id_1;
  std::optional<FormId> id_2;
  std::uint8_t byte = 0;
  std::vector<std::uint32_t> ids;
  ConditionList conditions;
  friend bool operator==(const ConditionedList&, const ConditionedList&) = default;
};

Result<ConditionedList> read_conditioned_list(SnapReader& r);
Result<FormTable<ConditionedList>> read_conditioned_list_table(SnapReader& r);

// Parent idle (or none, for the top level) to its child idles in the order
// they are tried.
Result<OptFormTable<std::vector<std::uint32_t>>> read_idle_tree(SnapReader& r);

// An idle names an animation file when its path is present and ends in ".kf"
// in any case.
bool names_animation_file(const IdleData& idle);

// The first idle under `parent` whose conditions hold, by `holds(id, idle)`:
// a child that is itself a parent in the tree is searched when its own
// record holds, and its answer, if any, is taken; any other child is the
// answer when it names an animation file and holds. A parent already on the
// search path is not entered again, so a loop in the tree ends, and the
// search goes at most MAX_IDLE_DEPTH parents deep.
inline constexpr std::size_t MAX_IDLE_DEPTH = 128;
std::optional<FormId> pick_idle(const OptFormTable<std::vector<std::uint32_t>>& tree,
                                const FormTable<IdleData>& idles, FormId parent,
                                const std::function<bool(FormId, const IdleData&)>& holds);

}  // namespace ziz::snap
