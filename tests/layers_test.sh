#!/usr/bin/env bash
# The layer check: every source folder may include headers of its own and of
# the folders its row names, nothing else. The table below is the one place
# the layers are written down (CONTRIBUTING.md draws them); a new folder gets
# a row here. Run by ctest as "layers"; prints each include that breaks the
# table and exits 1 when there is one.
#
# Usage: tests/layers_test.sh [SOURCE_ROOT]
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# folder      the folders it may include, lowest layers first
layers='
support
text
platform    text
payload
decode      payload
names       text
unpack      platform payload decode
checks      platform payload unpack names text
res
app         platform payload decode unpack names checks text res
stub        app
encode      decode
slideshow
saver       slideshow
samples
pe          support payload
hostos      support
package     support hostos pe payload decode encode names text
cli         support hostos pe payload package names text slideshow
studio      support pe payload decode package names text slideshow
bench       support payload decode encode
'

# Folders that hold no layer's code.
not_layers=' build cmake node_modules scripts tests '

declare -A allowed
while read -r folder deps; do
    [ -n "$folder" ] && allowed[$folder]=" $deps "
done <<<"$layers"

failures=0
for dir in "$root"/*/; do
    folder=$(basename "$dir")
    case "$not_layers" in *" $folder "*) continue ;; esac
    sources=$(find "$dir" -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.rc' \) | sort)
    [ -n "$sources" ] || continue
    if [ -z "${allowed[$folder]+set}" ]; then
        echo "layers: $folder/ holds code but has no row in the layer table of $0"
        failures=$((failures + 1))
        continue
    fi
    while IFS=: read -r file _ header; do
        target=${header%%/*}
        [ "$target" = "$folder" ] && continue
        [ -n "${allowed[$target]+set}" ] || continue  # not a layer's header
        case "${allowed[$folder]}" in *" $target "*) continue ;; esac
        deps=$(echo ${allowed[$folder]})
        echo "layers: ${file#"$root"/} includes $header: $folder/ may include ${deps:-none of the other folders}"
        failures=$((failures + 1))
    done < <(grep -HnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z0-9_]+/[^"]+"' $sources |
             sed -E 's/^([^:]+):([0-9]+):.*"([^"]+)"$/\1:\2:\3/')
done

if [ "$failures" -ne 0 ]; then
    echo "layers: $failures include(s) break the layer table"
    exit 1
fi
echo "layers: every folder includes only its own layer and the ones below it"
