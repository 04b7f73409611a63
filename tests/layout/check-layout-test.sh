#!/usr/bin/env bash
# The layout check passes a tree whose includes keep to their floors and fails one that climbs.
set -euo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layout.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each case: a file, the path it includes, and whether the check must pass.
cases=(
  "search/engines/A.cpp|foundation/Globals.h|pass"
  "shell/results/B.cpp|results/ResultTable.h|pass"
  "shell/results/ui/C.cpp|shell/RoomfinchDlg.h|pass"
  "results/ui/C.cpp|results/ListModel.h|pass"
  "results/ui/C.cpp|shell/RoomfinchDlg.h|fail"
  "search/ui/C.cpp|shell/ui/MainFrame.h|fail"
  "foundation/ui/D.cpp|platform/wx/WxMessages.h|pass"
  "results/E.cpp|shell/RoomfinchDlg.h|fail"
  "platform/F.cpp|foundation/TextUtil.h|fail"
  "search/G.cpp|results/ListModel.h|fail"
  "batch/H.cpp|maintenance/Admin.h|fail"
  "foundation/ui/I.cpp|results/ListModel.h|fail"
  "shell/J.cpp|shell/ui/MainFrame.h|fail"
  "shell/K.cpp|wx/string.h|fail"
)
failures=0
for c in "${cases[@]}"; do
  IFS='|' read -r file inc want <<< "$c"
  rm -rf "$work/tree"; mkdir -p "$work/tree/$(dirname "$file")"
  if [ "${inc%%/*}" = wx ]; then
    printf '#include <%s>\n' "$inc" > "$work/tree/$file"
  else
    printf '#include "%s"\n' "$inc" > "$work/tree/$file"
  fi
  if "$check" "$work/tree" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$want" ]; then
    echo "layout check: $file including $inc gave $got, expected $want" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ] && echo "layout check cases: ok"
exit "$failures"
