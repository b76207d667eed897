#!/usr/bin/env bash
# Fails when a file includes a header of a higher floor. Floors point one way:
# store -> ledger -> widgets -> feature folders -> app; the command line sees the ledger and the store only.
set -euo pipefail
cd "$(dirname "$0")/.."

allowed() {
    case $1 in
    store) echo "store" ;;
    ledger) echo "store ledger" ;;
    widgets) echo "store ledger widgets" ;;
    accounts | transactions | budget | update | history)
        echo "store ledger widgets accounts transactions budget update history" ;;
    cli) echo "store ledger cli" ;;
    app) echo "store ledger widgets accounts transactions budget update history app" ;;
    *) echo "" ;;
    esac
}

failed=0
for dir in src/*/; do
    floor=$(basename "$dir")
    permitted=" $(allowed "$floor") "
    while IFS=: read -r file line include; do
        target=$(sed -E 's/#include "([^/"]+)\/.*/\1/' <<<"$include")
        if [[ $permitted != *" $target "* ]]; then
            echo "$file:$line: $floor includes $target/, a higher floor"
            failed=1
        fi
    done < <(grep -nE '^#include "[^/"]+/' -r "$dir" || true)
done
if [ $failed -eq 0 ]; then
    echo "Lagerkontroll: inga inkluderingar uppåt"
fi
exit $failed
