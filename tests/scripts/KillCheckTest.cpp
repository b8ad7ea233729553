// The kill trials' check on folders a killed game can leave: a store cut off while it was made
// or with its last saves still in the write-ahead log passes, as the game itself reads them; a
// saved value older than the run reported, or a damaged file, fails.
#include "support/ShellCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing_support::exitCodeOf;
using testing_support::shellQuoted;
using testing_support::textOf;

// What the run reported: one dump with these saved fields, at frame 20.
constexpr const char* DUMP = R"({"coins":5,"maxLevel":1,"preLevel":0,"frame":20})";
constexpr const char* REFERENCE = "[[5, 1, 0, 20]]";

class KillCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("quobo-kill-check-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "trial");
        std::ofstream(dir / "reference.json") << REFERENCE;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs Python in the trial folder as a process of its own, so that its exit without
    // closing the database is the kill.
    int python(const std::string& code) {
        std::ofstream(dir / "make.py") << code;
        return exitCodeOf("cd " + shellQuoted(dir / "trial") + " && /usr/bin/python3 " +
                          shellQuoted(dir / "make.py"));
    }

    // The check's exit code; its reason in `reason`.
    int check(std::string& reason) {
        int code =
            exitCodeOf("/usr/bin/python3 " QUOBO_SOURCE_DIR "/scripts/kill-check.py " +
                       shellQuoted(dir / "trial") + " " + shellQuoted(dir / "reference.json") +
                       " 2>" + shellQuoted(dir / "reason.txt"));
        reason = textOf(dir / "reason.txt");
        return code;
    }

    fs::path dir;
};

TEST_F(KillCheckTest, PassesWhatTheGameWouldReadAndFailsWhatItWouldLose) {
    struct Case {
        const char* what;
        const char* dumps;  // the run's output before the kill
        const char* make;   // Python that leaves the data folder as the kill did
        bool passes;
        const char* reason;
        const char* kept;  // a file of the kill's that the check must leave as it was
    };
    const std::string dumpLine = std::string(DUMP) + "\n";
    const Case cases[] = {
        {"killed while the store was made: a hot journal", "",
         "import os, sqlite3\n"
         "con = sqlite3.connect('progress.db', isolation_level=None)\n"
         "con.execute('PRAGMA cache_size=1')\n"
         "con.execute('BEGIN')\n"
         "con.execute('CREATE TABLE kv (key TEXT PRIMARY KEY, value INTEGER)')\n"
         "for i in range(300): con.execute('INSERT INTO kv VALUES (?, ?)', ('k%d' % i, i))\n"
         "assert os.path.getsize('progress.db-journal') > 0\n"
         "os._exit(0)\n",
         true, "", "progress.db-journal"},
        {"killed with its saves in the write-ahead log", dumpLine.c_str(),
         "import os, sqlite3\n"
         "con = sqlite3.connect('progress.db', isolation_level=None)\n"
         "con.execute('PRAGMA journal_mode=WAL')\n"
         "con.execute('CREATE TABLE kv (key TEXT PRIMARY KEY, value INTEGER)')\n"
         "for key, value in (('z_moneynum', 5), ('maxlevel', 1)):\n"
         "    con.execute('INSERT INTO kv VALUES (?, ?)', (key, value))\n"
         "assert os.path.getsize('progress.db-wal') > 0\n"
         "os._exit(0)\n",
         true, "", "progress.db-wal"},
        {"coins older than the run reported", dumpLine.c_str(),
         "import sqlite3\n"
         "con = sqlite3.connect('progress.db')\n"
         "con.execute('CREATE TABLE kv (key TEXT PRIMARY KEY, value INTEGER)')\n"
         "con.execute(\"INSERT INTO kv VALUES ('z_moneynum', 2), ('maxlevel', 1)\")\n"
         "con.commit()\n",
         false, "z_moneynum is 2", nullptr},
        {"a damaged file", dumpLine.c_str(),
         "open('progress.db', 'wb').write(b'SQLite format 3\\0' + b'\\x5a' * 8176)\n", false,
         "progress.db", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "trial");
        fs::create_directories(dir / "trial");
        std::ofstream(dir / "trial" / "out") << c.dumps;
        ASSERT_EQ(python(c.make), 0);
        std::string reason;
        int code = check(reason);
        if (c.passes) {
            EXPECT_EQ(code, 0) << reason;
        } else {
            EXPECT_NE(code, 0);
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        }
        if (c.kept) {
            fs::path kept = dir / "trial" / c.kept;
            EXPECT_TRUE(fs::exists(kept) && fs::file_size(kept) > 0)
                << "the check reads a copy; the trial's files stay as the kill left them";
        }
    }
}

}  // namespace
