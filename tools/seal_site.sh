#!/usr/bin/env bash
# Writes the page's Content-Security-Policy into SITE/index.html for its inline scripts
# (tools/site_policy.py), then SITE/sw.js, the page's service worker (web/sw.js), for the files
# now in SITE: each file's SHA-256, which the worker checks them against, and the build's name
# made from them.
# pic.raw is listed by neither, as a site may replace it. Prints the build's name.
# Usage: tools/seal_site.sh SITE
#   SITE  the built site's folder (tools/web.sh builds one)
set -euo pipefail
# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/common/script_args.sh"
answer_help "$@"
[ $# -eq 1 ] || usage_error "expected one SITE folder, got $# arguments"
case $1 in
    -*) usage_error "unknown argument '$1'" ;;
esac
site=$1
[ -d "$site" ] || usage_error "'$site' is not a folder"
template="$(dirname "$0")/../web/sw.js"
python3 "$(dirname "$0")/site_policy.py" "$site/index.html"

# "SUM  NAME" for every file but the worker itself and the detail image, in name order.
sums=$(cd "$site" && find . -maxdepth 1 -type f ! -name sw.js ! -name pic.raw -printf '%f\n' |
    LC_ALL=C sort | xargs -d '\n' sha256sum)
build=$(sha256sum <<<"$sums" | cut -c1-12)
list=""
while read -r sum name; do
    [ "$name" != index.html ] || list+="['./', '$sum'], "
    list+="['$name', '$sum'], "
done <<<"$sums"
sed -e "s|@BUILD@|$build|" -e "s|@FILES@|${list%, }|" "$template" >"$site/sw.js"
echo "$build"
