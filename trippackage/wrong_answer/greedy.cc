// A plausible wrong solution of the trip problem: greedy. From where it
// stands it always takes the cheapest next step (the stay it must make plus
// the flight) to a city not yet visited, and goes home last. The cheapest
// step now is not the cheapest trip.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

struct Flight {
	long long price = -1;
	bool day[8] = {};
};

int weekdayOf(long long d) { return d % 7 == 0 ? 7 : (int)(d % 7); }

// Days a stay must last, arriving on day d, to hold w working days.
long long need(int w, long long d)
{
	long long days = 0;
	while (w > 0) {
		days++;
		if (weekdayOf(d + days) <= 5)
			w--;
	}
	return days;
}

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
		if (!any)
			for (d = 1; d <= 7; d++)
				f.day[d] = true;
		flight[a][b] = f;
	}

	std::vector<bool> visited(n + 1, false);
	int at = 0;
	long long day = 0, total = 0;
	std::ostringstream legs;
	for (int k = 0; k <= n; k++) {
		long long bestCost = -1, bestStay = 0;
		int bestTo = -1;
		for (int to = 0; to <= n; to++) {
			if (visited[to] || flight[at][to].price < 0 || (to == 0 && k < n))
				continue;
			for (long long stay = need(work[at], day); stay < need(work[at], day) + 7; stay++) {
				if (!flight[at][to].day[weekdayOf(day + stay + 1)])
					continue;
				long long cost = stay * dayCost[at] + flight[at][to].price;
				if (bestTo < 0 || cost < bestCost) {
					bestCost = cost;
					bestStay = stay;
					bestTo = to;
				}
			}
		}
		if (bestTo < 0)
			break;
		total += bestCost;
		day += bestStay + 1;
		visited[bestTo] = true;
		at = bestTo;
		legs << name[at] << ' ' << day << '\n';
	}
	std::cout << total << '\n' << legs.str();
}
