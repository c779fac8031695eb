// A correct but slow solution of the trip problem: it tries every order of
// the cities, the home city anywhere among them, and for each order finds
// its cheapest days. With N cities that is (N+1)! orders, about forty
// million for the largest tests, each with work of its own: fast on small
// tests, far too slow on the largest.
//
// The days of one order: what a stay costs depends only on its length, and
// the next flight only on the weekday it leaves. So for each city the
// stays worth trying are the shortest that holds its working days and the
// six after it (one for each later weekday); a longer stay leaves on a
// weekday that a shorter one already reached, and costs no less.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

struct Flight {
	long long price = -1;
	bool day[8] = {};
};

static int weekdayOf(long long d) { return d % 7 == 0 ? 7 : (int)(d % 7); }

// Days a stay must last, arriving on day d, to hold w working days.
static long long need(int w, long long d)
{
	long long days = 0;
	while (w > 0) {
		days++;
		if (weekdayOf(d + days) <= 5)
			w--;
	}
	return days;
}

static int n;
static std::vector<std::string> name;
static std::vector<long long> dayCost;
static std::vector<int> work;
static std::vector<std::vector<Flight>> flight;

// The cheapest days of one order of the cities, or -1 when it has none.
// days[k] is then the day of the k-th flight.
static long long cheapestDays(const std::vector<int> &order, std::vector<long long> &days)
{
	const long long none = -1;
	// best[k][w]: the least cost of the first k flights when the k-th lands
	// on weekday w; from[k][w] the stay before it, day[k][w] its day.
	std::vector<std::vector<long long>> best(n + 2, std::vector<long long>(8, none));
	std::vector<std::vector<long long>> day(n + 2, std::vector<long long>(8, 0));
	std::vector<std::vector<int>> from(n + 2, std::vector<int>(8, 0));
	best[0][7] = 0;		// day 0, at home, is a Sunday
	int at = 0;
	for (int k = 1; k <= n + 1; k++) {
		int to = order[k - 1];
		const Flight &f = flight[at][to];
		if (f.price < 0)
			return none;
		for (int w = 1; w <= 7; w++) {
			if (best[k - 1][w] < 0)
				continue;
			long long arrived = day[k - 1][w];
			long long least = need(work[at], arrived);
			for (long long stay = least; stay < least + 7 && stay <= 255; stay++) {
				long long leaves = arrived + stay + 1;
				int lw = weekdayOf(leaves);
				if (!f.day[lw])
					continue;
				long long cost = best[k - 1][w] + stay * dayCost[at] + f.price;
				if (best[k][lw] < 0 || cost < best[k][lw]) {
					best[k][lw] = cost;
					day[k][lw] = leaves;
					from[k][lw] = w;
				}
			}
		}
		at = to;
	}
	int w = 0;
	for (int v = 1; v <= 7; v++)
		if (best[n + 1][v] >= 0 && (w == 0 || best[n + 1][v] < best[n + 1][w]))
			w = v;
	if (w == 0)
		return none;
	long long total = best[n + 1][w];
	days.assign(n + 2, 0);
	for (int k = n + 1; k >= 1; k--) {
		days[k] = day[k][w];
		w = from[k][w];
	}
	return total;
}

// Every order of the cities not yet in order, after the ones that are.
static void tryOrders(std::vector<int> &order, std::vector<bool> &used, long long &bestCost,
    std::vector<int> &bestOrder, std::vector<long long> &bestDays)
{
	if ((int)order.size() == n + 1) {
		std::vector<long long> days;
		long long cost = cheapestDays(order, days);
		if (cost >= 0 && (bestCost < 0 || cost < bestCost)) {
			bestCost = cost;
			bestOrder = order;
			bestDays = days;
		}
		return;
	}
	for (int c = 0; c <= n; c++) {
		if (used[c])
			continue;
		used[c] = true;
		order.push_back(c);
		tryOrders(order, used, bestCost, bestOrder, bestDays);
		order.pop_back();
		used[c] = false;
	}
}

int main()
{
	std::string line;
	std::getline(std::cin, line);
	n = std::stoi(line);
	name.assign(n + 1, "");
	dayCost.assign(n + 1, 0);
	work.assign(n + 1, 0);
	name[0] = "Новониколаевск";
	for (int i = 1; i <= n; i++) {
		std::getline(std::cin, line);
		size_t p = line.find_first_of("0123456789");
		name[i] = line.substr(0, line.find_last_not_of(' ', p - 1) + 1);
		std::istringstream rest(line.substr(p));
		rest >> dayCost[i] >> work[i];
	}
	flight.assign(n + 1, std::vector<Flight>(n + 1));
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

	std::vector<int> order, bestOrder;
	std::vector<bool> used(n + 1, false);
	std::vector<long long> bestDays;
	long long bestCost = -1;
	tryOrders(order, used, bestCost, bestOrder, bestDays);
	std::cout << bestCost << '\n';
	for (int k = 1; k <= n + 1; k++)
		std::cout << name[bestOrder[k - 1]] << ' ' << bestDays[k] << '\n';
}
