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
# cups-daemon: the print tests start a CUPS server of their own, on a socket of their own.
TEST_PACKAGES=(postgresql postgresql-contrib openssl poppler-utils xvfb xauth sqlite3 xdotool x11-utils openbox
               fonts-urw-base35 fonts-droid-fallback cups-daemon)
# Packages installed without the packages they recommend: cups-daemon's would bring systemd, udev and
# daemons of their own, none of which a test's own print server needs.
WITHOUT_RECOMMENDS=(cups-daemon)

# Installs the Debian packages of the list that are not installed yet; those in WITHOUT_RECOMMENDS
# without the packages they recommend.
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
        local plain=() bare=()
        for p in "${missing[@]}"; do
            if [[ " ${WITHOUT_RECOMMENDS[*]} " == *" $p "* ]]; then
                bare+=("$p")
            else
                plain+=("$p")
            fi
        done
        if [ "${#plain[@]}" -gt 0 ]; then
            "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${plain[@]}" >/dev/null
        fi
        if [ "${#bare[@]}" -gt 0 ]; then
            "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
                "${bare[@]}" >/dev/null
        fi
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

# A private, throw-away PostgreSQL cluster for the tests, in a temporary folder: sets PGBIN, PGDIR and
# PGPORT. PostgreSQL refuses to run as root, so as root it runs as the postgres user. The server
# listens on 127.0.0.1 at a port that no other program holds, so that two runs of the tests on one
# machine never meet; VEK_TEST_PG_PORT names the port instead (a taken one then fails the start).
# stop_test_cluster stops it and removes its folder; a start that fails removes it itself.
start_test_cluster() {
    PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
    # The cluster lives in memory where the machine offers it: a test database is made and dropped
    # many times a run, and only its files, not their safety, matter here.
    if [ -w /dev/shm ] && [ "$(df -Pk /dev/shm | awk 'NR == 2 {print $4}')" -gt 2000000 ]; then
        PGDIR=$(mktemp -d /dev/shm/vek-pg.XXXXXX)
    else
        PGDIR=$(mktemp -d /tmp/vek-pg.XXXXXX)
    fi
    if [ "$(id -u)" -eq 0 ]; then chown postgres "$PGDIR"; fi
    as_test_pg "$PGBIN/initdb" -D "$PGDIR/data" -U vektest --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
    # The test superuser is trusted; every other role (the users and administrators that the tests
    # create) signs in with its password through SCRAM, as on an office server.
    cat >"$PGDIR/data/pg_hba.conf" <<'HBA'
local all all trust
host all vektest 127.0.0.1/32 trust
host all all 127.0.0.1/32 scram-sha-256
HBA
    # A port is taken by whoever binds it first: a port that another program holds (or takes between
    # the look and the server's start) ends the server's start saying so, and the next one is tried.
    local attempt logged
    for attempt in $(seq 1 20); do
        if [ -n "${VEK_TEST_PG_PORT:-}" ]; then
            PGPORT=$VEK_TEST_PG_PORT
        else
            PGPORT=$((20000 + RANDOM % 10000))
            (: </dev/tcp/127.0.0.1/"$PGPORT") 2>/dev/null && continue
        fi
        logged=$(stat -c %s "$PGDIR/server.log" 2>/dev/null || echo 0)
        if as_test_pg "$PGBIN/pg_ctl" -D "$PGDIR/data" -l "$PGDIR/server.log" -w -t 60 \
            -o "-p $PGPORT -k $PGDIR -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 -c max_locks_per_transaction=1024" \
            start >/dev/null; then
            echo "PostgreSQL for the tests: 127.0.0.1:$PGPORT"
            return 0
        fi
        if [ -n "${VEK_TEST_PG_PORT:-}" ] || ! tail -c +$((logged + 1)) "$PGDIR/server.log" | grep -q "Address already in use"; then
            break
        fi
    done
    echo "PostgreSQL for the tests did not start (port $PGPORT):" >&2
    cat "$PGDIR/server.log" >&2 || true
    stop_test_cluster
    return 1
}

# The processor seconds the test cluster's server has spent so far, the sessions it has ended
# included ("?" when it cannot be read).
test_cluster_cpu_seconds() {
    local pid fields
    pid=$(head -n 1 "$PGDIR/data/postmaster.pid" 2>/dev/null) && read -r -a fields <"/proc/$pid/stat" 2>/dev/null ||
        { echo "?"; return 0; }
    # utime, stime, cutime and cstime, in clock ticks.
    echo $(( (fields[13] + fields[14] + fields[15] + fields[16]) / $(getconf CLK_TCK) ))
}

stop_test_cluster() {
    as_test_pg "$PGBIN/pg_ctl" -D "$PGDIR/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$PGDIR"
}

as_test_pg() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}
