// A seeded 30-minute round played by a small bot, to see whether a frame costs more late in a
// round than early on. The bot shoots as soon as a turn is over, cycling through a fixed list of
// aims, and always takes the revive when the field reaches the line, so one round lasts the whole
// 108,000 frames. Run it alone with
//     build/bench/quobo_bench --benchmark_filter=LongRound
// It prints, per sixth of the round, the mean frame cost, the mean balls in flight and blocks on
// the field, and the peak resident memory, then the last sixth's cost against the first sixth's
// at the same balls in flight. The same filter also runs a greedy bot's 30-minute headless run.
#include "engine/audio/AudioPlayerSilent.h"
#include "engine/backend/RendererHeadless.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/bridge/JavaBridge.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/storage/KeyValueStore.h"

#include "BenchFailures.h"
#include "DesktopApp.h"
#include "GoalTable.h"
#include "app/AppDelegate.h"
#include "app/GameScene.h"
#include "common/GameContext.h"
#include "common/LayerBase.h"
#include "data/GameData.h"
#include "data/RunState.h"
#include "game/GameRun.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "platform/PlatformBridge.h"
#include "ui/LayerData.h"
#include "ui/ReviveOfferFrame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ROUND_FRAMES = 108000;  // 30 minutes at 60 frames a second
constexpr int SIXTHS = 6;
constexpr long ROUND_SEED = 5;
// A round that keeps playing takes a shot every few seconds.
constexpr int MIN_SHOTS = 100;
constexpr int BLOCK_SAMPLE_FRAMES = 60;
// Where the bot's drag ends, relative to where it starts (270, 600): a spread of aims.
constexpr float AIM_DX[] = {-140, -100, -70, -40, -20, 20, 40, 70, 100, 140};

double residentMegabytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

int ballsInFlight(GameRun* run) {
    int n = 0;
    for (auto& ball : run->balls) {
        if (ball && ball->getParent() && ball->getBallBody() && ball->getBallBody()->isEnabled())
            ++n;
    }
    return n;
}

int blocksOnField(GameRun* run) {
    int n = 0;
    for (auto& block : run->blocks) {
        if (block && block->getParent() && block->getPhysicsBody() &&
            block->getPhysicsBody()->isEnabled())
            ++n;
    }
    return n;
}

double median(std::vector<double> values) {
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(middle), values.end());
    return values[middle];
}

struct Sixth {
    double seconds = 0;
    long frames = 0;
    double ballFrames = 0;
    double blockFrames = 0;
    long blockSamples = 0;
    double peakMegabytes = 0;
    // Frame costs by balls in flight, one count at a time: buckets of several counts compared a
    // sixth with more balls within each bucket against one with fewer.
    std::map<int, std::vector<double>> byBalls;
};

void BM_LongRound(benchmark::State& state) {
    for (auto _ : state) {
        eng::setLogSink([](const std::string&) {});
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        eng::FileUtils::getInstance().setAssetsRoot(QUOBO_TEST_ASSETS);
        eng::setClockSeed(ROUND_SEED);
        srand48(ROUND_SEED);
        // A game of its own, fresh as a new process's: the round is the same whatever ran
        // before it.
        auto store = eng::KeyValueStore::openInMemory();
        auto app = std::make_unique<AppDelegate>(store.get());
        GameContext* context = &app->context();
        eng::AudioPlayerSilent audio;
        eng::RendererHeadless renderer;
        director->setKeyValueStore(store.get());
        director->setAudioPlayer(&audio);
        director->setRenderer(&renderer);
        app->prepareScenes();
        // The platform's video: asked for, it plays (the bench answers as soon as it asks).
        eng::JavaBridgeRegistry::getInstance().registerMethod(
            PlatformBridge::SDK_CLASS, "sendVideoInfo", "(I)I",
            [](const std::vector<int>&) { return 1; });
        GameScene* scene = GameScene::createScene(*context);
        director->runWithScene(scene);
        GameRun* run = scene->getGameLayer();
        eng::EventDispatcher* input = director->getEventDispatcher();

        Sixth sixths[SIXTHS];
        // Every frame's cost and balls in flight, kept in memory taken (and touched) before the
        // round starts, so the bench's own notes do not grow the memory it measures.
        std::vector<double> frameCosts(ROUND_FRAMES, 0.0);
        std::vector<int> flyingAt(ROUND_FRAMES, 0);
        int shots = 0;
        const auto roundStart = std::chrono::steady_clock::now();
        for (int frame = 0; frame < ROUND_FRAMES; ++frame) {
            if (scene->getDataLayer() && scene->getDataLayer()->getReviveOffer()) {
                // As a player watching the video and the platform answering at once: the
                // reward, then the offer closes. (An answer nobody asked for is ignored.)
                context->bridge().requestVideo(nullptr, VIDEO_ID_REVIVE);
                context->bridge().onVideoResult(VIDEO_ID_REVIVE, 1);
            } else if (!run->isStartGame() && run->launchLock == 0.0f && frame > 60) {
                run->reviveNum = 1;
                const float dx = AIM_DX[shots % (sizeof AIM_DX / sizeof AIM_DX[0])];
                input->dispatchTouch(eng::TouchPhase::Began, 0, {270, 600});
                input->dispatchTouch(eng::TouchPhase::Moved, 0, {270 - dx, 450});
                input->dispatchTouch(eng::TouchPhase::Moved, 0, {270 - dx, 400});
                input->dispatchTouch(eng::TouchPhase::Ended, 0, {270 - dx, 400});
                ++shots;
            }
            const int flying = ballsInFlight(run);
            const auto t0 = std::chrono::steady_clock::now();
            director->mainLoop(1.0f / 60.0f);
            const double dt =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            Sixth& s = sixths[frame * SIXTHS / ROUND_FRAMES];
            s.seconds += dt;
            ++s.frames;
            s.ballFrames += flying;
            // Counted now and then: the round's list of blocks keeps every block it ever had, and
            // walking it each frame would take the cache from under the next frame measured.
            if (frame % BLOCK_SAMPLE_FRAMES == 0) {
                s.blockFrames += blocksOnField(run);
                ++s.blockSamples;
            }
            frameCosts[static_cast<size_t>(frame)] = dt;
            flyingAt[static_cast<size_t>(frame)] = flying;
            if (frame % 600 == 0) s.peakMegabytes = std::max(s.peakMegabytes, residentMegabytes());
            if (frame % 6000 == 0) {
                std::fprintf(stderr, "  frame %d: %d shots, level %d, %d balls in flight\n", frame,
                             shots, context->run().currentLevel, flying);
            }
        }
        const double whole =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - roundStart).count();
        for (int frame = 0; frame < ROUND_FRAMES; ++frame) {
            sixths[frame * SIXTHS / ROUND_FRAMES]
                .byBalls[flyingAt[static_cast<size_t>(frame)]]
                .push_back(frameCosts[static_cast<size_t>(frame)]);
        }

        std::printf("long round: %d frames, %d shots, level %d, %.2f s\n", ROUND_FRAMES, shots,
                    context->run().currentLevel, whole);
        for (int i = 0; i < SIXTHS; ++i) {
            const Sixth& s = sixths[i];
            std::printf(
                "  sixth %d: %.4f ms/frame, %.1f balls in flight, %.1f blocks on the field, peak "
                "%.1f MB\n",
                i + 1, 1000.0 * s.seconds / static_cast<double>(s.frames),
                s.ballFrames / static_cast<double>(s.frames),
                s.blockFrames / static_cast<double>(std::max(s.blockSamples, 1L)), s.peakMegabytes);
        }
        // Last sixth against first at the same balls in flight: each bucket of the last sixth
        // weighed by its frames, against the same bucket early on. A bucket's typical frame is
        // its median: on a shared machine a few frames stretched by another program would
        // otherwise decide a mean over a sixth of a second.
        const Sixth& first = sixths[0];
        const Sixth& last = sixths[SIXTHS - 1];
        double late = 0;
        double early = 0;
        for (const auto& [bucket, costs] : last.byBalls) {
            auto it = first.byBalls.find(bucket);
            if (it == first.byBalls.end() || it->second.size() < 30 || costs.size() < 30) continue;
            const double frames = static_cast<double>(costs.size());
            late += median(costs) * frames;
            early += median(it->second) * frames;
        }
        const double costRatio = early > 0 ? late / early : 0;
        const double memoryRatio = last.peakMegabytes / std::max(first.peakMegabytes, 1e-9);
        std::printf(
            "  last sixth / first sixth at the same balls in flight: %.2fx (goal <= 1.1x)\n",
            costRatio);
        std::printf(
            "  peak memory last / first sixth: %.2fx (goal <= 1.25x); whole round %.2f s "
            "(goal < 8 s)\n",
            memoryRatio, whole);
        // A round that stopped taking shots (stuck on a dialog, say) measures nothing.
        if (shots < MIN_SHOTS) {
            BenchFailures::fail(state, "the long round took only " + std::to_string(shots) +
                                           " shots: it did not keep playing");
        }
        GoalTable::noteLongRound(costRatio);
        state.counters["round_s"] = whole;
        state.counters["late/early"] = costRatio;
        state.counters["mem_late/early"] = memoryRatio;
        state.counters["shots"] = shots;

        director->reset();
        app.reset();
        eng::JavaBridgeRegistry::getInstance().unregisterAll();
        director->setKeyValueStore(nullptr);
        director->setAudioPlayer(nullptr);
        director->setRenderer(nullptr);
        eng::setLogSink(nullptr);
    }
}
BENCHMARK(BM_LongRound)->Iterations(1)->Unit(benchmark::kSecond);

// A greedy bot's 30-minute headless run, the whole program as
//     quobo --headless --bot greedy --seed 7 --frames 108000
// runs it (start-up included), on a data folder of its own. What it prints goes to a file, whose
// last line (the state at the end) must show the run went the whole way.
void BM_LongRoundGreedyBot(benchmark::State& state) {
    char folder[] = "/tmp/quobo-bot-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        BenchFailures::fail(state, "cannot make a data folder for the bot");
        return;
    }
    const std::string dataDir = std::string(folder) + "/data";
    const std::string printed = std::string(folder) + "/out.txt";
    const std::string frames = std::to_string(ROUND_FRAMES);
    for (auto _ : state) {
        std::vector<std::string> words = {"quobo", "--headless", "--bot", "greedy",     "--seed",
                                          "7",     "--frames",   frames,  "--data-dir", dataDir};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        const int out = ::open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (saved < 0 || out < 0) {
            BenchFailures::fail(state, "cannot send the bot's output to a file");
            return;
        }
        ::dup2(out, STDOUT_FILENO);
        ::close(out);
        const auto t0 = std::chrono::steady_clock::now();
        const int code = runQuobo(static_cast<int>(words.size()), argv.data());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        std::ifstream in(printed);
        std::string line, last;
        while (std::getline(in, line)) {
            if (!line.empty()) last = line;
        }
        if (code != 0 || last.find("\"frame\":" + frames) == std::string::npos) {
            BenchFailures::fail(state, "the bot's run did not play its " + frames + " frames");
            break;
        }
        std::printf("greedy bot, %s frames headless: %.2f s (goal < 4 s)\n", frames.c_str(),
                    seconds);
        GoalTable::noteBotRun(seconds);
        state.counters["run_s"] = seconds;
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LongRoundGreedyBot)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
