#!/usr/bin/env bash
# Configures the project with a generator of several configurations, which
# it refuses before it looks for any tool: configure must stop, saying why,
# before it writes a build, even with no Ninja installed.
# Usage: multi_config_test.sh CMAKE SOURCE_DIR
# shellcheck source=init.sh
. "$(dirname "$0")/init.sh"
cmake=$1
source=$2
build=$work/build

status=0
"$cmake" -S "$source" -B "$build" -G "Ninja Multi-Config" -DCMAKE_MAKE_PROGRAM=/nonexistent \
  >"$work/log" 2>&1 || status=$?
if ((status == 0)); then
  fail "configure with Ninja Multi-Config succeeded"
fi
# CMake breaks the message into lines; joined, it reads as written.
message=$(tr -s ' \n' ' ' <"$work/log")
if [[ $message != *"rangedraw: the generator 'Ninja Multi-Config' builds several configurations in one folder, which this project does not support"* ]]; then
  fail "configure (status $status) did not refuse the generator; it printed:" "$(<"$work/log")"
fi
if [[ -e $build/build.ninja ]]; then
  fail "configure wrote build.ninja before refusing"
fi
finish "refused: Ninja Multi-Config"
