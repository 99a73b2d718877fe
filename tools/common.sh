# Shared settings of the build scripts (sourced).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Started with an empty environment (env -i), the shell keeps a PATH of its own
# that the programs it starts never see: cmake then cannot find its own files.
# Those programs get the system's folders.
if [[ "$(declare -p PATH 2>/dev/null)" != "declare -x "* ]]; then
  export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
fi
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# ccache: the same cache serves every clone of the project on this machine.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_COMPILERCHECK=content
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# Translation units that use a precompiled header are cached too.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# The build configurations, as cmake options: CI (tools/test.sh) configures
# and builds each of them, the last two as far as shows that they build.
# With sanitizers (clang, the fuzz targets run once over their corpora):
sanitizer_options=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  -DZ5_SANITIZE=ON -DZ5_FUZZ=ON -DZ5_DESKTOP_TESTS=OFF -DZ5_DEBUG_INFO=lines -DZ5_WERROR=ON)
# Release (gcc, optimised, no debug information), also that of
# tools/property-seeds.sh:
release_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
  -DZ5_SANITIZE=OFF -DZ5_FUZZ=OFF -DZ5_BENCH=ON -DZ5_DESKTOP_TESTS=ON -DZ5_DEBUG_INFO=none -DZ5_WERROR=ON)
# Coverage-guided fuzzing (tools/fuzz-long.sh):
fuzz_long_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  -DZ5_SANITIZE=ON -DZ5_FUZZ=ON -DZ5_FUZZ_COVERAGE=ON -DZ5_BENCH=OFF -DZ5_DEBUG_INFO=lines -DZ5_WERROR=ON)
# ThreadSanitizer (tools/tsan.sh):
tsan_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  -DZ5_TSAN=ON -DZ5_SANITIZE=OFF -DZ5_FUZZ=OFF -DZ5_BENCH=OFF -DZ5_DESKTOP_TESTS=OFF -DZ5_DEBUG_INFO=lines -DZ5_WERROR=ON)
