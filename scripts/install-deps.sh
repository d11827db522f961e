#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, when missing.
set -euo pipefail
packages=(
  g++ cmake make pkg-config
  ccache                             # lets CI's later builds reuse the objects of its first
  googletest libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  libsqlite3-dev sqlite3             # the embedded database; its shell loads the SQL functions in a test
  libpq-dev postgresql               # the shared-server back end; tests start a private server
  postgresql-server-dev-15           # PGXS and server headers for the brevix extension (pgext/)
  lhasa jlha-utils libarchive-tools  # peers for the LZH and LH5 formats
  clang libclang-rt-14-dev           # libFuzzer and sanitizers for the fuzz targets
  clang-format                       # the layout check of the sources (scripts/format.sh)
  qt6-base-dev fonts-dejavu-core     # graphics and controls (vclui), a font for the tests
  imagemagick                        # independent peer for the bitmap format
  pandoc libreoffice-writer-nogui    # independent readers and writers of rich text
  python3-dev python3-venv pybind11-dev python3-setuptools python3-wheel python3-pytest  # the Python package
)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  # The tests run a private PostgreSQL server of their own: installing the server must
  # not create (and start) the machine's default cluster.
  if [[ " ${missing[*]} " == *" postgresql "* ]] && [ ! -e /etc/postgresql-common/createcluster.conf ]; then
    $SUDO mkdir -p /etc/postgresql-common
    echo "create_main_cluster = false" | $SUDO tee /etc/postgresql-common/createcluster.conf >/dev/null
  fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq -o Dpkg::Options::=--force-confold "${missing[@]}"
fi
