#!/usr/bin/env bash
# Checks that a program's options read alike in its --help, its man page and its page in docs/,
# the help being the table the others follow: each lists the same options under the same names and values,
# and the man page's text of an option (as a sentence: capital first, full stop after) and the
# page's row begin with the help's words; they may say more after them. With a screensaver
# settings file, every option that its command templates pass is one --help lists, with a value
# exactly where --help gives it one.
# Usage: tests/support/options_agree.sh PROGRAM MAN_PAGE DOC [SETTINGS]
#   PROGRAM   the program, run with --help
#   MAN_PAGE  its man page; the program's name is the page's file name without .1
#   DOC       the first "| option | meaning |" table under the heading that ends with that name
#   SETTINGS  a screensaver settings file (XML), whose arg, arg-set and arg-unset are checked
# In the man page's OPTIONS, an option's text uses inline fonts (\fB…\fR).
set -euo pipefail
# shellcheck source=tools/common/script_args.sh
source "$(dirname "$0")/../../tools/common/script_args.sh"
answer_help "$@"
[ $# -eq 3 ] || [ $# -eq 4 ] || usage_error "expected 3 or 4 arguments, got $#"
program=$1
man=$2
doc=$3
settings=${4:-}
tool=$(basename "$man" .1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each source as lines "LABEL<tab>TEXT", one an option.
"$program" --help | awk '
    function flush() { if (label != "") print label "\t" text; label = "" }
    /^  -/ {
        flush()
        line = substr($0, 3)
        match(line, /  +/)
        label = substr(line, 1, RSTART - 1)
        text = substr(line, RSTART + RLENGTH)
        next
    }
    label != "" && /^    +[^ ]/ { sub(/^ +/, ""); text = text " " $0; next }
    { flush() }
    END { flush() }' >"$work/help"

awk '
    function plain(s) {
        gsub(/\\f[BIRP]/, "", s)
        gsub(/\\-/, "-", s)
        gsub(/\\\(mu/, "×", s)
        gsub(/\\&/, "", s)
        return s
    }
    # .BI, .BR and the like alternate fonts and join their arguments; a quoted one keeps its spaces.
    function tag(line,    macro, parts, n, i, piece, out) {
        macro = line
        sub(/ .*/, "", macro)
        n = split(substr(line, length(macro) + 2), parts, "\"")
        out = ""
        for (i = 1; i <= n; i++) {
            piece = parts[i]
            if (i % 2 == 1 && length(macro) == 3) gsub(/ /, "", piece)
            out = out piece
        }
        return plain(out)
    }
    function flush() { if (label != "") print label "\t" text; label = ""; text = "" }
    /^\.SH/ { flush(); options = $0 ~ /^\.SH OPTIONS/; next }
    !options { next }
    /^\.TP/ { flush(); wantTag = 1; next }
    wantTag { label = tag($0); wantTag = 0; next }
    label != "" && /^\.(PP|RS|IP)/ { flush(); next }
    label != "" && /^\./ {
        print "the text of " label " has a line of its own font; use \\fB...\\fR" >"/dev/stderr"
        exit 1
    }
    label != "" { text = (text == "" ? "" : text " ") plain($0) }
    END { flush() }' "$man" >"$work/man"

awk -v tool="$tool" '
    function cell(s) {
        gsub(/`/, "", s)
        while (match(s, /\[[^]]*\]\([^)]*\)/)) {
            link = substr(s, RSTART + 1, RLENGTH - 2)
            sub(/\]\(.*/, "", link)
            s = substr(s, 1, RSTART - 1) link substr(s, RSTART + RLENGTH)
        }
        gsub(/\001/, "|", s)
        sub(/^ +/, "", s)
        sub(/ +$/, "", s)
        return s
    }
    /^#+ / { section = substr($0, length($0) - length(tool) + 1) == tool; next }
    section && !done && /^\| option \| meaning \|/ { table = 1; next }
    table && /^\|---/ { next }
    table && /^\|/ {
        row = $0
        gsub(/\\\|/, "\001", row)
        n = split(row, cells, "|")
        print cell(cells[2]) "\t" cell(cells[3])
        next
    }
    table { table = 0; done = 1 }' "$doc" >"$work/doc"

awk -F '\t' '
    FILENAME ~ /help$/ { help[$1] = $2; order[++count] = $1; next }
    FILENAME ~ /man$/ { man[$1] = $2; next }
    { doc[$1] = $2 }
    # Whether `text` begins with `words` followed by a full stop (a sentence) or any non-word
    # character.
    function begins(text, words, sentence,    after) {
        if (substr(text, 1, length(words)) != words) return 0
        after = substr(text, length(words) + 1, 1)
        return sentence ? after == "." : after !~ /[A-Za-z0-9]/
    }
    function fail(message) { print "options disagree: " message; failed = 1 }
    END {
        if (count == 0) fail("--help lists no options")
        for (i = 1; i <= count; i++) {
            label = order[i]
            words = help[label]
            sentence = toupper(substr(words, 1, 1)) substr(words, 2)
            if (!(label in man)) fail(label " is not in the man page")
            else if (!begins(man[label], sentence, 1))
                fail(label ": the man page says \"" man[label] "\", not \"" sentence ".\"")
            if (!(label in doc)) fail(label " is not in the docs table")
            else if (!begins(doc[label], words, 0))
                fail(label ": the docs say \"" doc[label] "\", not \"" words "\"")
        }
        for (label in man) if (!(label in help)) fail(label " is in the man page, not in --help")
        for (label in doc) if (!(label in help)) fail(label " is in the docs, not in --help")
        exit failed
    }' "$work/help" "$work/man" "$work/doc"
sources="the man page and the docs"

if [ -n "$settings" ]; then
    # Each template, such as "-detail %": an option is a word with a leading '-', and takes a value
    # when a word without one follows it.
    grep -oE '\barg(-set|-unset)?="[^"]*"' "$settings" | sed -E 's/^[^"]*"//; s/"$//' \
        >"$work/templates" || true
    awk -F '\t' -v settings="${settings##*/}" '
        function fail(message) { print "options disagree: " message; failed = 1 }
        FILENAME ~ /help$/ { split($1, words, " "); takesValue[words[1]] = $1 ~ / /; next }
        {
            templates++
            n = split($0, words, " ")
            for (i = 1; i <= n; i++) {
                if (words[i] !~ /^-/) continue
                value = i < n && words[i + 1] !~ /^-/
                if (!(words[i] in takesValue)) fail(settings " passes " words[i] ", not in --help")
                else if (takesValue[words[i]] != value)
                    fail(settings " passes " words[i] (value ? " with" : " without") " a value")
            }
        }
        END {
            if (templates == 0) fail(settings " has no command templates")
            exit failed
        }' "$work/help" "$work/templates"
    sources="the man page, the docs and ${settings##*/}"
fi
echo "$tool: --help, $sources agree on $(wc -l <"$work/help") options"
