#!/usr/bin/env python3
"""The page's Content-Security-Policy, and the page's copy of it.

The policy allows the site's own files and nothing else: its scripts and the inline ones of
index.html by their SHA-256, the WebAssembly module compiled by the flight's worker, that worker
and the service worker, fetches of the site's files, its style sheet, icon and manifest. The page
carries it in a <meta> (for any host), tools/serve_site.py sends it as a header (which also
covers the workers, as a <meta> reaches no worker). `site_policy.py INDEX_HTML` writes the
policy for that page into its <meta>, in place of the one there.
"""
import argparse
import base64
import hashlib
import html.parser
import re
import sys

# Every directive a <meta> may carry (frame-ancestors, report-uri and sandbox it may not).
POLICY = ("default-src 'none'; script-src 'self'{inline} 'wasm-unsafe-eval'; "
          "worker-src 'self'; connect-src 'self'; img-src 'self'; style-src 'self'; "
          "manifest-src 'self'; base-uri 'none'; form-action 'none'")

# The policy's <meta>, from its start to its end, wherever index.html has it.
META = re.compile(r'<meta http-equiv="Content-Security-Policy" content="[^"]*">')


class InlineScripts(html.parser.HTMLParser):
    """The text of each <script> without a src, as the browser hashes it."""

    def __init__(self):
        super().__init__(convert_charrefs=False)
        self.texts = []
        self.inside = False

    def handle_starttag(self, tag, attrs):
        if tag == "script" and "src" not in dict(attrs):
            self.inside = True
            self.texts.append("")

    def handle_endtag(self, tag):
        if tag == "script":
            self.inside = False

    def handle_data(self, data):
        if self.inside:
            self.texts[-1] += data


def policy_for(page):
    """The policy for the page whose HTML is `page`: its inline scripts allowed by their hash."""
    parser = InlineScripts()
    parser.feed(page)
    parser.close()
    hashes = (base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii")
              for text in parser.texts)
    return POLICY.format(inline="".join(f" 'sha256-{digest}'" for digest in hashes))


def main():
    parser = argparse.ArgumentParser(
        description="Writes the page's Content-Security-Policy into its <meta>.")
    parser.add_argument("page", metavar="INDEX_HTML", help="the built site's index.html")
    page_file = parser.parse_args().page
    with open(page_file, encoding="utf-8") as file:
        page = file.read()
    if len(META.findall(page)) != 1:
        print(f"site_policy.py: {page_file} has no single policy <meta>", file=sys.stderr)
        return 1
    meta = f'<meta http-equiv="Content-Security-Policy" content="{policy_for(page)}">'
    with open(page_file, "w", encoding="utf-8") as file:
        file.write(META.sub(lambda _: meta, page))
    return 0


if __name__ == "__main__":
    sys.exit(main())
