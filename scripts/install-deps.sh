#!/usr/bin/env bash
# Installs every Debian package Tavrin needs to build, run and test; with
# --tests also the cloud store's stand-in server for the tests (moto_server).
# Idempotent: when everything is present it does nothing, otherwise one
# `apt-get update` and one `apt-get install`, and moto_server, when no
# working one is on PATH, into a virtual environment under build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # toolchain and test frameworks
  build-essential cmake g++ pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  # libraries
  qt6-base-dev qt6-base-dev-tools libqt6sql6-odbc libqt6svg6
  libmxml-dev libsodium-dev libcurl4-openssl-dev nlohmann-json3-dev
  unixodbc unixodbc-dev libsqliteodbc sqlite3 libusb-1.0-0-dev libasound2-dev
  # fonts the drawings name
  fonts-ipaexfont-gothic fonts-ipafont-gothic fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra
  # fonts many desktops have through ghostscript: the drawings must not be
  # misled by the names fontconfig maps onto them
  fonts-urw-base35
  # Qt's own texts (standard dialogs) in Japanese
  qt6-translations-l10n
  # independent readers and helpers used by tests
  dcmtk dicom3tools biosig-tools libxml2-utils poppler-utils
  xvfb xauth python3 python3-pyftpdlib python3-openssl openssl python3-pydicom python3-numpy python3-lxml
  python3-venv
  # the Android Debug Bridge of the tablet sync
  adb
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -ne 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "${1:-}" = "--tests" ] || exit 0

# The cloud tests' stand-in server, pinned. The tests use the one in
# build/cloud-venv when it is there, else the one on PATH; a server on PATH
# counts only when its Python also has boto3, which the tests' set-up uses.
moto_version=5.2.1
venv=build/cloud-venv
if [ -x "$venv/bin/moto_server" ]; then
  exit 0
fi
if command -v moto_server >/dev/null && python3 -c 'import boto3, moto' 2>/dev/null; then
  exit 0
fi
echo "Installing moto[server]==$moto_version into $venv"
if ! { python3 -m venv "$venv" && "$venv/bin/python3" -m pip install -q "moto[server]==$moto_version"; }; then
  rm -rf "$venv"
  echo "install-deps: moto_server could not be installed (pip install 'moto[server]==$moto_version' failed);" >&2
  echo "install-deps: the cloud tests need it. Install it by hand into $venv or on PATH, then run this again." >&2
  exit 1
fi
