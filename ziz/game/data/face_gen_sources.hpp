#pragma once
// The faces BaseCopyFaceGenFrom gave NPC bases: a base listed here takes the
// record of the base whose face it took, its face and its other traits. Not
// saved.

#include <cstdint>
#include <map>

namespace ziz::game {

using FormId = std::uint32_t;

struct FaceGenSources {
  std::map<FormId, FormId> facegen_sources;  // NPC base -> the base whose face it takes
  friend bool operator==(const FaceGenSources&, const FaceGenSources&) = default;
};

struct Game;
// The sources in a game, made on first use; a game where no command touched
// them reads as empty.
FaceGenSources& face_gen_sources(Game& game);
const FaceGenSources& face_gen_sources(const Game& game);

}  // namespace ziz::game
