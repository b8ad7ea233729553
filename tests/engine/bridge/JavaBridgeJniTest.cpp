// The JNI bridge against a real embedded JVM: calls, arguments, results, missing and failing
// methods.
#include "engine/base/Log.h"
#include "engine/bridge/JavaBridgeJni.h"

#include "support/JvmFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::TEST_SDK_CLASS;

// Exercises JavaBridgeJni, which turns a class path, method name, JNI signature and int list into
// a static Java call. The fixture builds the bridge on the JVM from JvmTest, and the tests compare
// three things: the returned int, the found flag, and the text the Java test class records of
// calls that reached it. Failures have to come back as zero with no Java exception left pending,
// since the same env is used again straight afterwards. This first test needs no JVM and runs in
// builds without one; the fixture's tests are compiled only with QUOBO_TEST_HAS_JVM.
TEST(JavaBridgeJniTest, WithoutAJvmThereIsNoBridge) {
    eng::LogCapture log;
    EXPECT_EQ(eng::JavaBridgeJni::create(nullptr), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("bridge:"));
}

#ifdef QUOBO_TEST_HAS_JVM

class JavaBridgeJniCallTest : public testing_support::JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the code
        // below would go on to build a bridge although the test is already skipped.
        if (IsSkipped()) return;
        bridge = eng::JavaBridgeJni::create(vm);
        ASSERT_NE(bridge, nullptr);
    }

    // Fixes the class to the test SDK; tests that vary the class path call the bridge directly.
    // found may be null when a test cares only about the result.
    int call(const std::string& name, const std::string& signature, const std::vector<int>& args,
             bool* found) {
        return bridge->callStaticMethod(TEST_SDK_CLASS, name, signature, args, found);
    }

    std::unique_ptr<eng::JavaBridgeJni> bridge;
};

TEST_F(JavaBridgeJniCallTest, CallsStaticMethodsWithIntArgumentsAndResults) {
    struct Case {
        const char* name;
        const char* signature;
        std::vector<int> args;
        int result;
        // What the Java side is expected to write down for this call. It is empty for add, which
        // returns its sum without being recorded.
        const char* recorded;
    };
    // The int methods that are recorded answer 7 unless a test sets another value, and void
    // methods yield 0. The arguments include a negative number and the largest 32-bit int, to show
    // that values cross unchanged.
    const Case cases[] = {
        {"sendVideoInfo", "(I)I", {13}, 7, "sendVideoInfo(13);"},
        {"fbShare", "(I)I", {-4}, 7, "fbShare(-4);"},
        {"googlePlayRank", "(I)I", {2147483647}, 7, "googlePlayRank(2147483647);"},
        {"openUrl", "(I)V", {0}, 0, "openUrl(0);"},
        {"exitGame", "()V", {}, 0, "exitGame();"},
        {"googleBannerAds", "()V", {}, 0, "googleBannerAds();"},
        {"removeBannerAds", "()V", {}, 0, "removeBannerAds();"},
        {"add", "(II)I", {40, 2}, 42, ""},
    };
    // Grows along with the calls and is compared once at the end, so a lost, doubled or reordered
    // call shows up as well as a wrong argument.
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(bridge->hasStaticMethod(TEST_SDK_CLASS, c.name, c.signature));
        bool found = false;
        EXPECT_EQ(call(c.name, c.signature, c.args, &found), c.result);
        EXPECT_TRUE(found);
        expected += c.recorded;
    }
    EXPECT_EQ(testing_support::sdkCalls(env), expected);
}

TEST_F(JavaBridgeJniCallTest, ResultComesFromJava) {
    // Changes the value that fbShare returns, proving that the result is read from Java and is not
    // a constant of the bridge.
    testing_support::setSdkInt(env, "answer", -12345);
    EXPECT_EQ(call("fbShare", "(I)I", {1}, nullptr), -12345);
}

TEST_F(JavaBridgeJniCallTest, MissingClassOrMethodIsNotFoundAndLeavesNoPendingException) {
    struct Case {
        const char* what;
        const char* classPath;
        const char* name;
        const char* signature;
        std::vector<int> args;
    };
    const Case cases[] = {
        {"missing class", "com/ravine/quobo/sdk/NoSuchManager", "sendVideoInfo", "(I)I", {5}},
        {"missing method", TEST_SDK_CLASS, "noSuchMethod", "(I)I", {5}},
        {"other return type", TEST_SDK_CLASS, "sendVideoInfo", "(I)V", {5}},
        {"other arguments", TEST_SDK_CLASS, "exitGame", "(I)V", {5}},
        {"dotted class path", "com.ravine.quobo.sdk.SdkManager", "exitGame", "()V", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(bridge->hasStaticMethod(c.classPath, c.name, c.signature));
        // A failed JNI lookup raises a Java exception, and most JNI functions must not be called
        // while one is pending. The bridge therefore has to clear it after the query here and
        // again after the call below.
        EXPECT_FALSE(env->ExceptionCheck());
        // Starts at the opposite of the expected value, so the check fails if the bridge leaves
        // the flag untouched.
        bool found = true;
        EXPECT_EQ(bridge->callStaticMethod(c.classPath, c.name, c.signature, c.args, &found), 0);
        EXPECT_FALSE(found);
        EXPECT_FALSE(env->ExceptionCheck());
        // The JVM is still usable: a real call after the miss goes through.
        EXPECT_EQ(call("add", "(II)I", {1, 2}, nullptr), 3);
    }
    EXPECT_EQ(testing_support::sdkCalls(env), "");
}

TEST_F(JavaBridgeJniCallTest, SignaturesTheBridgeCannotCarryAreRefused) {
    struct Case {
        const char* name;
        const char* signature;
        std::vector<int> args;
    };
    // Several of these name a method that exists, so it is the signature or the argument count
    // that gets them refused. With (I)I, both an empty list and {1, 2} disagree with the single
    // declared int.
    const Case cases[] = {
        {"sendVideoInfo", "(I)I", {}},             // too few arguments
        {"sendVideoInfo", "(I)I", {1, 2}},         // too many
        {"exitGame", "()V", {1}},                  // one too many
        {"toString", "()Ljava/lang/String;", {}},  // not an int result
        {"sendVideoInfo", "(J)I", {1}},            // not an int argument
        {"sendVideoInfo", "I)I", {1}},             // malformed
        {"sendVideoInfo", "(I)", {1}},             // no result type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + c.signature);
        // A fresh capture for each case, so the count of one line below belongs to this refusal
        // alone.
        eng::LogCapture log;
        bool found = true;
        EXPECT_EQ(call(c.name, c.signature, c.args, &found), 0);
        EXPECT_FALSE(found);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("bridge: cannot call"));
    }
    EXPECT_EQ(testing_support::sdkCalls(env), "") << "nothing reached Java";
}

TEST_F(JavaBridgeJniCallTest, ExceptionInTheMethodIsLoggedClearedAndYieldsZero) {
    testing_support::setSdkBool(env, "throwNext", true);
    eng::LogCapture log;
    bool found = false;
    EXPECT_EQ(call("fbShare", "(I)I", {9}, &found), 0);
    // The method was found and entered; found reports the lookup, not whether the call succeeded.
    // A zero result alone cannot tell a throw from a miss.
    EXPECT_TRUE(found);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(log.contains("bridge: com/ravine/quobo/sdk/SdkManager.fbShare threw"));

    // Armed again because the flag covers a single call. This round takes the void path, which has
    // to clear its exception too.
    testing_support::setSdkBool(env, "throwNext", true);
    call("exitGame", "()V", {}, &found);
    EXPECT_FALSE(env->ExceptionCheck());

    // Back to the usual 7, so neither throw has harmed the bridge. The record below also lists the
    // two calls that threw.
    EXPECT_EQ(call("fbShare", "(I)I", {10}, nullptr), 7);
    EXPECT_EQ(testing_support::sdkCalls(env), "fbShare(9);exitGame();fbShare(10);");
}

TEST_F(JavaBridgeJniCallTest, RepeatedCallsKeepNoLocalReferences) {
    // A render loop never returns to Java; leaked local references would overflow its table.
    env->PushLocalFrame(16);
    // Far more calls than the 16 references the frame was opened for. The second loop repeats a
    // missing class, because the failure path creates references of its own, such as the exception
    // object.
    for (int i = 0; i < 5000; ++i) call("add", "(II)I", {i, 1}, nullptr);
    for (int i = 0; i < 100; ++i) bridge->hasStaticMethod("com/ravine/NoSuch", "x", "()V");
    // Zero means JNI could still promise 16 more local references.
    EXPECT_EQ(env->EnsureLocalCapacity(16), 0);
    env->PopLocalFrame(nullptr);
    EXPECT_EQ(call("add", "(II)I", {20, 22}, nullptr), 42);
}

TEST_F(JavaBridgeJniCallTest, ThreadUnknownToTheJvmIsAttachedAndDetachedAgain) {
    int result = 0;
    bool found = false;
    bool attachedAfter = true;
    std::thread worker([&] {
        result = call("fbShare", "(I)I", {31}, &found);
        JNIEnv* workerEnv = nullptr;
        // GetEnv returns JNI_OK only on an attached thread, so asking right after the call shows
        // that the bridge did not detach as soon as the call returned.
        attachedAfter = vm->GetEnv(reinterpret_cast<void**>(&workerEnv), JNI_VERSION_1_6) == JNI_OK;
    });
    // Joining before the checks makes the worker's writes to the captured locals visible here and
    // ends its use of them.
    worker.join();
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(found);
    EXPECT_TRUE(attachedAfter) << "attached for the rest of the thread";
    EXPECT_EQ(testing_support::sdkCalls(env), "fbShare(31);");
    // A second thread attaches afresh: the first was detached when it ended.
    std::thread again([&] { result = call("add", "(II)I", {5, 6}, nullptr); });
    again.join();
    EXPECT_EQ(result, 11);
}

TEST_F(JavaBridgeJniCallTest, InstalledBridgeServesTheSeam) {
    // The seam is handed a plain pointer while the fixture's unique_ptr keeps ownership, so the
    // bridge has to be taken out again before the fixture is destroyed.
    eng::JavaBridge::install(bridge.get());
    bool found = false;
    int result = eng::JavaBridge::get().callStaticMethod(TEST_SDK_CLASS, "sendVideoInfo", "(I)I",
                                                         {7}, &found);
    eng::JavaBridge::install(nullptr);
    EXPECT_TRUE(found);
    EXPECT_EQ(result, 7);
    // With nothing installed, get() falls back to the registry singleton; comparing addresses
    // shows it is that very object.
    EXPECT_EQ(&eng::JavaBridge::get(), &eng::JavaBridgeRegistry::getInstance());
    EXPECT_EQ(testing_support::sdkCalls(env), "sendVideoInfo(7);");
}

#else

// Keeps a visible skipped entry in the report of a build without a JVM, where the call tests are
// not compiled.
TEST(JavaBridgeJniTest, NeedsAJvm) { GTEST_SKIP() << testing_support::NO_JDK_MESSAGE; }

#endif

}  // namespace
