// Windows threads with a chosen stack size for the nested-run guard.
#ifdef _WIN32

#include <windows.h>

#include <string>

#include "ziz/game/runs/nest_thread.hpp"

namespace ziz::game {

namespace {

DWORD WINAPI run_body(LPVOID body) {
  (*static_cast<const std::function<void()>*>(body))();
  return 0;
}

// The thread's description, for debuggers; failing to set it changes nothing.
void name_thread(HANDLE thread, std::string_view name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return;
  auto set = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
  if (set == nullptr) return;
  std::wstring wide(name.begin(), name.end());  // the name is ASCII
  set(thread, wide.c_str());
}

class WindowsNestThreads final : public NestThreads {
 public:
  bool run_scoped(std::string_view name, std::size_t stack_bytes, const std::function<void()>& body) override {
    // The size is the stack's reservation, not only its first commit.
    HANDLE thread = CreateThread(nullptr, stack_bytes, &run_body, const_cast<std::function<void()>*>(&body),
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) return false;
    name_thread(thread, name);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return true;
  }
};

}  // namespace

NestThreads& platform_nest_threads() {
  static WindowsNestThreads threads;
  return threads;
}

}  // namespace ziz::game

#endif
