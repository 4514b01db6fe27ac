#!/usr/bin/env bash
# Fails when an include breaks the layer arrows: layers below the windows never include a
# Qt Widgets header, and every layer includes only from itself and the layers under it.
set -u
usage="usage: check_layers.sh SRC_DIR QT_WIDGETS_INCLUDE_DIR [SERVER_DIR]"
src=${1:?$usage}
widgets_dir=${2:?$usage}
server_dir=${3:-}  # the reference service stands on protocol and platform only

# layer: the layers it may include from (itself included)
declare -A allowed=(
  [platform]="platform"
  [protocol]="protocol platform"
  [storage]="storage platform"
  [sound]="sound storage platform"
  [engine]="engine protocol storage platform"
  [ui]="ui engine sound protocol storage platform"
  [app]="app ui engine sound protocol storage platform"
  [cli]="cli engine sound protocol storage platform"
)
all_layers="platform protocol storage sound engine ui app cli"

widget_headers=$(ls "$widgets_dir" 2>/dev/null | grep -E '^Q[A-Za-z]+$|^q[a-z]+\.h$' | sort -u)
[ -n "$widget_headers" ] || { echo "no Qt Widgets headers found in $widgets_dir"; exit 2; }
widget_re="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"](QtWidgets/[^>\"]*|QtWidgets|$(echo "$widget_headers" | paste -sd'|'))[>\"]"

fail=0
for layer in platform protocol storage sound engine; do
  [ -d "$src/$layer" ] || continue
  hits=$(grep -rnE "$widget_re" "$src/$layer" --include='*.h' --include='*.cpp' || true)
  if [ -n "$hits" ]; then
    echo "layer $layer includes Qt Widgets:"; echo "$hits"; fail=1
  fi
done

for layer in "${!allowed[@]}"; do
  [ -d "$src/$layer" ] || continue
  for other in $all_layers; do
    case " ${allowed[$layer]} " in *" $other "*) continue ;; esac
    hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$other/" "$src/$layer" \
             --include='*.h' --include='*.cpp' || true)
    if [ -n "$hits" ]; then
      echo "layer $layer includes from $other, which it must not:"; echo "$hits"; fail=1
    fi
  done
done

# Inside src/ui: the files directly in it, widgets and look at the bottom; the views and
# dialogs above them, none including another; the frame (main) on top. A new sub-folder
# needs its place here first.
declare -A ui_allowed=(
  [.]="widgets look"
  [widgets]="widgets look"
  [look]="widgets look"
  [lobby]="lobby widgets look"
  [chat]="chat widgets look"
  [room]="room widgets look"
  [logon]="logon widgets look"
  [dialogs]="dialogs widgets look"
  [main]="main lobby chat room logon dialogs widgets look"
)
if [ -d "$src/ui" ]; then
  for dir in "$src/ui" "$src"/ui/*/; do
    dir=${dir%/}
    part=${dir#"$src/ui"}; part=${part#/}; part=${part:-.}
    name=ui/$part; [ "$part" = . ] && name=ui
    if [ -z "${ui_allowed[$part]+set}" ]; then
      echo "$name has no place in the ui layers"; fail=1; continue
    fi
    depth=(); [ "$part" = . ] && depth=(-maxdepth 1)
    files=$(find "$dir" "${depth[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
    [ -n "$files" ] || continue
    for other in $(printf '%s\n' widgets look lobby chat room logon dialogs main \
                     $(ls -d "$src"/ui/*/ 2>/dev/null | xargs -n1 basename) | sort -u); do
      case " ${ui_allowed[$part]} " in *" $other "*) continue ;; esac
      hits=$(echo "$files" | xargs grep -nHE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"ui/$other/" || true)
      if [ -n "$hits" ]; then
        echo "$name includes from ui/$other, which it must not:"; echo "$hits"; fail=1
      fi
    done
  done
fi

# Windows read engine accessors and typed events and never see a command or a wire
# record: no window includes the command packet, the command codes, the records, the top
# bit, or the engine's transport. The protocol's fixed words (uVocabulary.h: game states,
# rank and room kind names) stay open to them.
command_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"(protocol/(uKepCommand|uKepCodes|uKepRecords|uKepChatRecords|uKepTopBit)|engine/(uKepTransport|uKepTcpThread|uKepIncomingQueue))\.h"'
for layer in ui app; do
  [ -d "$src/$layer" ] || continue
  hits=$(grep -rnE "$command_re" "$src/$layer" --include='*.h' --include='*.cpp' || true)
  if [ -n "$hits" ]; then
    echo "layer $layer includes the command or record headers:"; echo "$hits"; fail=1
  fi
done

if [ -n "$server_dir" ] && [ -d "$server_dir" ]; then
  for other in storage sound engine ui app cli; do
    hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$other/" "$server_dir" \
             --include='*.h' --include='*.cpp' || true)
    if [ -n "$hits" ]; then
      echo "the server includes from $other, which it must not:"; echo "$hits"; fail=1
    fi
  done
fi

[ $fail -eq 0 ] && echo "layer arrows hold"
exit $fail
