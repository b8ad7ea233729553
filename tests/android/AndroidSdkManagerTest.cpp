// The app's SdkManager (which needs the Android SDK to compile) read as text: it declares every
// method the game calls by name, with the signature the game looks up, and the two natives.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Java's name for one JNI type letter (the game's SDK calls use no others).
std::string javaType(char letter) {
    switch (letter) {
        case 'I':
            return "int";
        case 'V':
            return "void";
        case 'Z':
            return "boolean";
        default:
            return "?";
    }
}

// "public static int name(int \w+)" for name and "(I)I".
std::regex declaration(const std::string& name, const std::string& signature,
                       const std::string& modifiers) {
    std::string params;
    size_t close = signature.find(')');
    for (size_t i = 1; i < close; ++i) {
        if (!params.empty()) params += R"(\s*,\s*)";
        params += javaType(signature[i]) + R"(\s+\w+)";
    }
    return std::regex("public\\s+static\\s+" + modifiers + javaType(signature[close + 1]) + "\\s+" +
                      name + "\\s*\\(\\s*" + params + "\\s*\\)");
}

// The SDK methods the game calls, by name and signature, from the bridge's source.
std::set<std::pair<std::string, std::string>> calledMethods() {
    std::string source = readFile(QUOBO_SOURCE_DIR "/src/platform/PlatformBridge.cpp");
    std::set<std::pair<std::string, std::string>> methods;
    std::regex call(R"re((?:callSdk\(|hasStaticMethod\(SDK_CLASS,\s*)"(\w+)",\s*"([^"]+)")re");
    for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) {
        methods.insert({(*it)[1].str(), (*it)[2].str()});
    }
    return methods;
}

// The natives the library exports for the SDK class.
std::set<std::string> exportedNatives() {
    std::string source = readFile(QUOBO_SOURCE_DIR "/src/platform/PlatformBridge.cpp");
    std::set<std::string> natives;
    std::regex exported(R"(Java_com_ravine_quobo_sdk_SdkManager_(\w+)\s*\()");
    for (std::sregex_iterator it(source.begin(), source.end(), exported), end; it != end; ++it) {
        natives.insert((*it)[1].str());
    }
    return natives;
}

}  // namespace

TEST(AndroidSdkManager, DeclaresEveryMethodTheGameCallsAndBothNatives) {
    auto methods = calledMethods();
    // The game's seven calls; fewer means the source reading above went wrong.
    ASSERT_EQ(methods.size(), 7u);
    auto natives = exportedNatives();
    ASSERT_EQ(natives, (std::set<std::string>{"GetVideoResult", "exitGameCallBack"}));

    // The phone's SdkManager, and the desktop JVM's stand-in that the JVM tests drive.
    for (const char* file : {"/android/app/src/main/java/com/ravine/quobo/sdk/SdkManager.java",
                             "/java/com/ravine/quobo/sdk/SdkManager.java"}) {
        std::string java = readFile(std::string(QUOBO_SOURCE_DIR) + file);
        ASSERT_FALSE(java.empty()) << file;
        EXPECT_NE(java.find("package com.ravine.quobo.sdk;"), std::string::npos) << file;
        EXPECT_NE(java.find("public final class SdkManager"), std::string::npos) << file;
        for (const auto& [name, signature] : methods) {
            EXPECT_TRUE(std::regex_search(java, declaration(name, signature, "")))
                << file << " lacks " << name << signature;
        }
        EXPECT_TRUE(std::regex_search(java, declaration("GetVideoResult", "(II)I", "native\\s+")))
            << file;
        EXPECT_TRUE(std::regex_search(java, declaration("exitGameCallBack", "()V", "native\\s+")))
            << file;
    }
}
