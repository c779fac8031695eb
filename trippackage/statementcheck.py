"""statementcheck.py PACKAGE: checks the statement a contestant reads in the
built package, its problem.pdf (as pdftotext copies its text) and its
problem.html (as a browser shows its text):
  - every line of every sample answer stands as a line in the PDF's text
    and in the HTML's, as a contestant would copy it;
  - the home city's name copies from the PDF as its own letters, as often
    as the HTML shows it (never as a transliteration);
  - the HTML is whole offline: a title, its style inside it, no script,
    nothing fetched from elsewhere, and no raw TeX in its text;
  - both give the time limit of .timelimit in words ("1 second",
    "2 seconds");
  - the PDF's fonts are all embedded outline fonts (no bitmap fonts, which
    pdffonts lists as Type 3), and its Cyrillic letters are set in the
    body's font, the one that sets most of its Latin letters, and in no
    font that sets no Latin letter (as pdftohtml reads the PDF's text runs
    and their fonts);
  - each sample box of the HTML shows its file as it stands, from its
    first line on;
  - as a browser lays the HTML out (headless Chromium, where it is
    installed), the run-in headings of the statement's \\paragraph{...}
    are in the size of the text they run into.
Prints each fault and ends with status 1 when there is one."""
import glob
import html
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HOME = 'Новониколаевск'


class PageText(html.parser.HTMLParser):
    """The text a browser shows, the title, and what the page loads."""

    def __init__(self):
        super().__init__()
        self.text, self.title, self.loads, self.scripts = [], '', [], 0
        self.boxes = []
        self._open = []

    def handle_starttag(self, tag, attrs):
        self._open.append(tag)
        if tag == 'pre':
            self.boxes.append('')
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
        if 'pre' in self._open:
            self.boxes[-1] += data
        if where == 'title':
            self.title += data
        elif where not in ('style', 'script'):
            self.text.append(data)


def lines_of(text):
    return {line.strip() for line in text.splitlines()}


def seconds(limit):
    return f'{limit} second' if limit == '1' else f'{limit} seconds'


def limit_faults(form, text, limit):
    """The time limit as the statement words it."""
    faults = []
    flat = ' '.join(text.split())
    if not re.search(r'(?i:time limit):? ' + re.escape(seconds(limit)) + r'(?!s)', flat):
        faults.append(f'{form}: no "Time limit: {seconds(limit)}" in the text')
    if re.search(r'(?<![0-9.])1 seconds', flat):
        faults.append(f'{form}: "1 seconds" in the text')
    return faults


CYRILLIC = re.compile('[\u0400-\u04ff]')
LATIN = re.compile('[A-Za-z]')


def font_family(name):
    """A font's name without its subset tag (ABCDEF+) and design size
    (SFRM1000 and SFRM1440 are one family)."""
    return re.sub(r'[0-9]+$', '', re.sub(r'^[A-Z]{6}\+', '', name))


def pdf_font_faults(pdf):
    faults = []
    fonts = subprocess.run(['pdffonts', pdf], check=True, capture_output=True, text=True).stdout.splitlines()[2:]
    for line in fonts:
        # name, type (one or two words), encoding, emb, sub, uni, object, generation
        fields = line.split()
        if len(fields) < 7:
            continue
        name, emb = fields[0], fields[-5]
        if 'Type 3' in line:
            faults.append(f'PDF: {name} is a bitmap font (Type 3)')
        if emb != 'yes':
            faults.append(f'PDF: {name} is not embedded')
    # The letters each font sets.
    runs = subprocess.run(['pdftohtml', '-xml', '-i', '-stdout', '-q', pdf],
                          check=True, capture_output=True, text=True).stdout
    family = {m.group(1): font_family(m.group(2))
              for m in re.finditer(r'<fontspec id="([0-9]+)"[^>]*family="([^"]*)"', runs)}
    latin, cyrillic = {}, {}
    for m in re.finditer(r'<text [^>]*font="([0-9]+)"[^>]*>(.*?)</text>', runs):
        f = family.get(m.group(1), m.group(1))
        letters = html.unescape(re.sub(r'<[^>]*>', '', m.group(2)))
        latin[f] = latin.get(f, 0) + len(LATIN.findall(letters))
        cyrillic[f] = cyrillic.get(f, 0) + len(CYRILLIC.findall(letters))
    if not latin:
        return faults + ['PDF: no text']
    body = max(latin, key=latin.get)
    for f in sorted(cyrillic):
        if cyrillic[f] and not latin.get(f):
            faults.append(f'PDF: {cyrillic[f]} Cyrillic letters are set in {f}, which sets no Latin letter '
                          f'(the body is in {body})')
    if not cyrillic.get(body):
        faults.append(f'PDF: no Cyrillic letter is set in the body\'s font {body}')
    return faults


def box_faults(page, package):
    """Each sample file as a box of its own, from its first line on."""
    faults = []
    # A parser drops the newline right after <pre>, as a browser does.
    boxes = [b[1:] if b.startswith('\n') else b for b in page.boxes]
    for box in boxes:
        if box.strip() and not box.splitlines()[0].strip():
            faults.append(f'HTML: a sample box starts with a blank line: {box[:30]!r}')
    shown = {b.rstrip('\n') for b in boxes}
    for sample in sorted(glob.glob(os.path.join(package, 'data', 'sample', '*.in')) +
                         glob.glob(os.path.join(package, 'data', 'sample', '*.ans'))):
        with open(sample, encoding='utf-8') as f:
            if f.read().rstrip('\n') not in shown:
                faults.append(f'HTML: no sample box shows {os.path.relpath(sample, package)} as it stands')
    return faults


# Run in the page by the browser: the computed size of each run-in heading
# (the innermost element whose text is the heading) and the size that
# most of the paragraphs' text has.
MEASURE = """<script>
window.addEventListener('load', () => {
  const titles = %s, sizes = {}, found = {};
  for (const p of document.querySelectorAll('p')) {
    const size = getComputedStyle(p).fontSize;
    sizes[size] = (sizes[size] || 0) + p.textContent.length;
  }
  for (const e of document.body.querySelectorAll('*')) {
    const text = e.textContent.trim();
    if (titles.includes(text) && ![...e.children].some(c => c.textContent.trim() === text))
      found[text] = getComputedStyle(e).fontSize;
  }
  const out = document.createElement('pre');
  out.id = 'statementcheck-measure';
  out.textContent = JSON.stringify({sizes, found});
  document.body.appendChild(out);
});
</script>"""


def browser():
    for name in ('chromium', 'chromium-browser', 'google-chrome'):
        if shutil.which(name):
            return shutil.which(name)
    return None


def heading_faults(html_file, package):
    with open(os.path.join(package, 'problem_statement', 'problem.en.tex'), encoding='utf-8') as f:
        titles = re.findall(r'\\paragraph\*?\{([^{}]*)\}', f.read())
    if not titles:
        return []
    chromium = browser()
    if chromium is None:
        print('statementcheck: no Chromium here: the headings\' size in the HTML is not checked')
        return []
    with open(html_file, encoding='utf-8') as f:
        text = f.read()
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, 'page.html')
        with open(copy, 'w', encoding='utf-8') as f:
            f.write(text.replace('</body>', MEASURE % json.dumps(titles) + '</body>'))
        dom = subprocess.run([chromium, '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
                              f'--user-data-dir={scratch}/profile', '--dump-dom', 'file://' + copy],
                             capture_output=True, text=True, timeout=120).stdout
    m = re.search(r'<pre id="statementcheck-measure">(.*?)</pre>', dom, re.S)
    if not m:
        return ['HTML: the browser did not lay the page out']
    measured = json.loads(html.unescape(m.group(1)))
    body = max(measured['sizes'], key=measured['sizes'].get)
    faults = []
    for title in titles:
        size = measured['found'].get(title)
        if size is None:
            faults.append(f'HTML: no heading "{title}"')
        elif size != body:
            faults.append(f'HTML: the heading "{title}" is {size}, the text it runs into {body}')
    return faults


def main():
    package = sys.argv[1]
    faults = []
    pdf_file, html_file = os.path.join(package, 'problem.pdf'), os.path.join(package, 'problem.html')
    pdf = subprocess.run(['pdftotext', '-enc', 'UTF-8', pdf_file, '-'],
                         check=True, capture_output=True, text=True).stdout
    with open(os.path.join(package, '.timelimit'), encoding='utf-8') as f:
        limit = f.read().strip()
    with open(html_file, encoding='utf-8') as f:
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

    faults += limit_faults('PDF', pdf, limit) + limit_faults('HTML', shown, limit)
    faults += pdf_font_faults(pdf_file)
    faults += box_faults(page, package)
    faults += heading_faults(html_file, package)

    for fault in faults:
        print(f'statementcheck: {fault}')
    if faults:
        sys.exit(1)
    print(f'statementcheck: the PDF and the HTML show every sample answer line and the time limit; '
          f'the home city\'s name copies {in_pdf} times; the PDF\'s fonts are embedded outlines, '
          f'its Cyrillic in the body\'s font')


main()
