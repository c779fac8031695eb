// The generator. Every random choice is drawn in a fixed order from one
// splitmix64 sequence.

#include "generate.h"

#include <vector>

namespace {

class Random {
public:
	explicit Random(uint64_t seed) : State(seed) {}

	uint64_t next()
	{
		uint64_t z = (State += 0x9E3779B97F4A7C15u);
		z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
		z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
		return z ^ (z >> 31);
	}
	// A number from low to high, both included.
	int32_t in(int32_t low, int32_t high)
	{
		uint64_t span = (uint64_t)((int64_t)high - low) + 1;
		return (int32_t)(low + (int64_t)(next() % span));
	}
	int32_t in(Range r) { return in(r.Low, r.High); }
	bool percent(int p) { return in(0, 99) < p; }

	template <class T>
	void shuffle(std::vector<T> &v)
	{
		for (size_t i = v.size(); i > 1; i--) {
			size_t j = (size_t)(next() % i);
			T t = v[i - 1];
			v[i - 1] = v[j];
			v[j] = t;
		}
	}

private:
	uint64_t State;
};

} // namespace

// Names of at most 25 bytes in code page 866, none of them the home city's.
static const char *const LatinNames[] = { "Amsterdam", "Bergen", "Cork", "Dublin", "Espoo", "Florence", "Graz",
	"Hamburg", "Izmir", "Jena", "Krakow", "Lyon", "Malmo", "Nantes", "Oslo", "Porto", "Riga", "Split",
	"Tartu", "Uppsala", "Vilnius", "Wroclaw", "York", "Zagreb", "Saint Malo", "Nizhny Tagil" };
static const char *const CyrillicNames[] = { "Омск", "Томск", "Барнаул", "Бийск", "Кемерово", "Новокузнецк",
	"Иркутск", "Красноярск", "Тюмень", "Тобольск", "Курган", "Абакан", "Кызыл", "Чита", "Улан-Удэ",
	"Ачинск", "Канск", "Братск", "Рубцовск", "Юрга", "Белово", "Искитим", "Бердск", "Горно-Алтайск",
	"Ханты-Мансийск", "Салехард" };

static std::vector<std::string>
namePool(NameScript script)
{
	std::vector<std::string> pool;
	if (script != NameScript::Cyrillic)
		for (const char *n : LatinNames)
			pool.push_back(n);
	if (script != NameScript::Latin)
		for (const char *n : CyrillicNames)
			pool.push_back(n);
	return pool;
}

static std::string
weekdaysOf(Random &random, int fewDays)
{
	if (!random.percent(fewDays))
		return "";
	bool day[8] = {};
	int count = random.in(1, 3);
	for (int k = 0; k < count; k++)
		day[random.in(1, 7)] = true;
	std::string s;
	for (int d = 1; d <= 7; d++)
		if (day[d])
			s += " " + std::to_string(d);
	return s;
}

std::string
generateTest(const GenKnobs &knobs)
{
	Random random(knobs.Seed);
	const int n = knobs.Cities;
	std::vector<std::string> pool = namePool(knobs.Names);
	random.shuffle(pool);

	std::string text = std::to_string(n) + "\n";
	// Each draw is a statement of its own: the operands of one expression
	// may be evaluated in any order, and compilers differ.
	for (int i = 1; i <= n; i++) {
		int32_t dayCost = random.in(knobs.DayCost);
		int32_t workDays = random.in(knobs.WorkDays);
		text += pool[(size_t)i - 1] + " " + std::to_string(dayCost) + " " + std::to_string(workDays) + "\n";
	}

	// A round trip home, through the cities in a random order, and back.
	std::vector<int> order;
	for (int i = 1; i <= n; i++)
		order.push_back(i);
	random.shuffle(order);
	bool onTrip[11][11] = {};
	int at = 0;
	for (int c : order) {
		onTrip[at][c] = true;
		at = c;
	}
	onTrip[at][0] = true;

	std::vector<std::string> routes;
	for (int from = 0; from <= n; from++)
		for (int to = 0; to <= n; to++) {
			if (from == to || !(onTrip[from][to] || random.percent(knobs.Density)))
				continue;
			int32_t price = random.in(knobs.Price);
			std::string weekdays = weekdaysOf(random, knobs.FewDays);
			routes.push_back(std::to_string(from) + " " + std::to_string(to) + " " + std::to_string(price) + weekdays + "\n");
		}
	random.shuffle(routes);
	for (const std::string &r : routes)
		text += r;
	return text;
}
