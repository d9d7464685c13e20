#!/usr/bin/env bash
# Installs playwright-core, the library that drives the browser in the page's
# tests, from the npm registry into build-web/browser-tools (only once). It
# drives Debian's chromium: no browser is downloaded. Prints the folder of
# its node_modules.
set -euo pipefail
cd "$(dirname "$0")/.."
version=1.56.1
dir=build-web/browser-tools
if [[ ! -f $dir/node_modules/playwright-core/package.json ]] ||
  ! grep -q "\"version\": \"$version\"" "$dir/node_modules/playwright-core/package.json"; then
  mkdir -p "$dir"
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --prefix "$dir" --no-audit --no-fund --no-save \
    --loglevel=error "playwright-core@$version" >&2
fi
echo "$(cd "$dir" && pwd)/node_modules"
