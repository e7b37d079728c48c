#!/usr/bin/env bash
# Checks that includes point one way (docs/ARCHITECTURE.md, "Layers"): between the platform folders, from the
# gameplay up to the platform, and that only the platform includes the engine libraries' headers.
set -euo pipefail
cd "$(dirname "$0")/.."

# Platform folder: the platform folders it may include besides itself.
declare -A allowed=(
  [math]=""
  [core]="math"
  [physics]="core math"
  [navigation]="core math physics"
  [animation]="core math"
  [audio]="core math"
  [effects]="core math"
  [display]="core math"
  [input]="core math display"
  [ui]="core math display input"
  [services]="core math display input"
  [render]="core math physics navigation animation audio effects display input ui"
)

faults=0
fault() {
  echo "layers: $1" >&2
  faults=$((faults + 1))
}

for dir in platform/*/; do
  folder=$(basename "$dir")
  if [ -z "${allowed[$folder]+set}" ]; then
    fault "platform/$folder is not placed in the layering (add it here and to docs/ARCHITECTURE.md)"
    continue
  fi
  while IFS=: read -r file line used; do
    [ "$used" = "$folder" ] && continue
    case " ${allowed[$folder]} " in *" $used "*) ;; *) fault "$file:$line: platform/$folder includes platform/$used" ;; esac
  done < <(grep -rnoE '#include "platform/[a-z]+/' "$dir" | sed -E 's#^([^:]+):([0-9]+):.*platform/([a-z]+)/$#\1:\2:\3#')
done

gameplay='input|camera|weapons|inventory|ai|character|props|ui|level'
while IFS= read -r hit; do fault "$hit: the platform includes code above it"; done \
  < <(grep -rnE "#include \"(common|$gameplay|app)/" platform || true)
while IFS= read -r hit; do fault "$hit: common includes gameplay code"; done \
  < <(grep -rnE "#include \"($gameplay|app)/" common || true)
engine='SDL|bt[A-Z]|Bullet|LinearMath|embree|Recast|Detour|DetourCrowd|DetourTileCache|GL/|EGL/|png\.h|sndfile|imgui|ft2build'
while IFS= read -r hit; do fault "$hit: only platform/ includes engine library headers"; done \
  < <(grep -rnE "#include <($engine)" common input camera weapons inventory ai character props ui level app || true)

if [ $faults -gt 0 ]; then
  echo "layers: $faults include(s) against the layering" >&2
  exit 1
fi
echo "layers: includes point one way"
