"""statementcheck.py PACKAGE: checks the statement a contestant reads in the
built package, its problem.pdf (as pdftotext copies its text) and its
problem.html (as a browser shows its text):
  - every line of every sample answer stands as a line in the PDF's text
    and in the HTML's, as a contestant would copy it;
  - the home city's name copies from the PDF as its own letters, as often
    as the HTML shows it (never as a transliteration);
  - the HTML is whole offline: a title, its style inside it, no script,
    nothing fetched from elsewhere, and no raw TeX in its text.
Prints each fault and ends with status 1 when there is one."""
import glob
import html.parser
import os
import re
import subprocess
import sys

HOME = 'Новониколаевск'


class PageText(html.parser.HTMLParser):
    """The text a browser shows, the title, and what the page loads."""

    def __init__(self):
        super().__init__()
        self.text, self.title, self.loads, self.scripts = [], '', [], 0
        self._open = []

    def handle_starttag(self, tag, attrs):
        self._open.append(tag)
        if tag == 'script':
            self.scripts += 1
        for name, value in attrs:
            if name in ('src', 'href') and value and not value.startswith('#'):
                self.loads.append(f'<{tag} {name}="{value}">')

    def handle_endtag(self, tag):
        if tag in self._open:
            while self._open.pop() != tag:
                pass

    def handle_data(self, data):
        where = self._open[-1] if self._open else ''
        if where == 'title':
            self.title += data
        elif where not in ('style', 'script'):
            self.text.append(data)


def lines_of(text):
    return {line.strip() for line in text.splitlines()}


def main():
    package = sys.argv[1]
    faults = []
    pdf = subprocess.run(['pdftotext', '-enc', 'UTF-8', os.path.join(package, 'problem.pdf'), '-'],
                         check=True, capture_output=True, text=True).stdout
    with open(os.path.join(package, 'problem.html'), encoding='utf-8') as f:
        page = PageText()
        page.feed(f.read())
    shown = ''.join(page.text)

    for answer in sorted(glob.glob(os.path.join(package, 'data', 'sample', '*.ans'))):
        with open(answer, encoding='utf-8') as f:
            wanted = [line.strip() for line in f.read().splitlines() if line.strip()]
        for form, text in (('PDF', pdf), ('HTML', shown)):
            for line in wanted:
                if line not in lines_of(text):
                    faults.append(f'{form}: the line "{line}" of {os.path.relpath(answer, package)} is not in the text')

    in_pdf, in_html = pdf.count(HOME), shown.count(HOME)
    if in_html == 0 or in_pdf != in_html:
        faults.append(f'PDF: the home city\'s name copies as itself {in_pdf} times; the HTML shows it {in_html} times')
    if re.search(r'Novonikolaevsk', pdf, re.I):
        faults.append('PDF: the home city\'s name copies as Latin letters')

    if not page.title.strip():
        faults.append('HTML: the page has no title')
    if page.scripts:
        faults.append(f'HTML: {page.scripts} scripts')
    for load in page.loads:
        faults.append(f'HTML: the page loads {load}')
    for tex in sorted(set(re.findall(r'\\[A-Za-z]+|\\[()\[\]]|\$[^$]*\$', shown))):
        faults.append(f'HTML: raw TeX in the text: {tex}')

    for fault in faults:
        print(f'statementcheck: {fault}')
    if faults:
        sys.exit(1)
    print(f'statementcheck: the PDF and the HTML show every sample answer line; the home city\'s name copies {in_pdf} times')


main()
