#pragma once
// The states the extender's command modules keep, held by the game without
// its header naming their types: a module asks for its own state by type and
// gets the one instance, made empty on first use. So a change to a module's
// state rebuilds that module and its readers, not every file that sees the
// game.

#include <memory>
#include <vector>

namespace ziz::game {

class ModuleStore {
 public:
  ModuleStore() = default;
  ModuleStore(ModuleStore&&) noexcept = default;
  ModuleStore& operator=(ModuleStore&&) noexcept = default;
  ModuleStore(const ModuleStore&) = delete;
  ModuleStore& operator=(const ModuleStore&) = delete;

  // The module's state, made empty the first time it is asked for.
  template <class State>
  State& get() {
    if (State* found = find<State>()) return *found;
    Owned owned(new State(), [](void* state) { delete static_cast<State*>(state); });
    State& made = *static_cast<State*>(owned.get());
    slots_.push_back({&KEY<State>, std::move(owned)});
    return made;
  }

  // The module's state for a reader of a `const` game: an empty one while no
  // command has made it.
  template <class State>
  const State& get_or_empty() const {
    static const State EMPTY{};
    const State* found = find<State>();
    return found ? *found : EMPTY;
  }

  // The module's state, or null while no command has made it.
  template <class State>
  State* find() {
    for (Slot& slot : slots_)
      if (slot.key == &KEY<State>) return static_cast<State*>(slot.state.get());
    return nullptr;
  }
  template <class State>
  const State* find() const {
    for (const Slot& slot : slots_)
      if (slot.key == &KEY<State>) return static_cast<const State*>(slot.state.get());
    return nullptr;
  }

 private:
  // One address per state type, the same in every file of the program.
  template <class State>
  static constexpr char KEY = 0;

  using Owned = std::unique_ptr<void, void (*)(void*)>;
  struct Slot {
    const char* key;
    Owned state;
  };
  std::vector<Slot> slots_;  // a handful of modules: a scan beats a hash
};

}  // namespace ziz::game
