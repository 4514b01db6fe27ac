#!/usr/bin/env bash
# The desktop program opens its sound, HTTP and crypto libraries when it first needs them:
# none of them (nor Qt Network) may be among the libraries the loader maps at start.
set -euo pipefail
program=$1
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "no libraries read from $program"; exit 1; }
bad=$(grep -E 'SDL|sndfile|openmpt|curl|sodium|Qt6Network' <<<"$needed" || true)
if [ -n "$bad" ]; then
    echo "loaded at start: $bad"
    exit 1
fi
echo "start libraries: $(tr '\n' ' ' <<<"$needed")"
