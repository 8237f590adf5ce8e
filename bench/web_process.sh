#!/usr/bin/env bash
# The web page's figures in headless chromium (bench/web_page.mjs), when the page is built.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
web=${WEB_BUILD:-$here/../build-web}
if [ ! -f "$web/filtresp.wasm" ]; then
    echo "web_process: no page in $web (make web): skipped"
    exit 0
fi
node "$here/web_page.mjs" "$web" "$build"
