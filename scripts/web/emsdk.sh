# Sourced by the web build scripts: makes Debian's emscripten look like the SDK
# that Qt's build for the browser expects. Qt asks for an EMSDK folder whose
# .emscripten names the emscripten root, and runs emcc from there; Debian's
# emcc is on PATH and its CMake toolchain file under /usr/share/emscripten.
# Sets EMSDK and EMSCRIPTEN_TOOLCHAIN.
EMSCRIPTEN_TOOLCHAIN=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
if [ ! -f "$EMSCRIPTEN_TOOLCHAIN" ] || ! command -v emcc >/dev/null; then
    echo "emscripten is not installed; run scripts/setup.sh web first" >&2
    exit 1
fi
EMSDK=${KENMEI_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kenmei}/emsdk
mkdir -p "$EMSDK/emscripten"
ln -sfn "$(command -v emcc)" "$EMSDK/emscripten/emcc"
echo "EMSCRIPTEN_ROOT = emsdk_path + '/emscripten'" >"$EMSDK/.emscripten"
export EMSDK EMSCRIPTEN_TOOLCHAIN
# emcc runs its JavaScript parts with node; a node other than Debian's, first
# on PATH, finds Debian's node modules only through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
