#pragma once
// The nested-run stack guard in front of every user-defined-function call
// and every handler run of the game: a run nested deep into the stack moves
// to a scoped worker thread with a large stack, and the caller waits for it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ziz/game/runs/handler_run.hpp"
#include "ziz/game/runs/udf.hpp"

namespace ziz::game {

inline constexpr std::string_view NEST_THREAD_NAME = "tmr-script-nest";
inline constexpr std::size_t NEST_THREAD_STACK = 0x100000;
// A nested run that needs the worker and cannot have it fails with this
// rather than run on a stack that is already deep.
inline constexpr std::string_view NEST_THREAD_REFUSED = "the nested-run worker thread could not be started";

// The caller's context of a call: its run context, and the seconds value
// GetSecondsPassed answers when the caller fixes one.
struct NestedCallContext {
  RunContext run;
  std::optional<double> seconds;
};

UdfResult call_function_nested(Game& game, const ScriptValue& callee, const script::CallReceiver& receiver,
                                std::vector<ScriptValue> arguments, std::optional<FormId> caller,
                                const NestedCallContext& context);

HandlerOutcome run_handler_nested(Game& game, const snap::CompiledScript& unit,
                                  std::span<const script::Stmt> statements, LocalFrame frame,
                                  const RunContext& context, std::optional<ResumePath> resume);

// The seconds a call sees: 0 while a menu is open, a conversation runs, the
// hold flag or the freeze is on; else one frame.
double call_seconds(const Game& game);

// What a ray from `from` to `to` struck: the reference when it is one, the
// surface material (kind and code) and the point.
struct RayHit {
  std::optional<FormId> ref;
  std::uint32_t material_kind = 0;
  std::uint32_t material_code = 0;
  std::array<float, 3> point{};
  friend bool operator==(const RayHit&, const RayHit&) = default;
};

// The embedding program's collision world; the filter byte picks the
// layers the ray may strike.
class RayCastProvider {
 public:
  virtual ~RayCastProvider() = default;
  virtual std::optional<RayHit> cast_ray(const std::array<float, 3>& from, const std::array<float, 3>& to,
                                         std::uint8_t filter) = 0;
};

// The embedding program's scene query behind the reticle: the first
// reference a segment meets, if any.
struct ReticleRayCaster {
  std::function<std::optional<FormId>(const std::array<float, 3>& from, const std::array<float, 3>& to)> cast;
};

// The per-thread services that the embedding program fills, one slot each;
// a worker starts from its caller's. Navmesh, world and geometry queries
// take their own slots here as they are built.
struct ThreadHooks {
  std::shared_ptr<RayCastProvider> ray_cast;
  std::shared_ptr<void> second;  // the host services
  std::shared_ptr<ReticleRayCaster> scene_query;
};

// The ray through this thread's provider; none without a provider or a hit.
std::optional<RayHit> cast_ray(const std::array<float, 3>& from, const std::array<float, 3>& to,
                               std::uint8_t filter);
ThreadHooks& thread_hooks();

// Makes `hooks` this thread's while it lives.
class ScopedThreadHooks {
 public:
  explicit ScopedThreadHooks(ThreadHooks& hooks);
  ~ScopedThreadHooks();
  ScopedThreadHooks(const ScopedThreadHooks&) = delete;
  ScopedThreadHooks& operator=(const ScopedThreadHooks&) = delete;

 private:
  ThreadHooks* outer_;
};

}  // namespace ziz::game
