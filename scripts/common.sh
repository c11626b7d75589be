# Shared by the README's commands: package installation and the build.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ "$(id -u)" -eq 0 ]; then
    SUDO=()
else
    SUDO=(sudo)
fi

# What the program needs to build and run.
RUN_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql
              libsodium-dev libsqlite3-dev libpq-dev libssl-dev libqpdf-dev libdeflate-dev zlib1g-dev libgl-dev fonts-liberation2 xdg-utils)
# What the tests need beyond that.
# openssl: the TLS tests make a CA and a server certificate for their own server.
# xdotool, x11-utils (xprop) and openbox: the title tests read titles as a window manager shows them.
# fonts-urw-base35 (faces of CFF outlines) and fonts-droid-fallback (a stand-in face for Chinese): the
# PDF writer's tests draw with them.
TEST_PACKAGES=(postgresql postgresql-contrib openssl poppler-utils xvfb xauth sqlite3 xdotool x11-utils openbox
               fonts-urw-base35 fonts-droid-fallback)

# Installs the Debian packages of the list that are not installed yet.
install_missing() {
    local missing=()
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
        "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    fi
}

# build DIR BUILD_TYPE [extra cmake arguments]
build() {
    local dir="$1" type="$2"
    shift 2
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}

# Checks that the lines a change touches follow .clang-format: the C++ lines changed since the
# branch left main (or since VEK_FORMAT_BASE). Skipped when there is no such range (a clone of
# main itself) or no git-clang-format; never reformats anything.
check_format() {
    local base=${VEK_FORMAT_BASE:-}
    if [ -z "$base" ]; then
        git -C "$ROOT" rev-parse --verify -q main >/dev/null || { echo "Format check skipped: no main branch."; return 0; }
        base=$(git -C "$ROOT" merge-base HEAD main)
    fi
    if [ "$(git -C "$ROOT" rev-parse HEAD)" = "$(git -C "$ROOT" rev-parse "$base")" ]; then
        echo "Format check skipped: no change against main."
        return 0
    fi
    if ! command -v git-clang-format >/dev/null; then
        echo "Format check skipped: git-clang-format is not installed."
        return 0
    fi
    local out
    out=$(cd "$ROOT" && git clang-format --diff --extensions cpp,h "$base" HEAD 2>&1) || true
    if [ -n "$out" ] && ! grep -qE "^(no modified files to format|clang-format did not modify any files)" <<<"$out"; then
        echo "$out"
        echo "Format check failed: run clang-format -i on the files above."
        return 1
    fi
    echo "Format check passed."
}
