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
