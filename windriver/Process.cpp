#include "windriver/WindowDriver.h"

#include <utility>

#include "windriver/Failure.h"

namespace driver {

Process Process::Start(const std::string& program, const std::string& arguments,
                       const std::string& folder) {
  // The program's path is quoted as Explorer would: a path with blanks must not be split.
  std::string commandLine = "\"" + program + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  Process process;
  if (!::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    // Read first: building the message may change the thread's last error.
    DWORD error = ::GetLastError();
    Failure() << "CreateProcessA(" << commandLine << ") in \"" << folder << "\" failed: error "
              << error;
    return process;
  }
  winlib::Handle thread(info.hThread);
  process.process_.reset(info.hProcess);
  process.id_ = info.dwProcessId;
  process.started_ = true;
  return process;
}

Process Process::Behind(const Window& window) {
  Process process;
  DWORD pid = 0;
  if (window) ::GetWindowThreadProcessId(window.Handle(), &pid);
  if (pid == 0) return process;
  process.process_.reset(
      ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, pid));
  if (process.process_) process.id_ = pid;
  return process;
}

Process::Process(Process&& other) noexcept
    : process_(std::move(other.process_)),
      id_(std::exchange(other.id_, 0)),
      started_(std::exchange(other.started_, false)) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    if (started_) Kill();
    process_ = std::move(other.process_);
    id_ = std::exchange(other.id_, 0);
    started_ = std::exchange(other.started_, false);
  }
  return *this;
}

Process::~Process() {
  if (started_) Kill();
}

bool Process::Running() const {
  return process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

DWORD Process::WaitExit(milliseconds wait) {
  if (!process_) {
    Failure() << "WaitExit: no process";
    return 0xFFFFFFFF;
  }
  if (::WaitForSingleObject(process_.get(), static_cast<DWORD>(wait.count())) != WAIT_OBJECT_0) {
    Failure() << "process " << id_ << " still runs after " << wait.count() << " ms";
    return 0xFFFFFFFF;
  }
  DWORD code = 0xFFFFFFFF;
  ::GetExitCodeProcess(process_.get(), &code);
  return code;
}

void Process::Kill() {
  if (!Running()) return;
  // A test that gave up on its program must not leave it holding files or the display.
  ::TerminateProcess(process_.get(), 0xDEAD);
  ::WaitForSingleObject(process_.get(), 5000);
}

}  // namespace driver
