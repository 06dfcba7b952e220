#!/usr/bin/env bash
# Sets up and runs the XRQ server in the foreground (Ctrl-C stops it).
#
# On a fresh machine: installs what is missing, builds a release build,
# creates the data directory on first use with one user, and listens for
# FTP uploads on port 2121 unless another port is configured.
#
# Environment (all optional):
#   XRQ_DATA       data directory                  (default: ./data)
#   XRQ_BUILD_DIR  build directory                 (default: build/release)
#   XRQ_SERVER     server name for a new data dir  (default: xrq/Local)
#   XRQ_USER       full name of the first user     (default: Publisher/Local)
#   XRQ_SHORT      that user's short (login) name  (default: publisher)
#   XRQ_PASSWORD   that user's password; when unset one is generated and
#                  printed once
#   XRQ_FTP_PORT   FTP port to configure           (default: 2121, set only
#                  when the configured port is still the default 21)
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)

scripts/install-deps.sh
build=${XRQ_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DXRQ_TESTS=OFF -DXRQ_BENCH=OFF >/dev/null
cmake --build "$build" --target xrq-server xrq-admin

data=${XRQ_DATA:-$src/data}
admin() { "$build/xrq-admin" --data "$data" "$@"; }

if [ ! -f "$data/notes.ini" ]; then
  admin init --server "${XRQ_SERVER:-xrq/Local}"
  password=${XRQ_PASSWORD:-}
  generated=""
  if [ -z "$password" ]; then
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=' | head -c 16)
    generated=1
  fi
  # The password reaches xrq-admin on standard input only, never as an argument.
  printf '%s\n' "$password" | admin user add "${XRQ_USER:-Publisher/Local}" --short "${XRQ_SHORT:-publisher}" \
    --password-stdin
  if [ -n "$generated" ]; then
    echo "Created user ${XRQ_SHORT:-publisher} with the password: $password"
    echo "(shown only this once; change it with: xrq-admin --data $data user passwd ${XRQ_SHORT:-publisher} --password-stdin)"
  fi
  unset password
fi

# The configuration document is created with port 21 (which needs root);
# move it to an unprivileged port unless someone has chosen one.
port=$(admin config show --json | python3 -c 'import json,sys; print(json.load(sys.stdin)["items"].get("XRQFTPListenPort", 21))')
if [ -n "${XRQ_FTP_PORT:-}" ]; then
  admin config set XRQFTPListenPort "$XRQ_FTP_PORT"
elif [ "$port" = "21" ]; then
  admin config set XRQFTPListenPort 2121
fi

exec "$build/xrq-server" --data "$data" "$@"
