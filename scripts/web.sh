#!/usr/bin/env bash
# The web version of hauler: WebAssembly built with Debian's emscripten,
# played in a browser.
#
#   bash scripts/web.sh            set up, build into build-web/ and serve it on 127.0.0.1
#   bash scripts/web.sh build      set up and build only
#   bash scripts/web.sh test       build, autoplay a few levels under node, run the browser test
#   bash scripts/web.sh autoplay [LEVELS]   the build's autopilot under node (default: all)
#
# The libraries (SDL2, Bullet, Dear ImGui, SQLite) are built from Debian's
# source packages with emcmake once and kept in build-web/libs/; emscripten's
# own ports would download from the internet and are not used.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
libs=$out/libs
jobs=${WEB_JOBS:-$(nproc)}
port=${WEB_PORT:-8016}

# Debian's emcc runs its JavaScript tools with the node on PATH; a node that
# is not Debian's does not see Debian's node modules without this.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

as_root() { if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi; }

# Debian packages: the compiler, the browser for the test, the tools that
# unpack and build source packages. Source packages need a deb-src entry: one
# that mirrors the machine's own Debian entry is added when none is there.
setup() {
  bash scripts/setup.sh
  local packages=(emscripten chromium dpkg-dev tcl) missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  # A node that came with its own npm (as NodeSource's does) conflicts with
  # Debian's npm package: each is installed only when its command is missing.
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
  local srcfile=/etc/apt/sources.list.d/hauler-deb-src.sources update=0
  if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "web: adding the Debian source entries to $srcfile"
    deb_src_entries "$srcfile" | as_root tee "$srcfile" >/dev/null
    update=1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if [ ${#missing[@]} -gt 0 ] || [ $update -eq 1 ]; then as_root apt-get update -q; fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "web: installing ${missing[*]}"
    as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  if [ ! -d web/node_modules/puppeteer-core ]; then
    (cd web && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

# The machine's Debian entries (deb822 .sources files or one-line lists),
# each again as a deb-src entry.
deb_src_entries() {
  local f srcfile=$1
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$srcfile" ] || continue
    grep -q 'debian' "$f" || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$f"
    echo
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^deb .*debian' "$f" | sed -e 's/^deb /deb-src /' || true
  done
}

# The libraries, each built once: a stamp file marks a finished step.
build_libs() {
  mkdir -p "$libs/src"
  if [ ! -f "$libs/src/.unpacked" ]; then
    echo "web: unpacking Debian's sources of libsdl2, bullet, imgui and sqlite3"
    (cd "$libs/src" && apt-get source -q libsdl2 bullet imgui sqlite3 >/dev/null 2>"$libs/src/apt-source.log") || {
      cat "$libs/src/apt-source.log" >&2
      exit 1
    }
    touch "$libs/src/.unpacked"
  fi
  local sdl bullet sqlite
  sdl=$(echo "$libs"/src/libsdl2-*/) bullet=$(echo "$libs"/src/bullet-*/) sqlite=$(echo "$libs"/src/sqlite3-*/)
  if [ ! -f "$libs/prefix/.built" ]; then
    # SDL2's configure runs some 160 checks, each a full emcc compile and
    # link; with the compiler and source they were recorded with, their
    # known results are given instead (the same SDL_config.h comes out).
    local seed=()
    if [[ "$(emcc --version | head -1)" == *" 3.1.6 "* && "$sdl" == */libsdl2-2.26.5+dfsg/ ]]; then
      seed=(-C "$root/web/sdl2-emscripten-3.1.6.cmake")
      echo "web: building SDL2"
    else
      echo "web: building SDL2 (its configure takes some minutes)"
    fi
    emcmake cmake "${seed[@]}" -S "$sdl" -B "$libs/sdl2" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$libs/prefix" \
      -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_PTHREADS=OFF \
      -DSDL_THREADS=OFF >"$libs/sdl2.log" 2>&1 || { tail -30 "$libs/sdl2.log" >&2; exit 1; }
    cmake --build "$libs/sdl2" -j"$jobs" >>"$libs/sdl2.log" 2>&1 && cmake --install "$libs/sdl2" >>"$libs/sdl2.log" 2>&1 ||
      { tail -30 "$libs/sdl2.log" >&2; exit 1; }
    touch "$libs/prefix/.built"
  fi
  if [ ! -f "$libs/bullet/.built" ]; then
    echo "web: building Bullet"
    emcmake cmake -S "$bullet" -B "$libs/bullet" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
      -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
      -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF >"$libs/bullet.log" 2>&1 ||
      { tail -30 "$libs/bullet.log" >&2; exit 1; }
    cmake --build "$libs/bullet" -j"$jobs" --target BulletDynamics BulletCollision LinearMath >>"$libs/bullet.log" 2>&1 ||
      { tail -30 "$libs/bullet.log" >&2; exit 1; }
    touch "$libs/bullet/.built"
  fi
  if [ ! -f "$libs/sqlite/sqlite3.c" ]; then
    echo "web: making SQLite's amalgamation"
    mkdir -p "$libs/sqlite"
    (cd "$libs/sqlite" && "$sqlite/configure" --disable-tcl >configure.log 2>&1 && make sqlite3.c >make.log 2>&1) ||
      { tail -30 "$libs/sqlite/"*.log >&2; exit 1; }
  fi
}

build() {
  setup
  build_libs
  emcmake cmake -S . -B "$out/game" -DCMAKE_BUILD_TYPE=Release -DHAULER_WEB_LIBS="$libs" \
    -DHAULER_BUILD_TESTS=OFF -DHAULER_BUILD_BENCH=OFF >"$out/configure.log" 2>&1 ||
    { tail -30 "$out/configure.log" >&2; exit 1; }
  cmake --build "$out/game" -j"$jobs" --target hauler_web
  echo "web: built $out/game/site (hauler.wasm $(du -k "$out/game/site/hauler.wasm" | cut -f1) KB)"
}

# node 20 would load the wasm file with its own fetch, which cannot read files.
run_node() { (cd "$out/game/site" && node --no-experimental-fetch hauler.js "$@"); }

case "${1:-serve}" in
  build) build ;;
  autoplay)
    build
    run_node --autoplay "${2:-all}"
    ;;
  test)
    build
    # A few levels of each environment under node; all 160 with
    # `bash scripts/web.sh autoplay all`.
    for levels in city:0,20 offroad:0 parking:0; do run_node --autoplay "$levels"; done
    (cd web && node browser_test.mjs "$out/game/site")
    ;;
  serve)
    build
    echo "web: open http://127.0.0.1:$port/ (Ctrl-C stops the server)"
    (cd "$out/game/site" && exec python3 -m http.server "$port" --bind 127.0.0.1)
    ;;
  *)
    echo "usage: bash scripts/web.sh [serve|build|test|autoplay [LEVELS]]" >&2
    exit 2
    ;;
esac
