#!/usr/bin/env bash
# How memory and time grow with what a hostile kit holds: archives of two entries whose names
# are one-letter folders ("a/a/.../a") 1k, 8k, 32k and 65,535 bytes long, and of 6,000 and
# 60,000 entries that each fail for a reason of their own and of 1,000,000 good entries,
# extracted by zipextract (1 and 4 threads) and checked by kitcheck, a Setup.Cfg whose [Icons]
# has 20,000, 200,000 and 1,000,000 lines, and a clean kit whose UNZDLL.DLL is the Windows
# build's grown to 1 GiB (a sparse file: zeros after its sections cost no disk), checked by
# kitcheck and, when the Windows build is there, by KitCheck.exe under Wine; and, for the
# engine's memory per entry, archives of 1,000,000 empty files in folders of 1,000 and of
# 60,000 empty files named with 250 characters, extracted on 1, 4 and 8 threads, in a table of
# their own beside Info-ZIP unzip and bsdtar. Each command runs once under GNU time -v; its
# peak resident memory and elapsed time are printed as a table.
#   bench/growth.sh [FOLDER]          (default build/bench-growth)
# BASELINE=FOLDER adds the zipextract, kitcheck and KitCheck.exe found in FOLDER (an older
# build) as peers. KITS="deep-1024 icons-20000 ..." measures only those kits, MANY="long-60000"
# only those archives of many entries (MANY="" none); KITS=none measures no kit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/bench-growth}
host=${HOST_BUILD:-$root/build/host}
win=${WIN_BUILD:-$root/build/win}
(cd "$root" && cmake --preset host -B "$host" >/dev/null)
ninja -C "$host" zipextract kitcheck >/dev/null
mkdir -p "$out"
out=$(cd "$out" && pwd)
cd "$out"

# The archives and kits, made once.
python3 - <<'EOF'
import os, struct, zipfile, zlib
for length in (1024, 8192, 32768, 65535):
    kit = f"deep-{length}"
    os.makedirs(kit, exist_ok=True)
    stem = "a/" * ((length - 1) // 2)
    with zipfile.ZipFile(f"{kit}/deep.zip", "w", zipfile.ZIP_STORED) as z:
        for last in ("a", "b"):
            z.writestr((stem + last)[:length], b"x")
    with open(f"{kit}/Setup.Cfg", "w") as cfg:
        cfg.write("[Settings]\nAppName=Deep\nVersion=1\nInstallPath=Deep\nZipName=deep.zip\n")
# Many entries, each failing for a reason of its own (a compression method of its own).
for count in (6000, 60000):
    kit = f"causes-{count}"
    os.makedirs(kit, exist_ok=True)
    local, central = bytearray(), bytearray()
    for i in range(count):
        name, crc = f"f{i}".encode(), zlib.crc32(b"x")
        header = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 100 + i, 0, 0x21, crc, 1, 1, len(name), 0)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 100 + i, 0, 0x21, crc, 1, 1,
                               len(name), 0, 0, 0, 0, 0, len(local)) + name
        local += header + name + b"x"
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(central), len(local), 0)
    with open(f"{kit}/deep.zip", "wb") as z:
        z.write(local + central + end)
    with open(f"{kit}/Setup.Cfg", "w") as cfg:
        cfg.write("[Settings]\nAppName=Causes\nVersion=1\nInstallPath=Causes\nZipName=deep.zip\n")
# Many good entries in folders of 1,000 files each, and the uninstaller at the top.
kit = "entries-1000000"
os.makedirs(kit, exist_ok=True)
if not os.path.exists(f"{kit}/deep.zip"):
    local, central, crc = bytearray(), bytearray(), zlib.crc32(b"x")
    names = [b"Uninstall.Exe"] + [f"d{i // 1000}/f{i}.txt".encode() for i in range(1000000)]
    for name in names:
        header = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0x21, crc, 1, 1, len(name), 0)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0, 0x21, crc, 1, 1,
                               len(name), 0, 0, 0, 0, 0, len(local)) + name
        local += header + name + b"x"
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, len(central), len(local), 0)
    # More than 65,535 entries: the count is in a ZIP64 end record.
    zip64 = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, len(names), len(names),
                        len(central), len(local))
    locator = struct.pack("<IIQI", 0x07064B50, 0, len(local) + len(central), 1)
    with open(f"{kit}/deep.zip", "wb") as z:
        z.write(local + central + zip64 + locator + end)
with open(f"{kit}/Setup.Cfg", "w") as cfg:
    cfg.write("[Settings]\nAppName=Entries\nVersion=1\nInstallPath=Entries\nZipName=deep.zip\n")
# Many entries: what each costs the engine beyond its name.
if not os.path.exists("empty-1000000.zip"):
    with zipfile.ZipFile("empty-1000000.zip", "w", zipfile.ZIP_STORED) as z:
        for i in range(1000000):
            z.writestr(f"d{i // 1000}/f{i}", b"")
if not os.path.exists("long-60000.zip"):
    with zipfile.ZipFile("long-60000.zip", "w", zipfile.ZIP_STORED) as z:
        for i in range(60000):
            folder = f"d{i // 1000}/"
            z.writestr(folder + f"{i:06d}".ljust(250 - len(folder), "x"), b"")
for lines in (20000, 200000, 1000000):
    kit = f"icons-{lines}"
    os.makedirs(kit, exist_ok=True)
    with zipfile.ZipFile(f"{kit}/App.zip", "w") as z:
        z.writestr("Uninstall.Exe", b"x")
    with open(f"{kit}/Setup.Cfg", "w") as cfg:
        cfg.write("[Settings]\nAppName=Icons\nVersion=1\nInstallPath=Icons\nZipName=App.zip\n[Icons]\n")
        for i in range(lines):
            cfg.write(f"Program{i}.exe=Shortcut {i}\n")
EOF
# A clean kit, but for its UNZDLL.DLL of 1 GiB.
if [ -f "$win/bin/UNZDLL.DLL" ]; then
  mkdir -p dll-1g
  cp "$win/bin/UNZDLL.DLL" dll-1g/UNZDLL.DLL && truncate -s 1G dll-1g/UNZDLL.DLL
  printf 'MZ' > dll-1g/Setup.exe
  cp icons-20000/App.zip dll-1g/App.zip
  printf '[Settings]\r\nAppName=Big\r\nVersion=1\r\nInstallPath=Big\r\nZipName=App.zip\r\n' > dll-1g/Setup.Cfg
fi

# One command under GNU time: "peak MB | seconds".
measure() {
  /usr/bin/time -v "$@" >/dev/null 2>time.txt || true
  awk -F': ' '/Maximum resident/ {kb=$2} /Elapsed/ {t=$2}
    END {n=split(t, p, ":"); s=p[n]+60*p[n-1]; printf "%.1f MB | %.2f s", kb/1024, s}' time.txt
}

# KitCheck.exe on KIT under Wine, in a prefix of this folder's own (booted on first use),
# with the kit as drive K: and the program's folder as drive Y:; "peak MB | seconds", or
# nothing when there is no such program.
wine_state=$out/wine
measure_wine() {
  local program=$1 kit=$2
  if [ ! -f "$program" ]; then printf ' | '; return; fi
  measure "$root/tests/wine/run-wine.sh" --drive "k:$out/$kit" --drive "y:$(dirname "$program")" \
    "$wine_state" "y:\\$(basename "$program")" 'k:\'
}

builds=("new:$host/tools/zipextract:$host/kitcheck/kitcheck:$win/bin/KitCheck.exe")
if [ -n "${BASELINE:-}" ]; then
  builds+=("baseline:$BASELINE/zipextract:$BASELINE/kitcheck:$BASELINE/KitCheck.exe")
fi
kits=${KITS:-"deep-1024 deep-8192 deep-32768 deep-65535 causes-6000 causes-60000 entries-1000000
  icons-20000 icons-200000 icons-1000000 dll-1g"}

# Boot the prefix before anything is measured in it.
if [ -f "$win/bin/KitCheck.exe" ]; then
  "$root/tests/wine/run-wine.sh" --drive "y:$win/bin" "$wine_state" 'y:\KitCheck.exe' --help >/dev/null 2>&1 || true
fi

echo "load: $(uptime)"
echo "| build | input | zipextract -j 1 peak | time | zipextract -j 4 peak | time | kitcheck peak | time | KitCheck.exe peak | time |"
echo "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|"
for build in "${builds[@]}"; do
  IFS=: read -r name zipextract kitcheck kitcheckexe <<<"$build"
  for kit in $kits; do
    [ -d "$kit" ] || continue
    one=" | " four=" | "
    # 1,000,000 files written are a test of the disk, not of the engine: checked only.
    if [ -f "$kit/deep.zip" ] && [ "${kit#entries-}" = "$kit" ]; then
      rm -rf x && mkdir x
      one=$(measure "$zipextract" -j 1 $kit/deep.zip x)
      rm -rf x && mkdir x
      four=$(measure "$zipextract" -j 4 $kit/deep.zip x)
      rm -rf x
    fi
    case $kit in
      deep-*) input="names of ${kit#deep-} bytes" ;;
      causes-*) input="${kit#causes-} entries, a cause each" ;;
      entries-*) input="${kit#entries-} entries" ;;
      icons-*) input="[Icons] of ${kit#icons-} lines" ;;
      dll-1g) input="UNZDLL.DLL of 1 GiB" ;;
    esac
    echo "| $name | $input | $one | $four | $(measure "$kitcheck" $kit) | $(measure_wine "$kitcheckexe" $kit) |"
  done
done

# The archives of many entries, one table: each build's zipextract on 1, 4 and 8 threads, then
# Info-ZIP unzip and bsdtar (one thread each) in the -j 1 columns.
echo
echo "| build | archive | -j 1 peak | time | -j 4 peak | time | -j 8 peak | time |"
echo "|---|---|---:|---:|---:|---:|---:|---:|"
for many in ${MANY-empty-1000000 long-60000}; do
  [ -f "$many.zip" ] || continue
  case $many in
    empty-*) input="1,000,000 empty files" ;;
    long-*) input="60,000 names of 250 characters" ;;
  esac
  for build in "${builds[@]}"; do
    IFS=: read -r name zipextract kitcheck kitcheckexe <<<"$build"
    row="| $name | $input"
    for threads in 1 4 8; do
      rm -rf x && mkdir x
      row="$row | $(measure "$zipextract" -j $threads $many.zip x)"
    done
    echo "$row |"
  done
  rm -rf x && mkdir x
  echo "| unzip -q -o | $input | $(measure unzip -q -o $many.zip -d x) | | | | |"
  rm -rf x && mkdir x
  echo "| bsdtar -xf | $input | $(measure bsdtar -xf $many.zip -C x) | | | | |"
  rm -rf x
done
[ -d "$wine_state" ] && "$root/tests/wine/stop-wine.sh" "$wine_state"
rm -f time.txt
