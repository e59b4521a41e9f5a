/*
 * Holds the decoded form of a package and the functions that fill it from a SnapReader. The small
 * structs nest inside PackageData, with std::optional marking parts the stream may leave out and
 * variants keeping the stream index of a kind. Members start from defined defaults and every
 * struct compares member by member, so a default record can be compared with a decoded one. Within
 * a struct the member order matches the order in which its reader takes the fields.
 */
#pragma once
// AI package records, their schedule, places and targets, and the idle sets
// that packages and idle markers carry.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "ziz/snap/gamedata/conditions.hpp"
#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

// Variants 0 to 15 hold nothing; variant 16 keeps one byte.
struct PackageType {
  // From 0 to 16 when it comes from read_package_type.
  std::uint8_t index = 0;
  // Stays 0 for indexes below 16, so two types with the same index compare equal.
  std::uint8_t byte = 0;
  friend bool operator==(const PackageType&, const PackageType&) = default;
};

struct PackageSchedule {
  // Stored unsigned, so a caller that wants the signed value must cast: 0x80 is 128 here and -128
  // as an int8_t.
  std::array<std::uint8_t, 4> bytes{};  // the fourth is read as signed by the package rules
  std::uint32_t duration = 0;           // game hours
  friend bool operator==(const PackageSchedule&, const PackageSchedule&) = default;
};

// The kind of a package's place; the alternative's index is the stream index.
using LocationKind = std::variant<std::optional<FormId>,  // 0
                                  std::optional<FormId>,  // 1
                                  std::monostate,         // 2
                                  std::monostate,         // 3
                                  std::optional<FormId>,  // 4
                                  std::uint32_t,          // 5
                                  std::monostate,         // 6
                                  std::monostate,         // 7
                                  std::int64_t>;          // 8

using TargetKind = std::variant<std::optional<FormId>,  // 0
                                std::optional<FormId>,  // 1
                                std::uint32_t,          // 2
                                std::monostate,         // 3
                                std::int64_t>;          // 4

// A default place is alternative 0 with no form, which is not the same as having no place;
// PackageData expresses that with an empty optional.
struct PackageLocation {
  // Equality compares the index first, so the same form under alternatives 0 and 1 makes two
  // different places.
  LocationKind kind;
  std::int32_t number = 0;
  friend bool operator==(const PackageLocation&, const PackageLocation&) = default;
};

// Shaped like PackageLocation but with its own kind type, so a place cannot be assigned to a
// target by mistake.
struct PackageTarget {
  TargetKind kind;
  std::int32_t number = 0;
  friend bool operator==(const PackageTarget&, const PackageTarget&) = default;
};

struct PackageEventForms {
  // An empty optional means no form; a present form 0 is a distinct value and survives decoding.
  std::optional<FormId> form_a;
  std::optional<FormId> form_b;
  friend bool operator==(const PackageEventForms&, const PackageEventForms&) = default;
};

// Used as an optional part of a package and also as the whole record of the idle marker table.
struct IdleSet {
  bool flag_a = false;
  bool flag_b = false;
  float timer = 0;
  std::vector<FormId> animations;
  friend bool operator==(const IdleSet&, const IdleSet&) = default;
};

// An aggregate that can be filled by position, as the tests do. Reordering the six flags would
// shift such values without a compile error.
struct PackageRangeData {
  bool flag_a = false;
  bool flag_b = false;
  bool flag_c = false;
  bool flag_d = false;
  bool flag_e = false;
  bool flag_f = false;
  std::uint16_t count = 0;
  // The braces matter: without them a default-constructed std::array holds indeterminate numbers,
  // and comparing two default records would read them.
  std::array<std::uint16_t, 2> count_range{};
  std::array<float, 2> time_range{};
  friend bool operator==(const PackageRangeData&, const PackageRangeData&) = default;
};

struct PackageFormData {
  float value = 0;
  std::optional<FormId> form;
  bool flag_a = false;
  bool flag_b = false;
  bool flag_c = false;
  friend bool operator==(const PackageFormData&, const PackageFormData&) = default;
};

// Package flag bits the AI rules name.
inline constexpr std::uint32_t PACKAGE_MUST_REACH_LOCATION = 2;
// These are masks, not bit positions, so they combine with |: 4 | 512 is 516. Other bits in the
// flags word are kept as read.
inline constexpr std::uint32_t PACKAGE_MUST_COMPLETE = 4;
inline constexpr std::uint32_t PACKAGE_CONTINUE_IF_PC_NEAR = 512;

// The schedule, the conditions and the events are part of every package, while the places, targets
// and other optional members may be missing. Code must test those before using them.
struct PackageData {
  PackageType package_type;
  std::uint32_t flags = 0;
  std::uint16_t flags_b = 0;
  std::uint16_t flags_c = 0;
  // The two places are independent: either can be present without the other, and the same holds
  // for the targets.
  std::optional<PackageLocation> location;
  std::optional<PackageLocation> location_b;
  std::optional<PackageTarget> target;
  std::optional<PackageTarget> target_b;
  PackageSchedule schedule;
  ConditionList conditions;
  // Wins over the combat style the actor or its base names while this runs.
  std::optional<FormId> combat_style;
  std::optional<IdleSet> idles;
  // Testing this in an if asks whether it is present, not whether it is true; a present false also
  // passes.
  std::optional<bool> flag_opt;
  std::optional<FormId> form_b;
  std::optional<float> value;
  std::optional<PackageRangeData> range_data;
  std::optional<PackageFormData> form_data;
  std::array<PackageEventForms, 3> events{};
  friend bool operator==(const PackageData&, const PackageData&) = default;
};

// Every reader here expects the stream to stand at the first byte of its record and returns either
// the record or the error that stopped it.
Result<PackageType> read_package_type(SnapReader& r);
Result<PackageSchedule> read_package_schedule(SnapReader& r);
// The readers that join a kind with its number are local to the source file; from outside, a full
// place or target is decoded through read_package.
Result<LocationKind> read_location_kind(SnapReader& r);
Result<TargetKind> read_target_kind(SnapReader& r);
Result<PackageEventForms> read_package_event_forms(SnapReader& r);
Result<std::array<PackageEventForms, 3>> read_package_event_forms_array3(SnapReader& r);
Result<IdleSet> read_idle_set(SnapReader& r);
Result<PackageRangeData> read_package_range_data(SnapReader& r);
Result<PackageFormData> read_package_form_data(SnapReader& r);
Result<PackageData> read_package(SnapReader& r);

Result<FormTable<PackageData>> read_package_map(SnapReader& r);
Result<FormTable<IdleSet>> read_idle_marker_map(SnapReader& r);

}  // namespace ziz::snap
