#!/usr/bin/env bash
# Makes the stand-in's local certificate authority with openssl in the given folder:
# "ca.pem" (the certificate the client's CaFile and the embedded browser trust) and "ca.key"
# (mode 0600). An existing CA in the folder is kept. The stand-in, started with
# --cert-dir FOLDER, issues its server certificate from this CA for every host it serves.
set -euo pipefail
dir=${1:?usage: make-ca.sh FOLDER}
mkdir -p "$dir"
chmod 700 "$dir"
if [ -s "$dir/ca.pem" ] && [ -s "$dir/ca.key" ]; then
  exit 0
fi
umask 077
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 \
  -subj "/CN=Roomfinch stand-in CA" \
  -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -addext "subjectKeyIdentifier=hash" \
  -keyout "$dir/ca.key" -out "$dir/ca.pem" 2>/dev/null
chmod 600 "$dir/ca.key"
chmod 644 "$dir/ca.pem"
