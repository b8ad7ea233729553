// The performance goals judged from one run of the bench program.
#include "GoalTable.h"

#include <cstdio>

namespace {

// Benchmarks hand in their measured figures through the note functions, which keep them in one
// shared record. The print step then holds whatever was noted against fixed limits and writes one
// line per goal to standard output. A missing map entry or a negative single figure means "not
// measured", and that goal is left out instead of being shown as missed. Notes must therefore come
// before printing, and a later note for the same key replaces the earlier one.
void row(const char* goal, const std::string& measured, bool met) {
    std::printf("  %-58s %-34s %s\n", goal, measured.c_str(), met ? "met" : "MISSED");
}

std::string ratio(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", value);
    return text;
}

}  // namespace

// The record is built on the first call, so a note works however early it comes.
GoalTable::Figures& GoalTable::figures() {
    static Figures all;
    return all;
}

void GoalTable::noteRoundFrame(int balls, double ns) { figures().round[balls] = ns; }
void GoalTable::noteFloorFrame(int balls, double ns) { figures().floor[balls] = ns; }
void GoalTable::noteAgainstBare(const std::string& scene, int balls, double frameOverBest) {
    figures().againstBare[scene][balls] = frameOverBest;
}
void GoalTable::noteLongRound(double lateOverEarly) { figures().longRound = lateOverEarly; }
void GoalTable::noteBotRun(double seconds) { figures().botRun = seconds; }

void GoalTable::print() {
    const Figures& f = figures();
    // Floor figures are not tested here: they only serve as divisors for round figures, so alone
    // they would give a heading with no rows.
    if (f.round.empty() && f.againstBare.empty() && f.longRound < 0 && f.botRun < 0) return;
    std::printf("\nGoals, from this run:\n");
    for (const auto& [scene, byBalls] : f.againstBare) {
        for (const auto& [balls, value] : byBalls) {
            if (balls < 100) continue;
            char goal[96];
            // From 1,000 balls up the limit halves: a ratio of 0.6 is met at 300 balls and missed
            // at 1,000.
            const double limit = balls >= 1000 ? 0.5 : 1.0;
            std::snprintf(goal, sizeof goal, "whole frame / best bare index (filtered), %s, %d",
                          scene.c_str(), balls);
            char measured[48];
            std::snprintf(measured, sizeof measured, "%s (goal <= %.1fx)", ratio(value).c_str(),
                          limit);
            row(goal, measured, value <= limit);
        }
    }
    const auto at100 = f.round.find(100);
    const auto at10k = f.round.find(10000);
    if (at100 != f.round.end() && at10k != f.round.end()) {
        char measured[64];
        std::snprintf(measured, sizeof measured, "%.0f / %.0f ns = %s (goal <= 1.5x)",
                      at10k->second, at100->second, ratio(at10k->second / at100->second).c_str());
        // The verdict uses the unrounded figures, so a ratio of 1.504 prints as 1.50x and is still
        // missed.
        row("ns per ball per sub-step, 10,000 balls / 100 balls", measured,
            at10k->second <= 1.5 * at100->second);
    }
    for (const auto& [balls, ns] : f.round) {
        const auto floor = f.floor.find(balls);
        if (balls < 100 || floor == f.floor.end()) continue;
        char goal[64];
        std::snprintf(goal, sizeof goal, "round / floor solver, %d balls", balls);
        char measured[64];
        std::snprintf(measured, sizeof measured, "%.0f / %.1f ns = %s (goal <= 20x)", ns,
                      floor->second, ratio(ns / floor->second).c_str());
        row(goal, measured, ns <= 20.0 * floor->second);
    }
    if (f.longRound >= 0) {
        row("30-minute round, last sixth / first sixth", ratio(f.longRound) + " (goal <= 1.1x)",
            f.longRound <= 1.1);
    }
    if (f.botRun >= 0) {
        char measured[48];
        std::snprintf(measured, sizeof measured, "%.2f s (goal < 4 s)", f.botRun);
        row("greedy bot, 30-minute headless run", measured, f.botRun < 4.0);
    }
}
