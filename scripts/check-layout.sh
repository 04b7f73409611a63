#!/usr/bin/env bash
# The core stays headless: only ui/ folders and platform/wx/ may include wxWidgets headers.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(git ls-files '*.cpp' '*.h' '*.hpp' '*.cc' | grep -v -E '(^|/)ui/|^platform/wx/' \
      | xargs -r grep -l -E '^\s*#\s*include\s*[<"]wx/' || true)
if [ -n "$bad" ]; then
  echo "wxWidgets headers included outside the ui/ folders and platform/wx/:" >&2
  echo "$bad" >&2
  exit 1
fi
echo "layout check: ok"
