#pragma once
// The sounds the game started, one instance per start, in start order: what
// IsSoundPlaying, GetSoundPlayers and the stop commands ask about. The game
// plays no audio, so an instance plays until it is stopped or its end time
// passes; one stopped before the current tick, or past its end, can never
// count as playing again and is dropped. The rest are found by their sound,
// and by their sound and emitter, among those started long enough ago,
// rather than by a walk of every sound ever played.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <ranges>
#include <set>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"

namespace ziz::game {

using FormId = std::uint32_t;

struct SoundInstance {
  std::optional<FormId> emitter;
  std::uint64_t stamp = 0;  // the game's tick
  std::uint32_t instance = 0;
  FormId sound = 0;
  std::optional<double> end_time;          // on the sound clock; none: plays until stopped
  std::optional<std::uint64_t> stop_mark;  // the tick StopSound stopped it at
  bool playing = true;
  friend bool operator==(const SoundInstance&, const SoundInstance&) = default;
};

// The instances kept at most, the oldest dropped past it: many times what a
// game has playing at once, where a sound ends after its length; here only
// a stop or an end time ends one, so a script playing sounds in a loop would
// otherwise keep every one of them.
inline constexpr std::size_t SOUND_INSTANCE_LIMIT = 65536;

// Whether an instance counts as playing at `tick`, with the sound clock at
// `time`: started at least two ticks before, not stopped or stopped in this
// very tick, not past its end time, its playing flag set.
bool sound_instance_counts(const SoundInstance& instance, std::uint64_t tick, double time);

class SoundInstances {
  using Order = std::uint64_t;                     // start order
  using Key = std::pair<std::uint64_t, Order>;     // (stamp, start order)
  using Instances = std::map<Order, SoundInstance>;

 public:
  using value_type = SoundInstance;

  SoundInstances() = default;
  SoundInstances(std::initializer_list<SoundInstance> items) {
    for (const SoundInstance& i : items) push_back(i);
  }
  SoundInstances& operator=(std::initializer_list<SoundInstance> items) {
    clear();
    for (const SoundInstance& i : items) push_back(i);
    return *this;
  }

  // In start order.
  auto begin() const { return std::views::values(instances_).begin(); }
  auto end() const { return std::views::values(instances_).end(); }
  std::size_t size() const { return instances_.size(); }
  bool empty() const { return instances_.empty(); }
  const SoundInstance& back() const { return std::prev(instances_.end())->second; }
  // The n-th instance kept, walking from the oldest.
  const SoundInstance& operator[](std::size_t n) const { return std::next(instances_.begin(), static_cast<std::ptrdiff_t>(n))->second; }

  // Appends a started instance, dropping the oldest when SOUND_INSTANCE_LIMIT are kept.
  void push_back(SoundInstance instance);
  void clear() {
    instances_.clear();
    by_sound_.clear();
    by_emitter_.clear();
    stopped_.clear();
  }

  // Whether an instance of the sound (played by `emitter`, when given)
  // counts as playing.
  bool any_playing(FormId sound, std::optional<FormId> emitter, std::uint64_t tick, double time);
  // The instances of the sound that count as playing, in start order.
  std::vector<const SoundInstance*> playing(FormId sound, std::uint64_t tick, double time);
  // Every instance of the sound without a stop mark takes `mark`; whether
  // any did.
  bool stop(FormId sound, std::uint64_t mark, std::uint64_t tick);

  friend bool operator==(const SoundInstances& a, const SoundInstances& b) { return a.instances_ == b.instances_; }

 private:
  struct OfSound {
    std::set<Key> all;
    std::set<Key> running;  // without a stop mark
  };
  static std::uint64_t emitter_key(FormId sound, FormId emitter) { return std::uint64_t{sound} << 32 | emitter; }
  // Drops the instances stopped before `tick`, oldest stop first.
  void drop_stopped(std::uint64_t tick);
  void drop(Order order);
  // Walks the instances of `keys` old enough to count at `tick`, dropping
  // those that never will again; `take` is handed each one that counts and
  // answers whether to go on.
  template <class Take>
  void walk(const std::set<Key>& keys, std::uint64_t tick, double time, Take&& take);

  Instances instances_;
  HashMap<FormId, OfSound> by_sound_;
  HashMap<std::uint64_t, std::set<Key>> by_emitter_;
  std::deque<std::pair<std::uint64_t, Order>> stopped_;  // (stop mark, instance), in the order stopped
  Order next_ = 0;
};

}  // namespace ziz::game
