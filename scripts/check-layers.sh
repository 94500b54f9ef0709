#!/usr/bin/env bash
# Fails when an include points up the layers (docs/architecture.md): a folder
# may include only itself and the folders it builds on. Inside src/app, only
# the window's own files and main() include the window. Nothing in src/ runs
# an event loop inside another.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
    [src/protocol]="protocol"
    [src/panel]="panel protocol"
    [src/link]="link panel protocol"
    [src/presets]="presets panel protocol"
    [src/sheet]="sheet presets protocol"
    [src/remote]="remote protocol"
    [src/settings]="settings link remote panel protocol"
    [src/control]="control settings presets remote link panel protocol"
    [src/app]="app control settings sheet presets remote link panel protocol"
    [ctl]="ctl sheet presets protocol"
    [ctl/core]="ctl protocol"
    [sim]="sim protocol"
)

status=0
for folder in "${!allowed[@]}"; do
    [[ -d $folder ]] || continue
    while IFS=: read -r file line text; do
        target=${text#*\"}
        target=${target%%/*}
        if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
            echo "$file:$line: $folder may not include $target/: $text"
            status=1
        fi
    done < <(grep -rnE '^#include "[a-z_]+/' "$folder" --include='*.h' --include='*.cpp' || true)
done

# The protocol stays plain C++, so that it can be fuzzed and reused alone.
if grep -rnE '^#include <Q' src/protocol; then
    echo "src/protocol includes a Qt header"
    status=1
fi
# So does veskar24ctl's own part, which runs without loading Qt.
if grep -rnE '^#include (<Q|"ctl/[a-z_]+\.h")' ctl/core ctl/ctl_main.cpp; then
    echo "veskar24ctl's plain part includes Qt or the presets' part"
    status=1
fi

# Nothing waits inside anything else: a procedure awaits its device, a box
# or dialog opens with open() and answers by signal. The program's one event
# loop is main()'s.
if grep -rnE '(\.|->)exec\(\)|processEvents|QEventLoop|QMessageBox::(information|warning|critical|question|about)\(|QFileDialog::get|QInputDialog::get' \
    src --include='*.h' --include='*.cpp' | grep -v 'src/app/main.cpp:.*QApplication::exec'; then
    echo "src runs an event loop inside another (above)"
    status=1
fi

# What the window creates hears from it through signals and calls, never by
# including it back.
while IFS= read -r file; do
    case $(basename "$file") in
    main_window*.cpp | main_window*.h | main.cpp) ;;
    *)
        echo "$file includes the window"
        status=1
        ;;
    esac
done < <(grep -rlE '^#include "app/main_window\.h"' src/app || true)

exit $status
