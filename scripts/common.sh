# Sourced by scripts/setup, scripts/test and scripts/demo: the one copy of what they share.
#   krv_top              the clone's top, by its path without links. CMake records the paths
#                        of a tree from the folder it is started in, as the shell names it
#                        ($PWD, links kept): krv_configure and krv_configure_clang start it in
#                        krv_top, so that a clone used through a link and by its own path
#                        keeps one configuration of its build trees (each way in would
#                        otherwise configure and build anew)
#   KRV_CACHE_DIR        the folder outside the clone for the compiler cache and the 32-bit
#                        GoogleTest, one per machine (default $XDG_CACHE_HOME/krv_e when
#                        XDG_CACHE_HOME is set, else ~/.cache/krv_e); made absolute
#                        against the folder the script was started from, and exported
#   krv_compiler_cache   sets up ccache for the builds this script starts: its folder is
#                        KRV_CACHE_DIR/ccache when KRV_CACHE_DIR is set, whatever CCACHE_DIR
#                        says; otherwise CCACHE_DIR when set, else the default folder's
#                        ccache
#   krv_configure ARCH   configures build/ARCH as scripts/test and scripts/demo build it
#   krv_configure_clang  configures build/clang, the Clang check of scripts/test

krv_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)

krv_cache_dir_given=${KRV_CACHE_DIR:+yes}
KRV_CACHE_DIR=${KRV_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/krv_e}
mkdir -p "$KRV_CACHE_DIR"
KRV_CACHE_DIR=$(cd "$KRV_CACHE_DIR" && pwd)
export KRV_CACHE_DIR

# Compiler cache: one folder per machine outside the clone, so that every clone and every run
# on this machine share it; paths below the clone's top are hashed relative to it, so clones in
# different folders hit the same entries (no compile definition holds a path of the clone:
# tests read theirs at run time, tests/support/BuildPaths.h). The compiler's flags are part of
# every key: the two architectures (-m32, the SSE2 options) never share an object. A
# KRV_CACHE_DIR given names the cache, so that a new folder there is an empty cache even where
# the environment sets CCACHE_DIR; without it, a CCACHE_DIR set is ccache's folder as usual.
krv_launcher=()
krv_compiler_cache() {
  if [ -n "$krv_cache_dir_given" ]; then
    export CCACHE_DIR=$KRV_CACHE_DIR/ccache
  else
    export CCACHE_DIR=${CCACHE_DIR:-$KRV_CACHE_DIR/ccache}
  fi
  export CCACHE_BASEDIR=$krv_top
  export CCACHE_NOHASHDIR=1
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
  if command -v ccache >/dev/null; then
    krv_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
}

# krv_configure ARCH: build/ARCH, Release, with the compiler cache; Ninja for a new tree (a tree
# configured earlier keeps its generator). Every warning of the project's code is an error
# (KRV_WERROR, default ON) for scripts/test, scripts/demo and .ci/run alike: the flag is on
# every compile line, so one setting keeps one cache entry per source for all three.
# KRV_WERROR=OFF builds past warnings, with compile lines of its own (no cache hits from the
# others).
krv_configure() {
  local arch=$1 dir=$krv_top/build/$1
  local args=(-S "$krv_top" -B "$dir" -DKRV_ARCH="$arch" -DCMAKE_BUILD_TYPE=Release
              -DCMAKE_COMPILE_WARNING_AS_ERROR="${KRV_WERROR:-ON}" "${krv_launcher[@]}")
  [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null && args+=(-G Ninja)
  [ "$arch" = x86 ] && args+=(-DCMAKE_TOOLCHAIN_FILE="$krv_top/cmake/x86-toolchain.cmake")
  (cd "$krv_top" && cmake "${args[@]}" >/dev/null)
}

# krv_configure_clang: build/clang, the Clang check: the distribution's Clang (package clang,
# clang++ 14 on Debian 12) with the project's warnings, every warning an error as in
# krv_configure, through the same compiler cache. scripts/test builds only the library (krv_e
# and the runtime it loads) there, unoptimised: Clang's warnings come from its front end, the
# same at every optimisation level, and -O0 compiles the library in about 15% less time.
krv_configure_clang() {
  local dir=$krv_top/build/clang
  local args=(-S "$krv_top" -B "$dir" -DKRV_ARCH=x64 -DCMAKE_BUILD_TYPE=Debug
              -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0
              -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
              -DKRV_BUILD_TESTS=OFF -DKRV_BUILD_BENCH=OFF
              -DCMAKE_COMPILE_WARNING_AS_ERROR="${KRV_WERROR:-ON}" "${krv_launcher[@]}")
  [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null && args+=(-G Ninja)
  (cd "$krv_top" && cmake "${args[@]}" >/dev/null)
}
