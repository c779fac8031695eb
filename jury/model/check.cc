// The check of a problem file: its bytes line by line, its structure, the
// judge's own reading of it and, for a file without faults, the solver's
// word on whether any itinerary exists.

#include "check.h"

#include <cstdio>

#include "cp866.h"
#include "problemload.h"
#include "routenet.h"
#include "shownbytes.h"
#include "solve.h"
#include "utf8text.h"

static constexpr uint8_t CR = 13, LF = 10, Tab = 9, Blank = 32;

namespace {

struct Line {
	int Number;
	std::string Text;	// without its line end
};

// What the lines of the file say, as the jury means them.
struct Intended {
	// A refused first line leaves it at -1, which makes parseStructure and compareWithJudge give
	// up early; 0 is a count that was read.
	int Count = -1;		// -1: the city count is not known
	int CitiesRead = 0;
	CityEntry City[MaxCities + 1] = {};
	// 0 marks a city whose line is absent or holds no digit, so its name takes no part in the
	// search for duplicates.
	int CityLine[MaxCities + 1] = {};
	RouteEntry Route[MaxCities + 1][MaxCities + 1] = {};
	int RouteLine[MaxCities + 1][MaxCities + 1] = {};	// 0: no line
};

class Checker {
public:
	Checker(const std::string &bytes, TextForm form) : Bytes(bytes), Form(form) {}
	CheckReport run();

private:
	void fault(int line, const std::string &text)
	{
		if (Report.FaultCount++ < ListedFaults)
			Report.Faults.push_back({ line, text });
	}
	size_t scanUtf8();
	void splitLines(const std::string &text);
	void checkLineBytes(const Line &l);
	void parseStructure();
	void parseCityCount(const Line &l);
	void parseCity(const Line &l, int i);
	void parseRoute(const Line &l);
	std::vector<std::string> tokens(const Line &l, size_t from);
	bool number(const Line &l, const std::string &token, const char *what, int32_t *value);
	void compareWithJudge(const LoadOutcome &read);
	void checkFeasible();
	std::string cityName(int i) const;

	const std::string &Bytes;
	TextForm Form;
	CheckReport Report;
	std::vector<Line> Lines;
	Intended Meant;
};

} // namespace

static std::string
hex2(unsigned v)
{
	static const char digits[] = "0123456789ABCDEF";
	return std::string{ digits[v >> 4 & 15], digits[v & 15] };
}

static std::string
quoted(const std::string &judgeBytes)
{
	return "\"" + shownText(judgeBytes) + "\"";
}

// Days count from 1 to 7; Days[0] is not looked at. With days 1 and 3 set the text is "on weekdays
// 1 3", with day 3 alone "on weekday 3".
static std::string
weekdaysOf(const RouteEntry &r)
{
	std::string s;
	int n = 0;
	for (int d = 1; d <= 7; d++)
		if (r.Days[d]) {
			if (n > 0)
				s += ' ';
			s += (char)('0' + d);
			n++;
		}
	if (n == 7)
		return "every day";
	if (n == 0)
		return "on no day";
	return "on weekday" + std::string(n > 1 ? "s " : " ") + s;
}

static bool
sameRoute(const RouteEntry &a, const RouteEntry &b)
{
	if (a.Cost != b.Cost)
		return false;
	// Without a flight the weekdays mean nothing, so a difference in them is not a difference
	// between the routes.
	if (a.Cost == NoFlight)
		return true;
	for (int d = 1; d <= 7; d++)
		if (a.Days[d] != b.Days[d])
			return false;
	return true;
}

static std::string
routeText(const RouteEntry &r)
{
	if (r.Cost == NoFlight)
		return "no flight";
	return "a flight for " + std::to_string(r.Cost) + " " + weekdaysOf(r);
}

// Takes the length from the stored name instead of looking for a terminating zero byte.
static std::string
nameOf(const CityEntry &c)
{
	return std::string((const char *)c.Name.Bytes, c.Name.Length);
}

// Names the line end of the file as the jury wrote it. splitLines works on the converted text, but
// its messages must fit the form that was given.
static const char *
lineEndName(TextForm form)
{
	return form == TextForm::Utf8 ? "LF" : "CR LF";
}

int
mostWorkDays()
{
	// Worked out on the first call and kept; -1 means not yet. The search steps up from 0 and
	// stops at the first count whose longest useful stay passes 255 days. The bound of 255 on the
	// count itself keeps most + 1 within the uint8_t that longestUsefulStay is given.
	static int most = -1;
	if (most < 0) {
		most = 0;
		while (most < 255 && longestUsefulStay((uint8_t)(most + 1)) <= 255)
			most++;
	}
	return most;
}

CheckReport
checkProblem(const std::string &bytes, TextForm form)
{
	return Checker(bytes, form).run();
}

CheckReport
Checker::run()
{
	size_t cut = 0;
	if (Form == TextForm::Utf8)
		cut = scanUtf8();
	std::string text = judgeTextOf(Bytes, Form);
	// A character cut by the file's end after the last line end has been
	// told; it makes no line of its own. The judge's reader below reads
	// every byte.
	splitLines(text.substr(0, text.size() - cut));
	for (const Line &l : Lines)
		checkLineBytes(l);
	parseStructure();
	LoadOutcome read = loadProblemBytes(text);
	compareWithJudge(read);
	Report.WellFormed = Report.valid();
	if (Report.WellFormed)
		checkFeasible();
	return Report;
}

// The bytes of a UTF-8 character that the end of b[0..n) cuts, or 0: a lead
// byte with fewer continuation bytes after it than it needs, and nothing
// else.
static size_t
cutCharacter(const uint8_t *b, size_t n)
{
	size_t needed = b[0] >= 0xC2 && b[0] <= 0xDF ? 2 : b[0] >= 0xE0 && b[0] <= 0xEF ? 3 : b[0] >= 0xF0 && b[0] <= 0xF4 ? 4 : 0;
	if (n >= needed)
		return 0;
	for (size_t i = 1; i < n; i++)
		if ((b[i] & 0xC0) != 0x80)
			return 0;
	return n;
}

// UTF-8 faults that the conversion would pass over: bytes that are no UTF-8,
// characters that code page 866 lacks, a CR, a byte-order mark. One fault of
// each kind a line is enough. Lines end at LF alone: a CR is a fault, not a
// line end. Returns the bytes of a character that the file's end cuts after
// the last line end (a fault of its own, and no line), else 0.
size_t
Checker::scanUtf8()
{
	int line = 1;
	bool badByte = false, noByte = false, cr = false;
	auto newLine = [&] {
		line++;
		badByte = noByte = cr = false;
	};
	const uint8_t *b = (const uint8_t *)Bytes.data();
	size_t n = Bytes.size();
	size_t i = 0;
	if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
		fault(1, "the file starts with a byte-order mark");
		i = 3;
	}
	while (i < n) {
		uint8_t c = b[i];
		if (c == LF) {
			newLine();
			i++;
			continue;
		}
		if (c == CR) {
			if (!cr)
				fault(line, std::string("a CR: lines end in LF alone"));
			cr = true;
			i++;
			continue;
		}
		if (c < 0x80) {
			i++;
			continue;
		}
		// A sequence as the conversion takes it.
		uint32_t cp;
		size_t len = utf8SequenceAt(b + i, n - i, &cp);
		size_t cut = len == 0 ? cutCharacter(b + i, n - i) : 0;
		if (cut > 0 && (i == 0 || b[i - 1] == LF)) {
			std::string bytes;
			for (size_t k = 0; k < cut; k++)
				bytes += " 0x" + hex2(b[i + k]);
			fault(line, "the file ends inside a UTF-8 character, after its byte" + std::string(cut > 1 ? "s" : "") + bytes);
			return cut;
		}
		if (len == 0) {
			if (!badByte)
				fault(line, "the byte 0x" + hex2(c) + " is no UTF-8");
			badByte = true;
			i++;
			continue;
		}
		if (unicodeToCp866(cp) < 0) {
			if (!noByte) {
				char u[16];
				snprintf(u, sizeof u, "U+%04X", (unsigned)cp);
				fault(line, std::string("the character ") + u + " has no byte in code page 866, the judge's code page");
			}
			noByte = true;
		}
		i += len;
	}
	return 0;
}

// Lines end at CR LF; a CR or an LF alone ends one too, as a fault. In
// UTF-8 lines end at LF alone (here CR LF, converted): a CR that was there is
// no line end, and is left out of the line, as the scan has told it.
void
Checker::splitLines(const std::string &text)
{
	int number = 1;
	std::string current;
	size_t n = text.size();
	for (size_t i = 0; i < n; i++) {
		uint8_t c = (uint8_t)text[i];
		if (c != CR && c != LF) {
			current += (char)c;
			continue;
		}
		if (c == CR && i + 1 < n && text[i + 1] == (char)LF) {
			i++;
		} else if (c == CR && Form == TextForm::Utf8) {
			continue;
		} else if (c == LF) {
			fault(number, std::string("the line ends in LF alone: lines end in ") + lineEndName(Form));
		} else {
			fault(number, "the line ends in CR alone: lines end in CR LF");
		}
		Lines.push_back({ number++, current });
		current.clear();
	}
	if (!current.empty()) {
		fault(number, std::string("the last line has no line end: every line ends in ") + lineEndName(Form));
		Lines.push_back({ number, current });
	}
	if (Lines.empty())
		fault(0, "the file is empty");
}

void
Checker::checkLineBytes(const Line &l)
{
	const std::string &t = l.Text;
	// An empty line has no first or last byte, so front() and back() below must not be reached.
	if (t.empty()) {
		fault(l.Number, "an empty line");
		return;
	}
	if (t.find((char)EndOfText) != std::string::npos)
		fault(l.Number, "the byte 26, which ends the judge's data there");
	if (t.find((char)Tab) != std::string::npos)
		fault(l.Number, "a tab");
	if (t.front() == (char)Blank)
		fault(l.Number, "a blank at the start of the line");
	if (t.back() == (char)Blank)
		fault(l.Number, "a blank at the end of the line");
}

// The words of a line from byte from on, split at single blanks; blanks in a
// row are a fault once a line.
std::vector<std::string>
Checker::tokens(const Line &l, size_t from)
{
	std::vector<std::string> words;
	std::string current;
	bool doubled = false;
	// Runs one step past the last byte so that the end of the line closes the last word as a blank
	// does.
	for (size_t i = from; i <= l.Text.size(); i++) {
		if (i < l.Text.size() && l.Text[i] != (char)Blank) {
			current += l.Text[i];
			continue;
		}
		if (!current.empty())
			words.push_back(current);
		else if (i > from && i < l.Text.size())
			doubled = true;
		current.clear();
	}
	if (doubled)
		fault(l.Number, "two blanks in a row: one blank separates the numbers");
	return words;
}

// A number is decimal digits, with a minus sign before them so that -1 can
// stand where a price goes and a negative value anywhere else is reported by
// its range; nothing else (no plus sign, no $ hexadecimal), so that every
// reader of the file takes it alike.
bool
Checker::number(const Line &l, const std::string &token, const char *what, int32_t *value)
{
	std::string digits = token;
	bool negative = !digits.empty() && digits[0] == '-';
	if (negative)
		digits.erase(0, 1);
	// Nine digits at most keep the value within int32_t, the largest being 999999999. A minus sign
	// alone leaves no digits and is refused. After a refusal *value is untouched, so callers must
	// look at the result first.
	bool ok = !digits.empty() && digits.size() <= 9;
	for (char c : digits)
		ok = ok && isDecimalDigit((uint8_t)c);
	if (!ok) {
		fault(l.Number, std::string("the ") + what + " " + quoted(token) + " is no number in decimal digits");
		return false;
	}
	*value = (int32_t)std::stol(digits) * (negative ? -1 : 1);
	return true;
}

void
Checker::parseStructure()
{
	// Empty lines are left out, having been reported already. Kept in, one of them would be taken
	// for a city and shift the meaning of each line after it.
	std::vector<const Line *> content;
	for (const Line &l : Lines)
		if (!l.Text.empty())
			content.push_back(&l);
	if (content.empty())
		return;
	parseCityCount(*content[0]);
	if (Meant.Count < 0)
		return;
	size_t next = 1;
	for (int i = 1; i <= Meant.Count; i++, next++) {
		if (next >= content.size()) {
			fault(0, "the file ends after " + std::to_string(i - 1) + " city line" + (i - 1 == 1 ? "" : "s") + "; the city count is " + std::to_string(Meant.Count));
			return;
		}
		parseCity(*content[next], i);
	}
	// A pair that no line names has no flight. The zeros that Meant starts with would mean a
	// flight for nothing on no weekday, so they are replaced before the route lines are read.
	for (int from = 0; from <= Meant.Count; from++)
		for (int to = 0; to <= Meant.Count; to++)
			Meant.Route[from][to].Cost = NoFlight;
	for (; next < content.size(); next++)
		parseRoute(*content[next]);
}

void
Checker::parseCityCount(const Line &l)
{
	// On a refusal Count stays -1, and the rest of the file is not parsed: without the count, city
	// lines and route lines cannot be told apart. Extra words on the line are a fault too, but the
	// count still holds.
	std::vector<std::string> words = tokens(l, 0);
	int32_t n;
	if (words.empty() || !number(l, words[0], "city count", &n))
		return;
	if (n < 0 || n > MaxCities) {
		fault(l.Number, "the city count " + std::to_string(n) + " is not 0 to 10");
		return;
	}
	if (words.size() > 1)
		fault(l.Number, "more than the city count on the first line");
	Meant.Count = n;
}

void
Checker::parseCity(const Line &l, int i)
{
	const std::string &t = l.Text;
	const std::string which = "city " + std::to_string(i) + ": ";
	size_t p = 0;
	// The name runs to the first digit, so it may contain blanks but no digit. In "Nizhny Tagil 40
	// 3" p is 13, at the 4, and q is 12, the length of the name; p - q is the number of blanks
	// between them, which has to be 1.
	while (p < t.size() && !isDecimalDigit((uint8_t)t[p]))
		p++;
	if (p == t.size()) {
		fault(l.Number, which + "no day cost: a city line is a name, its day cost and its working days");
		return;
	}
	size_t q = withoutTrailingSpaces((const uint8_t *)t.data(), p);
	std::string name = t.substr(0, q);
	CityEntry &city = Meant.City[i];
	city.Name.assign((const uint8_t *)name.data(), name.size());
	Meant.CityLine[i] = l.Number;
	// Set before the remaining tests, so a city with a faulty name or number still counts as read
	// and is compared with the judge's.
	Meant.CitiesRead = i;

	if (p == q)
		fault(l.Number, which + "no blank between the name and the day cost");
	else if (p - q > 1)
		fault(l.Number, which + "the name ends in a blank: one blank separates it from the day cost");
	if (name.empty())
		fault(l.Number, which + "the name is empty");
	if (name.size() > (size_t)CityNameSize)
		fault(l.Number, which + "the name has " + std::to_string(name.size()) + " bytes; at most 25 fit");
	for (char c : name)
		if ((uint8_t)c < 32) {
			fault(l.Number, which + "the name holds the control byte 0x" + hex2((uint8_t)c));
			break;
		}
	if (name == std::string((const char *)HomeCityName, sizeof HomeCityName))
		fault(l.Number, which + "the name is the home city's");
	// Only earlier cities are searched, and the first match ends it, so a third city of the same
	// name gives one fault that points to the first.
	for (int j = 1; j < i; j++)
		if (Meant.City[j].Name == city.Name && Meant.CityLine[j] != 0) {
			fault(l.Number, which + "the name of city " + std::to_string(j) + " (line " + std::to_string(Meant.CityLine[j]) + ") again");
			break;
		}

	// Starting at a digit, the words hold at least one, so words[0] exists. It may still be no
	// number, as in "40x".
	std::vector<std::string> words = tokens(l, p);
	int32_t dayCost, workDays;
	if (number(l, words[0], "day cost", &dayCost)) {
		if (dayCost > MostCost)
			fault(l.Number, which + "the day cost " + std::to_string(dayCost) + " is above 32767");
		// Kept even when too high, so that compareWithJudge can tell whether the judge reads
		// another value.
		city.DayCost = dayCost;
	}
	if (words.size() < 2) {
		fault(l.Number, which + "no working days after the day cost");
		return;
	}
	if (number(l, words[1], "working days", &workDays)) {
		// The judge keeps the low 8 bits, so -1 would be 255 working days.
		if (workDays < 0)
			fault(l.Number, which + "the working days " + std::to_string(workDays) + " are below 0");
		else if (workDays > mostWorkDays())
			fault(l.Number, which + std::to_string(workDays) + " working days: at most " + std::to_string(mostWorkDays()) + ", so that no stay needs 256 days");
		// Stored in the judge's 8 bits even after a fault: 300 becomes 44 on both sides, and the
		// comparison adds nothing to the fault already reported.
		city.WorkDays = (uint8_t)workDays;
	}
	if (words.size() > 2)
		fault(l.Number, which + "more after the working days");
}

void
Checker::parseRoute(const Line &l)
{
	std::vector<std::string> words = tokens(l, 0);
	if (words.size() < 3) {
		fault(l.Number, "a route line is FROM TO PRICE and optional weekdays");
		return;
	}
	const int n = Meant.Count;
	int32_t from, to, price;
	// Both numbers are read before their results are combined; within one && a bad first number
	// would hide a fault in the second.
	bool fromRead = number(l, words[0], "from", &from);
	bool toRead = number(l, words[1], "to", &to);
	bool ok = fromRead && toRead;
	// This must come before Meant.Route and Meant.RouteLine are indexed with from and to. If both
	// are out of range, the message names from.
	if (ok && (from < 0 || from > n || to < 0 || to > n)) {
		fault(l.Number, "the cities are 0 to " + std::to_string(n) + ": no city " + std::to_string(from < 0 || from > n ? from : to));
		ok = false;
	}
	if (ok && from == to) {
		fault(l.Number, "a flight from city " + std::to_string(from) + " to itself");
		ok = false;
	}
	if (number(l, words[2], "price", &price)) {
		if (price < -1 || price > MostCost) {
			fault(l.Number, "the price " + std::to_string(price) + " is not 0 to 32767 or -1 (no flight)");
			ok = false;
		}
	} else {
		ok = false;
	}
	RouteEntry route{};
	route.Cost = price;
	// Exactly three words mean a flight on every day. With weekdays given, all start as false and
	// the loop below sets those named: "1 2 500 3 5" flies on days 3 and 5.
	for (int d = 1; d <= 7; d++)
		route.Days[d] = words.size() == 3;
	for (size_t k = 3; k < words.size(); k++) {
		int32_t d;
		if (!number(l, words[k], "weekday", &d)) {
			ok = false;
		} else if (d < 1 || d > 7) {
			fault(l.Number, "the weekday " + std::to_string(d) + " is not 1 to 7");
			ok = false;
		} else if (route.Days[d]) {
			fault(l.Number, "the weekday " + std::to_string(d) + " twice");
		} else {
			route.Days[d] = true;
		}
	}
	// A line with a bad number or range leaves no trace in Meant, so the same pair may still be
	// given by a later line. A weekday named twice is a fault but does not stop the line from
	// being stored.
	if (!ok)
		return;
	// The first line for a pair stands and a later one is refused, even when the first says -1.
	// Only lines with a real price count as flights.
	int &line = Meant.RouteLine[from][to];
	if (line != 0) {
		fault(l.Number, "the flight from city " + std::to_string(from) + " to city " + std::to_string(to) + " was given on line " + std::to_string(line));
		return;
	}
	line = l.Number;
	Meant.Route[from][to] = route;
	if (price != NoFlight)
		Report.Flights++;
}

// The names come from the judge's CityTable and not from Meant, so this is of use only once
// loadProblemBytes has read the file.
std::string
Checker::cityName(int i) const
{
	return "city " + std::to_string(i) + " (" + quoted(nameOf(CityTable[i])) + ")";
}

// The judge's tables against the lines' meaning. A well-formed file never
// differs; the findings say what a faulty one becomes.
void
Checker::compareWithJudge(const LoadOutcome &read)
{
	auto reads = [&](int line, const std::string &text) { Report.JudgeReads.push_back({ line, text }); };
	// After a stop the tables may be half filled, so nothing is compared. If the lines showed no
	// fault, one is added here, since a file that the judge cannot read must not pass as valid.
	if (read.Stopped) {
		const char *why = read.Error == ErrorCityLineCut ? "the data ends inside a city line, before its day cost"
		    : read.Error == ErrorTooManyCities ? "more than 10 cities"
		    : read.Error == CodeBadNumber ? "a number it cannot read"
		    : "the file cannot be read";
		reads(0, "tripjudge stops with run-time error " + std::to_string(read.Error) + ": " + why + "; it judges nothing");
		if (Report.valid())
			fault(0, "tripjudge cannot read the file");
		return;
	}
	if (Meant.Count < 0)
		return;
	if (CityCount != Meant.Count)
		reads(1, "tripjudge reads the city count as " + std::to_string(CityCount));
	// Only cities that both readings know are compared; a difference in the count itself has just
	// been noted.
	const int n = CityCount < Meant.Count ? CityCount : Meant.Count;
	for (int i = 1; i <= n && i <= Meant.CitiesRead; i++) {
		const CityEntry &j = CityTable[i], &m = Meant.City[i];
		if (!(j.Name == m.Name) || j.DayCost != m.DayCost || j.WorkDays != m.WorkDays)
			reads(Meant.CityLine[i], "tripjudge reads city " + std::to_string(i) + " as " + quoted(nameOf(j)) + ", day cost " + std::to_string(j.DayCost) + ", " + std::to_string(j.WorkDays) + " working days");
	}
	// If the city lines ran out, parseStructure returned before it set the routes to NoFlight, and
	// each pair would seem to differ.
	if (Meant.CitiesRead == Meant.Count)
		for (int from = 0; from <= n; from++)
			for (int to = 0; to <= n; to++) {
				const RouteEntry &j = RouteTable[from][to];
				if (sameRoute(j, Meant.Route[from][to]))
					continue;
				int line = Meant.RouteLine[from][to];
				std::string what = "tripjudge has from " + cityName(from) + " to " + cityName(to) + " " + routeText(j);
				reads(line, what + (line == 0 ? ", which no route line gives" : ""));
			}
	// A difference alone makes the file invalid, which also keeps run from asking the solver. When
	// other faults exist, the findings just explain their effect.
	if (!Report.JudgeReads.empty() && Report.valid())
		fault(0, "tripjudge reads the file otherwise than its lines say");
}

void
Checker::checkFeasible()
{
	// Runs only for a well-formed file, when the judge's tables agree with the lines; CityCount is
	// then the jury's own count.
	Report.Cities = CityCount;
	TripPlan plan = solveTrip();
	if (!plan.Feasible) {
		fault(0, CityCount == 0 ? "no itinerary exists: with no city besides the home city it would need a flight from home to home"
		    : "no itinerary visits every city, the home city included, once");
		return;
	}
	Report.Feasible = true;
	Report.Optimum = plan.Cost;
	Report.Plan = plan;
	if (plan.Cost == 0)
		Report.Warnings.push_back({ 0, "the cheapest itinerary costs 0: the output \"0\" alone is then accepted, with no itinerary" });
}
