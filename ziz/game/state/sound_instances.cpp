#include "ziz/game/state/sound_instances.hpp"

#include <algorithm>

namespace ziz::game {

namespace {

bool started_long_enough(std::uint64_t stamp, std::uint64_t tick) { return stamp <= tick && tick - stamp >= 2; }

// Neither the tick nor the sound clock goes back: an instance stopped
// before this tick, or whose end is not after the clock, stays silent.
bool never_again(const SoundInstance& i, std::uint64_t tick, double time) {
  return (i.stop_mark && *i.stop_mark < tick) || (i.end_time && !(*i.end_time > time));
}

}  // namespace

bool sound_instance_counts(const SoundInstance& i, std::uint64_t tick, double time) {
  return started_long_enough(i.stamp, tick) && (!i.stop_mark || *i.stop_mark == tick) &&
         (!i.end_time || *i.end_time > time) && i.playing;
}

void SoundInstances::push_back(SoundInstance instance) {
  if (instances_.size() >= SOUND_INSTANCE_LIMIT) drop(instances_.begin()->first);
  const Order order = next_++;
  const Key key{instance.stamp, order};
  OfSound& of = by_sound_[instance.sound];
  of.all.insert(key);
  if (instance.stop_mark) stopped_.emplace_back(*instance.stop_mark, order);
  else of.running.insert(key);
  if (instance.emitter) by_emitter_[emitter_key(instance.sound, *instance.emitter)].insert(key);
  instances_.emplace_hint(instances_.end(), order, std::move(instance));
}

void SoundInstances::drop(Order order) {
  const auto it = instances_.find(order);
  if (it == instances_.end()) return;
  const SoundInstance& i = it->second;
  const Key key{i.stamp, order};
  if (const auto of = by_sound_.find(i.sound); of != by_sound_.end()) {
    of->second.all.erase(key);
    of->second.running.erase(key);
    if (of->second.all.empty()) by_sound_.erase(of);
  }
  if (i.emitter) {
    if (const auto e = by_emitter_.find(emitter_key(i.sound, *i.emitter)); e != by_emitter_.end()) {
      e->second.erase(key);
      if (e->second.empty()) by_emitter_.erase(e);
    }
  }
  instances_.erase(it);
}

void SoundInstances::drop_stopped(std::uint64_t tick) {
  // Marks are the ticks of the stops, so the oldest stops come first; an
  // entry whose instance went already, or took a later mark, is passed over.
  while (!stopped_.empty() && stopped_.front().first < tick) {
    const auto [mark, order] = stopped_.front();
    stopped_.pop_front();
    const auto it = instances_.find(order);
    if (it != instances_.end() && it->second.stop_mark == mark) drop(order);
  }
}

template <class Take>
void SoundInstances::walk(const std::set<Key>& keys, std::uint64_t tick, double time, Take&& take) {
  std::vector<Order> gone;
  // By start tick: the first one started too lately is followed by none
  // started earlier.
  for (const Key& key : keys) {
    if (!started_long_enough(key.first, tick)) break;
    const SoundInstance& i = instances_.at(key.second);
    if (never_again(i, tick, time)) {
      gone.push_back(key.second);
    } else if (sound_instance_counts(i, tick, time) && !take(i, key.second)) {
      break;
    }
  }
  // Dropped once the walk is over: a drop may take `keys` away with its sound.
  for (const Order order : gone) drop(order);
}

bool SoundInstances::any_playing(FormId sound, std::optional<FormId> emitter, std::uint64_t tick, double time) {
  drop_stopped(tick);
  const std::set<Key>* keys = nullptr;
  if (emitter) {
    if (const auto e = by_emitter_.find(emitter_key(sound, *emitter)); e != by_emitter_.end()) keys = &e->second;
  } else if (const auto of = by_sound_.find(sound); of != by_sound_.end()) {
    keys = &of->second.all;
  }
  if (keys == nullptr) return false;
  bool found = false;
  walk(*keys, tick, time, [&](const SoundInstance&, Order) {
    found = true;
    return false;
  });
  return found;
}

std::vector<const SoundInstance*> SoundInstances::playing(FormId sound, std::uint64_t tick, double time) {
  drop_stopped(tick);
  std::vector<Order> orders;
  const auto of = by_sound_.find(sound);
  if (of == by_sound_.end()) return {};
  walk(of->second.all, tick, time, [&](const SoundInstance&, Order order) {
    orders.push_back(order);
    return true;
  });
  std::ranges::sort(orders);
  std::vector<const SoundInstance*> out;
  out.reserve(orders.size());
  for (const Order order : orders) out.push_back(&instances_.at(order));
  return out;
}

bool SoundInstances::stop(FormId sound, std::uint64_t mark, std::uint64_t tick) {
  drop_stopped(tick);
  const auto of = by_sound_.find(sound);
  if (of == by_sound_.end() || of->second.running.empty()) return false;
  for (const Key& key : of->second.running) {
    instances_.at(key.second).stop_mark = mark;
    stopped_.emplace_back(mark, key.second);
  }
  of->second.running.clear();
  return true;
}

}  // namespace ziz::game
