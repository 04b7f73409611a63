#!/usr/bin/env bash
# The core stays headless: only ui/ folders and platform/wx/ may include wxWidgets headers.
set -euo pipefail
cd "$(dirname "$0")/.."
# The sources: those git knows when this is a checkout, else every source file below the root.
list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files '*.cpp' '*.h' '*.hpp' '*.cc'
  else
    find . -path ./.git -prune -o -path './build*' -prune -o -type f \
         \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print | sed 's|^\./||'
  fi
}
bad=$(list_sources | grep -v -E '(^|/)ui/|^platform/wx/' \
      | xargs -r grep -l -E '^\s*#\s*include\s*[<"]wx/' || true)
if [ -n "$bad" ]; then
  echo "wxWidgets headers included outside the ui/ folders and platform/wx/:" >&2
  echo "$bad" >&2
  exit 1
fi
echo "layout check: ok"
