// The answer file's itinerary replayed as an output.

#include "jurytrip.h"

#include <cstring>
#include <sys/stat.h>

#include "pathbind.h"

namespace {

// The judge's variables that a replay changes, kept across a second one.
struct JudgeState {
	TextInput Output;
	int32_t Claimed;
	int32_t Total;
	Leg Legs[MaxCities + 2];
	bool Visited[MaxCities + 1];

	void keep()
	{
		Output = OutputFile;
		Claimed = ClaimedCost;
		Total = ::Total;
		memcpy(Legs, Itinerary, sizeof Legs);
		memcpy(Visited, ::Visited, sizeof Visited);
	}
	void putBack() const
	{
		OutputFile = Output;
		ClaimedCost = Claimed;
		::Total = Total;
		memcpy(Itinerary, Legs, sizeof Legs);
		memcpy(::Visited, Visited, sizeof Visited);
	}
};

}

JuryTrip
replayJuryTrip()
{
	JuryTrip j{};
	if (replayPath(TripFile::Answer) == nullptr) {
		j.Found = JuryTripFound::NoAnswerPath;
		return j;
	}
	// A pipe or a device would not give its bytes again (and a FIFO's
	// open would wait for a writer).
	struct stat st;
	if (stat(replayPath(TripFile::Answer), &st) != 0 || !S_ISREG(st.st_mode)) {
		j.Found = JuryTripFound::NotReadAgain;
		return j;
	}
	static JudgeState saved;
	saved.keep();
	uint16_t pending = takeIoStatus();
	bindAnswerAsOutput();
	memset(&OutputFile, 0, sizeof OutputFile);
	bindByPath(OutputFile, TripFile::Output);
	ReplayRecorder record(j.Trip, outputLineEndsConsumed);
	judgeOutput(record);
	closeFile(OutputFile);
	takeIoStatus();
	restoreOutputBinding();
	saved.putBack();
	ioStatus = pending;

	// The cost alone: the replay found no leg line at all (a cost of 0
	// with nothing after it is the judge's shortcut).
	const Decision &d = j.Trip.Verdict;
	bool costOnly = d.Why == Reason::ZeroShortcut || (d.Why == Reason::OutputTooShort && d.LegNumber == 1);
	j.Found = costOnly ? JuryTripFound::CostOnly : JuryTripFound::Replayed;
	return j;
}
