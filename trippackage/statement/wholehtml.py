"""wholehtml.py DIR NAME: the statement's HTML that problemtools' problem2html
wrote in DIR (index.html and its problem.css), made one page that reads the
same offline, on standard output: the style sheet inside it, NAME as its
title, and the math as HTML text instead of TeX for a script from the web
to typeset. The statement's math is simple (letters, numbers, + - = and a
few symbols); anything else in it stops the conversion with a message, so
that no raw TeX reaches a contestant. It reads as the page that page.py
makes where problemtools is not at hand: a limit of 1 second in the
singular, run-in headings in the size of the text, sample boxes that start
with the file's first line."""
import html
import os
import re
import sys

from mathtext import MathError, math_text

# The headings of run-in paragraphs (\paragraph), which plasTeX's pages
# set as the smaller headings, in the size of the text they run into.
RUN_IN = 'h4, h5, h6 { font-size: 1em; }'


def whole_page(page, css, name):
    link = '<link rel="stylesheet" href="problem.css" />'
    if link not in page:
        raise MathError('the page does not link problem.css')
    page = page.replace(link, '<style type="text/css">\n' + css + '\n' + RUN_IN + '\n</style>')
    # The typesetting script from the web and its configuration.
    page = re.sub(r'<script type="text/x-mathjax-config">.*?</script>\s*', '', page, flags=re.S)
    page = re.sub(r'<script[^>]*src="https?://[^"]*"[^>]*>\s*</script>\s*', '', page)
    page = re.sub(r'<title>[^<]*</title>', '<title>' + html.escape(name) + '</title>', page, count=1)
    page = re.sub(r'<span class="tex2jax_process">\$([^$<]*)\$</span>',
                  lambda m: '<span class="math">' + math_text(html.unescape(m.group(1))) + '</span>', page)
    page = re.sub(r'\b1 seconds\b', '1 second', page)
    page = re.sub(r'(<pre[^>]*>)\s*\n', r'\1', page)
    for left in ('<script', 'src="http', "src='http", 'href="http', '$', '\\(', '\\['):
        if left in page:
            raise MathError(f'the page still holds {left!r}')
    return page


def main():
    folder, name = sys.argv[1:3]
    with open(os.path.join(folder, 'index.html'), encoding='utf-8') as f:
        page = f.read()
    with open(os.path.join(folder, 'problem.css'), encoding='utf-8') as f:
        css = f.read()
    try:
        sys.stdout.write(whole_page(page, css, name))
    except MathError as e:
        sys.exit(f'wholehtml.py: {e}')


main()
