#!/usr/bin/env bash
# Lighthouse's mobile performance audit of the browser build, as a phone player holds the phone
# (landscape 844 x 390 at scale 3, Lighthouse's simulated mobile throttling), in the machine's
# Chromium: tests/web/lighthouse.mjs, with Lighthouse from npm (a dev dependency of the browser
# tests, which the tests themselves do not install).
# Usage: scripts/lighthouse.sh [RUNS]   after scripts/web.sh; writes docs/lighthouse/report.html
#        (the run of the median score) and docs/lighthouse/summary.json (every run). 3 runs unless
#        given; each takes about half a minute.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site="$root/build-web/site"
if [ ! -f "$site/index.html" ]; then
  echo "lighthouse: no site in $site: build it first (scripts/web.sh)" >&2
  exit 2
fi
(cd "$root/tests/web" && npm ci --include=dev --no-audit --no-fund --loglevel=error)
node "$root/tests/web/lighthouse.mjs" "$site" "$root/docs/lighthouse" "${1:-3}"
