# Sourced by the scripts: need_packages PACKAGE... installs the Debian packages that are missing
# (as root), or names them and fails (as another user). Quiet when all are there.
need_packages() {
  local missing=() p attempt
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]} (run as root to install them)" >&2
    return 1
  fi
  echo "Installing: ${missing[*]}"
  for attempt in 1 2 3 4 5 6; do  # another installer may hold the dpkg lock for a while
    { apt-get update -qq || true; DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
      >/dev/null 2>&1 && return 0
    [ "$attempt" -lt 6 ] && sleep 20
  done
  echo "Could not install: ${missing[*]}" >&2
  return 1
}
