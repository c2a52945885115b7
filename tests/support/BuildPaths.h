// tests/support/BuildPaths.h: the paths a test reads at run time (the built library and
// runtime, golden files, fuzz inputs). They are never compiled in: an absolute path of the
// clone in a compile definition would make every clone's objects miss the compiler cache.
// The configure step writes them to <build>/test-paths.txt (tests/CMakeLists.txt), one
// NAME=path a line, beside the bin folder every test program is built into:
//
//   dlopen(krv::test::BuildPath("KRV_TEST_LIBRARY"), RTLD_NOW)
//
// A variable of that name in the environment takes precedence. A name found in neither ends
// the program with a message that names it and the file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace krv::test {

inline const char* BuildPath(const char* name) {
  if (const char* set = std::getenv(name); set && *set) return set;
  struct Paths {
    std::string file;
    std::map<std::string, std::string> values;
  };
  static const Paths paths = [] {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    Paths read{(exe.parent_path().parent_path() / "test-paths.txt").string(), {}};
    std::ifstream in(read.file);
    for (std::string line; std::getline(in, line);)
      if (const auto eq = line.find('='); eq != std::string::npos)
        read.values[line.substr(0, eq)] = line.substr(eq + 1);
    return read;
  }();
  if (const auto it = paths.values.find(name); it != paths.values.end()) return it->second.c_str();
  std::fprintf(stderr, "%s: not set in the environment, nor in %s (written by the build's "
               "configure step)\n", name, paths.file.c_str());
  std::exit(2);
}

}  // namespace krv::test
