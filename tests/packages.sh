#!/usr/bin/env bash
# Checks the release packages in dist/ as a user would meet them: the .deb's contents and control
# data, its programs running a whole measurement against the analyser simulator and drawing the
# plot, its manual pages; the Windows zip's files and line ends, and its antscan.exe running a
# whole measurement under Wine (WINEPREFIX set up as the test command does).
# Usage: bash tests/packages.sh [build-dir with tsasim] [dist-dir]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
dist="$(cd "${2:-$root/dist}" && pwd)"
version=$(sed -n 's/^project(antscan VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
deb="$dist/antscan_${version}_amd64.deb"
zip="$dist/antscan-${version}-win64.zip"
work="$(mktemp -d)"
sim=""
trap '[ -n "$sim" ] && kill $sim 2>/dev/null; rm -rf "$work"' EXIT
passed=0
failed=0
check() {  # name, then a command that must succeed
  local name="$1"
  shift
  if "$@" >"$work/check.out" 2>&1; then
    passed=$((passed + 1))
    echo "ok: $name"
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
    sed 's/^/    /' "$work/check.out" | head -n 20
  fi
}

# A whole measurement in a folder of its own against a fresh simulated basic model; the program
# and the port name are given (under Wine, a COM port mapped to the simulator's line).
measure() {  # folder program... -- runs in folder, port from $port
  local folder="$1"
  shift
  mkdir -p "$folder"
  printf '[PORTS]\r\nTSAPORT = %s\r\n[TSA]\r\nULTRA = False\r\nPOINTS = 290\r\nNORM = 99\r\nANGLES = 360\r\nTROT = 1\r\n[POLPLT]\r\nMYCALL = N0CALL\r\nPATH =\r\n' \
    "$port" >"$folder/Skellarith.config"
  (cd "$folder" && printf '145\nyagi5\n\nMy Yagi\n5\nh\n' | "$@") || return 1
  [ "$(grep -c $'\r$' "$folder/yagi5.PLP")" -eq 305 ] || { echo "the plot file does not have 305 lines"; return 1; }
}

startsim() {
  [ -n "$sim" ] && kill $sim 2>/dev/null
  rm -f "$work/tty"
  "$build/tsasim" --model basic --link "$work/tty" >/dev/null &
  sim=$!
  for _ in $(seq 50); do [ -e "$work/tty" ] && break; sleep 0.1; done
}

# The Debian package.
check "the .deb holds the programs, their manual pages, the README and a sample settings file" \
  bash -c "dpkg-deb -c '$deb' | awk '{print \$6}' | grep -v '/\$' | sort | diff - <(printf '%s\n' \
    ./usr/bin/antscan ./usr/bin/plpview ./usr/share/doc/antscan/README.md \
    ./usr/share/doc/antscan/Skellarith.config.sample ./usr/share/man/man1/antscan.1 ./usr/share/man/man1/plpview.1)"
check "the .deb's control data: name, version, architecture, dependencies from the binaries, description" \
  bash -c "[ \"\$(dpkg-deb -f '$deb' Package Version Architecture)\" = \"Package: antscan
Version: $version
Architecture: amd64\" ] && dpkg-deb -f '$deb' Depends | grep -q 'libc6 (>= ' &&
    dpkg-deb -f '$deb' Depends | grep -q 'libstdc++6' && dpkg-deb -f '$deb' Description | grep -q 'TinySA'"
if [ "$(id -u)" -eq 0 ]; then
  check "apt-get would install the .deb with nothing else" apt-get install -s -q "$deb"
fi
dpkg-deb -x "$deb" "$work/deb"
check "plpview from the .deb gives the project's version" \
  bash -c "[ \"\$('$work/deb/usr/bin/plpview' --version)\" = 'plpview $version' ]"
startsim
port="$work/tty"
check "antscan from the .deb runs a whole measurement" measure "$work/run-deb" "$work/deb/usr/bin/antscan"
check "plpview from the .deb draws its plot" \
  bash -c "'$work/deb/usr/bin/plpview' '$work/run-deb/yagi5.PLP' && grep -q '<path id=\"trace\"' '$work/run-deb/yagi5.svg'"
for page in antscan plpview; do
  check "man renders the $page page without warnings" \
    bash -c "out=\$(man --warnings -l '$work/deb/usr/share/man/man1/$page.1' 2>&1 >/dev/null); [ -z \"\$out\" ] || { echo \"\$out\"; false; }"
done

# The Windows zip.
check "the zip unpacks into one folder holding the programs, README.txt and a sample settings file" \
  bash -c "cmake -E tar tf '$zip' | sort | diff - <(printf '%s\n' antscan-$version-win64/README.txt \
    antscan-$version-win64/Skellarith.config antscan-$version-win64/antscan.exe antscan-$version-win64/plpview.exe)"
mkdir -p "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")
folder="$work/zip/antscan-$version-win64"
for text in README.txt Skellarith.config; do
  check "$text in the zip has CR LF line ends throughout" \
    bash -c "[ -s '$folder/$text' ] && [ \"\$(tr -cd '\\n' <'$folder/$text' | wc -c)\" = \"\$(grep -c \$'\\r\$' '$folder/$text')\" ] &&
      [ \"\$(tail -c 2 '$folder/$text' | od -An -c | tr -d ' ')\" = '\\r\\n' ]"
done
check "the sample settings file is set up for COM4" grep -q $'^TSAPORT = COM4\r$' "$folder/Skellarith.config"
if [ -n "${WINEPREFIX:-}" ] && command -v wine >/dev/null; then
  startsim
  comlink="$WINEPREFIX/dosdevices/com250"
  ln -sfn "$(readlink -f "$work/tty")" "$comlink"
  port=COM250
  check "antscan.exe from the zip runs a whole measurement under Wine" \
    measure "$work/run-zip" wine "$folder/antscan.exe"
  rm -f "$comlink"
fi

echo "packages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
