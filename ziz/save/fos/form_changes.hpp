#pragma once
// Change forms that carry a number or two, a flag, or a list of forms:
// challenges, reputations, misc items, said infos, notes and form lists.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ziz/save/fos/save.hpp"

namespace ziz::save {

struct ChallengeChange {
  std::uint32_t form_id = 0;
  std::uint32_t progress = 0;
  std::uint32_t second_value = 0;
};

struct ReputationChange {
  std::uint32_t form_id = 0;
  float first_value = 0;
  float second_value = 0;
};

struct MiscItemChange {
  std::uint32_t form_id = 0;
  std::uint32_t change_flags = 0;
  std::optional<std::uint32_t> flags_word;
  std::optional<std::uint32_t> value_word;
};

struct FormListChange {
  std::uint32_t form_id = 0;
  std::vector<std::optional<std::uint32_t>> entries;
};

// Each reader below takes the save's change forms, or only `forms`, those of
// them that a pass gathered once for several readers, in file order.
std::vector<Result<ChallengeChange>> read_challenge_changes(const FosSave& save, std::span<const ChangeForm> forms);
inline std::vector<Result<ChallengeChange>> read_challenge_changes(const FosSave& save) {
  return read_challenge_changes(save, save.change_forms);
}
std::vector<Result<ReputationChange>> read_reputation_changes(const FosSave& save, std::span<const ChangeForm> forms);
inline std::vector<Result<ReputationChange>> read_reputation_changes(const FosSave& save) {
  return read_reputation_changes(save, save.change_forms);
}
std::vector<Result<MiscItemChange>> read_misc_item_changes(const FosSave& save, std::span<const ChangeForm> forms);
inline std::vector<Result<MiscItemChange>> read_misc_item_changes(const FosSave& save) {
  return read_misc_item_changes(save, save.change_forms);
}
std::vector<std::uint32_t> said_info_form_ids(std::span<const ChangeForm> forms);
inline std::vector<std::uint32_t> said_info_form_ids(const FosSave& save) {
  return said_info_form_ids(save.change_forms);
}
std::vector<std::uint32_t> note_form_ids(std::span<const ChangeForm> forms);
inline std::vector<std::uint32_t> note_form_ids(const FosSave& save) { return note_form_ids(save.change_forms); }
std::vector<Result<FormListChange>> read_form_list_changes(const FosSave& save, std::span<const ChangeForm> forms);
inline std::vector<Result<FormListChange>> read_form_list_changes(const FosSave& save) {
  return read_form_list_changes(save, save.change_forms);
}

}  // namespace ziz::save
