#pragma once
// The speaker a dialogue info names: the form its first GetIsID condition on
// the subject asks about, else its speaker field; only a form of the load
// order counts.

#include <cstdint>
#include <optional>

namespace ziz::snap {
struct DialogueInfo;
struct GameData;
}  // namespace ziz::snap

namespace ziz::game {

using FormId = std::uint32_t;

std::optional<FormId> form_extra_u32(const snap::GameData& data, const snap::DialogueInfo& info);

}  // namespace ziz::game
