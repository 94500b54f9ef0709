#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only loopback up, so
# nothing a test does can leave the machine. Where the machine does not allow
# a namespace, the command runs as it is (every test socket is on 127.0.0.1).
#   in-netns.sh --available   succeeds only where a namespace can be made
set -euo pipefail
if unshare --net true 2>/dev/null; then
  [[ ${1:-} == --available ]] && exit 0
  exec unshare --net bash -c 'ip link set lo up && exec "$@"' netns "$@"
fi
if unshare --net --map-root-user true 2>/dev/null; then
  [[ ${1:-} == --available ]] && exit 0
  exec unshare --net --map-root-user bash -c 'ip link set lo up && exec "$@"' netns "$@"
fi
[[ ${1:-} == --available ]] && exit 1
echo "note: no network namespace here; running on plain loopback" >&2
exec "$@"
