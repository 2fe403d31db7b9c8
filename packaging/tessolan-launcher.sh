#!/bin/sh
# Starts Tessolan (or, installed under the name tessolan-cli, its command-line companion) from a
# per-user copy of the program folder. The program keeps FW/, Patches/ and Tessolan.ini beside its
# executable and writes the settings file there, so it cannot run from a system folder; the copy is
# made on the first start under ${XDG_DATA_HOME:-~/.local/share}/tessolan.
set -eu

prefix=$(dirname "$(dirname "$(readlink -f "$0")")")
lib="$prefix/lib/tessolan"
share="$prefix/share/tessolan"

data_home=${XDG_DATA_HOME:-}
case "$data_home" in
  /*) ;;
  *) data_home="$HOME/.local/share" ;;  # unset, empty or relative: the default
esac
home_dir="$data_home/tessolan"

case "$(basename "$0")" in
  tessolan-cli*) program=tessolan-cli ;;
  *) program=tessolan ;;
esac

if [ ! -d "$home_dir" ]; then
  # Built in a temporary folder and renamed, so an interrupted first start leaves nothing half made.
  mkdir -p "$data_home"
  staging=$(mktemp -d "$data_home/.tessolan.XXXXXX")
  trap 'rm -rf "$staging"' EXIT INT TERM
  cp -R "$share/FW" "$share/Patches" "$share/demo" "$staging/"
  # The shipped demo firmware stays untouched in demo/; the program works on this copy.
  cp "$share/demo/demo.cla" "$staging/demo.cla"
  printf '[Settings]\r\nLastBin=%s\r\n' "$home_dir/demo.cla" >"$staging/Tessolan.ini"
  chmod -R u+w "$staging"
  if ! mv -T "$staging" "$home_dir" 2>/dev/null; then
    rm -rf "$staging"  # another start made the folder first
  fi
  trap - EXIT INT TERM
fi

# The executables are copied, not linked: the program finds its folder from its own resolved path.
# A newer package brings newer executables, which replace the copies at the next start.
for exe in tessolan tessolan-cli; do
  if [ -f "$lib/$exe" ] && ! cmp -s "$lib/$exe" "$home_dir/$exe"; then
    cp "$lib/$exe" "$home_dir/.$exe.new"
    chmod 755 "$home_dir/.$exe.new"
    mv -f "$home_dir/.$exe.new" "$home_dir/$exe"
  fi
done

if [ ! -x "$home_dir/$program" ]; then
  echo "$program is not installed in $lib" >&2
  exit 1
fi
exec "$home_dir/$program" "$@"
