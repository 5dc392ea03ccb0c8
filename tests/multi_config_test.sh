#!/usr/bin/env bash
# Configures the project with a generator of several configurations, which
# it refuses before it looks for any tool: configure must stop, saying why,
# before it writes a build, even with no Ninja installed.
# Usage: multi_config_test.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake=$1
source=$2
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT

status=0
"$cmake" -S "$source" -B "$build" -G "Ninja Multi-Config" -DCMAKE_MAKE_PROGRAM=/nonexistent \
  >"$build/log" 2>&1 || status=$?
if ((status == 0)); then
  echo "configure with Ninja Multi-Config succeeded"
  exit 1
fi
# CMake breaks the message into lines; joined, it reads as written.
message=$(tr -s ' \n' ' ' <"$build/log")
if [[ $message != *"rangedraw: the generator 'Ninja Multi-Config' builds several configurations in one folder, which this project does not support"* ]]; then
  echo "configure failed (status $status), but not with the refusal:"
  cat "$build/log"
  exit 1
fi
if [[ -e $build/build.ninja ]]; then
  echo "configure wrote build.ninja before refusing"
  exit 1
fi
echo "refused: Ninja Multi-Config"
