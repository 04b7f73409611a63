#!/usr/bin/env bash
# Runs Roomfinch against the local stand-in of the service and the travel sites.
#
# On a fresh machine it installs the missing packages, builds the program and the stand-in, starts
# roomfinch-standin on 127.0.0.1, writes the demo's roomfinch.conf (Routes, CaFile, BrowserProxy)
# in a demo data folder, and starts roomfinch against it with the service host and port switches,
# ready for a guest login. Without a display ($DISPLAY unset) it starts a virtual one of its own
# (Xvfb, which the set-up installs) and runs in it.
# The demo data folder is build/demo-home (or $RF_DEMO_HOME). Extra arguments go to roomfinch.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

"$root/scripts/setup.sh"

if [ -z "${DISPLAY:-}" ]; then
  # The packages are in now: the demo runs again inside a virtual display of its own.
  if [ -n "${RF_DEMO_VIRTUAL_DISPLAY:-}" ]; then
    echo "demo: the virtual display did not start" >&2
    exit 1
  fi
  echo "demo: no display; starting a virtual one (Xvfb)" >&2
  RF_DEMO_VIRTUAL_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$root/scripts/demo.sh" "$@"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target roomfinch roomfinch-standin

home=${RF_DEMO_HOME:-$root/build/demo-home}
mkdir -p "$home"
chmod 700 "$home"
ports="$home/standin.ports"
rm -f "$ports"

# The local CA, made once with openssl; the stand-in issues its server certificate from it.
"$root/tools/standin/make-ca.sh" "$home/standin-ca"

# The stand-in keeps its CA in the demo folder and writes Routes, CaFile, BrowserProxy and
# BrowserCertificate into the demo's roomfinch.conf (other keys of that file stay).
"$root/build/roomfinch-standin" --bind 127.0.0.1 --cert-dir "$home/standin-ca" \
    --conf "$home/roomfinch.conf" --ports-file "$ports" &
standin=$!
trap 'kill "$standin" 2>/dev/null || true; wait "$standin" 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
  [ -s "$ports" ] && break
  kill -0 "$standin" 2>/dev/null || { echo "demo: the stand-in did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$ports" ] || { echo "demo: the stand-in gave no ports" >&2; exit 1; }
# shellcheck disable=SC1090
. "$ports"
echo "demo: stand-in on 127.0.0.1 (plain $STANDIN_PLAIN_PORT, TLS $STANDIN_TLS_PORT, proxy ${STANDIN_PROXY_PORT:-none})"
echo "demo: data folder $home"

ROOMFINCH_HOME="$home" "$root/build/roomfinch" -server localhost -port "$STANDIN_TLS_PORT" "$@"
