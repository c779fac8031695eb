// The trip problem solved as a contestant would solve it, in one short file:
// a dynamic program over (the cities landed in so far, the city where the
// traveller is, the weekday of landing there). From each state every stay
// that holds the city's working days is tried, up to six days longer (a
// longer stay leaves on a weekday a shorter one already leaves on, and
// costs no less), with every flight that runs on the weekday it ends on.
// The jury's own solver is tripsolve; this one is what a contestant
// submits, and the tests hold it to tripsolve's cost on every test.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr long long Unreached = 1LL << 60;
constexpr int MaxCities = 11;		// the home city and ten others

struct Route {
	long long price = -1;		// -1: no flight
	bool runs[8] = {};		// by weekday, 1 (Monday) to 7 (Sunday)
};

struct City {
	std::string name;
	long long dayCost = 0;
	int workDays = 0;
};

// How a state was reached: from which city, landed there on which weekday,
// after a stay of how many days.
struct Way {
	int city = -1, weekday = 0, stay = 0;
};

long long best[1 << MaxCities][MaxCities][8];
Way came[1 << MaxCities][MaxCities][8];

// The days a stay must last, landing on weekday w, to hold workDays
// working days (weekdays 1 to 5) among the days after the landing.
int daysNeeded(int workDays, int w)
{
	int days = 0;
	while (workDays > 0) {
		w = w % 7 + 1;
		if (w <= 5)
			workDays--;
		days++;
	}
	return days;
}

}

int main()
{
	std::string line;
	std::getline(std::cin, line);
	int n = std::stoi(line);
	std::vector<City> city(n + 1);
	city[0].name = "Новониколаевск";	// free days, no working days
	for (int i = 1; i <= n; i++) {
		// A name holds no digit: the day cost is the first number.
		std::getline(std::cin, line);
		size_t digit = line.find_first_of("0123456789");
		city[i].name = line.substr(0, line.find_last_not_of(' ', digit - 1) + 1);
		std::istringstream numbers(line.substr(digit));
		numbers >> city[i].dayCost >> city[i].workDays;
	}
	std::vector<std::vector<Route>> route(n + 1, std::vector<Route>(n + 1));
	while (std::getline(std::cin, line)) {
		std::istringstream words(line);
		int from, to;
		Route r;
		if (!(words >> from >> to >> r.price))
			continue;
		bool any = false;
		for (int d; words >> d; any = true)
			r.runs[d] = true;
		for (int d = 1; d <= 7 && !any; d++)
			r.runs[d] = true;	// no weekday given: every day
		route[from][to] = r;
	}

	// The trip starts at home on day 0, a Sunday, with no city landed in.
	const int all = (1 << (n + 1)) - 1;
	for (int m = 0; m <= all; m++)
		for (int c = 0; c <= n; c++)
			for (int w = 0; w < 8; w++)
				best[m][c][w] = Unreached;
	best[0][0][7] = 0;
	// A flight adds its city to the set, so the sets grow: in increasing
	// order every state is final before it is left.
	for (int m = 0; m < all; m++)
		for (int c = 0; c <= n; c++)
			for (int w = 1; w <= 7; w++) {
				if (best[m][c][w] == Unreached)
					continue;
				int need = daysNeeded(city[c].workDays, w);
				for (int stay = need; stay <= need + 6; stay++) {
					int leave = (w + stay) % 7 + 1;
					for (int to = 0; to <= n; to++) {
						const Route &r = route[c][to];
						if ((m >> to & 1) || r.price < 0 || !r.runs[leave])
							continue;
						long long cost = best[m][c][w] + stay * city[c].dayCost + r.price;
						int next = m | 1 << to;
						if (cost < best[next][to][leave]) {
							best[next][to][leave] = cost;
							came[next][to][leave] = Way{ c, w, stay };
						}
					}
				}
			}

	// The cheapest way to have landed everywhere, then its flights found
	// backwards and their days counted forwards from day 0.
	int endCity = 0, endWeekday = 1;
	for (int c = 0; c <= n; c++)
		for (int w = 1; w <= 7; w++)
			if (best[all][c][w] < best[all][endCity][endWeekday]) {
				endCity = c;
				endWeekday = w;
			}
	std::vector<int> legCity, legStay;
	for (int m = all, c = endCity, w = endWeekday; m != 0;) {
		const Way &way = came[m][c][w];
		legCity.insert(legCity.begin(), c);
		legStay.insert(legStay.begin(), way.stay);
		m &= ~(1 << c);
		c = way.city;
		w = way.weekday;
	}
	std::cout << best[all][endCity][endWeekday] << '\n';
	long long day = 0;
	for (size_t k = 0; k < legCity.size(); k++) {
		day += legStay[k] + 1;
		std::cout << city[legCity[k]].name << ' ' << day << '\n';
	}
}
