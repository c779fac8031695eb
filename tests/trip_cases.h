// The fixtures of the trip judge's verdict table, shared by the judge's own
// end-to-end test and by the explainer's, which must agree with it.
#ifndef TESTS_TRIP_CASES_H
#define TESTS_TRIP_CASES_H

#include <ostream>
#include <string>
#include <vector>

namespace trip {

inline const std::string Home = "\x8d\xae\xa2\xae\xad\xa8\xaa\xae\xab\xa0\xa5\xa2\xe1\xaa";

inline const std::string Ok = "0\r\nOK\r\n";
inline const std::string WrongAnswer = "1\r\nWrong answer\r\n";
inline const std::string WrongOutputFormat = "2\r\nWrong output format\r\n";
inline const std::string WrongFormat = "2\r\nWrong format\r\n";

// The worked example: city A costs 10 a day and needs 2 working days; home
// to A every day for 100, A to home on days 1 to 5 for 100.
inline const std::string Example = "1\r\nA 10 2\r\n0 1 100\r\n1 0 100 1 2 3 4 5\r\n";

// Home, A (1 a day, no working days) and B (5 a day, 1 working day): B to
// home on weekdays 1 and 3; home to A, A to B, home to home, A to home and
// home to B every day.
inline const std::string ThreeCities = "2\r\nA 1 0\r\nB 5 1\r\n0 1 100\r\n1 2 10\r\n2 0 1000 1 3\r\n0 0 7\r\n1 0 50\r\n0 2 20\r\n";

struct TripCase {
	const char *name;
	std::string problem;
	std::string answer;
	std::string output;
	std::string verdict;
};

// A failing row is shown by its name, not as the bytes of its fixtures.
inline void
PrintTo(const TripCase &c, std::ostream *os)
{
	*os << c.name;
}

inline std::string
lines(std::initializer_list<std::string> ls)
{
	std::string s;
	for (const std::string &l : ls)
		s += l + "\r\n";
	return s;
}

inline const std::string J220 = "220\r\n";

// A test of ten cities, A to J (1 to 10), each free and without working
// days, and a tour through them in the given order: one flight of 1 on
// every weekday for each leg but the one numbered missingLeg (0: none),
// after the extra route lines. The output flies leg k on day k and claims
// 11, the cost of the whole tour.
inline std::string
tenCityProblem(const std::vector<int> &order, int missingLeg, const std::string &extra)
{
	std::string s = "10\r\n";
	for (int c = 0; c < 10; c++)
		s += std::string(1, (char)('A' + c)) + " 0 0\r\n";
	s += extra;
	int from = 0;
	for (size_t k = 1; k <= order.size() + 1; k++) {
		int to = k <= order.size() ? order[k - 1] : 0;
		if ((int)k != missingLeg)
			s += std::to_string(from) + " " + std::to_string(to) + " 1\r\n";
		from = to;
	}
	return s;
}

inline std::string
tenCityOutput(const std::vector<int> &order)
{
	std::string s = "11\r\n";
	for (size_t k = 1; k <= order.size(); k++)
		s += std::string(1, (char)('A' + order[k - 1] - 1)) + " " + std::to_string(k) + "\r\n";
	return s + Home + " 11\r\n";
}

inline const std::vector<int> InOrder = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
inline const std::vector<int> Via1To10 = { 1, 10, 2, 3, 4, 5, 6, 7, 8, 9 };
inline const std::vector<int> Via1To9 = { 1, 9, 2, 3, 4, 5, 6, 7, 8, 10 };

// Route lines with a negative from or to. Were they kept, "2 -1" and "2 -2"
// would land on the flights 1 to 10 and 1 to 9 of the table's rows.
inline const std::string NegativeRoutes = "2 -1 1\r\n2 -2 1\r\n-1 10 1\r\n-2 9 1\r\n-1 -1 1\r\n";

inline const std::vector<TripCase> &
tripCases()
{
	static const std::vector<TripCase> cases = {
		// The worked example and its variant.
		TripCase{ "worked_example", Example, J220, lines({ "220", "A 1", Home + " 4" }), Ok },
		TripCase{ "worked_example_day_5", Example, J220, lines({ "220", "A 5", Home + " 4" }), WrongAnswer },
		TripCase{ "day_5_at_its_own_cost", Example, "3000", lines({ "2740", "A 5", Home + " 4" }), Ok },
		// The early verdicts, in order.
		TripCase{ "empty_output", Example, J220, "", WrongOutputFormat },
		TripCase{ "only_blanks_in_output", Example, J220, "   ", WrongOutputFormat },
		TripCase{ "claim_above_jury_alone", Example, J220, "221", WrongAnswer },
		TripCase{ "claim_above_jury_before_itinerary", Example, J220, lines({ "300", "garbage" }), WrongAnswer },
		TripCase{ "zero_shortcut", Example, "0\r\n", "0\r\n", Ok },
		TripCase{ "zero_shortcut_without_line_end", Example, "0", "0", Ok },
		TripCase{ "zero_with_blank_line_after", Example, "0\r\n", "0\r\n\r\n", WrongOutputFormat },
		TripCase{ "zero_against_five", Example, "5\r\n", "0\r\n", WrongOutputFormat },
		TripCase{ "claim_below_jury_feasible", Example, "300\r\n", lines({ "220", "A 1", Home + " 4" }), Ok },
		TripCase{ "cost_one_less", Example, "300\r\n", lines({ "219", "A 1", Home + " 4" }), WrongAnswer },
		TripCase{ "cost_one_more", Example, "300\r\n", lines({ "221", "A 1", Home + " 4" }), WrongAnswer },
		TripCase{ "claim_rest_of_line_ignored", Example, "220 and more\r\n", lines({ "220 x y", "A 1", Home + " 4" }), Ok },
		TripCase{ "output_too_short", Example, J220, lines({ "220", "A 1" }), WrongOutputFormat },
		TripCase{ "output_ends_with_blank", Example, J220, lines({ "220", "A 1" }) + " ", WrongOutputFormat },
		// Legs.
		TripCase{ "city_twice", Example, "3000", lines({ "220", "A 1", "A 4" }), WrongAnswer },
		TripCase{ "unknown_city", Example, J220, lines({ "220", "B 1", Home + " 4" }), WrongFormat },
		TripCase{ "case_matters", "1\r\nAlpha 10 0\r\n0 1 5\r\n1 0 5\r\n", "99", lines({ "10", "alpha 1", Home + " 2" }), WrongFormat },
		TripCase{ "no_flight_between", Example, "3000", lines({ "220", Home + " 1", "A 4" }), WrongAnswer },
		TripCase{ "no_flight_on_weekday", Example, "3000", lines({ "230", "A 1", Home + " 6" }), WrongAnswer },
		TripCase{ "flight_on_weekday_7_as_day_0", "1\r\nA 0 0\r\n0 1 1 7\r\n1 0 1\r\n", "9", lines({ "2", "A 7", Home + " 8" }), Ok },
		TripCase{ "stay_too_short", Example, "3000", lines({ "210", "A 1", Home + " 3" }), WrongAnswer },
		TripCase{ "weekend_needs_three_days", "1\r\nA 1 1\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "2", "A 5", Home + " 8" }), WrongAnswer },
		TripCase{ "weekend_three_days_suffice", "1\r\nA 1 1\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "3", "A 5", Home + " 9" }), Ok },
		TripCase{ "same_day_stays_255", "1\r\nA 10 0\r\n0 1 100\r\n1 0 100\r\n", "9999", lines({ "2750", "A 1", Home + " 1" }), Ok },
		TripCase{ "earlier_day_wraps", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "9999", lines({ "253", "A 3", Home + " 1" }), Ok },
		TripCase{ "city_count_0", "0\r\n0 0 7\r\n", "9", lines({ "7", Home + " 3" }), Ok },
		TripCase{ "city_count_0_without_home_flight", "0\r\n", "9", lines({ "0", Home + " 3" }), WrongAnswer },
		TripCase{ "lines_after_last_leg_ignored", Example, J220, lines({ "220", "A 1", Home + " 4", "", "B x", "A 1" }), Ok },
		TripCase{ "home_first", ThreeCities, "9999", lines({ "118", Home + " 1", "A 2", "B 4" }), Ok },
		TripCase{ "home_in_the_middle", ThreeCities, "9999", lines({ "171", "A 1", Home + " 3", "B 4" }), Ok },
		TripCase{ "home_last", ThreeCities, "9999", lines({ "1135", "A 1", "B 2", Home + " 8" }), Ok },
		TripCase{ "home_last_no_flight_on_weekday_5", ThreeCities, "9999", lines({ "1110", "A 1", "B 2", Home + " 5" }), WrongAnswer },
		TripCase{ "home_never_named", ThreeCities, "9999", lines({ "110", "A 1", "B 2", "A 3" }), WrongAnswer },
		// Lines split at the first digit.
		TripCase{ "split_trailing_garbage", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "17", "A 12x", Home + " 30" }), Ok },
		TripCase{ "split_trailing_spaces", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "17", "A   12", Home + " 30" }), Ok },
		TripCase{ "split_leading_space", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "17", " A 12", Home + " 30" }), WrongFormat },
		TripCase{ "split_leading_space_named", "1\r\n A 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "17", " A 12", Home + " 30" }), Ok },
		TripCase{ "split_tab", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "17", "A\t12", Home + " 30" }), WrongFormat },
		TripCase{ "split_tab_named", "1\r\nA\t1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "17", "A\t12", Home + " 30" }), Ok },
		TripCase{ "split_second_number_ignored", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "22", "A 7 9", Home + " 30" }), Ok },
		TripCase{ "day_wraps_at_65536", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "28", "A 65537", Home + " 30" }), Ok },
		TripCase{ "long_leg_line_cut_at_255", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "28", "A 1" + std::string(300, 'x'), Home + " 30" }), Ok },
		TripCase{ "lf_only_output", Example, J220, "220\nA 1\n" + Home + " 4\n", WrongOutputFormat },
		TripCase{ "cr_only_output", Example, J220, "220\rA 1\r" + Home + " 4\r", Ok },
		// Garbage where the claimed cost goes is a format error, never a verdict
		// taken on a cost of 0.
		TripCase{ "claim_not_a_number_jury_0", Example, "0\r\n", "abc\r\n", WrongOutputFormat },
		TripCase{ "claim_not_a_number_jury_220", Example, J220, lines({ "22O", "A 1", Home + " 4" }), WrongOutputFormat },
		TripCase{ "claim_out_of_range", Example, J220, lines({ "99999999999", "A 1", Home + " 4" }), WrongOutputFormat },
		// A leg line without a digit, a name over 25 bytes, a day of 32768 or
		// more: the judge never reads past a line or a name's room.
		TripCase{ "leg_without_digit", Example, J220, lines({ "220", "A one", Home + " 4" }), WrongOutputFormat },
		TripCase{ "empty_leg_line", Example, J220, lines({ "220", "", Home + " 4" }), WrongOutputFormat },
		TripCase{ "leg_name_over_25_bytes", Example, J220, lines({ "220", std::string(26, 'A') + " 1", Home + " 4" }), WrongFormat },
		TripCase{ "leg_name_25_bytes_named", "1\r\n" + std::string(25, 'L') + " 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "28", std::string(25, 'L') + "   1", Home + " 30" }), Ok },
		TripCase{ "city_name_over_25_never_matches_26", "1\r\n" + std::string(26, 'L') + " 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "28", std::string(26, 'L') + " 1", Home + " 30" }), WrongFormat },
		TripCase{ "day_32768_has_no_weekday", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "28", "A 32768", Home + " 30" }), WrongAnswer },
		TripCase{ "day_65535_has_no_weekday", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "28", "A 65535", Home + " 30" }), WrongAnswer },
		// A negative day has no weekday even when it is a multiple of 7. The
		// routes run every day and each claim is what the replay would total
		// if the day had weekday 7, so only the weekday can reject them.
		TripCase{ "day_65529_is_minus_7_no_weekday", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "999", lines({ "36", "A 65529", Home + " 30" }), WrongAnswer },
		TripCase{ "day_65494_is_minus_42_no_weekday", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "999", lines({ "71", "A 65494", Home + " 30" }), WrongAnswer },
		TripCase{ "day_99999_wraps_to_minus_31073_no_weekday", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "999", lines({ "126", "A 99999", Home + " 30" }), WrongAnswer },
		TripCase{ "day_65530_is_minus_6_no_weekday", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "999", lines({ "35", "A 65530", Home + " 30" }), WrongAnswer },
		// The leg on a negative day decides: a later leg that names no city
		// is never reached, and a flight on weekday 1 only is no excuse.
		TripCase{ "minus_7_decides_before_unknown_city", Example, J220, lines({ "220", "A 65529", "X 4" }), WrongAnswer },
		TripCase{ "minus_7_against_weekday_1_flight", "1\r\nA 1 0\r\n0 1 0 1\r\n1 0 0\r\n", "9", lines({ "0", "A 65529", Home + " 30" }), WrongAnswer },
		TripCase{ "day_70_is_weekday_7", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "999", lines({ "0", "A 70", Home + " 71" }), Ok },
		// The answer file.
		TripCase{ "answer_bad_first_token", Example, "x220\r\n", lines({ "220", "A 1", Home + " 4" }), WrongOutputFormat },
		TripCase{ "answer_empty_is_zero", Example, "", "0", Ok },
		TripCase{ "answer_blanks_only_is_zero", Example, " \r\n\r\n", lines({ "1", "A 1", Home + " 4" }), WrongAnswer },
		// Costs are 32-bit signed sums: a stay may cost more than 16 bits
		// hold, day costs and prices may be negative, and the claim is
		// compared with the jury's cost as a signed number.
		TripCase{ "stay_cost_above_65535", "1\r\nA 300 0\r\n0 1 0\r\n1 0 0\r\n", "99999", lines({ "76200", "A 1", Home + " 256" }), Ok },
		TripCase{ "negative_day_cost_and_claim", "1\r\nA 65436 0\r\n0 1 0\r\n1 0 0\r\n", "0", lines({ "-25400", "A 1", Home + " 256" }), Ok },
		TripCase{ "claim_above_negative_jury_cost", Example, "-5", lines({ "220", "A 1", Home + " 4" }), WrongAnswer },
		TripCase{ "flight_priced_minus_5", "1\r\nA 0 0\r\n0 1 -5\r\n1 0 10\r\n", "99", lines({ "5", "A 1", Home + " 2" }), Ok },
		// A city named twice, where a flight from it to itself would
		// otherwise carry the trip.
		TripCase{ "city_twice_with_flight_to_itself", "1\r\nA 0 0\r\n0 1 0\r\n1 1 0\r\n1 0 0\r\n", "9", lines({ "0", "A 1", "A 2" }), WrongAnswer },
		// Two cities of one name: a leg names the lower index. Only city 1
		// has a flight from home in the first case, only city 2 in the
		// second, so the verdict tells which one the leg named.
		TripCase{ "same_name_names_city_1", "2\r\nA 0 0\r\nA 0 0\r\n0 1 0\r\n", "9", lines({ "0", "A 1" }), WrongOutputFormat },
		TripCase{ "same_name_never_names_city_2", "2\r\nA 0 0\r\nA 0 0\r\n0 2 0\r\n", "9", lines({ "0", "A 1" }), WrongAnswer },
		// Ten cities, the most a test holds.
		TripCase{ "ten_cities", tenCityProblem(InOrder, 0, ""), "99", tenCityOutput(InOrder), Ok },
		TripCase{ "ten_cities_with_negative_routes", tenCityProblem(InOrder, 0, NegativeRoutes), "99", tenCityOutput(InOrder), Ok },
		TripCase{ "negative_route_is_no_flight_1_to_10", tenCityProblem(Via1To10, 2, NegativeRoutes), "99", tenCityOutput(Via1To10), WrongAnswer },
		TripCase{ "negative_route_is_no_flight_1_to_9", tenCityProblem(Via1To9, 2, NegativeRoutes), "99", tenCityOutput(Via1To9), WrongAnswer },
		// A leg line beyond the output's first buffers of 128 bytes.
		TripCase{ "leg_line_past_first_buffers", ThreeCities, "9999",
			lines({ "118" + std::string(150, ' '), Home + " 1" + std::string(150, 'x'), "A 2", "B" }), WrongOutputFormat },
	};
	return cases;
}

}

#endif
