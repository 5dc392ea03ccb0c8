#!/usr/bin/env bash
# What `uname -m` says where the target's programs run (under the emulator,
# on the CPU the tests run on) is among what the row of packaging/targets
# says of its machines, its column UNAME, from which the README's table of
# `uname -m` is checked (packaging/check-targets): a user on such a machine
# picks the row's tarball by it.
# Usage: uname_test.sh ROW UNAME RUN_TARGET MACHINE
#   UNAME is the row's cell, joined by commas; MACHINE is tests/machine.cpp,
#   built for the target and started by the build's run-target.
# shellcheck source=init.sh
. "$(dirname "$0")/init.sh"
row=$1
uname=$2
run_target=$3
machine=$4

if ! said=$("$run_target" "$machine" 2>"$work/err"); then
  fail "$machine did not run; it printed:" "$(<"$work/err")"
elif [[ ",$uname," != *",$said,"* ]]; then
  column="the column UNAME of packaging/targets says '$uname' for the row $row"
  fail "$column, but there \`uname -m\` says '$said'"
fi
finish "uname -m: $said, as the row $row says"
