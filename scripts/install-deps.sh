#!/usr/bin/env bash
# Installs the Debian 12 packages Caliora needs to build, run and test.
# Only missing packages are installed; safe to run repeatedly.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  libgl-dev libicu-dev
  # Spell-checking of the notes: the library and the English and German dictionaries, each
  # with its medical word list.
  libhunspell-dev hunspell-en-us hunspell-en-med hunspell-de-de hunspell-de-med
  # The SQLite library's own interface, through which the search copies are read in bulk.
  libsqlite3-dev sqlite3
  # The server for the test and bench clusters. Its pg_trgm extension (the optional search
  # indexes) ships in postgresql-15 itself: Debian's postgresql-contrib-15 is only a name
  # that package provides.
  postgresql postgresql-client
  # Makes the certificates of the TLS test cluster.
  openssl
  xvfb xauth
  fonts-dejavu-core fonts-noto-color-emoji
  libbenchmark-dev
  desktop-file-utils
)

# The test command also fuzzes the list-literal reader, which needs clang's libFuzzer.
if [ "${1:-}" = "--for-tests" ]; then
  packages+=(clang libclang-rt-dev)
  # The notes tests read the printed and exported PDFs back with pdftotext.
  packages+=(poppler-utils)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests check that results ignore the C library's locale, under a German one too.
if [ "${1:-}" = "--for-tests" ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  if ! dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q "install ok installed"; then
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends locales
  fi
  $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
