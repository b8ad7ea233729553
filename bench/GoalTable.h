// The performance goals judged from one run of the bench program, printed as it ends.
#pragma once

#include <map>
#include <string>

class GoalTable {
public:
    /// A whole round frame at `balls` balls in flight: ns per ball per sub-step.
    static void noteRoundFrame(int balls, double nsPerBallStep);
    /// The floor solver on the same start: ns per ball per sub-step.
    static void noteFloorFrame(int balls, double nsPerBallStep);
    /// The round's whole frame against the library's best index with ball meetings filtered,
    /// on `scene`, in one stretch of runs.
    static void noteAgainstBare(const std::string& scene, int balls, double frameOverBest);
    /// The 30-minute round: its last sixth's frames against its first's.
    static void noteLongRound(double lateOverEarly);
    /// A greedy bot's 30-minute headless run, in seconds.
    static void noteBotRun(double seconds);

    /// The table of every goal whose figures this run measured (nothing when none).
    static void print();

private:
    struct Figures {
        std::map<int, double> round, floor;
        std::map<std::string, std::map<int, double>> againstBare;
        double longRound = -1;
        double botRun = -1;
    };
    static Figures& figures();
};
