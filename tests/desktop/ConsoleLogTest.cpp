// What reaches the console: chatter only with --verbose, failures always.
#include "ConsoleLog.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsoleLog, StandInChatterIsQuietButItsFailuresAndEverythingElseAreNot) {
    struct Case {
        const char* line;
        bool chatter;
    };
    const Case cases[] = {
        {"sdk stand-in: banner shown", true},
        {"sdk stand-in: playing video 7", true},
        {"sdk stand-in: asking 'Quit?'", true},
        {"sdk stand-in: could not open the page", false},
        {"sdk stand-in: cannot copy to the clipboard", false},
        {"audio: no audio device (ALSA: no card)", false},
        {"renderer: cannot create a renderer: x", false},
        {"game: the menu scene could not be built", false},
        {"desktop: game files from /usr/share/quobo", false},
        {"a line mentioning sdk stand-in: later", false},
        // The game's notes on the SDK calls it makes; a missing method is still a fault.
        {"start call openUrl", true},
        {"exit game-------------------", true},
        {"openUrl not exit", false},
        {"sms_exitGame not exit", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ConsoleLog::isChatter(c.line), c.chatter) << c.line;
}

}  // namespace
