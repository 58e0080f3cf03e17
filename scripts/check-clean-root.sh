#!/usr/bin/env bash
# Runs the README's test command (.ci/run) the way a newcomer would meet it:
# in a clean Debian 12 root that holds nothing but git, on a fresh clone of a
# commit of this repository. Whatever the command needs beyond that it must
# install itself, so a package this machine happens to have shows up here.
#
# Needs root: it builds a root file system with mmdebstrap, mounts /proc and
# /dev into it and chroots.
#
#   sudo scripts/check-clean-root.sh [commit]     (default: HEAD)
#
# The clean root is built once and kept as a tarball in
# ${TELVARO_CHECK_CACHE:-~/.cache/telvaro-check}; each run unpacks a fresh
# copy. The run's output goes to build-check/clean-root.log; the last lines
# are .ci/run's stage times.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [[ $(id -u) -ne 0 ]]; then
  echo "check-clean-root.sh needs root (mmdebstrap, mount, chroot): run it with sudo" >&2
  exit 1
fi
command -v mmdebstrap >/dev/null || { echo "check-clean-root.sh needs mmdebstrap (apt-get install mmdebstrap)" >&2; exit 1; }

commit="$(git -C "$repo" rev-parse "${1:-HEAD}")"
cache="${TELVARO_CHECK_CACHE:-$HOME/.cache/telvaro-check}"
base="$cache/bookworm-git.tar"
mkdir -p "$cache" "$repo/build-check"
log="$repo/build-check/clean-root.log"
if [[ ! -f "$base" ]]; then
  echo "== Building a clean Debian 12 root with git (once; kept in $base)"
  mmdebstrap --quiet --variant=apt --mode=root --format=tar --include=git,ca-certificates \
    bookworm "$base.part" \
    "deb http://deb.debian.org/debian bookworm main" \
    "deb http://deb.debian.org/debian bookworm-updates main" \
    "deb http://deb.debian.org/debian-security bookworm-security main"
  mv "$base.part" "$base"
fi

work="$(mktemp -d /tmp/telvaro-clean.XXXXXX)"
root="$work/root"
cleanup() {
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [[ "$(readlink "/proc/$pid/root" 2>/dev/null)" == "$root" ]] && kill -9 "$pid" 2>/dev/null || true
  done
  for m in dev/pts dev/shm dev proc; do
    mountpoint -q "$root/$m" && umount -l "$root/$m"
  done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
mkdir -p "$root"
tar -xf "$base" -C "$root"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts" 2>/dev/null || true
mount -t tmpfs tmpfs "$root/dev/shm"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# An installed system names its loopback address; a bare root file system
# has no /etc/hosts, and "localhost" (which browser drivers connect to)
# would not resolve.
[[ -f "$root/etc/hosts" ]] || printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"

# A bundle carries the commit into the root without the work tree's build
# folders; the clone inside is as fresh as CI's.
git -C "$repo" bundle create "$root/tmp/telvaro.bundle" "$commit" HEAD 2>/dev/null ||
  git -C "$repo" bundle create "$root/tmp/telvaro.bundle" --all
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive CI=true "$@"
}
in_root git clone -q /tmp/telvaro.bundle /root/telvaro
in_root git -C /root/telvaro checkout -q "$commit"

echo "== .ci/run in the clean root on $commit (log: $log)"
start=$SECONDS
set +e
in_root bash -c 'cd /root/telvaro && .ci/run' >"$log" 2>&1
rc=$?
set -e
echo "== .ci/run exit $rc after $((SECONDS - start)) s"
tail -n 8 "$log"
exit "$rc"
