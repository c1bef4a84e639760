#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Maravel needs.
# Idempotent: asks apt only for what is missing. Run as root (or through sudo).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-mysql libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libxlsxwriter-dev qtkeychain-qt6-dev
  mariadb-server mariadb-client
  xvfb
  # pdftotext: the printing tests read back the text of the PDF files they print
  poppler-utils
  # fonts for windows drawn offscreen (tests, the gallery)
  fonts-dejavu-core
  # the secret store the OFX password is kept in, and a private session bus for its tests
  gnome-keyring dbus-daemon
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
# The packaged MariaDB service is not wanted: tests start their own throw-away server.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
