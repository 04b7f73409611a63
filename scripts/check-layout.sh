#!/usr/bin/env bash
# The layout of the sources: the core stays headless, and no include climbs a floor.
#
# Floors, lowest first (ARCHITECTURE.md says why):
#   platform  <  foundation  <  search  <  results  <  batch, maintenance  <  shell  <  ui  <  main
# A file includes only files of its own floor and lower ones. batch and maintenance are one floor
# but never include each other. wxWidgets headers appear only in the ui/ folders and platform/wx/.
# The ui folders: platform/wx includes only platform; foundation/ui only platform and foundation
# (and their ui parts); the libraries' ui folders (search/ui, results/ui, batch/ui,
# maintenance/ui) anything but the shell and its windows; the shell's (shell/ui,
# shell/<subsystem>/ui) anything below main.
#
# Usage: check-layout.sh [ROOT]   (ROOT defaults to the checkout this script lives in)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The sources: those git knows when this is a checkout, else every source file below the root.
list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1 && [ "$(git rev-parse --show-toplevel)" = "$PWD" ]; then
    git ls-files '*.cpp' '*.h' '*.hpp' '*.cc'
  else
    find . -path ./.git -prune -o -path './build*' -prune -o -type f \
         \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print | sed 's|^\./||'
  fi
}

status=0
sources=$(list_sources | grep -v -E '^(tests|bench|fuzz|tools)/' || true)

bad=$(echo "$sources" | grep -v -E '(^|/)ui/|^platform/wx/' \
      | xargs -r grep -l -E '^\s*#\s*include\s*[<"]wx/' || true)
if [ -n "$bad" ]; then
  echo "wxWidgets headers included outside the ui/ folders and platform/wx/:" >&2
  echo "$bad" >&2
  status=1
fi

# The floor of a source path; "" for a path outside the layout.
floor_of() {
  case "$1" in
    platform/wx/*) echo 10 ;;
    foundation/ui/*) echo 11 ;;
    search/ui/*|results/ui/*|batch/ui/*|maintenance/ui/*) echo 50 ;;
    */ui/*) echo 60 ;;
    shell/ui/main.cpp) echo 70 ;;
    platform/*) echo 0 ;;
    foundation/*) echo 1 ;;
    search/*) echo 2 ;;
    results/*) echo 3 ;;
    batch/*) echo 4 ;;
    maintenance/*) echo 4 ;;
    shell/*) echo 5 ;;
    *) echo "" ;;
  esac
}

# May a file of floor $1 (path $3) include a file of floor $2 (path $4)?
allowed() {
  local from=$1 to=$2 fpath=$3 tpath=$4
  case "$from" in
    10) [ "$to" = 0 ] || [ "$to" = 10 ]; return ;;
    11) [ "$to" = 0 ] || [ "$to" = 1 ] || [ "$to" = 10 ] || [ "$to" = 11 ]; return ;;
    50) [ "$to" != 5 ] && [ "$to" != 60 ] && [ "$to" != 70 ]; return ;;
    60) [ "$to" != 70 ]; return ;;
    70) return 0 ;;
  esac
  # A core file never includes a ui file.
  [ "$to" -ge 10 ] && return 1
  [ "$to" -gt "$from" ] && return 1
  if [ "$to" = 4 ] && [ "$from" = 4 ] && [ "${fpath%%/*}" != "${tpath%%/*}" ]; then
    return 1  # batch and maintenance stay apart
  fi
  return 0
}

climbs=""
while IFS= read -r file; do
  [ -n "$file" ] || continue
  from=$(floor_of "$file")
  [ -n "$from" ] || continue
  while IFS= read -r inc; do
    [ -n "$inc" ] || continue
    to=$(floor_of "$inc")
    [ -n "$to" ] || continue
    if ! allowed "$from" "$to" "$file" "$inc"; then
      climbs+="$file includes $inc"$'\n'
    fi
  done < <(sed -n -E 's/^\s*#\s*include\s*"([^"]+)".*/\1/p' "$file")
done <<< "$sources"

if [ -n "$climbs" ]; then
  echo "includes that climb a floor (see ARCHITECTURE.md):" >&2
  printf '%s' "$climbs" >&2
  status=1
fi

[ "$status" = 0 ] && echo "layout check: ok"
exit "$status"
