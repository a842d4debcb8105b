#!/usr/bin/env bash
# Build, test and run the workstation.
#   ./build.sh run     deps + build of the programs only, then the sample database where missing, and start the program
#   ./build.sh deps    install the system packages the build and tests need (only when missing)
#   ./build.sh build   configure and build (Ninja, ccache)
#   ./build.sh test    deps + build + every test (starts a private PostgreSQL for the database tests)
#   ./build.sh bench   deps + build + run the benchmarks
#   ./build.sh asan    the formula and sheet tests built with AddressSanitizer, leak check on
#   ./build.sh format  apply .clang-format to every C++ source
#   ./build.sh sanitize  clang build with AddressSanitizer, UndefinedBehaviorSanitizer and leak
#                        checks: every test, then each fuzz target for a short time on its corpus
#   ./build.sh sanitize core  the same for what reads and writes stored data only: the
#                        foundation, formula, sheet-model and database (SQLite) tests and the fuzz
#                        targets; what CI runs, as it fits CI's time on two cores
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
BUILD_DIR=${ZQ_BUILD_DIR:-$ROOT/build}
JOBS=${ZQ_JOBS:-$(nproc)}

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-svg-dev libqt6sql6-sqlite libqt6sql6-psql libgl-dev qt6-translations-l10n
  libarchive-dev zlib1g-dev libxlsxwriter-dev libfreexl-dev
  libgsf-1-dev libwmf-dev libemf2svg-dev fonts-urw-base35
  libgtest-dev libgmock-dev libbenchmark-dev libmuparser-dev
  postgresql fonts-ipafont fontconfig clang-format unzip
  libpq-dev libsqlite3-dev libcups2-dev
  python3-openpyxl python3-xlrd libreoffice-calc-nogui poppler-utils
  # llvm-dwarfdump: the test that no two libraries define a class of one name reads the classes'
  # definitions with it
  llvm
)

# Only the benchmarks need these: the sheet benchmark recalculates the same book in LibreOffice
# through Python-UNO (LibreOffice itself is in the list above: the book tests read with it).
BENCH_PACKAGES=(python3-uno zip)

# The sanitizer build: clang with its runtimes (libFuzzer among them) and the symboliser.
SANITIZE_PACKAGES=(clang libclang-rt-dev llvm)
SANITIZE_DIR=${ZQ_SANITIZE_DIR:-$ROOT/build-sanitize}
FUZZ_SECONDS=${ZQ_FUZZ_SECONDS:-20}

sudo_if_needed() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# A package counts as present once dpkg has it installed, also while its triggers are still pending
# (another apt run is finishing); "hold" packages count too.
installed() {
  case "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" in
    installed | triggers-pending | triggers-awaited) return 0 ;;
    *) return 1 ;;
  esac
}

# apt-get that waits while another package manager holds its locks: install waits on dpkg's lock
# by itself, but update gives up at once on the package lists' lock, so it is tried again.
apt_get() {
  local err rc
  err=$(mktemp /tmp/zq-apt-XXXXXX)
  for _ in $(seq 1 120); do
    rc=0
    sudo_if_needed env LC_ALL=C DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$err" || rc=$?
    if [ $rc -ne 0 ] && grep -qE 'Could not get lock|Unable to lock' "$err"; then
      echo "Another package manager is running; waiting for it to finish." >&2
      sleep 5
      continue
    fi
    cat "$err" >&2
    rm -f "$err"
    return $rc
  done
  rm -f "$err"
  return 1
}

deps() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    installed "$p" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt_get update -q
    apt_get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

# Configures where needed, then builds everything, or the targets given.
build() {
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  if [ $# -gt 0 ]; then
    cmake --build "$BUILD_DIR" -j "$JOBS" --target "$@"
  else
    cmake --build "$BUILD_DIR" -j "$JOBS"
  fi
}

# A private PostgreSQL instance on a free loopback port, stopped when this script ends.
PG_DIR=""
pg_start() {
  local bindir
  bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
  [ -n "$bindir" ] || { echo "PostgreSQL is not installed" >&2; return 1; }
  PG_DIR=$(mktemp -d /tmp/zq-pg-XXXXXX)
  local as=()
  if [ "$(id -u)" = 0 ]; then chown postgres "$PG_DIR"; as=(runuser -u postgres --); fi
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 20000))
    (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null || break
  done
  "${as[@]}" "$bindir/initdb" -D "$PG_DIR/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$PG_DIR/initdb.log" 2>&1
  "${as[@]}" "$bindir/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w \
    -o "-p $port -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null
  export ZQ_TEST_PG_HOST=127.0.0.1 ZQ_TEST_PG_PORT=$port ZQ_TEST_PG_USER=postgres ZQ_TEST_PG_DB=postgres
  PG_BIN=$bindir
  PG_AS=("${as[@]}")
  echo "PostgreSQL for the tests on 127.0.0.1:$port"
}
pg_stop() {
  if [ -n "$PG_DIR" ]; then
    "${PG_AS[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$PG_DIR"
    PG_DIR=""
  fi
}

# The first registration of the embedded SQLite database, for the command that starts the program:
# the set-up tool's silent mode writes the alias and the machine-wide registration that the program
# reads at login (machine-wide settings need the administrator). The folder defaults to the user's
# data folder and is created when missing. Call after build.
first_registration() {
  local folder=${1:-${XDG_DATA_HOME:-$HOME/.local/share}/VorelSystem/ZQMAIN}
  mkdir -p "$folder"
  sudo_if_needed "$BUILD_DIR/app/zqbdesetup" -alias ZQMAIN -path "$folder"
}

# The first run on a machine: the registration (only when none exists), the installation INI beside
# the program, the sample masters and design in the registered database (each only where missing:
# nothing the user has is replaced), then the program; a user without a design to go on with gets
# a copy of the sample design file opened (an existing copy is kept as it is).
run_program() {
  # 1: nothing registered yet; 3: a registration this user cannot log in with (said why).
  local registered=0
  "$BUILD_DIR/app/zqsampledb" --registered || registered=$?
  if [ "$registered" = 1 ]; then
    first_registration
  fi
  [ -f "$BUILD_DIR/app/ZQMAIN.ini" ] || cp "$ROOT/data/ZQMAIN.ini" "$BUILD_DIR/app/ZQMAIN.ini"
  # The schedule opens only beside a work-class list; the sample one has made-up coefficients.
  [ -f "$BUILD_DIR/app/工事区分Ab.dat" ] || cp "$ROOT/data/sample/工事区分Ab.dat" "$BUILD_DIR/app/工事区分Ab.dat"
  # With the program already open the database is in use: the program started below then only
  # brings the open window to the front.
  if ! "$BUILD_DIR/app/zqsampledb" "$ROOT/data/masters" "$ROOT/data/sample" "$ROOT/data/STEELMST.CSV"; then
    echo "The sample data were left as they are; starting the program." >&2
  fi
  local design=()
  if [ $# -eq 0 ] && ! "$BUILD_DIR/app/zqsampledb" --has-work 2>/dev/null; then
    local folder=${XDG_DATA_HOME:-$HOME/.local/share}/VorelSystem/ZQMAIN
    mkdir -p "$folder"
    [ -e "$folder/SAMPLE.ZQD" ] || cp "$ROOT/data/sample/SAMPLE.ZQD" "$folder/SAMPLE.ZQD"
    # The two work sections the sample's 工区管理総括表 can add (設計書データの取り込み).
    local section
    for section in KOUKU1.ZQD KOUKU2.ZQD; do
      [ -e "$folder/$section" ] || cp "$ROOT/data/sample/$section" "$folder/$section"
    done
    design=("$folder/SAMPLE.ZQD")
  fi
  exec "$BUILD_DIR/app/zqmain" "${design[@]}" "$@"
}

# Every C++ source follows .clang-format; the check fails and names the files that do not.
format_files() { git -C "$ROOT" ls-files -- '*.cpp' '*.h' 2>/dev/null || find src app tests bench fuzz -name '*.cpp' -o -name '*.h' 2>/dev/null; }
check_format() {
  local bad
  # Relative includes would step around the per-library header folders.
  bad=$(grep -rlE '^\s*#\s*include\s*"\.\./' src app 2>/dev/null || true)
  if [ -n "$bad" ]; then
    echo "Include headers by their path below src/, not with \"../\":" >&2
    echo "$bad" >&2
    return 1
  fi
  bad=$(format_files | xargs -r clang-format --dry-run 2>&1 | grep -oE '^[^:]+\.(cpp|h)' | sort -u || true)
  if [ -n "$bad" ]; then
    echo "These files do not follow .clang-format (run ./build.sh format):" >&2
    echo "$bad" >&2
    return 1
  fi
}

# The private home of a test run; removed when the script ends, also after a failed test.
TEST_HOME=""
cleanup() {
  pg_stop
  if [ -n "$TEST_HOME" ]; then rm -rf "$TEST_HOME"; TEST_HOME=""; fi
}
trap cleanup EXIT

# Runs ctest in build folder $1 with a private home and private system settings.
run_ctest() {
  local dir=$1
  shift
  TEST_HOME=$(mktemp -d /tmp/zq-home-XXXXXX)
  mkdir -p "$TEST_HOME/xdg"
  HOME=$TEST_HOME XDG_CONFIG_HOME=$TEST_HOME/.config XDG_DATA_HOME=$TEST_HOME/.local/share \
  XDG_CACHE_HOME=$TEST_HOME/.cache XDG_CONFIG_DIRS=$TEST_HOME/xdg QT_QPA_PLATFORM=offscreen \
    ctest --test-dir "$dir" --output-on-failure -j "$JOBS" "$@"
  rm -rf "$TEST_HOME"
  TEST_HOME=""
}

# The engine and sheet model under AddressSanitizer with its leak check, in a build folder
# of their own (the flags differ from the main build's).
asan_tests() {
  local dir=${ZQ_ASAN_DIR:-$ROOT/build-asan}
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_BUILD_BENCH=OFF \
      -DCMAKE_CXX_FLAGS="-fsanitize=address -fno-omit-frame-pointer" \
      -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address
  fi
  cmake --build "$dir" -j "$JOBS" --target test_formula test_sheetgrid
  ASAN_OPTIONS=detect_leaks=1 run_ctest "$dir" -R '^test_(formula|sheetgrid)$'
}

run_tests() {
  pg_start
  run_ctest "$BUILD_DIR"
}

# The tests of the core run; the fuzz targets come with it.
SANITIZE_CORE_TESTS=(test_foundation test_formula test_sheetgrid test_database)
fuzz_targets() { for f in "$ROOT"/fuzz/fuzz_*.cpp; do basename "$f" .cpp; done; }

# Builds everything, or the targets given.
sanitize_build() {
  if [ ! -f "$SANITIZE_DIR/build.ninja" ]; then
    # Light optimisation and line tables only: the build and the runs both stay short.
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$SANITIZE_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
      -DCMAKE_C_FLAGS_SANITIZE="-O1 -gline-tables-only" \
      -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -gline-tables-only" \
      -DZQ_SANITIZE=ON -DZQ_FUZZ=ON -DZQ_BUILD_BENCH=OFF
  fi
  if [ $# -gt 0 ]; then
    cmake --build "$SANITIZE_DIR" -j "$JOBS" --target "$@"
  else
    cmake --build "$SANITIZE_DIR" -j "$JOBS"
  fi
}

# Each fuzz target for FUZZ_SECONDS on its seed corpus; what it finds goes to a scratch folder,
# so the corpus in the tree stays as it is.
run_fuzz() {
  local seconds=$1 target name scratch
  for name in $(fuzz_targets); do
    target=$SANITIZE_DIR/fuzz/$name
    scratch=$(mktemp -d /tmp/zq-fuzz-XXXXXX)
    echo "Fuzzing $name for ${seconds}s"
    if ! (cd "$scratch" && "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
          -print_final_stats=1 "$scratch" "$ROOT/fuzz/corpus/$name" 2>"$scratch/log"); then
      tail -n 60 "$scratch/log" >&2
      # The input that failed, so that a run on another machine can be replayed from its log.
      for f in "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* "$scratch"/oom-*; do
        [ -f "$f" ] && echo "$(basename "$f") (base64): $(head -c 65536 "$f" | base64 -w0)" >&2
      done
      echo "$name failed; its inputs are in $scratch" >&2
      return 1
    fi
    grep -E '^stat::number_of_executed_units' "$scratch/log" || true
    rm -rf "$scratch"
  done
}

sanitize() {
  local scope=${1:-all} targets=() filter=()
  case "$scope" in
    all) ;;
    core)
      mapfile -t targets < <(printf '%s\n' "${SANITIZE_CORE_TESTS[@]}"; fuzz_targets)
      filter=(-R "^($(IFS='|'; echo "${targets[*]}"))\$")
      ;;
    *) echo "usage: $0 sanitize [core]" >&2; exit 2 ;;
  esac
  sanitize_build "${targets[@]}"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:check_initialization_order=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$ROOT/fuzz/lsan.supp:print_suppressions=0
  # The core run keeps to SQLite; PostgreSQL is the same code behind one dialect class.
  [ "$scope" = core ] || pg_start
  run_ctest "$SANITIZE_DIR" "${filter[@]}"
  run_fuzz "$FUZZ_SECONDS"
}

cmd=${1:-build}
case "$cmd" in
  deps) deps ;;
  build) deps; build ;;
  test) deps; check_format; build; run_tests ;;
  format) deps; format_files | xargs -r clang-format -i ;;
  # The database benchmarks compare the cursor with libpq on a private server too.
  bench) deps "${BENCH_PACKAGES[@]}"; build; pg_start; for b in "$BUILD_DIR"/bench/bench_*; do "$b"; done ;;
  run) deps; build zq_programs; shift; run_program "$@" ;;
  asan) deps; asan_tests ;;
  sanitize) deps "${SANITIZE_PACKAGES[@]}"; shift; sanitize "$@" ;;
  *) echo "usage: $0 {run|deps|build|test|bench|format|asan|sanitize}" >&2; exit 2 ;;
esac
