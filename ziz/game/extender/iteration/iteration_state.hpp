#pragma once
// What the iteration modules keep in the game between calls: the requests
// they leave for the presentation side (ragdolls, forced reloads, fake
// impacts) and timed entries such as casino bans. Lives in the game's module
// store; none of it is saved.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The presentation lists keep this many of the latest requests.
inline constexpr std::size_t REQUEST_LIST_LIMIT = 64;

struct RagdollRequest {
  std::int64_t limb = -1;  // -1: the whole body
  std::array<double, 5> values{};
  std::int64_t extra = 0;
  FormId ref = 0;
  friend bool operator==(const RagdollRequest&, const RagdollRequest&) = default;
};

struct FakeImpact {
  FormId ref = 0;
  FormId weapon = 0;
  bool indexed = false;  // `index` means something only when set
  std::uint8_t index = 0;
  friend bool operator==(const FakeImpact&, const FakeImpact&) = default;
};

// An entry that lasts for good (no end) or until a game time.
struct TimedEntry {
  std::optional<double> ends;
  friend bool operator==(const TimedEntry&, const TimedEntry&) = default;
};
using TimedEntries = std::map<FormId, TimedEntry>;

struct IterationState {
  std::vector<RagdollRequest> ragdoll_requests;
  std::vector<FormId> forced_reloads;
  std::vector<FakeImpact> fake_impacts;
  TimedEntries casino_bans;
};

// The module's state in a game, made on first use.
IterationState& iteration_state(Game& game);

}  // namespace ziz::game
