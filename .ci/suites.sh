# shellcheck shell=bash
# Sourced by the stages that make fresh roots (.ci/fresh-systems,
# .ci/apt-repos): the Debians that rangedraw supports, oldest first, and
# this machine's.
suites=(bookworm trixie)
# shellcheck source=/dev/null
codename=$(. /etc/os-release && echo "${VERSION_CODENAME-}")

# older_than_this_machine SUITE: whether SUITE comes before this machine's
# Debian in suites. A package made here needs this Debian's C library or a
# newer one, which SUITE lacks.
older_than_this_machine() {
  local suite
  for suite in "${suites[@]}"; do
    [[ $suite != "$codename" ]] || return 1
    [[ $suite != "$1" ]] || return 0
  done
  return 1
}
