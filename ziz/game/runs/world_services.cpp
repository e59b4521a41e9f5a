#include "ziz/game/runs/world_services.hpp"

#include <utility>

namespace ziz::game {

namespace {

// Reached through a plain pointer, as the thread hooks are: a thread_local
// object's destructor may run on freed memory when a mingw-w64 worker ends.
thread_local WorldServices* installed_services = nullptr;

WorldServices& process_services() {
  static WorldServices services;
  return services;
}

}  // namespace

WorldServices& world_services() {
  return installed_services != nullptr ? *installed_services : process_services();
}

ScopedWorldServices::ScopedWorldServices(WorldServices& services)
    : outer_(std::exchange(installed_services, &services)) {}

ScopedWorldServices::~ScopedWorldServices() { installed_services = outer_; }

}  // namespace ziz::game
