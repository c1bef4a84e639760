#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Maravel needs.
# Idempotent: asks apt only for what is missing. Run as root (or through sudo).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  # a faster linker: the build links over thirty test programs (used when present)
  lld
  # clang: compiles this code about twice as fast as g++, and its precompiled headers are read
  # lazily (g++ reads the whole 200-300 MB file for every source); used when present
  clang
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-mysql libgl-dev
  # the SQLite library under Qt's driver, for statements kept prepared on it directly
  libsqlite3-dev
  # the MariaDB client library under Qt's driver, for held writes sent as prepared statements
  # with their values bound in arrays (one round trip for many rows)
  libmariadb-dev
  # OpenSSL's libcrypto: the user store's password keys (PBKDF2-HMAC-SHA256)
  libssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libxlsxwriter-dev qtkeychain-qt6-dev
  mariadb-server mariadb-client
  xvfb
  # the X protocol library: window tests read the window manager's answers from the X server
  libxcb1-dev
  # a window manager on Xvfb: the window-place tests need the title bar and borders it adds
  openbox
  # keys and clicks sent to the program's real windows on that display, to walk them by hand
  xdotool
  # pdftotext: the printing tests read back the text of the PDF files they print
  poppler-utils
  # fonts for windows drawn offscreen (tests, the gallery)
  fonts-dejavu-core
  # the desktop icon theme the toolbar pictures come from (drawn ones only where it has none)
  adwaita-icon-theme
  # the secret store the OFX password is kept in, and a private session bus for its tests
  gnome-keyring dbus-daemon
  # a German locale: tests check that numbers in files never follow the desktop's locale
  locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  # The packaged MariaDB service is not wanted: tests start their own throw-away server.
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The German locale the number tests run under (LC_ALL=de_DE.UTF-8), generated once.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf8'; then
  echo "Generating the de_DE.UTF-8 locale"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
