# shellcheck shell=bash
# Sourced by wine_support.sh and emulated.sh.
#
# install_from_backports PACKAGE...: installs the packages from
# bookworm-backports without their recommendations, adding that suite to
# apt's sources first (from the Debian mirror apt already uses for bookworm)
# when it is missing. Returns non-zero with the reason on stderr.
install_from_backports() {
  local sudo="" list=/etc/apt/sources.list.d/bookworm-backports.sources mirror log
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if [ ! -e "$list" ]; then
    mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
    [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $3 == "bookworm" {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
    if [ -z "$mirror" ]; then
      echo "apt has no Debian mirror for bookworm; cannot add bookworm-backports" >&2
      return 1
    fi
    printf '%s\n' 'Types: deb' "URIs: $mirror" 'Suites: bookworm-backports' \
      'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
      $sudo tee "$list" >/dev/null
  fi
  log=$(mktemp)
  if ! { $sudo apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
           -t bookworm-backports "$@"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "installing $* from bookworm-backports failed" >&2
    return 1
  fi
  rm -f "$log"
}
