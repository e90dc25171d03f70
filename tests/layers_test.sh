#!/usr/bin/env bash
# The layer check. The tree holds program groups (core/, stub/, tool/,
# saver/, studio/) and bench/; inside a group every folder is one layer.
# A group may include headers of its own and of the groups its row in
# `groups` names; a layer those of its own folder and of the layers its row
# in `layers` names, nothing else. The two tables below are the one place
# the dependencies are written down (CONTRIBUTING.md draws them); a new
# folder gets a row here. Run by ctest as "layers"; prints each include that
# breaks a table and exits 1 when there is one.
#
# Usage: tests/layers_test.sh [SOURCE_ROOT]
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# group       the groups it may include
groups='
core
stub        core
tool        core
saver       core
studio      core tool
bench       core tool
'

# layer            the layers it may include, lowest first
layers='
core/text
core/payload
core/decode        core/payload
core/names         core/text
core/slideshow
stub/platform      core/text
stub/unpack        stub/platform core/payload core/decode
stub/checks        stub/platform stub/unpack core/payload core/names core/text
stub/res
stub/app           stub/platform stub/unpack stub/checks stub/res core/payload core/decode core/names core/text
stub/runtime       stub/app
tool/support
tool/encode        core/decode
tool/pe            tool/support core/payload
tool/hostos        tool/support
tool/package       tool/support tool/hostos tool/pe tool/encode core/payload core/decode core/names core/text core/slideshow
tool/picture       tool/support core/payload core/slideshow
tool/cli           tool/support tool/hostos tool/pe tool/package tool/picture core/payload core/names core/text core/slideshow
saver/win32        core/slideshow core/names
saver/sample       core/names
studio/bindings    tool/support tool/pe tool/package tool/picture core/payload core/decode core/names core/text core/slideshow
bench              tool/support tool/encode tool/picture core/payload core/decode core/slideshow
'

declare -A group_allowed layer_allowed
while read -r group deps; do
    [ -n "$group" ] && group_allowed[$group]=" $deps "
done <<<"$groups"
while read -r layer deps; do
    [ -n "$layer" ] && layer_allowed[$layer]=" $deps "
done <<<"$layers"

# The layer a header path names: group/folder inside a group, else the
# top folder (bench); empty for a path that is no layer's.
layer_of() {
    local first=${1%%/*} rest=${1#*/}
    if [ -n "${group_allowed[$first]+set}" ] && [ "$first" != bench ]; then
        local candidate="$first/${rest%%/*}"
        [ -n "${layer_allowed[$candidate]+set}" ] && echo "$candidate"
    elif [ -n "${layer_allowed[$first]+set}" ]; then
        echo "$first"
    fi
}

failures=0
fail() {
    echo "layers: $*"
    failures=$((failures + 1))
}

# Every folder holding code is a layer with a row.
folders=()
for group in core stub tool saver studio; do
    for dir in "$root/$group"/*/; do
        [ -d "$dir" ] && folders+=("$group/$(basename "$dir")")
    done
done
folders+=(bench)
for top in "$root"/*/; do
    name=$(basename "$top")
    case " core stub tool saver studio bench build cmake docs node_modules scripts tests " in
        *" $name "*) ;;
        *) fail "$name/ is neither a program group nor a known folder: add it to $0" ;;
    esac
done

for folder in "${folders[@]}"; do
    sources=$(find "$root/$folder" -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.rc' \) | sort)
    [ -n "$sources" ] || continue
    if [ -z "${layer_allowed[$folder]+set}" ]; then
        fail "$folder/ holds code but has no row in the layer table of $0"
        continue
    fi
    group=${folder%%/*}
    while IFS=: read -r file _ header; do
        target=$(layer_of "$header")
        [ -n "$target" ] || continue  # not a layer's header
        [ "$target" = "$folder" ] && continue
        target_group=${target%%/*}
        if [ "$target_group" != "$group" ]; then
            case "${group_allowed[$group]}" in
                *" $target_group "*) ;;
                *) deps=$(echo ${group_allowed[$group]})
                   fail "${file#"$root"/} includes $header: $group/ may include ${deps:-no other group}"
                   continue ;;
            esac
        fi
        case "${layer_allowed[$folder]}" in *" $target "*) continue ;; esac
        deps=$(echo ${layer_allowed[$folder]})
        fail "${file#"$root"/} includes $header: $folder/ may include ${deps:-none of the other layers}"
    done < <(grep -HnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z0-9_]+/[^"]+"' $sources |
             sed -E 's/^([^:]+):([0-9]+):.*"([^"]+)"$/\1:\2:\3/')
done

if [ "$failures" -ne 0 ]; then
    echo "layers: $failures break(s) of the layer tables"
    exit 1
fi
echo "layers: every layer includes only its own headers and those of the layers below it"
