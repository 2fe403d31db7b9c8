#!/bin/sh
# Starts Tessolan (or, installed under the name tessolan-cli, its command-line companion) from
# /usr/lib/tessolan with the user's own folders, which it names to the program through two
# variables (without them the program keeps everything beside its executable):
#   TESSOLAN_DATA_DIR   FW/, Patches/ and a copy of the demo firmware, made from /usr/share/tessolan
#                       on the first start; default ${XDG_DATA_HOME:-~/.local/share}/tessolan
#   TESSOLAN_CONFIG_DIR the window's settings file Tessolan.ini;
#                       default ${XDG_CONFIG_HOME:-~/.config}/tessolan
# A value already set is kept, so a user can point either elsewhere.
set -eu

self=$(basename "$0")
die() {
  echo "$self: $*" >&2
  exit 1
}

prefix=$(dirname "$(dirname "$(readlink -f "$0")")")
lib="$prefix/lib/tessolan"
share="$prefix/share/tessolan"

case "$self" in
  tessolan-cli*) program=tessolan-cli ;;
  *) program=tessolan ;;
esac
[ -x "$lib/$program" ] || die "$lib/$program is missing; reinstall the tessolan package"

# An XDG base folder: the variable when it holds an absolute path (a relative one is ignored, as
# the freedesktop.org rule for these variables says), else the default under the home folder.
base_dir() {
  case "$1" in
    /*) printf '%s\n' "$1" ;;
    *)
      [ -n "${HOME:-}" ] || die "HOME is not set, so there is no folder for the user's files"
      printf '%s\n' "$HOME/$2"
      ;;
  esac
}
data=${TESSOLAN_DATA_DIR:-$(base_dir "${XDG_DATA_HOME:-}" .local/share)/tessolan}
config=${TESSOLAN_CONFIG_DIR:-$(base_dir "${XDG_CONFIG_HOME:-}" .config)/tessolan}

if [ ! -d "$data" ]; then
  for part in FW Patches demo/demo.cla; do
    [ -e "$share/$part" ] || die "$share/$part is missing; reinstall the tessolan package"
  done
  # Made in a temporary folder and renamed, so an interrupted first start leaves nothing half made.
  parent=$(dirname "$data")
  mkdir -p "$parent" || die "cannot make the folder $parent"
  staging=$(mktemp -d "$parent/.tessolan.XXXXXX") || die "cannot make a folder in $parent"
  trap 'rm -rf "$staging"' EXIT INT TERM
  cp -R "$share/FW" "$share/Patches" "$share/demo" "$staging/" || die "cannot copy $share into $parent"
  # The shipped demo firmware stays untouched in demo/; the program works on this copy.
  cp "$share/demo/demo.cla" "$staging/demo.cla" || die "cannot copy the demo firmware into $parent"
  chmod -R u+w "$staging"
  if ! mv -T "$staging" "$data" 2>/dev/null; then
    rm -rf "$staging"  # another start made the folder first
  fi
  trap - EXIT INT TERM
fi

# Earlier packages ran copies of the executables from the data folder and kept the settings there.
for exe in tessolan tessolan-cli; do
  if [ -f "$data/$exe" ]; then
    rm -f "$data/$exe"
  fi
done

if [ "$program" = tessolan ]; then
  mkdir -p "$config" || die "cannot make the folder $config"
  if [ ! -e "$config/Tessolan.ini" ]; then
    if [ -f "$data/Tessolan.ini" ]; then
      mv "$data/Tessolan.ini" "$config/Tessolan.ini" || die "cannot move $data/Tessolan.ini to $config"
    elif [ -f "$data/demo.cla" ]; then
      # The first start opens the demo firmware.
      printf '[Settings]\r\nLastBin=%s\r\n' "$data/demo.cla" >"$config/Tessolan.ini" ||
        die "cannot write $config/Tessolan.ini"
    fi
  fi
fi
# The command line reads the same settings file (History=0), never writes it.
export TESSOLAN_CONFIG_DIR="$config"
export TESSOLAN_DATA_DIR="$data"
exec "$lib/$program" "$@"
