// Every export of the built library's manifest that takes no arguments called by the command,
// each in a process of its own, as a user would: `krv-workbench call <export>`, message boxes
// answered from a queue. The process binds, calls, tears down and ends: whatever the export
// leaves behind (module variables, class objects, forms) is released on the way out, and no
// process may end by a signal, with a sanitizer's report or with any exit but 0. (An export
// that takes arguments, called without them, is refused by the command before anything of the
// library runs; a process for each of those would only bind and tear down again.)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/BuildPaths.h"
#include "tests/support/TempFolder.h"
#include "workbench/Host.h"

extern char** environ;

namespace krv::workbench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The exports are split into this many tests (every kShards-th export from the shard's number),
// which CTest runs side by side, each well inside its time limit also under the sanitizers.
constexpr std::size_t kShards = 4;

// A process that runs longer than this is stopped and reported as hanging.
constexpr auto kCallTimeout = std::chrono::seconds(60);

// Answers for the boxes, in turn: "yes" answers a Yes/No box, "ok" the OK boxes ("yes" is
// not an answer there, so they take the next line). After the queue every box gets its
// closing answer.
std::string AnswerQueue() {
  std::string answers;
  for (int i = 0; i < 40; ++i) answers += "yes\nok\n";
  return answers;
}

struct Call {
  std::string name;
  fs::path folder;
  pid_t pid = 0;
  Clock::time_point started;
  int status = 0;
  bool timed_out = false;
};

// Starts `command call <name>` in the call's own folder, stdin the answer file, stdout and
// stderr into the folder.
pid_t Start(const std::string& command, Call& call, const fs::path& answers) {
  fs::create_directories(call.folder);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, answers.c_str(), O_RDONLY, 0);
  const std::string out = (call.folder / "stdout").string();
  const std::string err = (call.folder / "stderr").string();
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, call.folder.c_str());
  std::vector<std::string> words{command, "call", call.name};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, command.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

std::string Describe(const Call& call) {
  std::string what = call.name + ": ";
  if (call.timed_out) {
    what += "still running after " + std::to_string(kCallTimeout.count()) + " s";
  } else if (WIFSIGNALED(call.status)) {
    what += "ended by signal " + std::to_string(WTERMSIG(call.status));
  } else {
    what += "exit " + std::to_string(WEXITSTATUS(call.status));
  }
  std::string err = test::ReadBytes((call.folder / "stderr").string());
  if (err.size() > 4000) err = err.substr(err.size() - 4000);
  return what + "\n" + err;
}

// A sanitizer's report in a child's error output (the sanitizers exit with a status, not a
// signal).
bool HasSanitizerReport(const Call& call) {
  const std::string err = test::ReadBytes((call.folder / "stderr").string());
  return err.find("ERROR: AddressSanitizer") != std::string::npos ||
         err.find("ERROR: LeakSanitizer") != std::string::npos ||
         err.find("runtime error:") != std::string::npos;
}

class EveryExport : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EveryExport, CalledWithoutArgumentsInAFreshProcessEndsWithoutASignal) {
  std::vector<Call> calls;
  std::size_t without_arguments = 0;
  {
    const std::shared_ptr<Library> library =
        Library::Load(krv::test::BuildPath("KRV_TEST_LIBRARY"));
    for (const frame::ManifestEntry& row : library->Manifest()) {
      if (row.argc != 0) continue;
      if (without_arguments++ % kShards == GetParam()) calls.push_back({row.name});
    }
  }
  UnloadReleasedLibraries();
  ASSERT_GT(without_arguments, 200u);

  struct Folder {
    fs::path path;
    ~Folder() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } folder{fs::temp_directory_path() / ("krv-every-export-" + std::to_string(getpid()) + "-" +
                                        std::to_string(GetParam()))};
  fs::remove_all(folder.path);
  fs::create_directories(folder.path);
  const fs::path answers = folder.path / "answers";
  test::WriteBytes(answers.string(), AnswerQueue());
  for (std::size_t i = 0; i < calls.size(); ++i)
    calls[i].folder = folder.path / std::to_string(i);

  // Two at a time in each of the shards that CTest runs side by side.
  const std::size_t parallel = 2;
  std::map<pid_t, Call*> running;
  std::size_t next = 0;
  const auto start = Clock::now();
  while (next < calls.size() || !running.empty()) {
    while (next < calls.size() && running.size() < parallel) {
      Call& call = calls[next++];
      call.pid = Start(krv::test::BuildPath("KRV_TEST_COMMAND"), call, answers);
      ASSERT_GT(call.pid, 0) << "cannot start " << krv::test::BuildPath("KRV_TEST_COMMAND");
      call.started = Clock::now();
      running[call.pid] = &call;
    }
    int status = 0;
    const pid_t done = waitpid(-1, &status, WNOHANG);
    if (done > 0) {
      const auto it = running.find(done);
      if (it == running.end()) continue;
      it->second->status = status;
      running.erase(it);
      continue;
    }
    for (auto& [pid, call] : running) {
      if (!call->timed_out && Clock::now() - call->started > kCallTimeout) {
        call->timed_out = true;
        kill(pid, SIGKILL);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::cout << calls.size() << " of " << without_arguments << " exports, " << parallel
            << " processes at a time, " << seconds << " s\n";

  int failures = 0;
  for (const Call& call : calls) {
    const bool clean = !call.timed_out && WIFEXITED(call.status) &&
                       WEXITSTATUS(call.status) == 0 && !HasSanitizerReport(call);
    if (clean) continue;
    ++failures;
    ADD_FAILURE() << Describe(call);
  }
  EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, EveryExport, ::testing::Range<std::size_t>(0, kShards),
                         [](const auto& test) { return "Shard" + std::to_string(test.param); });

}  // namespace
}  // namespace krv::workbench
