#!/usr/bin/env bash
# Checks the built package as a user meets it, in a clean Debian 12 root that
# holds nothing but the .deb: apt-get installs it (pulling its dependencies
# from the mirror), both programs answer, telvaro starts under Xvfb on the
# virtual receiver with a fresh store and asks its first-run question, the
# menu entry, icon and manual page are where desktops and man look, and
# apt-get remove leaves none of the package's files behind.
#
# Needs root: it builds a root file system with mmdebstrap, mounts /proc and
# /dev into it and chroots. The programs themselves run as an ordinary user.
#
#   sudo scripts/check-package.sh [build-deb/telvaro_<version>_<arch>.deb]
#
# The clean root is built once and kept as a tarball in
# ${TELVARO_CHECK_CACHE:-~/.cache/telvaro-check}; each run unpacks a fresh copy.
# Screenshots go to build-deb/check/.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [[ $(id -u) -ne 0 ]]; then
  echo "check-package.sh needs root (mmdebstrap, mount, chroot): run it with sudo" >&2
  exit 1
fi
for tool in mmdebstrap convert desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "check-package.sh needs $tool (apt-get install mmdebstrap imagemagick desktop-file-utils)" >&2; exit 1; }
done

deb="${1:-}"
if [[ -z "$deb" ]]; then
  deb="$(ls "$repo"/build-deb/telvaro_*.deb 2>/dev/null | tail -n 1 || true)"
fi
[[ -f "$deb" ]] || { echo "No package to check: build one with scripts/package.sh or name it" >&2; exit 1; }
deb="$(realpath "$deb")"
version="$(dpkg-deb -f "$deb" Version)"
shots="$repo/build-deb/check"
mkdir -p "$shots"

cache="${TELVARO_CHECK_CACHE:-$HOME/.cache/telvaro-check}"
base="$cache/bookworm-apt.tar"
mkdir -p "$cache"
if [[ ! -f "$base" ]]; then
  echo "== Building a clean Debian 12 root (once; kept in $base)"
  mmdebstrap --quiet --variant=apt --mode=root --format=tar bookworm "$base.part" \
    "deb http://deb.debian.org/debian bookworm main" \
    "deb http://deb.debian.org/debian bookworm-updates main" \
    "deb http://deb.debian.org/debian-security bookworm-security main"
  mv "$base.part" "$base"
fi

work="$(mktemp -d /tmp/telvaro-check.XXXXXX)"
root="$work/root"
cleanup() {
  # Whatever the chroot still runs (an Xvfb left by a failed step) goes first.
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
cp "$deb" "$root/tmp/"
pkg="/tmp/$(basename "$deb")"

in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
as_user() {
  chroot "$root" /usr/sbin/runuser -u radio -- /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/radio \
    LANG=C.UTF-8 "$@"
}
failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

echo "== apt-get install ./$(basename "$deb")"
in_root apt-get update -qq
before="$(in_root dpkg-query -W -f='${Package}\n' | wc -l)"
if in_root apt-get install -y -qq --no-install-recommends "$pkg" >"$work/install.log" 2>&1; then
  after="$(in_root dpkg-query -W -f='${Package}\n' | wc -l)"
  pass "installed with $((after - before - 1)) dependencies"
else
  tail -n 20 "$work/install.log"
  fail "apt-get install"
  exit 1
fi
in_root dpkg-query -L telvaro >"$work/files"
in_root useradd -m radio

echo "== The programs"
if out="$(as_user telvaro --version)" && [[ "$out" == "telvaro $version" ]]; then
  pass "telvaro --version: $out"
else
  fail "telvaro --version gave '$out', expected 'telvaro $version'"
fi
if out="$(as_user telvaro-trace --help)" && grep -q -- "--if" <<<"$out"; then
  pass "telvaro-trace --help ($(wc -l <<<"$out") lines)"
else
  fail "telvaro-trace --help"
fi
status=0; as_user telvaro --no-such-option 2>/dev/null || status=$?
[[ $status -eq 2 ]] && pass "unknown option: exit status 2" || fail "unknown option: exit status $status"

echo "== Menu entry, icon, metainfo"
desktop=/usr/share/applications/io.github.telvaro.Telvaro.desktop
if [[ -f "$root$desktop" ]] && desktop-file-validate "$root$desktop"; then
  pass "menu entry $desktop"
else
  fail "menu entry $desktop"
fi
icon="$(sed -n 's/^Icon=//p' "$root$desktop")"
for f in scalable/apps/$icon.svg 48x48/apps/$icon.png 256x256/apps/$icon.png; do
  [[ -f "$root/usr/share/icons/hicolor/$f" ]] && pass "icon /usr/share/icons/hicolor/$f" \
    || fail "icon /usr/share/icons/hicolor/$f missing"
done
[[ -f "$root/usr/share/metainfo/io.github.telvaro.Telvaro.metainfo.xml" ]] && pass "metainfo" || fail "metainfo"

echo "== First start under Xvfb (tools for the check are installed now)"
in_root apt-get install -y -qq --no-install-recommends xvfb xauth xdotool x11-apps man-db >"$work/tools.log" 2>&1 \
  || { tail -n 20 "$work/tools.log"; fail "installing the check's tools"; exit 1; }
cat >"$root/tmp/first-start.sh" <<'SCRIPT'
#!/bin/sh
# A fresh store: nothing under the user's configuration folder yet.
export XDG_CONFIG_HOME=/tmp/fresh-config
rm -rf "$XDG_CONFIG_HOME"
wait_for() {   # a window title, as a whole
  for i in $(seq 1 40); do
    w="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)"
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.25
  done
  return 1
}
telvaro >/tmp/telvaro.out 2>&1 &
pid=$!
question="$(wait_for 'Предупреждение!')" || { echo "no first-run question"; cat /tmp/telvaro.out; kill $pid; exit 1; }
[ -e "$XDG_CONFIG_HOME/Telvaro/Telvaro.ini" ] && echo "store written before the answer" && exit 1
sleep 1
xwd -root -silent >/tmp/first-start.xwd
# Yes, then the confirmation that follows it.
xdotool windowfocus --sync "$question" key Return
confirmation="$(wait_for 'Сообщение')" || { echo "no confirmation after Yes"; kill $pid; exit 1; }
xdotool windowfocus --sync "$confirmation" key Return
main="$(wait_for 'Telvaro  v1.0')" || { echo "no main window after Yes"; kill $pid; exit 1; }
sleep 2
xwd -root -silent >/tmp/main-window.xwd
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
grep -qi '^device=' "$XDG_CONFIG_HOME/Telvaro/Telvaro.ini" 2>/dev/null || true
echo "question $question, main window $main, store $(wc -l <"$XDG_CONFIG_HOME/Telvaro/Telvaro.ini") lines"
SCRIPT
chmod 755 "$root/tmp/first-start.sh"
if out="$(as_user xvfb-run -a -s "-screen 0 1024x600x24" /tmp/first-start.sh 2>&1)"; then
  pass "fresh store: first-run question, Yes, main window ($out)"
else
  fail "first start: $out"
fi
for shot in first-start main-window; do
  if [[ -s "$root/tmp/$shot.xwd" ]]; then
    convert "xwd:$root/tmp/$shot.xwd" "$shots/$shot.png"
    echo "     screenshot: $shots/$shot.png"
  fi
done
fonts="$(in_root fc-list : family 2>&1 || true)"
if grep -q "DSEG7 Classic" <<<"$fonts"; then pass "LED digit font installed"; else fail "no DSEG7 Classic font: $(head -n 5 <<<"$fonts")"; fi

echo "== man telvaro"
if out="$(in_root env MANWIDTH=80 man -P cat telvaro 2>&1)" && grep -q -- "--config" <<<"$out"; then
  pass "man telvaro ($(wc -l <<<"$out") lines)"
else
  fail "man telvaro: $out"
fi
if out="$(in_root env MANWIDTH=80 man -P cat telvaro-trace 2>&1)" && grep -q -- "--status" <<<"$out"; then
  pass "man telvaro-trace"
else
  fail "man telvaro-trace"
fi

echo "== apt-get remove telvaro"
in_root apt-get remove -y -qq telvaro >/dev/null
left=()
while read -r f; do
  [[ -z "$f" || -d "$root$f" ]] && continue   # folders others share stay
  [[ -e "$root$f" || -L "$root$f" ]] && left+=("$f")
done <"$work/files"
for d in /usr/share/doc/telvaro; do [[ -e "$root$d" ]] && left+=("$d"); done
if ((${#left[@]})); then
  fail "left behind: ${left[*]}"
else
  pass "no file of the package left ($(grep -c . "$work/files") paths checked)"
fi
state="$(in_root dpkg-query -W -f='${Status}' telvaro 2>/dev/null || echo "not known")"
case "$state" in
  "not known"|*not-installed) pass "dpkg knows no trace of the package" ;;
  *) fail "dpkg still lists telvaro: $state" ;;
esac

echo
if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "All checks passed for $(basename "$deb")"
