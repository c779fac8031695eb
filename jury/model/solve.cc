// The dynamic program over (cities visited, city, weekday of arrival).
//
// A way to a state is one key, its cost times 2^16 plus its days, so that
// the cheaper way, and of equal costs the one of fewer days, is simply the
// smaller key. A leg costs less than 2^24 in magnitude (prices and day costs
// are 16-bit, stays under 512 days) and eleven legs take under 2^16 days, so
// every key is an integer below 2^45, which a double holds exactly: doubles
// are used because the compilers sum and compare them two at a time on any
// machine with vector registers.
//
// Each state is computed once, from the states it can be reached from, in
// the order of the sets' sizes: no table is cleared first and no state is
// written twice, and a state no way reaches is neither expanded nor
// written. The keys of leaving a city are needed only by the next size, so
// two sizes' keys are kept; of every state, only the way it was reached
// (one byte a weekday) is kept for the walk back. Of two ways of the same
// key the one from the first city in increasing order, and for it the
// first arrival weekday, wins: the order a relaxation over the sets in
// increasing order, the cities and the weekdays in increasing order, keeps.

#include "solve.h"

#include <cstring>

#include "itinerary.h"

namespace {

using Key = double;
constexpr int64_t CostUnit = int64_t{1} << 16;
// Above every real key, and small enough that an unreached key plus a
// missing flight's key plus a stay is still exact enough to stay above.
constexpr Key Unreached = 0x1p58;

// Weekdays 1..7 are stored at 0..6.
using WeekKeys = Key[7];

// Keys are summed two at a time, in a vector of the compilers' own (lowered
// to plain arithmetic where the machine has none); four of them hold a
// state's seven keys and an eighth that is never read back.
using KeyPair = Key __attribute__((vector_size(2 * sizeof(Key))));
constexpr int Pairs = 4, Lanes = 2 * Pairs;

// Which way a least key came from is carried in its lowest bits: the key
// of a leg into a city is summed as key * 16 + the city it left, that of
// leaving a city as key * 8 + the weekday it was arrived on. The least sum
// is then the least key, and of equal keys the first city or weekday, and
// it stays an integer below 2^52.
constexpr int CityBits = 4, WeekdayBits = 3;

// Worked out once a test: the stay in a city arrived at on weekday w that
// ends the day before weekday x (the least one that holds its working days),
// and its key, its cost and its days with the day of the flight, as summed
// (* 8 + w); and the key of each flight on each weekday (Unreached when it
// does not run) as summed (* 16 + the city it leaves), by the city it
// flies to.
int16_t StayUntil[MaxCities + 1][7][7];
Key StayKey[MaxCities + 1][7][Lanes];
Key FlightKey[MaxCities + 1][MaxCities + 1][Lanes];

// A state is a city and a set of visited cities that holds it. The states
// are numbered by the sets' sizes, then the sets in increasing order, then
// their cities in increasing order: those of a set from FirstState of it on.
constexpr int MaxSets = 1 << (MaxCities + 1);
constexpr int MaxStates = (MaxCities + 1) << MaxCities;
uint16_t FirstState[MaxSets];

// The most states of sets of one size: k of the n sets of k cities.
constexpr int
mostLayerStates()
{
	int most = 0;
	for (int k = 1; k <= MaxCities + 1; k++) {
		long long sets = 1;
		for (int i = 0; i < k; i++)
			sets = sets * (MaxCities + 1 - i) / (i + 1);
		if (k * sets > most)
			most = (int)(k * sets);
	}
	return most;
}
constexpr int MaxLayerStates = mostLayerStates();

// For each state and weekday how it was reached: the city the leg came
// from | (the arrival weekday whose stay leaves on that weekday) << 4; NoWay
// on the first weekday when no way reaches the state. The keys of leaving
// each state on each weekday, as summed (* 16), seven a state one after
// another, for the sets of an odd number of cities and of an even one: the
// eighth lane of a state's sums reads the next one's first key (or the
// spare key at the end).
constexpr uint8_t NoWay = 0xff;
uint8_t Came[MaxStates][7];
Key Leave[2][MaxLayerStates * 7 + 1];

// The trip starts at home on day 0, weekday 7; the home city is not
// visited until a leg names it. Its keys of leaving, as summed (* 16).
WeekKeys StartLeave;

int
daysNeeded(uint8_t workDays, int arrivalWeekday)
{
	// The judge's own count, from a day of that weekday.
	return countDaysNeeded(workDays, (int16_t)arrivalWeekday);
}

// The key of a sum whose lowest wayBits bits tell the way it came, and
// that way, put into came at bit at.
Key
splitWay(Key sum, int wayBits, int at, uint8_t &came)
{
	const int64_t v = (int64_t)sum;
	came = (uint8_t)(came | (v & ((1 << wayBits) - 1)) << at);
	return (Key)(v >> wayBits);
}

// A flight that leaves stay + 1 days after arrival leaves on weekday
// (w + stay) mod 7 + 1; of the seven stays from the need on, one leaves on
// each weekday.
void
prepareTables(int cities)
{
	for (int c = 0; c < cities; c++) {
		const int64_t dayCost = CityTable[c].DayCost;
		for (int w = 1; w <= 7; w++) {
			int need = daysNeeded(CityTable[c].WorkDays, w);
			for (int stay = need; stay <= need + 6; stay++) {
				int x = (w + stay) % 7 + 1;
				StayUntil[c][w - 1][x - 1] = (int16_t)stay;
				const int64_t key = dayCost * stay * CostUnit + stay + 1;
				StayKey[c][w - 1][x - 1] = (Key)(key * (1 << WeekdayBits) + w - 1);
				if (c == 0 && w == 7)
					StartLeave[x - 1] = (Key)(key * (1 << CityBits));
			}
		}
		for (int to = 0; to < cities; to++) {
			const RouteEntry &r = RouteTable[c][to];
			for (int x = 1; x <= 7; x++)
				FlightKey[to][c][x - 1] = r.Cost != NoFlight && r.Days[x] ? (Key)((int64_t)r.Cost * CostUnit * (1 << CityBits) + c) : Unreached;
			FlightKey[to][c][7] = Unreached;
		}
	}
}

KeyPair
load(const Key *keys)
{
	KeyPair p;
	memcpy(&p, keys, sizeof p);
	return p;
}

// The best keys of arriving in city to on each weekday with the cities of
// visited seen (to among them), over the cities the flight can come from,
// each left on the flight's weekday, and which city each came from; smaller
// holds the leaving keys of the sets of one city fewer, whose first state
// is smallerFirst. False when no way arrives.
bool
arrive(const Key *smaller, int smallerFirst, int visited, int to, WeekKeys &best, uint8_t (&came)[7])
{
	const int from = visited & ~(1 << to);
	Key b[Lanes];
	if (from == 0) {
		for (int x = 0; x < 7; x++)
			b[x] = StartLeave[x] + FlightKey[to][0][x];
	} else {
		KeyPair least[Pairs];
		for (int i = 0; i < Pairs; i++)
			least[i] = KeyPair{} + Unreached;
		int s = FirstState[from];
		const Key *leave = &smaller[(s - smallerFirst) * 7];
		for (int rest = from; rest != 0; rest &= rest - 1, s++, leave += 7) {
			if (Came[s][0] == NoWay)
				continue;
			const Key *flight = FlightKey[to][__builtin_ctz((unsigned)rest)];
			for (int i = 0; i < Pairs; i++) {
				KeyPair sum = load(leave + 2 * i) + load(flight + 2 * i);
				least[i] = sum < least[i] ? sum : least[i];
			}
		}
		memcpy(b, least, sizeof b);
	}
	bool any = false;
	for (int x = 0; x < 7; x++) {
		came[x] = 0;
		if (b[x] < Unreached / 2) {
			best[x] = splitWay(b[x], CityBits, 0, came[x]);
			any = true;
		} else {
			best[x] = Unreached;
		}
	}
	return any;
}

// For each weekday of leaving, the best of the arrivals with the stay that
// reaches it, and which arrival weekday that is.
void
stayIn(int city, const WeekKeys &arrival, Key *leave, uint8_t (&came)[7])
{
	KeyPair least[Pairs];
	for (int i = 0; i < Pairs; i++)
		least[i] = KeyPair{} + Unreached * 16;
	for (int w = 0; w < 7; w++) {
		const KeyPair arrived = KeyPair{} + arrival[w] * (1 << WeekdayBits);
		for (int i = 0; i < Pairs; i++) {
			KeyPair sum = arrived + load(&StayKey[city][w][2 * i]);
			least[i] = sum < least[i] ? sum : least[i];
		}
	}
	Key l[Lanes];
	memcpy(l, least, sizeof l);
	for (int x = 0; x < 7; x++)
		leave[x] = splitWay(l[x], WeekdayBits, CityBits, came[x]) * (1 << CityBits);
}

// The next set of as many cities, in increasing order.
unsigned
nextSameSize(unsigned set)
{
	unsigned lowest = set & -set;
	unsigned carried = set + lowest;
	return carried | ((set ^ carried) >> 2) / lowest;
}

} // namespace

// Five working days beyond the first one more take a whole week from any
// weekday, so the judge's count is asked only of the last one to five of
// them: tripcheck asks this of every count up to the limit it reports.
int
longestUsefulStay(uint8_t workDays)
{
	const int weeks = workDays > 5 ? (workDays - 1) / 5 : 0;
	const uint8_t last = (uint8_t)(workDays - 5 * weeks);
	int most = 0;
	for (int w = 1; w <= 7; w++) {
		int need = daysNeeded(last, w);
		if (need > most)
			most = need;
	}
	return most + 7 * weeks + 6;
}

TripPlan
solveTrip()
{
	TripPlan plan{};
	if (CityCount < 0 || CityCount > MaxCities)
		return plan;
	const int cities = CityCount + 1;
	const unsigned full = (1u << cities) - 1;
	prepareTables(cities);

	// The sets by size, each after its subsets; in the full set the trip
	// ends, at the least key, of equal ones at the first city and weekday.
	Key endKey = Unreached;
	int endCity = -1, endW = 0;
	int s = 0, smallerFirst = 0;
	for (int size = 1; size <= cities; size++) {
		const int first = s;
		Key *leave = Leave[size & 1];
		for (unsigned visited = (1u << size) - 1; visited <= full; visited = nextSameSize(visited)) {
			FirstState[visited] = (uint16_t)s;
			for (unsigned rest = visited; rest != 0; rest &= rest - 1, s++) {
				int to = __builtin_ctz(rest);
				WeekKeys arrival;
				if (!arrive(Leave[(size & 1) ^ 1], smallerFirst, (int)visited, to, arrival, Came[s]))
					Came[s][0] = NoWay;
				else if (visited != full)
					stayIn(to, arrival, leave + (s - first) * 7, Came[s]);
				else
					for (int x = 0; x < 7; x++)
						if (arrival[x] < endKey) {
							endKey = arrival[x];
							endCity = to;
							endW = x;
						}
			}
			if (visited == full)
				break;
		}
		smallerFirst = first;
	}
	if (endCity < 0)
		return plan;

	plan.Feasible = true;
	int64_t end = (int64_t)endKey;
	plan.Cost = (end - (end & (CostUnit - 1))) / CostUnit;
	plan.Legs = cities;

	// Walk back to the start, keeping each leg's city and the stay before
	// its flight; then count the days forward from day 0.
	int stays[MaxCities + 1];
	unsigned visited = full;
	int city = endCity, w = endW;
	for (int k = cities - 1; k > 0; k--) {
		plan.Leg[k].City = (uint8_t)city;
		int fromCity = Came[FirstState[visited] + __builtin_popcount(visited & ((1u << city) - 1))][w] & 15;
		visited &= ~(1u << city);
		int fromW = Came[FirstState[visited] + __builtin_popcount(visited & ((1u << fromCity) - 1))][w] >> 4;
		stays[k] = StayUntil[fromCity][fromW][w];
		city = fromCity;
		w = fromW;
	}
	plan.Leg[0].City = (uint8_t)city;
	stays[0] = StayUntil[0][6][w];
	int day = 0;
	for (int k = 0; k < cities; k++) {
		day += stays[k] + 1;
		plan.Leg[k].Day = (int16_t)day;
	}
	return plan;
}
