#!/usr/bin/env bash
# The Debian source package, checked as CI checks it: built by
# dpkg-buildpackage from a copy of the source (the tree's own build folders
# stay out of it and untouched), lintian at warning level, the end-to-end
# checks against the installed programs (autopkgtest, null server), the
# desktop entry and AppStream metadata validated, the same files as the
# CPack package, and the installed package tried as a user would.
#
#   tools/debian_check.sh [CPACK_DEB]    (default: build/vorlan_*.deb)
#
# Installs the package (and its build dependencies): for CI, which runs as
# root on a machine it may change. Running it again gives the same result.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
jobs=$(nproc)
export VORLAN_WAIT_SCALE=0 VORLAN_SOUND=off

packages=(debhelper devscripts autopkgtest desktop-file-utils appstream bash-completion lintian man-db)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
work=$repo/build-deb
src=$work/vorlan-$version

echo "-- desktop entry and AppStream metadata"
desktop-file-validate dist/*.desktop
appstreamcli validate --no-net dist/*.metainfo.xml

# The files git has or would add (the ignored build folders left out), as a
# fresh clone has them.
rm -rf "$work" && mkdir -p "$src"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [[ -e $f || -L $f ]] && printf '%s\0' "$f"; done |
  tar -c --null -T - | tar -x -C "$src"

echo "-- the source package: every file of the source, no build folder"
(cd "$src" && find . ! -type d ! -name .gitignore | sed 's,^\./,,' | sort) >"$work/source.files"
mkdir -p "$src/build/CMakeFiles" "$src/build-asan" && touch "$src/build/CMakeFiles/x.o"
(cd "$work" && dpkg-source -b "vorlan-$version" >/dev/null)
rm -rf "$src/build" "$src/build-asan"
tar -tf "$work/vorlan_$version.tar.xz" | sed "s,^vorlan-$version/,," | grep -v '/$' | grep . | sort >"$work/tarball.files"
diff -u "$work/source.files" "$work/tarball.files" ||
  { echo "the source package (+) does not hold the source's files (-): see debian/source/options"; exit 1; }
lintian --fail-on warning "$work/vorlan_$version.dsc"

echo "-- dpkg-buildpackage in $src"
cd "$src"
if ! dpkg-checkbuilddeps 2>/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq --no-install-recommends ./ >/dev/null
fi
# A player's rooms in the quick start's world/ have any names, backups'
# included: the build's clean leaves them, and the build folders, alone.
kept=(world/Kitchen.bak world/Kitchen~ worlds/castle/Hall.orig build/CMakeFiles/x.rej)
for f in "${kept[@]}"; do mkdir -p "$(dirname "$f")" && echo "$f" >"$f"; done
DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1 ||
  { tail -50 "$work/build.log"; echo "dpkg-buildpackage failed; the whole log: $work/build.log"; exit 1; }
for f in "${kept[@]}"; do test -f "$f" || { echo "the package's build deleted $f"; exit 1; }; done
rm -rf world worlds build
grep -E '^(100% tests passed|[0-9]+% tests passed)' "$work/build.log" || true
cd "$repo"
changes=$work/vorlan_${version}_$arch.changes
deb=$work/vorlan_${version}_$arch.deb
test -f "$deb" || { echo "no package $deb"; exit 1; }

echo "-- lintian"
lintian --fail-on warning "$changes"

# dpkg-buildflags' hardening reaches the programs as the CMake build's does.
rm -rf "$work/root" && dpkg -x "$deb" "$work/root"
for f in "$work"/root/usr/games/vorlan "$work"/root/usr/bin/vorlan-*; do
  readelf -h "$f" >/dev/null 2>&1 || continue # a script
  dynamic=$(readelf -d "$f") symbols=$(readelf --dyn-syms -W "$f")
  for want in 'NEEDED.*\[libstdc++\.so' BIND_NOW 'FLAGS_1.*PIE'; do
    grep -q "$want" <<<"$dynamic" || { echo "$f: no $want"; exit 1; }
  done
  grep -q ' __stack_chk_fail' <<<"$symbols" || { echo "$f: no stack protector"; exit 1; }
  grep -Eq ' __[a-z_]+_chk(@|$)' <<<"$symbols" || { echo "$f: no fortified functions"; exit 1; }
  sections=$(readelf -S -W "$f")
  if grep -q ' \.comment ' <<<"$sections"; then echo "$f keeps its .comment section"; exit 1; fi
done

echo "-- the same files as the CPack package"
cpack_deb=${1:-$(ls build/vorlan_*.deb 2>/dev/null | head -1)}
[[ -n $cpack_deb && -f $cpack_deb ]] || { echo "no CPack package (run: cd build && cpack -G DEB)"; exit 1; }
# Each file's mode and path; sizes and dates may differ.
listing() { dpkg -c "$1" | awk '$6 != "./" { $2 = $3 = $4 = $5 = ""; print }' | sed 's/  */ /g' | sort; }
if ! diff -u <(listing "$cpack_deb") <(listing "$deb") >"$work/files.diff"; then
  cat "$work/files.diff"
  echo "the CPack package ($cpack_deb, -) and the source package's ($deb, +) hold different files"
  exit 1
fi
echo "both hold the same $(listing "$deb" | wc -l) files and folders"

echo "-- autopkgtest (installs the package)"
rc=0
autopkgtest --output-dir="$work/autopkgtest" "$deb" "$src/" -- null >"$work/autopkgtest.log" 2>&1 || rc=$?
grep -E '^(e2e|terminal|hostile|faults)' "$work/autopkgtest.log" || true
if ((rc != 0)); then
  tail -40 "$work/autopkgtest.log"
  echo "autopkgtest failed ($rc); the whole log: $work/autopkgtest.log"
  exit 1
fi

echo "-- the installed package"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "$deb" >/dev/null 2>"$work/install.log" ||
  { cat "$work/install.log"; exit 1; }
[[ $(dpkg-query -W -f '${Version}' vorlan) == "$version" ]] || { echo "vorlan $version is not installed"; exit 1; }
PATH=/usr/bin:/bin:/usr/games vorlan --version | tee "$work/version"
# --version names the release as the title line does, major and minor.
[[ $(cat "$work/version") == "vorlan $(cut -d. -f1,2 <<<"$version")" ]] ||
  { echo "vorlan --version does not say $version"; exit 1; }
for page in vorlan vorlan-map; do
  pages=$(man -aw "$page") || { echo "man $page: no page"; exit 1; }
  grep -Eqx "/usr/share/man/man[0-9]/$page\.[0-9]\.gz" <<<"$pages" ||
    { echo "man $page: the package's page is not found"; exit 1; }
  shown=$(MANPAGER=cat MANWIDTH=80 man "$page" 2>/dev/null) || { echo "man $page failed"; exit 1; }
  grep -q "^NAME" <<<"$shown" || { echo "man $page shows no page"; exit 1; }
done
# Tab after "vorlan --he": bash-completion loads the installed completion
# by the program's name, as an interactive shell does.
offered=$(bash --norc --noprofile -c '
  source /usr/share/bash-completion/bash_completion
  _completion_loader vorlan
  compspec=$(complete -p vorlan) || exit 1
  function=${compspec#* -F }; function=${function%% *}
  COMP_LINE="vorlan --he" COMP_POINT=11 COMP_WORDS=(vorlan --he) COMP_CWORD=1 COMPREPLY=()
  "$function" vorlan --he vorlan
  echo "${COMPREPLY[*]}"')
[[ $offered == --help ]] || { echo "vorlan --he<Tab> offered '$offered', not --help"; exit 1; }
echo "vorlan --he<Tab>: $offered"
for f in /usr/share/applications/org.example.vorlan.desktop /usr/share/metainfo/org.example.vorlan.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/org.example.vorlan.svg \
  /usr/share/bash-completion/completions/vorlan /usr/share/bash-completion/completions/vorlan-map; do
  test -f "$f" || { echo "not installed: $f"; exit 1; }
done
echo "the source package: built, lintian-clean, autopkgtest passed, installed and tried"
