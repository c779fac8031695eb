"""The statement's formulas as HTML text, for a page that reads offline
with no script to typeset TeX. The statement's math is simple (letters,
numbers, + - = and a few symbols); anything else stops with MathError, so
that no raw TeX reaches a contestant."""
import re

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
