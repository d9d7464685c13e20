#!/usr/bin/env bash
# Tests of TORVEL as installed: `cmake --install` into a scratch DESTDIR, then
# everything run from there only, in a scratch folder, with a PATH of the
# installed bin folder and /usr/bin and a home of its own.
#
#   install-test.sh tree BUILD VERSION COLOURS [sanitized]
#       What is installed and where; no reference to the build or source tree
#       in it (only the programs' dynamic section is looked at in a sanitized
#       build, whose programs name their sources); the programs' versions;
#       rvx renders and plays the installed world, tour and palette; torvel-demo
#       makes the person's folder from the installed data; the menu entry, the
#       AppStream description and the manual pages pass their checkers;
#       rvx's completion completes.
#   install-test.sh window BUILD VERSION COLOURS XWINDOW
#       torvel-demo on a virtual X display, twice: the first start makes the
#       folder and the window shows the title in the palette's colours; the
#       second keeps the world the person put there, byte for byte.
#   install-test.sh package BUILD VERSION CPACK
#       cpack makes the Debian package; its contents, its control fields,
#       lintian's verdict, and its programs run from the unpacked package.
#
# COLOURS is the install_image_colours helper, XWINDOW the window tests' X11
# helper. Exits 77 (skipped) when a tool the mode needs is missing.
set -uo pipefail

mode=$1
build=$(cd "$2" && pwd)
version=$3

fail() {
  echo "install-test: $*" >&2
  exit 1
}
skip() {
  echo "install-test: skipped: $*"
  exit 77
}

if [[ $mode == window && -z ${TORVEL_INSTALL_TEST_INNER:-} ]]; then
  for tool in xvfb-run xdotool xauth xprop; do
    command -v "$tool" >/dev/null ||
      skip "$tool is not installed (scripts/install-deps.sh installs it)"
  done
  TORVEL_INSTALL_TEST_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    bash "$0" "$@"
fi

work=$(mktemp -d /tmp/torvel-install-XXXXXX)
pid=
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/scratch" "$work/home"
cd "$work/scratch" || exit 1

# Installs into $work/root below the prefix $1; sets $installed.
install_at() {
  DESTDIR=$work/root cmake --install "$build" --prefix "$1" >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
  installed=$work/root$1
  outside=$(cd "$work/root" && find . ! -type d | grep -v "^\.$1/")
  [[ -z $outside ]] || fail "installed outside the prefix $1: $outside"
}

# Runs a command with only what a person's session would give it, the
# installed programs first on PATH. Extra VAR=VALUE words may lead.
as_person() {
  env -i HOME="$work/home" PATH="$installed/bin:/usr/bin" LANG=C.UTF-8 \
    ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
    ${DISPLAY:+DISPLAY=$DISPLAY} ${XAUTHORITY:+XAUTHORITY=$XAUTHORITY} "$@"
}

# The palette's 256 colours as 8-bit "R G B" lines, entry 0 first.
palette_colours() {
  od -An -v -tu1 -w3 "$1" |
    awk '{ for (i = 1; i <= 3; i++) { v = $i % 64; printf "%d%s", v * 4 + int(v / 16), i < 3 ? " " : "\n" } }'
}

playing_line() {
  echo "torvel-demo: playing in $work/home/.local/share/torvel (put your own tsunami.rvx and grad.pal there)"
}

if [[ $mode == tree ]]; then
  colours=$4
  sanitized=${5:-}
  install_at /opt/torvel
  app=org.example.torvel
  for file in bin/torvel bin/torvel-demo bin/rvx \
    share/torvel/tsunami.rvx share/torvel/grad.pal share/torvel/tour.script \
    share/man/man6/torvel.6.gz share/man/man6/torvel-demo.6.gz share/man/man1/rvx.1.gz \
    share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
    share/icons/hicolor/scalable/apps/$app.svg share/bash-completion/completions/rvx \
    share/doc/torvel/README.md share/doc/torvel/LICENSE share/doc/torvel/copyright \
    share/doc/torvel/changelog.gz; do
    [[ -f $installed/$file && -s $installed/$file ]] || fail "$file is not installed"
  done
  for size in 16 22 24 32 48 64 128 256; do
    png=$installed/share/icons/hicolor/${size}x$size/apps/$app.png
    [[ -f $png ]] || fail "no ${size}x$size icon"
    # The PNG's width and height, from its header.
    [[ $(od -An -tu1 -j16 -N8 "$png" | tr -s ' ') == " 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ]] ||
      fail "the ${size}x$size icon is not $size by $size pixels"
  done
  grep -q '<svg' "$installed/share/icons/hicolor/scalable/apps/$app.svg" || fail "the SVG icon is no SVG"
  # The web page, when the build names one that exists.
  page=$(sed -n 's/^TORVEL_WEB_PAGE:FILEPATH=//p' "$build/CMakeCache.txt")
  if [[ -n $page && -f $page ]]; then
    cmp -s "$page" "$installed/share/torvel/torvel.html" || fail "the web page $page is not installed"
  elif [[ -e $installed/share/torvel/torvel.html ]]; then
    fail "a web page is installed where the build has none"
  fi
  bad=$(find "$installed" \( -type d ! -perm 0755 \) -o \( -type f -path '*/bin/*' ! -perm 0755 \) \
    -o \( -type f ! -path '*/bin/*' ! -perm 0644 \))
  [[ -z $bad ]] || fail "files or folders with other permissions than 0644 and 0755: $bad"
  [[ -z $(find "$installed" -type d -empty) ]] || fail "empty folders: $(find "$installed" -type d -empty)"
  for program in "$installed"/bin/*; do
    if readelf -d "$program" | grep -Eq 'R(UN)?PATH'; then
      fail "$(basename "$program") has a library search path: $(readelf -d "$program" | grep -E 'R(UN)?PATH')"
    fi
  done
  if [[ -z $sanitized ]]; then
    source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
    for tree in "$build" "$source_dir"; do
      refs=$(grep -rlF "$tree" "$installed")
      [[ -z $refs ]] || fail "installed files name $tree: $refs"
    done
  fi

  # The programs, from the installed tree only.
  for program in torvel torvel-demo rvx; do
    out=$(as_person "$program" --version) || fail "$program --version failed"
    [[ $out == "$program $version" ]] || fail "$program --version printed '$out', expected '$program $version'"
  done
  as_person rvx check "$installed/share/torvel/tsunami.rvx" >check.txt 2>&1 ||
    fail "rvx check of the installed world: $(cat check.txt)"
  as_person rvx render "$installed/share/torvel/tsunami.rvx" --palette "$installed/share/torvel/grad.pal" \
    -o frame.png >render.txt 2>&1 || fail "rvx render of the installed world: $(cat render.txt)"
  "$colours" frame.png >frame-colours.txt || fail "cannot read the rendered frame"
  (($(wc -l <frame-colours.txt) >= 8)) ||
    fail "the installed world renders in fewer than 8 colours: $(cat frame-colours.txt)"
  palette_colours "$installed/share/torvel/grad.pal" | sort -u >palette.txt
  cut -d' ' -f2- frame-colours.txt | sort -u >used.txt
  [[ -z $(comm -23 used.txt palette.txt) ]] ||
    fail "the frame has colours that are not the installed palette's: $(comm -23 used.txt palette.txt | head -3)"
  mkdir tour && cp "$installed"/share/torvel/{tsunami.rvx,grad.pal,tour.script} tour/
  (cd tour && as_person rvx play tour.script >play.txt 2>&1) ||
    fail "rvx play of the installed tour: $(tail -3 tour/play.txt)"
  grep -Eq '^Average FPS: [0-9]+$' tour/play.txt || fail "the tour did not reach the closing screen"

  # The launcher, without a display: the folder is made from the installed
  # data, then the viewer beside it is started and says there is no display.
  as_person SDL_VIDEODRIVER=x11 torvel-demo >demo-out.txt 2>demo-err.txt
  status=$?
  folder=$work/home/.local/share/torvel
  [[ $(head -n 1 demo-err.txt) == "$(playing_line)" ]] ||
    fail "torvel-demo's first line: $(head -n 1 demo-err.txt)"
  [[ $(sed -n 2p demo-err.txt) == "torvel: "* && $status == 1 ]] ||
    fail "the viewer was not started (status $status): $(cat demo-err.txt)"
  for file in tsunami.rvx grad.pal; do
    cmp -s "$folder/$file" "$installed/share/torvel/$file" || fail "torvel-demo did not copy $file"
  done

  # The menu entry and the AppStream description.
  desktop=$installed/share/applications/$app.desktop
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
  [[ -z $out ]] || fail "desktop-file-validate: $out"
  grep -qx 'Exec=torvel-demo' "$desktop" || fail "the menu entry does not start torvel-demo"
  grep -Eqx 'Categories=(.*;)?Game;.*' "$desktop" || fail "the menu entry is not in the Game category"
  grep -qx "Icon=$app" "$desktop" || fail "the menu entry's icon is not $app"
  out=$(appstreamcli validate --no-net "$installed/share/metainfo/$app.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $out"
  if grep -Eq '^[EW]:' <<<"$out"; then fail "appstreamcli validate: $out"; fi
  grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" \
    "$installed/share/metainfo/$app.metainfo.xml" || fail "the description does not launch $app.desktop"

  # The manual pages, as man shows them and as groff checks them.
  for page in "$installed"/share/man/man*/*.gz; do
    name=$(basename "$page")
    warnings=$(MANWIDTH=80 man -l --warnings "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man -l $name: $warnings"
    warnings=$(zcat "$page" | groff -man -ww -z 2>&1)
    [[ -z $warnings ]] || fail "groff -man -ww $name: $warnings"
    grep -q '^NAME' <<<"$(MANWIDTH=80 man -l "$page" 2>/dev/null)" || fail "$name shows no NAME"
  done

  # Every option the programs' help names is in their manual page, and every
  # option of rvx in its completion; every variable of their help too. (A
  # text is taken whole before grep looks at it: a grep -q that stops early
  # would fail the pipe under pipefail.)
  manual_text() { zcat "$installed/share/man/$1.gz" | sed 's/\\-/-/g'; }
  rvx_help=$(for command in "" render walk play build dump check map palette; do
    as_person rvx $command --help; done)
  rvx_manual=$(manual_text man1/rvx.1)
  for option in $(grep -oE -- '(^|[ [])--?[a-z][a-z-]*' <<<"$rvx_help" | tr -d ' [' | sort -u); do
    grep -q -- "$option" <<<"$rvx_manual" || fail "rvx(1) does not name $option"
    grep -q -- "$option" "$installed/share/bash-completion/completions/rvx" ||
      fail "rvx's completion lacks $option"
  done
  for program in torvel torvel-demo; do
    help=$(as_person "$program" --help)
    manual=$(manual_text "man6/$program.6")
    for word in $(grep -oE -- '(^|[ [])--?[a-z][a-z-]*|[A-Z][A-Z_]*_[A-Z]+' <<<"$help" | tr -d ' [' | sort -u); do
      grep -q -- "$word" <<<"$manual" || fail "$program(6) does not name $word"
    done
  done

  # rvx's completion, where bash-completion is installed.
  completion=/usr/share/bash-completion/bash_completion
  if [[ -f $completion ]]; then
    complete_words() {
      bash -c 'source "$1"; source "$2"; shift 2; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}; _rvx rvx "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
        printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" \
        "$installed/share/bash-completion/completions/rvx" "$@"
    }
    [[ $(complete_words rvx re) == render ]] || fail "rvx re<Tab> gives '$(complete_words rvx re)'"
    [[ $(complete_words rvx render tsunami.rvx --qu) == --quality ]] ||
      fail "rvx render --qu<Tab> gives '$(complete_words rvx render tsunami.rvx --qu)'"
    [[ $(complete_words rvx render w.rvx --quality '') == $'1\n2\n3' ]] ||
      fail "rvx render --quality <Tab> gives '$(complete_words rvx render w.rvx --quality '')'"
  else
    echo "install-test: bash-completion is not installed; rvx's completion not tried"
  fi
  exit 0
fi

if [[ $mode == window ]]; then
  colours=$4
  xwindow=$5
  install_at /usr
  folder=$work/home/.local/share/torvel
  settle=${TORVEL_WINDOW_TEST_SETTLE:-0.25}

  # Waits up to $1 seconds for the program to end; sets $status.
  wait_end() {
    local tenths=$(($1 * 10))
    for ((i = 0; i < tenths; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the viewer did not end within $1 s"
    wait "$pid"
    status=$?
    pid=
  }
  # Starts torvel-demo as the menu entry would, waits for its window; sets
  # $wid. TORVEL_RECORD passes through to the viewer.
  start_demo() {
    as_person SDL_VIDEODRIVER=x11 TORVEL_RECORD=session.script torvel-demo >"$1.out" 2>"$1.err" &
    pid=$!
    wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^TORVEL$' 2>/dev/null | head -1)
    [[ -n $wid ]] || fail "the window did not appear; stderr: $(cat "$1.err")"
    sleep 1
  }
  # The title screen in the palette's colours: entry 0 behind, entry 7 the
  # letters; an all-black palette would show neither.
  expect_title() {
    "$xwindow" grab "$wid" "$1.ppm" || fail "cannot grab the window"
    "$colours" "$1.ppm" >"$1.colours" || fail "cannot read the window's pixels"
    local background letters
    background=$(palette_colours "$folder/grad.pal" | sed -n 1p)
    letters=$(palette_colours "$folder/grad.pal" | sed -n 8p)
    [[ $background != "0 0 0" && $background != "$letters" ]] ||
      fail "the palette's entries 0 and 7 cannot be told from black and from each other"
    [[ $(head -n 1 "$1.colours" | cut -d' ' -f2-) == "$background" ]] ||
      fail "$1: the window's commonest colour is not the palette's entry 0 ($background): $(head -3 "$1.colours")"
    local count
    count=$(awk -v c="$letters" '$2 " " $3 " " $4 == c { print $1 }' "$1.colours")
    ((${count:-0} >= 500)) ||
      fail "$1: the title's letters are not in the palette's entry 7 ($letters): $(head -5 "$1.colours")"
  }
  close_demo() {
    "$xwindow" close "$wid" || fail "cannot close the window"
    wait_end 10
    [[ $status == 0 ]] || fail "exit status $status after closing the window; stderr: $(cat "$1.err")"
    [[ $(head -n 1 "$1.err") == "$(playing_line)" ]] ||
      fail "torvel-demo's first line: $(head -n 1 "$1.err")"
  }

  # First start: a fresh home.
  start_demo first
  for file in tsunami.rvx grad.pal; do
    cmp -s "$folder/$file" "$installed/share/torvel/$file" || fail "the first start did not copy $file"
  done
  grep -q '"torvel"' <<<"$(xprop -id "$wid" WM_CLASS)" ||
    fail "the window's class is not torvel, as the menu entry's StartupWMClass says: $(xprop -id "$wid" WM_CLASS)"
  expect_title first
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool type --delay 40 2
  sleep "$settle"
  close_demo first
  [[ -s $folder/session.script ]] ||
    fail "TORVEL_RECORD did not reach the viewer: no session.script in the folder ($(ls "$folder"))"

  # A world of the person's own, built with the installed rvx; the second
  # start plays it and keeps it as it is.
  cat >own.world <<'EOF'
# two rooms and a step up between them
sector hall 0
  0 0
  100 0
  101 60
  1 60
sector alcove 1
  100 0
  140 0
  141 60
  101 60
viewer 20 30 0 hall
EOF
  as_person rvx build own.world -o own.rvx >build.txt 2>&1 ||
    fail "the installed rvx cannot build a world: $(cat build.txt)"
  cp own.rvx "$folder/tsunami.rvx"
  cp "$folder/grad.pal" palette-before
  start_demo second
  expect_title second
  close_demo second
  cmp -s own.rvx "$folder/tsunami.rvx" || fail "the second start did not keep the person's own world"
  cmp -s palette-before "$folder/grad.pal" || fail "the second start changed the palette"
  exit 0
fi

if [[ $mode == package ]]; then
  cpack=$4
  command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
  command -v dpkg-shlibdeps >/dev/null ||
    skip "dpkg-shlibdeps is not installed (dpkg-dev; scripts/install-deps.sh package installs it)"
  arch=$(dpkg --print-architecture)
  # What cpack could leave in the build folder (other tests write there too).
  made() { (cd "$build" && find . -maxdepth 1 \( -name '_CPack_Packages' -o -name '*.deb' \) | sort); }
  before=$(made)
  "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >cpack.txt 2>&1 ||
    fail "cpack failed: $(cat cpack.txt)"
  after=$(made)
  [[ $before == "$after" ]] || fail "cpack left files in the build folder: $(diff <(echo "$before") <(echo "$after"))"
  deb=$work/package/torvel_${version}_$arch.deb
  [[ -f $deb ]] || fail "no torvel_${version}_$arch.deb: $(ls "$work/package")"

  dpkg -c "$deb" | awk '{ print $1, $2, $6 }' >contents.txt || fail "dpkg -c failed"
  for file in usr/games/torvel usr/games/torvel-demo usr/games/rvx \
    usr/share/torvel/tsunami.rvx usr/share/torvel/grad.pal usr/share/torvel/tour.script \
    usr/share/man/man6/torvel.6.gz usr/share/man/man6/torvel-demo.6.gz usr/share/man/man1/rvx.1.gz \
    usr/share/applications/org.example.torvel.desktop usr/share/metainfo/org.example.torvel.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/org.example.torvel.svg \
    usr/share/icons/hicolor/48x48/apps/org.example.torvel.png \
    usr/share/bash-completion/completions/rvx usr/share/doc/torvel/copyright \
    usr/share/doc/torvel/changelog.gz; do
    grep -q " \./$file\$" contents.txt || fail "the package lacks /$file: $(cat contents.txt)"
  done
  grep -v ' root/root ' contents.txt && fail "files not owned by root in the package"
  for program in torvel torvel-demo rvx; do
    grep -q "^-rwxr-xr-x root/root \./usr/games/$program\$" contents.txt ||
      fail "/usr/games/$program is not mode 0755"
  done

  field() { dpkg-deb -f "$deb" "$1"; }
  [[ $(field Package) == torvel && $(field Version) == "$version" && $(field Section) == games ]] ||
    fail "package $(field Package), version $(field Version), section $(field Section)"
  [[ $(field Maintainer) == *@* ]] || fail "no maintainer's address: $(field Maintainer)"
  for lib in libsdl2-2.0-0 libpng16-16 libc6; do
    [[ $(field Depends) == *"$lib "* ]] || fail "Depends lacks $lib: $(field Depends)"
  done
  (($(field Description | wc -l) >= 5)) || fail "the description is short: $(field Description)"
  [[ $(field Homepage) == http* ]] || fail "no home page"

  dpkg -x "$deb" "$work/unpacked" || fail "dpkg -x failed"
  usr=$work/unpacked/usr
  for program in torvel torvel-demo rvx; do
    out=$(env -i PATH=/usr/bin "$usr/games/$program" --version 2>&1)
    [[ $out == "$program $version" ]] ||
      fail "the package's $program --version printed '$out', expected '$program $version'"
  done
  [[ $(zcat "$usr/share/doc/torvel/changelog.gz" | head -n 1) == "torvel ($version) "* ]] ||
    fail "the changelog's last entry is not for $version: $(zcat "$usr/share/doc/torvel/changelog.gz" | head -n 1)"
  head -n 1 "$usr/share/doc/torvel/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
  # The launcher of the package finds the data and the viewer in its layout.
  env -i HOME="$work/home" PATH=/usr/bin SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 \
    "$usr/games/torvel-demo" >demo-out.txt 2>demo-err.txt
  cmp -s "$work/home/.local/share/torvel/tsunami.rvx" "$usr/share/torvel/tsunami.rvx" ||
    fail "the package's torvel-demo did not copy the world: $(cat demo-err.txt)"
  [[ $(sed -n 2p demo-err.txt) == "torvel: "* ]] ||
    fail "the package's torvel-demo did not start its viewer: $(cat demo-err.txt)"

  if command -v lintian >/dev/null; then
    # lintian warns that it runs as root; that line is not about the package.
    lintian --tag-display-limit 0 "$deb" >lintian.txt 2>&1
    grep -v '^running with root privileges' lintian.txt
    if grep -q '^E: ' lintian.txt; then fail "lintian reports errors"; fi
  else
    echo "install-test: lintian is not installed (scripts/install-deps.sh installs it); the package was not linted"
  fi
  exit 0
fi

fail "unknown mode $mode"
