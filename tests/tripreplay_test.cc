// The recorded replay and what is made from it, over the judge's case
// table: the jury's reason is tripexplain's "Why:" line, the contestant's
// never depends on the jury's answer, and the picture draws what the replay
// saw.

#include <gtest/gtest.h>

#include <set>

#include "replayrun.h"
#include "reason.h"
#include "support/harness.h"
#include "support/xmlread.h"
#include "trip_cases.h"
#include "tripsvg.h"

namespace {

using namespace trip;

const std::string Explain = TRIPEXPLAIN_PATH;

std::string
HomeUtf8()
{
	return "Новониколаевск";
}

// The replay keeps the paths it was bound with, and the picture reads the
// answer and output files by them once more: they stay valid until the
// next replay.
Replay
replayIn(const TempDir &dir, const std::string &answer, const TripCase &c, bool utf8 = false)
{
	static std::string paths[3];
	dir.write("problem", c.problem);
	dir.write("answer", answer);
	dir.write("output", c.output);
	paths[0] = dir.file("answer");
	paths[1] = dir.file("output");
	paths[2] = dir.file("problem");
	return replayFiles(paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), utf8);
}

std::string
whyLine(const std::string &out)
{
	size_t at = out.find("\nWhy: ");
	if (at == std::string::npos)
		return "(no reason line)";
	return out.substr(at + 6, out.find('\n', at + 1) - at - 6);
}

class ReplayReasons : public testing::TestWithParam<TripCase> {};

// The record gives the judge's verdict, and its reason is the very line
// tripexplain prints.
TEST_P(ReplayReasons, JuryReasonIsTheExplainersWhyLine)
{
	const TripCase &c = GetParam();
	TempDir dir;
	Replay r = replayIn(dir, c.answer, c);
	EXPECT_EQ(std::to_string(verdictCode(r.Verdict.V)) + "\r\n" + verdictMessage(r.Verdict.V) + "\r\n", c.verdict);
	RunOptions o;
	o.cwd = dir.path();
	RunResult ex = runProgram({ Explain, "answer", "output", "problem" }, o);
	EXPECT_EQ(juryReason(r), whyLine(ex.out));
}

// The contestant's reason is the same whatever the jury's cost, as long as
// the same rule decides, and never speaks of the jury's figures.
TEST_P(ReplayReasons, ContestantReasonNeverShowsTheJurysCost)
{
	const TripCase &c = GetParam();
	TempDir dir;
	Replay r = replayIn(dir, c.answer, c);
	std::string safe = contestantReason(r);
	EXPECT_FALSE(safe.empty());
	for (const char *figure : { "jury's 0", "jury's 1", "jury's 2", "jury's 3", "jury's 4", "jury's 5", "jury's 6", "jury's 7",
		     "jury's 8", "jury's 9", "jury's -", "jury's cost" })
		EXPECT_EQ(safe.find(figure), std::string::npos) << safe;
	if (r.Verdict.Why == Reason::AnswerFailed)
		return;
	int32_t other = r.Verdict.Why == Reason::ClaimAboveJury ? r.JuryCost - 977 : r.JuryCost + 977;
	TempDir dir2;
	Replay r2 = replayIn(dir2, std::to_string(other) + "\r\n", c);
	if (r2.Verdict.Why != r.Verdict.Why || r2.Verdict.LegNumber != r.Verdict.LegNumber)
		return;
	EXPECT_EQ(contestantReason(r2), safe);
}

// The picture parses as XML and draws what the replay saw: a bar for each
// stay with its city and days, a mark for each flight with its day and
// price, the rejected leg and the reason.
TEST_P(ReplayReasons, PictureDrawsTheReplay)
{
	const TripCase &c = GetParam();
	TempDir dir;
	Replay r = replayIn(dir, c.answer, c);
	std::string svg = drawReplaySvg(r);
	std::string error;
	auto root = readXml(svg, &error);
	ASSERT_NE(root, nullptr) << error;
	EXPECT_EQ(root->Name, "svg");
	EXPECT_EQ(root->attr("xmlns"), "http://www.w3.org/2000/svg");

	auto reason = root->all("text", "reason");
	ASSERT_EQ(reason.size(), 1u);
	EXPECT_EQ(reason[0]->attr("data-reason"), juryReason(r));

	const Decision &d = r.PastClaim ? r.Trip : r.Verdict;
	bool rejectedLeg = rejectsNamedLeg(d);
	auto stays = root->all("g", "stay");
	auto flights = root->all("g", "flight");
	size_t rejectedStays = rejectedLeg && d.Why != Reason::CityTwice ? 1 : 0;
	ASSERT_EQ(stays.size(), (size_t)r.LegsReplayed + rejectedStays);
	ASSERT_EQ(flights.size(), (size_t)r.LegsReplayed + (rejectedLeg ? 1 : 0));
	for (int k = 1; k <= r.LegsReplayed; k++) {
		SCOPED_TRACE("leg " + std::to_string(k));
		const LegStep &s = r.Legs[k].Step;
		const XmlElement &stay = *stays[k - 1];
		EXPECT_EQ(stay.attr("data-leg"), std::to_string(k));
		EXPECT_EQ(stay.attr("data-city"), shownCityName(s.From));
		EXPECT_EQ(stay.attr("data-from-day"), std::to_string(s.FromDay));
		EXPECT_EQ(stay.attr("data-to-day"), std::to_string(s.Day));
		EXPECT_EQ(stay.attr("data-days"), std::to_string(s.Stay));
		EXPECT_EQ(stay.attr("data-cost"), std::to_string(s.StayCost));
		const XmlElement &flight = *flights[k - 1];
		EXPECT_EQ(flight.attr("data-city"), shownCityName(s.City));
		EXPECT_EQ(flight.attr("data-day"), std::to_string(s.Day));
		EXPECT_EQ(flight.attr("data-weekday"), std::to_string(s.Weekday));
		EXPECT_EQ(flight.attr("data-price"), std::to_string(s.FlightCost));
		EXPECT_EQ(flight.attr("data-total"), std::to_string(s.Total));
		EXPECT_EQ(flight.attr("data-rejected"), "");
	}
	if (rejectedLeg) {
		const LegStep &s = r.Decisive.Step;
		const XmlElement &flight = *flights.back();
		EXPECT_EQ(flight.attr("data-rejected"), "1");
		EXPECT_EQ(flight.attr("data-leg"), std::to_string(d.LegNumber));
		EXPECT_EQ(flight.attr("data-city"), shownCityName(s.City));
		EXPECT_EQ(flight.attr("data-day"), std::to_string(s.Day));
	}
}

INSTANTIATE_TEST_SUITE_P(Table, ReplayReasons, testing::ValuesIn(tripCases()),
	[](const auto &info) { return std::string(info.param.name); });

// The reasons name the days of the trip, and say how a stay whose day went
// back (or ran past 255 days) was counted: modulo 256, as the judge counts.
TEST(ReplayReasonWords, NameTheTripsDaysAndWrappedStays)
{
	// A needs 20 working days; flights every day, all free but the stay.
	const std::string needs20 = "1\r\nA 1 20\r\n0 1 0\r\n1 0 0\r\n";
	const std::string needs1 = "1\r\nA 1 1\r\n0 1 0\r\n1 0 0\r\n";
	const std::string free0 = "1\r\nA 10 0\r\n0 1 0\r\n1 0 0\r\n";
	struct Row {
		const char *name;
		std::string problem, output, jury, contestant;
	};
	const Row rows[] = {
		{ "weeks of days off, as days of the trip", needs20, lines({ "0", "A 1", Home + " 10" }),
		    "leg 2 (line 3, day 10): the stay in A is 8 days, 28 are needed (arrived on day 1, weekday 1; "
		    "days 6, 7, 13, 14, 20, 21 and 2 more are days off)",
		    "leg 2 (line 3, day 10): the stay in A is 8 days, 28 are needed (arrived on day 1, weekday 1; "
		    "days 6, 7, 13, 14, 20, 21 and 2 more are days off)" },
		{ "arrival on a later week's Friday", needs1, lines({ "0", "A 12", Home + " 14" }),
		    "leg 2 (line 3, day 14): the stay in A is 1 day, 3 are needed (arrived on day 12, weekday 5; days 13 and 14 are days off)",
		    "leg 2 (line 3, day 14): the stay in A is 1 day, 3 are needed (arrived on day 12, weekday 5; days 13 and 14 are days off)" },
		{ "one day off", needs1, lines({ "0", "A 13", Home + " 14" }),
		    "leg 2 (line 3, day 14): the stay in A is 0 days, 2 are needed (arrived on day 13, weekday 6; day 14 is a day off)",
		    "leg 2 (line 3, day 14): the stay in A is 0 days, 2 are needed (arrived on day 13, weekday 6; day 14 is a day off)" },
		{ "the day went back", free0, lines({ "7", "A 5", Home + " 4" }),
		    "the replayed cost is 2540, the claimed cost 7; the day went back at leg 2 (line 3, day 4), before leg 1's day 5: "
		    "the stay in A, 4 - 5 - 1 = -2 days, is counted modulo 256 as 254 days and costs 2540",
		    "the replayed cost is 2540, the claimed cost 7; the day went back at leg 2 (line 3, day 4), before leg 1's day 5: "
		    "the stay in A, 4 - 5 - 1 = -2 days, is counted modulo 256 as 254 days and costs 2540" },
		{ "more than 256 days", free0, lines({ "430", "A 1", Home + " 301" }),
		    "every city is named once, every flight runs and every stay is long enough; the replayed cost 430 equals the claimed "
		    "cost, which is not above the jury's 9999; leg 2 (line 3, day 301) flies 300 days after leg 1's day 1: "
		    "the stay in A, 301 - 1 - 1 = 299 days, is counted modulo 256 as 43 days and costs 430",
		    "every city is named once, every flight runs and every stay is long enough; the replayed cost 430 equals the claimed "
		    "cost; leg 2 (line 3, day 301) flies 300 days after leg 1's day 1: "
		    "the stay in A, 301 - 1 - 1 = 299 days, is counted modulo 256 as 43 days and costs 430" },
		{ "a wrapped stay too short", needs20, lines({ "0", "A 1", Home + " 260" }),
		    "leg 2 (line 3, day 260): the stay in A is 2 days, 28 are needed (arrived on day 1, weekday 1; days 6, 7, 13, 14, 20, 21 "
		    "and 2 more are days off); leg 2 (line 3, day 260) flies 259 days after leg 1's day 1: the stay in A, 260 - 1 - 1 = 258 "
		    "days, is counted modulo 256 as 2 days",
		    "leg 2 (line 3, day 260): the stay in A is 2 days, 28 are needed (arrived on day 1, weekday 1; days 6, 7, 13, 14, 20, 21 "
		    "and 2 more are days off); leg 2 (line 3, day 260) flies 259 days after leg 1's day 1: the stay in A, 260 - 1 - 1 = 258 "
		    "days, is counted modulo 256 as 2 days" },
		{ "the home stay stood still", free0, lines({ "1", "A 0", Home + " 1" }),
		    "the replayed cost is 0, the claimed cost 1; the day stood still at leg 1 (line 2, day 0), on the trip's start, day 0: "
		    "the stay in " + HomeUtf8() + ", 0 - 0 - 1 = -1 days, is counted modulo 256 as 255 days and costs 0",
		    "the replayed cost is 0, the claimed cost 1; the day stood still at leg 1 (line 2, day 0), on the trip's start, day 0: "
		    "the stay in " + HomeUtf8() + ", 0 - 0 - 1 = -1 days, is counted modulo 256 as 255 days and costs 0" },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		TempDir dir;
		Replay r = replayIn(dir, "9999", TripCase{ "", row.problem, "9999", row.output, Ok });
		EXPECT_EQ(juryReason(r), row.jury);
		EXPECT_EQ(contestantReason(r), row.contestant);
	}
}

// The working days a stay needs are framed: in the worked example, the stay
// in A from day 1 needs days 2 and 3.
TEST(ReplayPicture, FramesTheWorkingDays)
{
	TempDir dir;
	Replay r = replayIn(dir, J220, TripCase{ "", Example, J220, lines({ "220", "A 1", Home + " 4" }), Ok });
	std::string error;
	auto root = readXml(drawReplaySvg(r), &error);
	ASSERT_NE(root, nullptr) << error;
	std::vector<std::string> days;
	for (const XmlElement *w : root->all("rect", "workday"))
		days.push_back(w->attr("data-day"));
	EXPECT_EQ(days, (std::vector<std::string>{ "2", "3" }));
}

// Names that XML gives a meaning to, and bytes that are no characters,
// still make a document that parses, with the name as UTF-8.
TEST(ReplayPicture, NamesAreEscaped)
{
	TempDir dir;
	std::string problem = "2\r\n<a&\"b'> 1 0\r\n\x80\x01\xe1 1 0\r\n0 1 5\r\n1 2 5\r\n2 0 5\r\n";
	Replay r = replayIn(dir, "99", TripCase{ "", problem, "99", lines({ "15", "<a&\"b'> 1", "\x80\x01\xe1 2", Home + " 3" }), Ok });
	ASSERT_EQ(r.Verdict.V, Verdict::Ok) << juryReason(r);
	std::string error;
	auto root = readXml(drawReplaySvg(r), &error);
	ASSERT_NE(root, nullptr) << error;
	auto flights = root->all("g", "flight");
	ASSERT_EQ(flights.size(), 3u);
	EXPECT_EQ(flights[0]->attr("data-city"), "<a&\\x22b'>");
	EXPECT_EQ(flights[1]->attr("data-city"), "А\\x01с");
}

}

namespace {

// The picture of one judging, read back as XML.
struct Picture {
	std::unique_ptr<TempDir> dir;
	Replay replay;
	std::string svg;
	std::unique_ptr<XmlElement> root;
};

Picture
pictureOf(const std::string &problem, const std::string &answer, const std::string &output, bool utf8 = false)
{
	Picture p;
	p.dir = std::make_unique<TempDir>();
	p.replay = replayIn(*p.dir, answer, TripCase{ "", problem, answer, output, Ok }, utf8);
	p.svg = drawReplaySvg(p.replay);
	std::string error;
	p.root = readXml(p.svg, &error);
	EXPECT_NE(p.root, nullptr) << error;
	if (p.root == nullptr)
		p.root = std::make_unique<XmlElement>();
	return p;
}

// The legend's entries, by the mark they explain.
std::set<std::string>
legendMarks(const XmlElement &root)
{
	std::set<std::string> marks;
	for (const XmlElement *e : root.all("g", "legend"))
		marks.insert(e->attr("data-mark"));
	return marks;
}

// The kinds of mark the picture draws, found by their elements.
std::set<std::string>
drawnMarks(const XmlElement &root)
{
	std::set<std::string> marks;
	if (!root.all("g", "calendar").empty())
		marks.insert("daysoff");
	for (const XmlElement *s : root.all("g", "stay"))
		if (!s->all("rect").empty())
			marks.insert(s->attr("data-rejected") == "1" ? "rejected-stay" : "stay");
	if (!root.all("rect", "workday").empty())
		marks.insert("framed");
	for (const XmlElement *f : root.all("g", "flight"))
		if (!f->all("path").empty())
			marks.insert(f->attr("data-rejected") == "1" ? "rejected-flight" : "flight");
	if (!root.all("text", "wrapped").empty())
		marks.insert("wrapped");
	if (!root.all("g", "fold").empty())
		marks.insert("fold");
	for (const XmlElement *l : root.all("text", "excerptline"))
		if (!l->attr("data-line").empty())
			marks.insert("stop");
	return marks;
}

}

// Every kind of mark drawn has its entry in the legend, and the legend
// explains no mark that is not drawn; each stay on the calendar has its
// cost written under it.
TEST_P(ReplayReasons, LegendExplainsEveryMarkAndStaysShowTheirCost)
{
	const TripCase &c = GetParam();
	Picture p = pictureOf(c.problem, c.answer, c.output);
	EXPECT_EQ(legendMarks(*p.root), drawnMarks(*p.root));
	for (const XmlElement *s : p.root->all("g", "stay")) {
		SCOPED_TRACE("leg " + s->attr("data-leg"));
		auto costs = s->all("text", "staycost");
		if (s->attr("data-rejected") == "1" || s->all("rect").empty()) {
			EXPECT_TRUE(costs.empty());
			continue;
		}
		ASSERT_EQ(costs.size(), 1u);
		const std::string &text = costs[0]->Text;
		std::string cost = s->attr("data-cost");
		EXPECT_EQ(text.rfind("stay ", 0), 0u) << text;
		EXPECT_EQ(text.substr(text.size() - cost.size()), cost) << text;
		if (text.find('=') != std::string::npos) {
			EXPECT_EQ(text.rfind("stay " + s->attr("data-days") + "×", 0), 0u) << text;
		}
	}
	for (const XmlElement *w : p.root->all("text", "wrapped"))
		EXPECT_NE(w->Text.find("days"), std::string::npos) << w->Text;
}

// The weekday headers: each names its weekday, and weekdays 6 and 7, and
// only they, are marked as days off.
TEST(ReplayPicture, WeekdayHeadersNameTheirDays)
{
	Picture p = pictureOf(Example, J220, lines({ "220", "A 1", Home + " 4" }));
	auto headers = p.root->all("text", "weekday");
	ASSERT_EQ(headers.size(), 7u);
	const char *names[] = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
	for (int d = 1; d <= 7; d++) {
		SCOPED_TRACE(d);
		const XmlElement &h = *headers[d - 1];
		EXPECT_EQ(h.attr("data-weekday"), std::to_string(d));
		EXPECT_EQ(h.Text, "weekday " + std::to_string(d) + (d >= 6 ? " (off)" : ""));
		auto name = h.all("tspan");
		ASSERT_EQ(name.size(), 1u);
		EXPECT_EQ(name[0]->Text, names[d - 1]);
	}
}

// Up to 10 week rows are all drawn; from 11 on, the weeks without a flight
// and not beside one fold into a band.
TEST(ReplayPicture, WeeksFoldFromElevenRowsOn)
{
	const std::string free = "1\r\nA 0 0\r\n0 1 0\r\n1 0 0\r\n";
	struct Row {
		int homeDay;	// the last flight's day; the first is day 1
		size_t folds;
		std::string foldDays;
	};
	for (const Row &row : { Row{ 64, 0, "" }, Row{ 70, 0, "" }, Row{ 71, 1, "days 15–63" }, Row{ 78, 1, "days 15–70" } }) {
		SCOPED_TRACE(row.homeDay);
		Picture p = pictureOf(free, "9", lines({ "0", "A 1", Home + " " + std::to_string(row.homeDay) }));
		ASSERT_EQ(p.replay.Verdict.V, Verdict::Ok) << juryReason(p.replay);
		auto folds = p.root->all("g", "fold");
		ASSERT_EQ(folds.size(), row.folds);
		if (row.folds == 1) {
			auto label = folds[0]->all("text");
			ASSERT_EQ(label.size(), 1u);
			EXPECT_EQ(label[0]->Text, row.foldDays);
		}
	}
}

// The frames are the working days the judge counts: Friday is one, the
// days off are not, and the count goes on across the week's end.
TEST(ReplayPicture, FramesFridayAndTheDaysAfterTheWeekEnd)
{
	// A needs 2 working days; arriving on Thursday, day 4, they are Friday
	// (day 5) and Monday (day 8).
	const std::string needs2 = "1\r\nA 1 2\r\n0 1 0\r\n1 0 0\r\n";
	struct Row {
		std::string output;
		std::vector<std::string> framed;
	};
	const Row rows[] = {
		{ lines({ "5", "A 4", Home + " 9" }), { "5", "8" } },
		{ lines({ "3", "A 4", Home + " 6" }), { "5", "8" } },	// too short: the frames show what was needed
		{ lines({ "3", "A 3", Home + " 7" }), { "4", "5" } },
		{ lines({ "3", "A 5", Home + " 10" }), { "8", "9" } },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.output);
		Picture p = pictureOf(needs2, "99", row.output);
		std::vector<std::string> days;
		for (const XmlElement *w : p.root->all("rect", "workday"))
			days.push_back(w->attr("data-day"));
		EXPECT_EQ(days, row.framed);
	}
}

// A format failure shows the output's lines where reading stopped, with
// the line and column, escaped; before any leg there is no calendar.
TEST(ReplayPicture, FormatFailureShowsWhereReadingStopped)
{
	struct Row {
		const char *name;
		std::string output;
		bool utf8;
		std::string line, column;
		bool atEnd;
		std::vector<std::string> lines;	// the data-line of each line shown
		std::string stop;		// the underlined bytes, as shown
		bool calendar;
	};
	const std::string longBlanks(300, ' ');
	const Row rows[] = {
		{ "claim no number", "x220\r\nA 1\r\n", false, "1", "1", false, { "1", "2" }, "x220", false },
		{ "claim after blank lines", "  \r\n\r\n   x220 more\r\nA 1\r\nB 2\r\n", false, "3", "4", false, { "1", "2", "3", "4" },
		    "x220", false },
		{ "claim far into a line", longBlanks + "9x\r\n", false, "1", "301", false, { "1" }, "9x", false },
		{ "claim out of range", "99999999999\r\n", false, "1", "1", false, { "1" }, "99999999999", false },
		// A control byte is a blank to the number's scan, as to the judge.
		{ "bytes that are escaped", "\x01<&\"]]>\x1b[2J\r\n", false, "1", "2", false, { "1" }, "<&\\x22]]>", false },
		{ "unknown city", lines({ "220", "B 1", Home + " 4" }), false, "2", "1", false, { "1", "2", "3" }, "B", false },
		{ "no day number", lines({ "220", "A 1", "A one" }), false, "3", "1", false, { "1", "2", "3" }, "A one", true },
		{ "output too short", lines({ "220", "A 1" }), false, "3", "1", true, { "1", "2", "3" }, "", true },
		{ "only blanks", " \r\n", false, "2", "1", true, { "1", "2" }, "", false },
		{ "utf8, a mark and LF line ends", "\xef\xbb\xbf" "220\nБ 1\n", true, "2", "1", false, { "1", "2" }, "Б", false },
		// Without CR the whole output is one line to the judge, which ends
		// before leg 1.
		{ "LF alone ends no line", "220\nA 1\n", false, "1", "9", true, { "1" }, "", false },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		Picture p = pictureOf(Example, J220, row.output, row.utf8);
		EXPECT_NE(p.replay.Verdict.V, Verdict::Ok);
		auto excerpt = p.root->all("g", "excerpt");
		ASSERT_EQ(excerpt.size(), 1u) << juryReason(p.replay);
		EXPECT_EQ(excerpt[0]->attr("data-line"), row.line);
		EXPECT_EQ(excerpt[0]->attr("data-column"), row.column);
		EXPECT_EQ(excerpt[0]->attr("data-at-end"), row.atEnd ? "1" : "0");
		std::vector<std::string> shown;
		for (const XmlElement *l : excerpt[0]->all("text", "excerptline"))
			shown.push_back(l->attr("data-line"));
		EXPECT_EQ(shown, row.lines);
		auto stop = excerpt[0]->all("tspan", "stop");
		if (row.stop.empty()) {
			EXPECT_TRUE(stop.empty());
		} else {
			ASSERT_EQ(stop.size(), 1u);
			EXPECT_EQ(stop[0]->Text, row.stop);
		}
		EXPECT_EQ(p.root->all("g", "calendar").size(), row.calendar ? 1u : 0u);
		// A claim that is no number shows no claimed cost.
		auto costs = p.root->all("text", "costs");
		ASSERT_EQ(costs.size(), 1u);
		bool claimFailed = p.replay.Verdict.Why == Reason::OutputReadFailed;
		EXPECT_EQ(costs[0]->Text.find("claimed") == std::string::npos, claimFailed) << costs[0]->Text;
	}
}

// The output's bytes reach the picture only escaped, and a hostile output
// of any size gives a picture of a few kilobytes.
TEST(ReplayPicture, HostileOutputsGiveSmallSafePictures)
{
	std::string controls;
	for (int i = 0; i < 1 << 20; i++)
		controls += (char)(i % 32 == 13 ? 1 : i % 32);
	std::string everyByte;
	for (int i = 0; i < 1 << 20; i++)
		everyByte += (char)(i * 7 % 256);
	std::string manyLines;
	for (int i = 0; i < 100000; i++)
		manyLines += "<script>&\r\n";
	const std::pair<const char *, std::string> outputs[] = {
		{ "one line of 1 MiB of '<'", std::string(1 << 20, '<') },
		{ "1 MiB of control bytes", controls },
		{ "1 MiB of every byte", everyByte },
		{ "100000 lines", manyLines },
		{ "a cost, then a leg line of 1 MiB", "220\r\n" + std::string(1 << 20, '&') },
		{ "a cost, then 1 MiB of blanks and a bad city", "220\r\n" + std::string(1 << 20, ' ') + "]]>" + " 1\r\n" },
	};
	for (const auto &[name, output] : outputs) {
		SCOPED_TRACE(name);
		for (bool utf8 : { false, true }) {
			Picture p = pictureOf(Example, J220, output, utf8);
			EXPECT_LT(p.svg.size(), 24u * 1024) << p.svg.size();
			for (char c : p.svg)
				ASSERT_TRUE((uint8_t)c >= 32 || c == '\n') << "a control byte in the picture: " << (int)(uint8_t)c;
			EXPECT_EQ(p.svg.find("<script"), std::string::npos);
			EXPECT_EQ(p.svg.find("href"), std::string::npos);
		}
	}
}

// After a claim above the jury's cost, the itinerary that the answer file
// holds after the cost is drawn under the contestant's trip; an answer of
// the cost alone is said to be one.
TEST(ReplayPicture, JurysTripBesideAClaimAboveIt)
{
	const std::string claim = lines({ "230", "A 1", Home + " 5" });
	struct Row {
		const char *name;
		std::string answer;
		std::string found;
		std::vector<std::string> juryDays;	// the flights drawn for the jury
	};
	const Row rows[] = {
		{ "the solver's itinerary", lines({ "220", "A 1", Home + " 4" }), "trip", { "1", "4" } },
		{ "the cost alone", J220, "cost-only", {} },
		{ "the cost without a line end", "220", "cost-only", {} },
		{ "an itinerary that does not replay", lines({ "220", "A 1", Home + " 6" }), "faulty", {} },
		// A careless answer file: its itinerary costs more than its cost
		// line, more even than the claim.
		{ "an itinerary dearer than the claim", lines({ "200", "A 1", Home + " 8" }), "trip", { "1", "8" } },
		{ "an itinerary as dear as the claim", lines({ "200", "A 1", Home + " 5" }), "trip", { "1", "5" } },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		Picture p = pictureOf(Example, row.answer, claim);
		ASSERT_EQ(p.replay.Verdict.Why, Reason::ClaimAboveJury);
		auto note = p.root->all("text", "jurytrip");
		ASSERT_EQ(note.size(), 1u);
		EXPECT_EQ(note[0]->attr("data-found"), row.found);
		std::vector<std::string> days;
		for (const XmlElement *cal : p.root->all("g", "calendar"))
			if (cal->attr("data-trip") == "jury")
				for (const XmlElement *f : cal->all("g", "flight"))
					days.push_back(f->attr("data-day"));
		EXPECT_EQ(days, row.juryDays);
		if (row.answer.compare(0, 3, "220") == 0 && row.found == "trip") {
			EXPECT_EQ(note[0]->Text, "The jury's trip, from the answer file: it costs 220, 10 less than the claimed 230");
		} else if (row.juryDays == std::vector<std::string>{ "1", "8" }) {
			EXPECT_EQ(note[0]->Text, "The jury's trip, from the answer file: it costs 260, 30 more than the claimed 230 (the answer file's cost is 200)");
		} else if (row.found == "trip") {
			EXPECT_EQ(note[0]->Text, "The jury's trip, from the answer file: it costs 230, as much as the claimed 230 (the answer file's cost is 200)");
		}
		// The contestant's trip is drawn as before, and drawing again
		// gives the same picture: the second replay left the judge's
		// state as it was.
		auto contestant = p.root->all("g", "calendar");
		ASSERT_FALSE(contestant.empty());
		EXPECT_EQ(contestant[0]->attr("data-trip"), "contestant");
		EXPECT_EQ(contestant[0]->all("g", "flight").size(), 2u);
		EXPECT_EQ(drawReplaySvg(p.replay), p.svg);
		EXPECT_EQ(ClaimedCost, 230);
	}
	// No jury's trip where the claim is not above the jury's cost.
	Picture ok = pictureOf(Example, lines({ "220", "A 1", Home + " 4" }), lines({ "220", "A 1", Home + " 4" }));
	EXPECT_TRUE(ok.root->all("text", "jurytrip").empty());
	EXPECT_EQ(ok.root->all("g", "calendar").size(), 1u);
}
