#!/usr/bin/env bash
# Renders every built window on a fresh demo entity to build/gallery/<form>*.png (offscreen
# Qt), for looking at the windows without a display. A tool, not a test.
#   bash scripts/gallery.sh [name filter (regular expression)]
# GALLERY_PLATFORM=xcb draws them on a desktop platform instead (an X server of its own under
# xvfb-run), as a user's desktop shows them: the icon theme's pictures, the desktop's style.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
fi
cmake --build "$BUILD_DIR" -j"$(nproc)" --target maravel-gallery maravel-demo-setup maravelsql
OUT="$BUILD_DIR/gallery"
DEMO="$OUT/demo"
rm -rf "$DEMO"
mkdir -p "$DEMO"
for f in demo/*; do
  [ "$(basename "$f")" = README.md ] && continue
  cp -r "$f" "$DEMO/"
done
cp "$BUILD_DIR/apps/maravelsql/brokers.ini" "$DEMO/brokers.ini"
cp "$BUILD_DIR/apps/maravelsql/Userprofile.ini" "$DEMO/Userprofile.ini"
"$BUILD_DIR/apps/maravelsql/maravel-demo-setup" "$DEMO" "$ROOT/schema/sqlite.sql" >/dev/null
if [ "${GALLERY_PLATFORM:-offscreen}" = xcb ]; then
  xvfb-run -a -s "-screen 0 2560x1440x24" env QT_QPA_PLATFORM=xcb \
    "$BUILD_DIR/apps/gallery/maravel-gallery" "$DEMO" "$OUT" "${1:-.}"
else
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/apps/gallery/maravel-gallery" "$DEMO" "$OUT" "${1:-.}"
fi
