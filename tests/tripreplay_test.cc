// The recorded replay and what is made from it, over the judge's case
// table: the jury's reason is tripexplain's "Why:" line, the contestant's
// never depends on the jury's answer, and the picture draws what the replay
// saw.

#include <gtest/gtest.h>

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

Replay
replayIn(const TempDir &dir, const std::string &answer, const TripCase &c)
{
	dir.write("problem", c.problem);
	dir.write("answer", answer);
	dir.write("output", c.output);
	return replayFiles(dir.file("answer").c_str(), dir.file("output").c_str(), dir.file("problem").c_str(), false);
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
