"""wholehtml.py DIR NAME: the statement's HTML that problemtools' problem2html
wrote in DIR (index.html and its problem.css), made one page that reads the
same offline, on standard output: the style sheet inside it, NAME as its
title, and the math as HTML text instead of TeX for a script from the web
to typeset. The statement's math is simple (letters, numbers, + - = and a
few symbols); anything else in it stops the conversion with a message, so
that no raw TeX reaches a contestant."""
import html
import os
import re
import sys

# TeX commands of the statement's math, as text.
SYMBOLS = {'\\le': '\u2264', '\\ge': '\u2265', '\\cdot': '\u00b7', '\\bmod': 'mod', '\\ne': '\u2260'}
BINARY = set('+=-') | set(SYMBOLS)
THIN_SPACE = '\u2009'


class MathError(Exception):
    pass


def math_text(tex):
    """The HTML of one formula: letters in italics, binary operators with
    spaces around them, a minus sign for -."""
    tokens = re.findall(r'\\[A-Za-z]+|\\.|[A-Za-z]|[0-9]+|\S', tex)
    out = []
    for i, t in enumerate(tokens):
        if t == '\\,':
            out.append(THIN_SPACE)
        elif t in BINARY:
            sign = '\u2212' if t == '-' else SYMBOLS.get(t, t)
            # A minus with nothing before it is a sign, not an operator.
            out.append(sign if t == '-' and i == 0 else ' ' + sign + ' ')
        elif re.fullmatch(r'[A-Za-z]', t):
            out.append('<i>' + t + '</i>')
        elif re.fullmatch(r'[0-9]+', t):
            out.append(t)
        else:
            raise MathError(f'the formula ${tex}$ holds {t}, which this page cannot show')
    return ''.join(out)


def whole_page(page, css, name):
    link = '<link rel="stylesheet" href="problem.css" />'
    if link not in page:
        raise MathError('the page does not link problem.css')
    page = page.replace(link, '<style type="text/css">\n' + css + '\n</style>')
    # The typesetting script from the web and its configuration.
    page = re.sub(r'<script type="text/x-mathjax-config">.*?</script>\s*', '', page, flags=re.S)
    page = re.sub(r'<script[^>]*src="https?://[^"]*"[^>]*>\s*</script>\s*', '', page)
    page = re.sub(r'<title>[^<]*</title>', '<title>' + html.escape(name) + '</title>', page, count=1)
    page = re.sub(r'<span class="tex2jax_process">\$([^$<]*)\$</span>',
                  lambda m: '<span class="math">' + math_text(html.unescape(m.group(1))) + '</span>', page)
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
