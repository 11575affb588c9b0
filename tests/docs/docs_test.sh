#!/usr/bin/env bash
# docs_test.sh ROOT: the README and the guides in docs/ point only at
# files and sections that exist, the README's first screen says what to
# edit and what to run, and the presets table of docs/building.md lists
# exactly the presets that CMakePresets.json has.
set -euo pipefail
root=$(realpath "$1")
cd "$root"
failed=0
fail() {
  echo "$*" >&2
  failed=1
}

# The anchor a heading gets: lower case, punctuation dropped, spaces as
# dashes.
anchors() {
  sed -n 's/^#\{1,6\} //p' "$1" | tr 'A-Z' 'a-z' |
    sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}

# Every relative link, ](target) or src="target", from the file's folder.
for doc in README.md docs/*.md; do
  dir=$(dirname "$doc")
  targets=$(grep -o '](\([^)]*\))\|src="[^"]*"' "$doc" |
    sed 's/^](\(.*\))$/\1/; s/^src="\(.*\)"$/\1/' | grep -v '^[a-z]*://' || true)
  for target in $targets; do
    file=${target%%#*}
    anchor=
    [[ $target == *#* ]] && anchor=${target#*#}
    if [ -z "$file" ]; then
      file=$(basename "$doc")
    fi
    if [ ! -e "$dir/$file" ]; then
      fail "$doc: $target: no file $dir/$file"
    elif [ -n "$anchor" ] && ! anchors "$dir/$file" | grep -qx -- "$anchor"; then
      fail "$doc: $target: no heading #$anchor in $dir/$file"
    fi
  done
done

# One screen: the exercise file and the loop's command come early.
lines=$(wc -l <README.md)
[ "$lines" -le 200 ] || fail "README.md: $lines lines, more than 200"
head -n 40 README.md | grep -q '`common/rasterizer2d.cpp`' ||
  fail "README.md: the exercise file is not named in the first 40 lines"
head -n 40 README.md | grep -q '`cmake --workflow --preset learn`' ||
  fail "README.md: the learn command is not in the first 40 lines"
[ -e common/rasterizer2d.cpp ] || fail "no common/rasterizer2d.cpp"

# The presets table against the presets.
documented=$(sed -n 's/^| `\([a-z0-9]*\)` |.*/\1/p' docs/building.md | sort)
presets=$(cmake --list-presets=configure 2>/dev/null |
  sed -n 's/^ *"\([^"]*\)".*/\1/p' | sort)
[ -n "$presets" ] || fail "cmake --list-presets listed no presets"
if [ "$documented" != "$presets" ]; then
  fail "docs/building.md lists the presets" $documented \
    "but CMakePresets.json has" $presets
fi

exit $failed
