"""page.py PACKAGE: the statement of the problem package PACKAGE as one
HTML page on standard output, read offline as it stands: its text from
problem_statement/problem.en.tex as plasTeX (Debian's python3-plastex)
reads it, its name and limits from problem.yaml and .timelimit, its
samples from data/sample/, the style inside the page, no script, the math
as HTML text. The page shows what problem.pdf shows: the name, the time
limit ("1 second", "2 seconds") and the memory limit, the text with its
sections and run-in paragraphs, and each sample's input and answer side by
side, each file as it stands. A command the page has no form for stops it
with a message naming the command, so that no raw TeX reaches a
contestant."""
import glob
import html
import os
import re
import sys

from plasTeX import Command
from plasTeX.Logging import disableLogging
from plasTeX.TeX import TeX

from mathtext import MathError, math_text

STYLE = '''
body { margin: 0; background: #fff; color: #111; }
main { max-width: 46em; margin: 0 auto; padding: 1.5em 1.5em 3em;
  font-family: "Liberation Serif", "Times New Roman", "Nimbus Roman", "DejaVu Serif", serif;
  font-size: 1.1em; line-height: 1.45; }
h1 { font-size: 2em; text-align: center; margin: 0.4em 0 0.1em; }
.limits { text-align: center; margin: 0 0 1.5em; }
.limits span + span { margin-left: 2em; }
h2 { font-size: 1.3em; margin: 1.4em 0 0.4em; }
.runin { font-weight: bold; }
.math { white-space: nowrap; }
.math i { font-family: inherit; }
table.sample { border-collapse: collapse; margin: 1.2em 0; }
table.sample th { text-align: left; padding: 0.2em 0.6em 0.2em 0; font-weight: bold; }
table.sample td { border: 1px solid #555; vertical-align: top; padding: 0.4em 0.8em; min-width: 12em; }
table.sample pre { margin: 0; font-family: "Liberation Mono", "DejaVu Sans Mono", monospace; font-size: 0.95em; }
'''


class PageError(Exception):
    pass


class problemname(Command):
    """\\problemname{NAME}: the heading, which the page writes itself."""
    args = 'title'


# Commands that define or set up and show nothing.
QUIET = {'newcommand', 'renewcommand', 'newif', 'plastextrue', 'plastexfalse', 'makeatletter',
         'makeatother', 'problemname', 'documentclass', 'usepackage', 'gdef', 'def', 'let'}
INLINE = {'emph': 'em', 'em': 'em', 'textit': 'i', 'textbf': 'b', 'texttt': 'code'}


def words_of_seconds(limit):
    return f'{limit} second' if limit == '1' else f'{limit} seconds'


def inline(node):
    """The HTML of NODE's children, which are text and inline commands."""
    out = []
    for child in node.childNodes:
        name = child.nodeName
        if name == '#text':
            out.append(html.escape(str(child), quote=False))
        elif name == 'math':
            source = child.source.strip()
            if not (source.startswith('$') and source.endswith('$')):
                raise PageError(f'a formula the page cannot show: {source}')
            out.append('<span class="math">' + math_text(source.strip('$')) + '</span>')
        elif name in INLINE:
            tag = INLINE[name]
            out.append(f'<{tag}>' + inline(child) + f'</{tag}>')
        elif name in ('bgroup', 'group'):
            out.append(inline(child))
        elif name == 'active::~':
            out.append('\u00a0')
        elif name in QUIET:
            pass
        else:
            raise PageError(f'\\{name} in a paragraph, which the page has no form for')
    return ''.join(out)


def title_of(node):
    return inline(node.attributes['title'])


def blocks(node, runin=None):
    """The HTML of NODE's paragraphs and sections; RUNIN, the heading of a
    run-in paragraph, starts the first of them."""
    out = []
    for child in node.childNodes:
        name = child.nodeName
        if name == 'par':
            text = inline(child).strip()
            if not text:
                continue
            if runin is not None:
                text = f'<span class="runin">{runin}</span> {text}'
                runin = None
            out.append(f'<p>{text}</p>')
        elif name in ('section', 'subsection'):
            level = 2 if name == 'section' else 3
            out.append(f'<h{level}>{title_of(child)}</h{level}>')
            out.append(blocks(child))
        elif name in ('paragraph', 'subparagraph'):
            out.append(blocks(child, runin=title_of(child)))
        elif name == '#text' and not str(child).strip():
            pass
        elif name in QUIET:
            pass
        else:
            raise PageError(f'\\{name} between paragraphs, which the page has no form for')
    if runin is not None:
        out.append(f'<p><span class="runin">{runin}</span></p>')
    return '\n'.join(out)


def read(path):
    with open(path, encoding='utf-8') as f:
        return f.read()


def field(yaml, pattern):
    m = re.search(pattern, yaml, re.M)
    return m.group(1).strip() if m else ''


def samples(package):
    out = []
    ins = sorted(glob.glob(os.path.join(package, 'data', 'sample', '*.in')))
    for number, sample in enumerate(ins, 1):
        files = [read(sample), read(sample[:-3] + '.ans')]
        # The first newline after <pre> is dropped by the parser; the
        # file's own first line follows the tag at once.
        boxes = ''.join(f'<td><pre>{html.escape(text, quote=False)}</pre></td>' for text in files)
        out.append('<table class="sample">\n'
                   f'<tr><th>Sample Input {number}</th><th>Sample Output {number}</th></tr>\n'
                   f'<tr>{boxes}</tr>\n</table>')
    return '\n'.join(out)


def page(package):
    yaml = read(os.path.join(package, 'problem.yaml'))
    name = field(yaml, r'^name:(.*)$')
    memory = field(yaml, r'^\s+memory:\s*([0-9]+)\s*$')
    limit = read(os.path.join(package, '.timelimit')).strip()
    source = read(os.path.join(package, 'problem_statement', 'problem.en.tex'))

    disableLogging()
    tex = TeX()
    tex.ownerDocument.context.importMacros({'problemname': problemname})
    tex.input('\\documentclass{article}\n\\newif\\ifplastex\\plastextrue\n\\begin{document}\n' + source +
              '\n\\end{document}\n')
    document = tex.parse()
    text = blocks(document.getElementsByTagName('document')[0])

    limits = f'<span>Time limit: {words_of_seconds(limit)}</span>'
    if memory:
        limits += f'\n<span>Memory limit: {memory} MiB</span>'
    return ('<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
            '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            f'<title>{html.escape(name)}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n<main>\n'
            f'<h1>{html.escape(name)}</h1>\n<p class="limits">{limits}</p>\n'
            f'{text}\n{samples(package)}\n</main>\n</body>\n</html>\n')


def main():
    try:
        result = page(sys.argv[1])
    except (PageError, MathError) as e:
        sys.exit(f'page.py: {e}')
    sys.stdout.write(result)


main()
