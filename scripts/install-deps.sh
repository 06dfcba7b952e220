#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the tests need that is missing.
set -euo pipefail
pkgs=(g++ cmake ninja-build pkg-config libsqlite3-dev libssl-dev libgtest-dev nlohmann-json3-dev
      libcpp-httplib-dev python3 curl lftp)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
