// A plausible wrong solution of the trip problem: an exact search that
// leaves the stays out of the cost. It finds the cheapest flights, not the
// cheapest trip, and claims their prices alone as the cost.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

struct Flight {
	// A negative price marks a pair of cities with no flight; day is indexed by weekday 1 to 7, so
	// slot 0 stays unused.
	long long price = -1;
	bool day[8] = {};
};

// Days a stay must last, arriving on weekday w, to hold k working days.
int need(int k, int w)
{
	int days = 0;
	while (k > 0) {
		days++;
		// Counting starts the day after arrival: need(2, 5) passes days 6 and 7, then counts 1 and
		// 2, and returns 4.
		if ((w - 1 + days) % 7 + 1 <= 5)
			k--;
	}
	return days;
}

const long long Infinite = 1LL << 60;
// Indexed by the set of cities already flown to, the city of the last landing and its weekday; the
// sizes hold n up to 10.
long long best[1 << 11][11][8];
int cameCity[1 << 11][11][8], cameDay[1 << 11][11][8], cameStay[1 << 11][11][8];

int main()
{
	int n;
	std::string line;
	std::getline(std::cin, line);
	n = std::stoi(line);
	std::vector<std::string> name(n + 1);
	std::vector<long long> dayCost(n + 1, 0);
	std::vector<int> work(n + 1, 0);
	name[0] = "Новониколаевск";
	for (int i = 1; i <= n; i++) {
		std::getline(std::cin, line);
		size_t p = line.find_first_of("0123456789");
		name[i] = line.substr(0, line.find_last_not_of(' ', p - 1) + 1);
		std::istringstream rest(line.substr(p));
		rest >> dayCost[i] >> work[i];
	}
	std::vector<std::vector<Flight>> flight(n + 1, std::vector<Flight>(n + 1));
	while (std::getline(std::cin, line)) {
		std::istringstream in(line);
		int a, b;
		long long c;
		if (!(in >> a >> b >> c))
			continue;
		Flight f;
		f.price = c;
		int d;
		bool any = false;
		while (in >> d) {
			f.day[d] = true;
			any = true;
		}
		// A flight line that lists no weekdays runs daily.
		if (!any)
			for (d = 1; d <= 7; d++)
				f.day[d] = true;
		flight[a][b] = f;
	}

	int full = (1 << (n + 1)) - 1;
	for (int m = 0; m <= full; m++)
		for (int c = 0; c <= n; c++)
			for (int w = 0; w < 8; w++)
				best[m][c][w] = Infinite;
	// The home bit starts clear, so home must still be reached by a flight, at any place in the
	// order.
	best[0][0][7] = 0;
	// A flight only adds a bit, so mm > m and best[m] is final when its turn comes.
	for (int m = 0; m < full; m++)
		for (int c = 0; c <= n; c++)
			for (int w = 1; w <= 7; w++) {
				if (best[m][c][w] == Infinite)
					continue;
				// Seven successive stays reach every departure weekday once.
				for (int stay = need(work[c], w); stay < need(work[c], w) + 7; stay++) {
					// The flight leaves the day after the stay: w = 7 and stay = 4 give weekday 5.
					int leave = (w + stay) % 7 + 1;
					for (int to = 0; to <= n; to++) {
						if (m >> to & 1 || flight[c][to].price < 0 || !flight[c][to].day[leave])
							continue;
						long long cost = best[m][c][w] + flight[c][to].price;
						int mm = m | 1 << to;
						if (cost < best[mm][to][leave]) {
							best[mm][to][leave] = cost;
							cameCity[mm][to][leave] = c;
							cameDay[mm][to][leave] = w;
							cameStay[mm][to][leave] = stay;
						}
					}
				}
			}
	int endCity = 0, endDay = 1;
	for (int c = 0; c <= n; c++)
		for (int w = 1; w <= 7; w++)
			if (best[full][c][w] < best[full][endCity][endDay]) {
				endCity = c;
				endDay = w;
			}
	std::vector<int> city, stay;
	// Walks back from the full set, clearing the bit of each landing; the predecessor is read
	// before m changes.
	for (int m = full, c = endCity, w = endDay; m != 0;) {
		int pc = cameCity[m][c][w], pw = cameDay[m][c][w];
		city.insert(city.begin(), c);
		stay.insert(stay.begin(), cameStay[m][c][w]);
		m &= ~(1 << c);
		c = pc;
		w = pw;
	}
	std::cout << best[full][endCity][endDay] << '\n';
	long long day = 0;
	for (size_t k = 0; k < city.size(); k++) {
		day += stay[k] + 1;
		std::cout << name[city[k]] << ' ' << day << '\n';
	}
}
