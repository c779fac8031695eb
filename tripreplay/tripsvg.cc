// The calendar of a replayed trip in SVG.

#include "tripsvg.h"

#include <cstdio>
#include <map>
#include <vector>

#include "jurytrip.h"
#include "outputexcerpt.h"
#include "reason.h"
#include "shown.h"
#include "shownbytes.h"

namespace {

// The geometry of the calendar, in pixels.
constexpr int Left = 96;	// room for the row labels
constexpr int CellWidth = 118;
constexpr int CellHeight = 84;
constexpr int GapHeight = 24;	// a band that stands for weeks not drawn
// 96 for the labels, 7 columns of 118 and a margin of 16 make 938.
constexpr int Width = Left + 7 * CellWidth + 16;
constexpr int BarTop = 34;	// within a cell
constexpr int BarHeight = 14;
constexpr int MaxWeeksDrawn = 10;	// more, and the empty weeks between flights fold

// One colour per city, the home city first; a palette that reads on white
// and stays apart for the eleven cities a test can have.
const char *const Colours[MaxCities + 1] = {
	"#8d99ae", "#e76f51", "#2a9d8f", "#e9b949", "#6a4c93", "#f4a261",
	"#1982c4", "#8ac926", "#c9184a", "#b5838d", "#3d5a80",
};

struct Stay {
	int Leg;	// the leg that ends it (or would have)
	int City;
	// The day of arrival and the day of the flight out; neither counts as a day of the stay.
	int FromDay, ToDay;
	int Days, Needed;
	int32_t Cost;
	bool Rejected;	// the leg that ends it was rejected
	// False when the leg was rejected for a reason other than a short stay. Needed is then a
	// placeholder 0 that the title leaves out and for which no working days are framed.
	bool NeededKnown;
};

struct Flight {
	int Leg;
	int City;
	int Day, Weekday;
	int32_t Price, Total;
	bool Rejected;
};

// The kinds of mark a picture holds, so that its legend explains each one
// drawn and no other.
struct Marks {
	bool Stay, Framed, Flight, RejectedStay, RejectedFlight, Wrapped, Fold, Excerpt;
};

// The names of the weekdays 1 to 7, as the statement gives them.
const char *const WeekdayNames[8] = { "", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };

// A printf into a string.
class Svg {
public:
	void operator()(const char *format, ...) __attribute__((format(printf, 2, 3)))
	{
		va_list args;
		va_start(args, format);
		appendFormat(text_, format, args);
		va_end(args);
	}
	// Names and reasons must come through here, since the printf form writes its arguments
	// unescaped and a '<' or '&' in a name would break the document.
	void xml(const std::string &s) { appendXml(text_, s); }
	std::string &text() { return text_; }

private:
	std::string text_;
};

// Where each week row is drawn: the weeks with a flight and their
// neighbours, the weeks between them folded into one band when there are
// many.
class Layout {
public:
	Layout(int firstRow, int lastRow, const std::vector<int> &keyRows, int top) : first_(firstRow), last_(lastRow)
	{
		// Ten rows are all drawn; from eleven on, rows more than one away from a key row are
		// folded. With rows 0 to 20 and key rows 0 and 20, rows 0, 1, 19 and 20 are drawn and 2 to
		// 18 become one gap, 4 * 84 + 24 = 360 pixels in all.
		bool fold = lastRow - firstRow + 1 > MaxWeeksDrawn;
		int y = top;
		for (int row = firstRow; row <= lastRow; row++) {
			bool drawn = !fold;
			for (int k : keyRows)
				if (row >= k - 1 && row <= k + 1)
					drawn = true;
			if (drawn) {
				rowY_[row] = y;
				y += CellHeight;
			} else {
				int start = row;
				// Moves the outer loop's own counter to the end of the run, so the run gives one
				// gap. isNearKey must apply the same test as the loop above, or a row could be
				// swallowed by a gap although it should be drawn.
				while (row + 1 <= lastRow && !isNearKey(row + 1, keyRows))
					row++;
				gaps_.push_back({ start, row, y });
				y += GapHeight;
			}
		}
		bottom_ = y;
	}

	struct Gap {
		int First, Last, Y;
	};

	const std::map<int, int> &rows() const { return rowY_; }
	const std::vector<Gap> &gaps() const { return gaps_; }
	int bottom() const { return bottom_; }
	int first() const { return first_; }
	int last() const { return last_; }
	bool drawn(int row) const { return rowY_.count(row) != 0; }
	// Throws for a row that is folded or outside the calendar, so ask drawn first.
	int y(int row) const { return rowY_.at(row); }

private:
	static bool isNearKey(int row, const std::vector<int> &keyRows)
	{
		for (int k : keyRows)
			if (row >= k - 1 && row <= k + 1)
				return true;
		return false;
	}

	int first_, last_;
	std::map<int, int> rowY_;
	std::vector<Gap> gaps_;
	int bottom_;
};

}

// Day d (1 is weekday 1) sits in week row floor((d - 1) / 7), at column
// (d - 1) mod 7, so that the columns are the weekdays 1 to 7.
static int
rowOf(int day)
{
	// Division in C++ rounds toward zero, so days before day 1 need their own formula to round
	// down. Day 8 gives row 1, day 0 gives row -1 and day -6 still gives row -1.
	int d = day - 1;
	return d >= 0 ? d / 7 : -((-d + 6) / 7);
}

static int
columnOf(int day)
{
	// Stays within 0 to 6 for negative days too, because rowOf rounds down: day 0 gives -1 + 7 =
	// 6.
	return day - 1 - 7 * rowOf(day);
}

static double
xOf(int day, double within)
{
	// The second argument is a fraction of the cell, 0 for its left edge and 0.5 for its middle.
	// The middle of day 3 is 96 + 2.5 * 118 = 391.
	return Left + (columnOf(day) + within) * CellWidth;
}

static std::string
cityText(int city)
{
	return shownCityName(city);
}

// A name cut to what a cell holds, by characters, not bytes.
static std::string
shortName(const std::string &utf8, size_t chars)
{
	size_t count = 0;
	for (size_t i = 0; i < utf8.size(); i++) {
		// Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The cut falls
		// on the first byte of the character after the last one kept, so no sequence is split.
		if (((uint8_t)utf8[i] & 0xC0) != 0x80 && count++ == chars)
			return utf8.substr(0, i) + "…";
	}
	return utf8;
}

// The lines of a long text, broken at blanks near width characters.
static std::vector<std::string>
wrap(const std::string &text, size_t width)
{
	std::vector<std::string> lines;
	std::string line;
	size_t chars = 0, start = 0;
	// The equality lets an empty last word through; after the last word start is one past the
	// size, which ends the loop.
	while (start <= text.size()) {
		size_t end = text.find(' ', start);
		if (end == std::string::npos)
			end = text.size();
		std::string word = text.substr(start, end - start);
		size_t wordChars = 0;
		for (char c : word)
			wordChars += ((uint8_t)c & 0xC0) != 0x80;
		// The test on chars keeps an overlong word from pushing an empty line before it. Such a
		// word stands on a line of its own, uncut.
		if (chars > 0 && chars + 1 + wordChars > width) {
			lines.push_back(line);
			line.clear();
			chars = 0;
		}
		if (chars > 0) {
			line += ' ';
			chars++;
		}
		line += word;
		chars += wordChars;
		start = end + 1;
	}
	if (!line.empty())
		lines.push_back(line);
	return lines;
}

static bool
inCalendar(int day, int weekdayOfDay)
{
	return day >= 0 && weekdayOfDay >= 1;
}

static void
collect(const Replay &r, std::vector<Stay> &stays, std::vector<Flight> &flights)
{
	// Each completed leg gives two items: the stay in the city it leaves, ended by this leg, and
	// the flight to the city it names.
	for (int k = 1; k <= r.LegsReplayed; k++) {
		const LegStep &s = r.Legs[k].Step;
		stays.push_back({ k, s.From, s.FromDay, s.Day, s.Stay, s.DaysNeeded, s.StayCost, false, true });
		flights.push_back({ k, s.City, s.Day, s.Weekday, s.FlightCost, s.Total, false });
	}
	const Decision &d = r.PastClaim ? r.Trip : r.Verdict;
	// A rejected leg is taken from Decisive and added last. A decision that names no city, such as
	// an unknown name or an output that ends early, adds nothing to the drawing.
	if (rejectsNamedLeg(d)) {
		const LegStep &s = r.Decisive.Step;
		bool needed = d.Why == Reason::StayTooShort;
		// A city named twice gives a rejected flight without a stay. The other rejections add the
		// stay as well, and only a stay that is too short brings its needed days.
		bool stayKnown = d.Why != Reason::CityTwice;
		if (stayKnown)
			stays.push_back({ s.Number, s.From, s.FromDay, s.Day, s.Stay, needed ? s.DaysNeeded : 0, 0, true, needed });
		flights.push_back({ s.Number, s.City, s.Day, s.Weekday, s.FlightCost, s.Total, true });
	}
}

static void
drawHeading(Svg &svg, const Replay &r, int &y)
{
	const Decision &v = r.Verdict;
	const char *colour = v.V == Verdict::Ok ? "#2b7a0b" : "#b00020";
	svg("<text class=\"verdict\" x=\"16\" y=\"%d\" font-size=\"20\" font-weight=\"bold\" fill=\"%s\">Verdict: %u ", y + 22,
	    colour, verdictCode(v.V));
	svg.xml(verdictMessage(v.V));
	svg("</text>\n");
	svg("<text class=\"costs\" x=\"%d\" y=\"%d\" font-size=\"14\" text-anchor=\"end\">jury's cost %d", Width - 16, y + 22, r.JuryCost);
	// A claim whose token was no number was read as 0: no claim to show.
	bool claimFailed = v.Why == Reason::OutputReadFailed && v.LegNumber == 0;
	if (r.ClaimRead && !claimFailed)
		svg(" · claimed %d", r.ClaimedCost);
	const Decision &last = r.PastClaim ? r.Trip : r.Verdict;
	bool whole = last.Why == Reason::CostMatches || last.Why == Reason::CostDiffers;
	svg(" · replayed %s%d</text>\n", whole ? "" : "so far ", r.Total);
	y += 34;
	std::string reason = juryReason(r);
	svg("<text class=\"reason\" data-reason=\"");
	svg.xml(reason);
	svg("\" x=\"16\" y=\"%d\" font-size=\"13\" fill=\"%s\">", y + 4, v.V == Verdict::Ok ? "#333" : "#b00020");
	int line = 0;
	for (const std::string &l : wrap("Why: " + reason, 118)) {
		svg("<tspan x=\"16\" dy=\"%d\">", line++ == 0 ? 12 : 17);
		svg.xml(l);
		svg("</tspan>");
	}
	svg("</text>\n");
	y += 17 * line + 14;
}

static void
drawGrid(Svg &svg, const Layout &lay, int headerY, Marks &marks)
{
	for (int c = 0; c < 7; c++) {
		double x = Left + c * CellWidth;
		svg("<text class=\"weekday\" data-weekday=\"%d\" x=\"%.1f\" y=\"%d\" font-size=\"12\" text-anchor=\"middle\" "
		    "fill=\"#555\">weekday %d%s<tspan x=\"%.1f\" dy=\"13\" font-size=\"11\">%s</tspan></text>\n",
		    c + 1, x + CellWidth / 2.0, headerY + 12, c + 1, c >= 5 ? " (off)" : "", x + CellWidth / 2.0, WeekdayNames[c + 1]);
	}
	for (const auto &[row, y] : lay.rows()) {
		int firstDay = row * 7 + 1;
		svg("<text x=\"%d\" y=\"%d\" font-size=\"11\" text-anchor=\"end\" fill=\"#777\">days %d–%d</text>\n", Left - 8,
		    y + CellHeight / 2 + 4, firstDay, firstDay + 6);
		for (int c = 0; c < 7; c++) {
			int day = firstDay + c;
			svg("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\" stroke=\"#ccc\"/>", Left + c * CellWidth, y,
			    CellWidth, CellHeight, c >= 5 ? "#eeeeee" : "#ffffff");
			svg("<text x=\"%d\" y=\"%d\" font-size=\"10\" fill=\"#999\">%d</text>\n", Left + c * CellWidth + 4, y + 12, day);
		}
	}
	for (const Layout::Gap &g : lay.gaps()) {
		marks.Fold = true;
		int weeks = g.Last - g.First + 1;
		svg("<g class=\"fold\"><title>%d %s without a flight</title>", weeks, weeks == 1 ? "week" : "weeks");
		svg("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#f7f7f7\" stroke=\"#ccc\" stroke-dasharray=\"4 3\"/>", Left,
		    g.Y, 7 * CellWidth, GapHeight);
		svg("<text x=\"%d\" y=\"%d\" font-size=\"11\" text-anchor=\"end\" fill=\"#777\">days %d–%d</text>", Left - 8,
		    g.Y + 16, g.First * 7 + 1, g.Last * 7 + 7);
		svg("</g>\n");
	}
}

// The pieces of a band from the point at (fromDay, fromWithin) to (toDay,
// toWithin), row by row; a folded run of weeks is crossed once.
struct Piece {
	double X0, X1;
	int Y, Height;
};

static std::vector<Piece>
bandPieces(const Layout &lay, int fromDay, double fromWithin, int toDay, double toWithin)
{
	std::vector<Piece> pieces;
	int r0 = rowOf(fromDay), r1 = rowOf(toDay);
	for (int row = r0 > lay.first() ? r0 : lay.first(); row <= r1 && row <= lay.last(); row++) {
		double x0 = row == r0 ? xOf(fromDay, fromWithin) : Left;
		double x1 = row == r1 ? xOf(toDay, toWithin) : Left + 7 * CellWidth;
		if (lay.drawn(row)) {
			if (x1 > x0)
				pieces.push_back({ x0, x1, lay.y(row) + BarTop, BarHeight });
			continue;
		}
		for (const Layout::Gap &g : lay.gaps())
			if (g.First == row)
				pieces.push_back({ (double)Left, (double)(Left + 7 * CellWidth), g.Y + 6, GapHeight - 12 });
	}
	return pieces;
}

// What a stay cost, under its bar: "stay 2×10 = 20" where there is room,
// else "stay 20".
static void
drawStayCost(Svg &svg, const std::vector<Piece> &pieces, const Stay &s)
{
	const Piece *widest = nullptr;
	for (const Piece &p : pieces)
		if (p.Height == BarHeight && (widest == nullptr || p.X1 - p.X0 > widest->X1 - widest->X0))
			widest = &p;
	if (widest == nullptr)
		return;
	char text[96];
	int32_t dayCost = CityTable[s.City].DayCost;
	int n = 0;
	if ((int64_t)dayCost * s.Days == s.Cost)
		n = snprintf(text, sizeof text, "stay %d×%d = %d", s.Days, dayCost, s.Cost);
	if (n <= 0 || n * 6.0 > widest->X1 - widest->X0 + 40)
		snprintf(text, sizeof text, "stay %d", s.Cost);
	svg("<text class=\"staycost\" data-leg=\"%d\" x=\"%.1f\" y=\"%d\" font-size=\"10\" text-anchor=\"middle\" fill=\"#333\">%s</text>",
	    s.Leg, (widest->X0 + widest->X1) / 2, widest->Y + BarHeight + 13, text);
}

static void
drawStay(Svg &svg, const Layout &lay, const Stay &s, Marks &marks)
{
	std::string name = cityText(s.City);
	svg("<g class=\"stay\" data-leg=\"%d\" data-city=\"", s.Leg);
	svg.xml(name);
	svg("\" data-from-day=\"%d\" data-to-day=\"%d\" data-days=\"%d\" data-needed=\"%d\" data-cost=\"%d\"%s>", s.FromDay,
	    s.ToDay, s.Days, s.Needed, s.Cost, s.Rejected ? " data-rejected=\"1\"" : "");
	svg("<title>");
	svg.xml(name);
	svg(": %d %s between the flights", s.Days, s.Days == 1 ? "day" : "days");
	if (s.NeededKnown)
		svg(", %d needed", s.Needed);
	if (!s.Rejected)
		svg(", stay cost %d", s.Cost);
	svg("</title>");
	// The trip starts at home on day 0, so the first stay begins where day
	// 1 does. A stay whose count wraps (a day before the one it leaves
	// from, or more than 256 days on) has no span on the calendar: its
	// counted length and cost stand by the flight that ends it.
	int fromDay = s.FromDay, toDay = s.ToDay;
	double fromWithin = 0.5;
	if (s.Leg == 1 && fromDay == 0 && toDay >= 1) {
		fromDay = 1;
		fromWithin = 0.0;
	}
	bool wraps = s.ToDay - s.FromDay - 1 != s.Days;
	if (wraps && s.ToDay >= 0 && lay.drawn(rowOf(s.ToDay))) {
		marks.Wrapped = true;
		svg("<text class=\"wrapped\" x=\"%.1f\" y=\"%d\" font-size=\"10\" text-anchor=\"middle\" fill=\"#b00020\">↺ ",
		    xOf(s.ToDay, 0.5), lay.y(rowOf(s.ToDay)) + BarTop + BarHeight + 11);
		svg.xml(shortName(name, 8));
		svg(": %d %s", s.Days, s.Days == 1 ? "day" : "days");
		if (!s.Rejected)
			svg(" · stay %d", s.Cost);
		svg("</text>");
	}
	if (!wraps && fromDay >= 0 && (s.Days > 0 || s.Leg != 1)) {
		char attrs[160];
		snprintf(attrs, sizeof attrs, "fill=\"%s\" fill-opacity=\"%s\"%s", Colours[s.City], s.Rejected ? "0.45" : "0.85",
		    s.Rejected ? " stroke=\"#b00020\" stroke-dasharray=\"5 3\"" : "");
		std::vector<Piece> pieces = bandPieces(lay, fromDay, fromWithin, toDay, 0.5);
		for (const Piece &p : pieces)
			svg("<rect x=\"%.1f\" y=\"%d\" width=\"%.1f\" height=\"%d\" %s/>", p.X0, p.Y, p.X1 - p.X0, p.Height, attrs);
		if (!pieces.empty())
			(s.Rejected ? marks.RejectedStay : marks.Stay) = true;
		if (!s.Rejected)
			drawStayCost(svg, pieces, s);
		// The working days the stay must hold: weekdays 1 to 5 (Friday
		// is one) among the days it needs after the arrival, counted as
		// the judge counts them.
		if (s.NeededKnown) {
			for (int i = 1; i <= s.Needed; i++) {
				int day = s.FromDay + i;
				if (weekday((int16_t)day) <= 5 && lay.drawn(rowOf(day))) {
					marks.Framed = true;
					svg("<rect class=\"workday\" data-day=\"%d\" x=\"%.1f\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"#222\" stroke-width=\"1.5\"/>",
					    day, xOf(day, 0.0) + 3, lay.y(rowOf(day)) + BarTop - 3, CellWidth - 6, BarHeight + 6);
				}
			}
		}
	}
	svg("</g>\n");
}

static void
drawFlight(Svg &svg, const Layout &lay, const Flight &f, Marks &marks)
{
	std::string name = cityText(f.City);
	svg("<g class=\"flight\" data-leg=\"%d\" data-city=\"", f.Leg);
	svg.xml(name);
	svg("\" data-day=\"%d\" data-weekday=\"%d\" data-price=\"%d\"", f.Day, f.Weekday, f.Price);
	if (!f.Rejected)
		svg(" data-total=\"%d\"", f.Total);
	else
		svg(" data-rejected=\"1\"");
	svg(">");
	svg("<title>leg %d to ", f.Leg);
	svg.xml(name);
	svg(", day %d, weekday %d", f.Day, f.Weekday);
	if (!f.Rejected)
		svg(", flight %d, total %d", f.Price, f.Total);
	else
		svg(", rejected");
	svg("</title>");
	if (inCalendar(f.Day, f.Weekday) && lay.drawn(rowOf(f.Day))) {
		double x = xOf(f.Day, 0.5);
		int y = lay.y(rowOf(f.Day));
		const char *ink = f.Rejected ? "#b00020" : "#222";
		svg("<text x=\"%.1f\" y=\"%d\" font-size=\"11\" font-weight=\"bold\" text-anchor=\"middle\" fill=\"%s\">%s ", x, y + 27,
		    ink, f.Rejected ? "✗" : "✈");
		svg.xml(shortName(name, 14));
		svg("</text>");
		if (f.Rejected) {
			marks.RejectedFlight = true;
			svg("<path d=\"M%.1f %d l8 8 m0 -8 l-8 8\" stroke=\"#b00020\" stroke-width=\"3\" transform=\"translate(-4 -4)\"/>", x,
			    y + BarTop + BarHeight / 2);
			svg("<text x=\"%.1f\" y=\"%d\" font-size=\"11\" text-anchor=\"middle\" fill=\"#b00020\">leg %d rejected</text>", x,
			    y + CellHeight - 8, f.Leg);
		} else {
			marks.Flight = true;
			svg("<path d=\"M%.1f %d l7 7 l-7 7 l-7 -7 z\" fill=\"%s\" stroke=\"#222\"/>", x, y + BarTop, Colours[f.City]);
			svg("<text x=\"%.1f\" y=\"%d\" font-size=\"11\" text-anchor=\"middle\" fill=\"#222\">%d · Σ %d</text>", x,
			    y + CellHeight - 8, f.Price, f.Total);
		}
	}
	svg("</g>\n");
}

// A rejected leg whose day has no place on the calendar is told in words.
static void
drawOffCalendar(Svg &svg, const std::vector<Flight> &flights, int &y)
{
	for (const Flight &f : flights) {
		if (!f.Rejected || inCalendar(f.Day, f.Weekday))
			continue;
		y += 20;
		svg("<text class=\"offcalendar\" x=\"16\" y=\"%d\" font-size=\"12\" fill=\"#b00020\">✗ leg %d to ", y, f.Leg);
		svg.xml(cityText(f.City));
		svg(" on day %u (%d as a 16-bit number): no place on the calendar</text>\n", (unsigned)(uint16_t)f.Day, f.Day);
	}
}

// The weeks of a trip with its stays and flights, from y on.
static void
drawCalendar(Svg &svg, const std::vector<Stay> &stays, const std::vector<Flight> &flights, int &y, Marks &marks, const char *trip)
{
	int firstDay = 1, lastDay = 7;
	std::vector<int> keyRows = { rowOf(1) };
	for (const Flight &f : flights) {
		if (!inCalendar(f.Day, f.Weekday))
			continue;
		firstDay = f.Day < firstDay ? f.Day : firstDay;
		lastDay = f.Day > lastDay ? f.Day : lastDay;
		keyRows.push_back(rowOf(f.Day));
	}
	// A stay too short shows every working day it needed, past its end.
	for (const Stay &s : stays) {
		int needed = s.FromDay + s.Needed;
		if (s.Rejected && s.NeededKnown && s.FromDay >= 0 && needed > lastDay) {
			lastDay = needed;
			keyRows.push_back(rowOf(needed));
		}
	}
	svg("<g class=\"calendar\" data-trip=\"%s\">\n", trip);
	Layout lay(rowOf(firstDay), rowOf(lastDay), keyRows, y + 30);
	drawGrid(svg, lay, y, marks);
	for (const Stay &s : stays)
		drawStay(svg, lay, s, marks);
	for (const Flight &f : flights)
		drawFlight(svg, lay, f, marks);
	svg("</g>\n");
	y = lay.bottom();
	drawOffCalendar(svg, flights, y);
}

// One line of the output as shown: its escapes, a piece of at most
// MaxColumns columns, the stop's bytes in red.
constexpr int MaxColumns = 110;

static void
drawExcerptLine(Svg &svg, const OutputExcerpt &x, const ExcerptLine &l, int y)
{
	bool stopLine = l.Number == x.StopLine;
	svg("<text class=\"excerptline\" data-line=\"%d\" x=\"16\" y=\"%d\" font-family=\"DejaVu Sans Mono, monospace\" "
	    "font-size=\"12\" xml:space=\"preserve\" fill=\"%s\">",
	    l.Number, y, stopLine ? "#b00020" : "#333");
	svg("%s%5d │ ", stopLine ? "▶" : " ", l.Number);
	size_t stopFrom = x.StopColumn - 1, stopTo = stopFrom + x.StopLength;
	int columns = 0;
	std::string piece;
	bool inStop = false;
	auto flush = [&] {
		if (piece.empty())
			return;
		if (inStop)
			svg("<tspan class=\"stop\" font-weight=\"bold\" text-decoration=\"underline\">");
		svg.xml(piece);
		if (inStop)
			svg("</tspan>");
		piece.clear();
	};
	if (l.From > 0)
		piece += "…";
	bool cut = false;
	for (size_t i = 0; i < l.Bytes.size(); i++) {
		size_t column = l.From + i;
		bool stop = stopLine && column >= stopFrom && column < stopTo;
		if (stop != inStop) {
			flush();
			inStop = stop;
		}
		uint8_t b = (uint8_t)l.Bytes[i];
		if (columns + shownColumns(b) > MaxColumns) {
			cut = true;
			break;
		}
		columns += shownColumns(b);
		char shown[MostShownBytes];
		piece.append(shown, showByte(b, shown));
	}
	flush();
	inStop = false;
	if (cut || l.More)
		piece += "…";
	if (stopLine && x.AtEnd && l.Bytes.empty())
		piece += "(the end of the file)";
	else if (stopLine && x.AtEnd)
		piece += "  ← the data ends here";
	else if (l.Bytes.empty() && !l.More)
		piece += "(empty line)";
	else if (!l.More && l.From == 0 && l.Bytes.find_first_not_of(' ') == std::string::npos)
		piece += "(" + std::to_string(l.Bytes.size()) + (l.Bytes.size() == 1 ? " blank)" : " blanks)");
	flush();
	svg("</text>\n");
}

// What the output holds where reading stopped, for a format failure.
static void
drawExcerpt(Svg &svg, const Replay &r, const Decision &d, int &y, Marks &marks)
{
	OutputExcerpt x = readOutputExcerpt(r, d);
	// A name that is no city's: only its name part is at fault.
	if (x.Reached && !x.AtEnd && (d.Why == Reason::UnknownCity || d.Why == Reason::NameTooLong) && r.Decisive.Step.NameBytes > 0)
		x.StopLength = (size_t)r.Decisive.Step.NameBytes;
	svg("<g class=\"excerpt\" data-read=\"%d\" data-line=\"%d\" data-column=\"%zu\" data-at-end=\"%d\">\n", x.Read ? 1 : 0,
	    x.StopLine, x.StopColumn, x.AtEnd ? 1 : 0);
	y += 22;
	svg("<text x=\"16\" y=\"%d\" font-size=\"13\" font-weight=\"bold\" fill=\"#333\">", y);
	if (!x.Read)
		svg("The output file could not be read once more (it must be a regular file) to show where reading stopped");
	else if (!x.Reached)
		svg("Reading stopped past the first %llu MiB of the output file, which are not shown", (unsigned long long)(ScanLimit >> 20));
	else
		svg("The output file where reading stopped: line %d, column %zu%s", x.StopLine, x.StopColumn,
		    x.AtEnd ? ", the end of its data" : "");
	svg("</text>\n");
	y += 6;
	if (x.Read && x.Reached) {
		marks.Excerpt = !x.Lines.empty() || x.AtEnd;
		if (x.Lines.empty() && x.AtEnd && x.StopLine == 1) {
			marks.Excerpt = false;
			y += 18;
			svg("<text class=\"excerptline\" x=\"16\" y=\"%d\" font-size=\"12\" fill=\"#b00020\">the file holds no byte</text>\n", y);
		}
		for (const ExcerptLine &l : x.Lines) {
			y += 18;
			drawExcerptLine(svg, x, l, y);
		}
		if (x.AtEnd && !x.Lines.empty() && x.Lines.back().Number != x.StopLine) {
			y += 18;
			ExcerptLine end{ x.StopLine, 0, "", false };
			drawExcerptLine(svg, x, end, y);
		}
	}
	svg("</g>\n");
	y += 8;
}

// The jury's trip under the contestant's, after a claim above the jury's
// cost, where the answer file holds one.
static void
drawJuryTrip(Svg &svg, const Replay &r, int &y, Marks &marks)
{
	JuryTrip j = replayJuryTrip();
	if (j.Found == JuryTripFound::NoAnswerPath)
		return;
	y += 26;
	if (j.Found == JuryTripFound::NotReadAgain) {
		svg("<text class=\"jurytrip\" data-found=\"not-read\" x=\"16\" y=\"%d\" font-size=\"13\" fill=\"#555\">The answer "
		    "file is no regular file, so it is not read once more for the jury's itinerary</text>\n", y);
		y += 6;
		return;
	}
	const Replay &t = j.Trip;
	bool valid = j.Found == JuryTripFound::Replayed &&
	    (t.Verdict.Why == Reason::CostMatches || t.Verdict.Why == Reason::CostDiffers);
	svg("<text class=\"jurytrip\" data-found=\"%s\" x=\"16\" y=\"%d\" font-size=\"14\" font-weight=\"bold\" fill=\"#2b7a0b\">",
	    j.Found == JuryTripFound::CostOnly ? "cost-only" : valid ? "trip" : "faulty", y);
	if (j.Found == JuryTripFound::CostOnly) {
		svg("The answer file holds the jury's cost %d alone, no itinerary: the cheaper trip cannot be drawn</text>\n", r.JuryCost);
		y += 18;
		svg("<text x=\"16\" y=\"%d\" font-size=\"12\" fill=\"#555\">(tripsolve --itinerary writes the jury's itinerary after "
		    "the cost, as the problem package's answer files hold it)</text>\n", y);
		y += 6;
		return;
	}
	if (!valid) {
		svg("The itinerary of the answer file does not replay (read as an output file): ");
		svg.xml(juryReason(t));
		svg("</text>\n");
		y += 6;
		return;
	}
	svg("The jury's trip, from the answer file: it costs %d", t.Total);
	// An answer file whose cost its own itinerary does not reach may hold
	// a trip dearer than the claim: said so, never as a negative saving.
	if (r.ClaimRead && t.Total < r.ClaimedCost)
		svg(", %u less than the claimed %d", (uint32_t)r.ClaimedCost - (uint32_t)t.Total, r.ClaimedCost);
	else if (r.ClaimRead && t.Total > r.ClaimedCost)
		svg(", %u more than the claimed %d", (uint32_t)t.Total - (uint32_t)r.ClaimedCost, r.ClaimedCost);
	else if (r.ClaimRead)
		svg(", as much as the claimed %d", r.ClaimedCost);
	if (t.Verdict.Why == Reason::CostDiffers)
		svg(" (the answer file's cost is %d)", t.ClaimedCost);
	svg("</text>\n");
	y += 8;
	std::vector<Stay> stays;
	std::vector<Flight> flights;
	for (int k = 1; k <= t.LegsReplayed; k++) {
		const LegStep &s = t.Legs[k].Step;
		stays.push_back({ k, s.From, s.FromDay, s.Day, s.Stay, s.DaysNeeded, s.StayCost, false, true });
		flights.push_back({ k, s.City, s.Day, s.Weekday, s.FlightCost, s.Total, false });
	}
	drawCalendar(svg, stays, flights, y, marks, "jury");
}

// The cities and their colours, and every kind of mark drawn, below the
// calendars.
static void
drawKey(Svg &svg, const std::vector<int> &cities, const Marks &m, bool calendar, int &y)
{
	bool shownCity[MaxCities + 1] = {};
	int x = 16;
	y += 22;
	for (int city : cities) {
		if (shownCity[city])
			continue;
		shownCity[city] = true;
		std::string name = cityText(city);
		if (x > Width - 180) {
			x = 16;
			y += 20;
		}
		svg("<rect x=\"%d\" y=\"%d\" width=\"14\" height=\"14\" fill=\"%s\"/>", x, y - 11, Colours[city]);
		svg("<text x=\"%d\" y=\"%d\" font-size=\"12\">", x + 20, y);
		svg.xml(shortName(name, 25));
		svg("</text>\n");
		x += 20 + 9 * (int)shortName(name, 25).size() / 2 + 40;
	}
	// Each entry: its sample mark at x 16 to 56, its words from x 64.
	auto entry = [&](const char *mark) {
		y += 20;
		svg("<g class=\"legend\" data-mark=\"%s\">", mark);
		return y;
	};
	auto words = [&](const char *text) {
		svg("<text x=\"64\" y=\"%d\" font-size=\"12\" fill=\"#444\">%s</text></g>\n", y, text);
	};
	if (calendar) {
		entry("daysoff");
		svg("<rect x=\"16\" y=\"%d\" width=\"40\" height=\"14\" fill=\"#eeeeee\" stroke=\"#ccc\"/>", y - 11);
		words("shaded: weekdays 6 and 7, the days off; weekdays 1 to 5 are working days");
	}
	if (m.Stay) {
		entry("stay");
		svg("<rect x=\"16\" y=\"%d\" width=\"40\" height=\"10\" fill=\"%s\" fill-opacity=\"0.85\"/>", y - 9, Colours[1]);
		words("a stay, in its city's colour, from the flight in to the flight out; under it what it cost: "
		      "stay days×cost of a day = the stay's cost");
	}
	if (m.Framed) {
		entry("framed");
		svg("<rect x=\"16\" y=\"%d\" width=\"40\" height=\"16\" fill=\"none\" stroke=\"#222\" stroke-width=\"1.5\"/>", y - 12);
		words("framed: a working day the stay needs, counted from the day after the arrival");
	}
	if (m.Flight) {
		entry("flight");
		svg("<path d=\"M36 %d l7 7 l-7 7 l-7 -7 z\" fill=\"%s\" stroke=\"#222\"/>", y - 12, Colours[1]);
		words("✈ a flight on its day, in the colour of the city it flies to: its price · Σ the running total, stays included");
	}
	if (m.RejectedStay) {
		entry("rejected-stay");
		svg("<rect x=\"16\" y=\"%d\" width=\"40\" height=\"10\" fill=\"%s\" fill-opacity=\"0.45\" stroke=\"#b00020\" "
		    "stroke-dasharray=\"5 3\"/>", y - 9, Colours[1]);
		words("dashed and pale: the stay that the rejected leg ends; never added to the total");
	}
	if (m.RejectedFlight) {
		entry("rejected-flight");
		svg("<path d=\"M32 %d l8 8 m0 -8 l-8 8\" stroke=\"#b00020\" stroke-width=\"3\"/>", y - 10);
		words("✗ the leg that was rejected, on its day; the reason above says why");
	}
	if (m.Wrapped) {
		entry("wrapped");
		svg("<text x=\"36\" y=\"%d\" font-size=\"12\" text-anchor=\"middle\" fill=\"#b00020\">↺</text>", y);
		words("↺ a stay counted modulo 256 (its day went back, stood still or ran past 255 days): the days counted and their cost");
	}
	if (m.Fold) {
		entry("fold");
		svg("<rect x=\"16\" y=\"%d\" width=\"40\" height=\"14\" fill=\"#f7f7f7\" stroke=\"#ccc\" stroke-dasharray=\"4 3\"/>", y - 11);
		words("dashed band: weeks without a flight, folded into one row");
	}
	if (m.Excerpt) {
		entry("stop");
		svg("<text x=\"16\" y=\"%d\" font-size=\"12\" font-weight=\"bold\" text-decoration=\"underline\" fill=\"#b00020\">▶ abc</text>", y);
		words("▶ the line where reading stopped, underlined what it stopped at (a line ends at CR; \\xNN: a byte by its code)");
	}
	y += 14;
}

std::string
drawReplaySvg(const Replay &r)
{
	std::vector<Stay> stays;
	std::vector<Flight> flights;
	collect(r, stays, flights);
	const Decision &last = r.PastClaim ? r.Trip : r.Verdict;
	bool excerpt = r.Verdict.V != Verdict::Ok && outputStopOf(r, last);

	Marks marks{};
	Svg body;
	int y = 8;
	drawHeading(body, r, y);
	// A format failure before any leg has no trip to draw: the output's
	// lines stand in its place.
	bool calendar = !excerpt || !stays.empty() || !flights.empty();
	if (calendar)
		drawCalendar(body, stays, flights, y, marks, "contestant");
	if (excerpt)
		drawExcerpt(body, r, last, y, marks);
	if (r.Verdict.Why == Reason::ClaimAboveJury)
		drawJuryTrip(body, r, y, marks);
	std::vector<int> cities;
	for (const Stay &s : stays)
		cities.push_back(s.City);
	for (const Flight &f : flights)
		cities.push_back(f.City);
	drawKey(body, cities, marks, calendar, y);

	Svg svg;
	svg("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
	svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
	    "font-family=\"DejaVu Sans, Verdana, sans-serif\">\n", Width, y, Width, y);
	svg("<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\"/>\n");
	svg.text() += body.text();
	svg("</svg>\n");
	return svg.text();
}
