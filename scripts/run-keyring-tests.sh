#!/usr/bin/env bash
# Runs the given test program (with any further arguments) against a real Secret Service: a
# private D-Bus session with a temporary HOME and a gnome-keyring-daemon whose login keyring is
# made and unlocked with a password given on its standard input.
set -euo pipefail
prog=$(realpath "$1")
shift
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# The runtime folder must exist before the bus starts (the bus keeps its service folder there).
mkdir -p "$home/run" "$home/.local/share"
chmod 700 "$home/run"
HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" \
dbus-run-session -- bash -c '
  eval "$(printf "%s" "roomfinch-test" | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
  exec "$@"' keyring-session "$prog" "$@" </dev/null
