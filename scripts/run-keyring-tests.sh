#!/usr/bin/env bash
# Runs the given test program against a real Secret Service: a private D-Bus session with a
# temporary HOME and a gnome-keyring-daemon unlocked by a password on its standard input.
set -euo pipefail
prog=$(realpath "$1")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" \
dbus-run-session -- bash -c '
  mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
  eval "$(printf "%s" "roomfinch-test" | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
  "$0"' "$prog"
