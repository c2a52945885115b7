// A body run in a child process as another, unprivileged user, for the tests of files that
// users share. The tests run as root, whose privilege to open any file would hide what another
// user meets. The same in a child process of this user (InChild), for a second writer that
// every user's run can start.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "runtime/Errors.h"

namespace krv::workbench::test {

/// Two unprivileged users: nobody and one more without a name.
inline constexpr uid_t kNobody = 65534;
inline constexpr uid_t kOtherUser = 65533;

/// Runs `body` in a child process as the user `uid` (and group of the same number) and returns
/// what it returned, or "raised <number>: <description>" for the error it raised. A child
/// killed inside `body` returns "". Needs root, unless `uid` is this process's own user.
inline std::string InChildAs(uid_t uid, const std::function<std::string()>& body) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(pipe_ends[0]);
    std::string out;
    if (uid != ::geteuid() &&
        (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) {
      out = "could not become the user";
    } else {
      try {
        out = body();
      } catch (const RuntimeError& e) {
        out = "raised " + std::to_string(e.number()) + ": " + e.description();
      }
    }
    (void)!::write(pipe_ends[1], out.data(), out.size());
    ::_exit(0);  // no unwinding: the parent's objects are the parent's
  }
  ::close(pipe_ends[1]);
  std::string out;
  char block[512];
  for (ssize_t n; (n = ::read(pipe_ends[0], block, sizeof block)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    out.append(block, static_cast<size_t>(n));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return out;
}

/// `body` in a child process of this process's own user: a second run beside this one.
inline std::string InChild(const std::function<std::string()>& body) {
  return InChildAs(::geteuid(), body);
}

}  // namespace krv::workbench::test
