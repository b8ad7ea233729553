// Tests of the store's record sets: whole sets in, whole sets out, kills, bad rows, a full disk.
#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"

#include "support/DiskQuota.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <signal.h>
#include <string>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using eng::KeyValueStore;
using RecordSet = eng::KeyValueStore::RecordSet;
using RecordsRead = eng::KeyValueStore::RecordsRead;
using testing_support::DiskQuota;

namespace {

RecordSet setOf(int format, std::vector<std::string> records) {
    RecordSet set;
    set.formatVersion = format;
    set.records = std::move(records);
    return set;
}

void execOn(const fs::path& db, const char* sql) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(handle);
    sqlite3_close_v2(handle);
}

// The records of set `name` as the file holds them, read past the store.
std::vector<std::string> recordsInFile(const fs::path& db, const char* name) {
    std::vector<std::string> found;
    sqlite3* handle = nullptr;
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(handle,
                           "SELECT record FROM records WHERE set_name = ?1 ORDER BY position", -1,
                           &rows, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(rows, 1, name, -1, SQLITE_STATIC);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
        }
    }
    sqlite3_finalize(rows);
    sqlite3_close_v2(handle);
    return found;
}

class KeyValueStoreRecordsTest : public ::testing::Test {
public:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "records-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ / "data.db";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    fs::path path_;
};

TEST_F(KeyValueStoreRecordsTest, ASetIsReadBackWholeReplacedWholeAndRemoved) {
    {
        auto store = KeyValueStore::open(path_.string());
        RecordSet out;
        EXPECT_EQ(store->readRecords("round", out), RecordsRead::NONE);
        store->replaceRecords("round", setOf(3, {"head", "a", "b", "c"}));
        store->replaceRecords("other", setOf(1, {"x"}));
        // A shorter set leaves nothing of the longer one behind.
        store->replaceRecords("round", setOf(4, {"head2", "d"}));
        store->setIntegerForKey("coins", 7);
    }
    auto store = KeyValueStore::open(path_.string());
    RecordSet out;
    ASSERT_EQ(store->readRecords("round", out), RecordsRead::READ);
    EXPECT_EQ(out.formatVersion, 4);
    EXPECT_EQ(out.records, (std::vector<std::string>{"head2", "d"}));
    ASSERT_EQ(store->readRecords("other", out), RecordsRead::READ);
    EXPECT_EQ(out.records, (std::vector<std::string>{"x"}));
    EXPECT_EQ(store->getIntegerForKey("coins", 0), 7);

    // Text of any bytes, quotes and statements included, is data and nothing else.
    const std::string odd = std::string("it's \"quoted\"'); DROP TABLE kv; --\n\t") + '\0' + "end";
    store->replaceRecords("round'); DROP TABLE records; --", setOf(1, {odd, ""}));
    ASSERT_EQ(store->readRecords("round'); DROP TABLE records; --", out), RecordsRead::READ);
    EXPECT_EQ(out.records, (std::vector<std::string>{odd, ""}));

    store->removeRecords("round");
    EXPECT_EQ(store->readRecords("round", out), RecordsRead::NONE);
    EXPECT_EQ(store->readRecords("other", out), RecordsRead::READ);
    // A set of no records is no set.
    store->replaceRecords("other", setOf(1, {}));
    EXPECT_EQ(store->readRecords("other", out), RecordsRead::NONE);
}

// Rows that cannot have come from one replacement (edited by hand, or by some other program)
// are reported, never read as a set; kept aside they stay in the file under a new name each.
TEST_F(KeyValueStoreRecordsTest, RowsThatAreNotOneSetAreDamagedAndKeptAsideUnderNewNames) {
    struct Case {
        const char* name;
        const char* spoil;
    };
    const Case cases[] = {
        {"a gap", "DELETE FROM records WHERE set_name = 'round' AND position = 1"},
        {"mixed formats",
         "UPDATE records SET format = 9 WHERE set_name = 'round' AND position = 2"},
        {"a record that is not text",
         "UPDATE records SET record = x'00ff' WHERE set_name = 'round' AND position = 0"},
        {"a position that is not a number",
         "UPDATE records SET position = 'one' WHERE set_name = 'round' AND position = 1"},
    };
    std::vector<std::string> asides;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyValueStore::open(path_.string())->replaceRecords("round", setOf(2, {"h", "a", "b"}));
        execOn(path_, c.spoil);
        auto store = KeyValueStore::open(path_.string());
        RecordSet out = setOf(-1, {"untouched"});
        EXPECT_EQ(store->readRecords("round", out), RecordsRead::DAMAGED);
        EXPECT_EQ(out.records, (std::vector<std::string>{"untouched"}));
        std::string aside;
        ASSERT_TRUE(store->keepRecordsAside("round", aside));
        EXPECT_EQ(aside.rfind("round.aside-", 0), 0u) << aside;
        asides.push_back(aside);
        EXPECT_EQ(store->readRecords("round", out), RecordsRead::NONE);
        EXPECT_FALSE(store->keepRecordsAside("round", aside)) << "nothing left to keep aside";
    }
    // Every damaged set is still there, each under a name of its own.
    std::sort(asides.begin(), asides.end());
    EXPECT_EQ(std::unique(asides.begin(), asides.end()), asides.end());
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &handle), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(handle, "SELECT count(DISTINCT set_name) FROM records", -1, &count,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), static_cast<int>(std::size(cases)));
    sqlite3_finalize(count);
    sqlite3_close_v2(handle);
}

// A file from a program that made a records table of its own shape: the keys work as ever,
// the sets are not saved this run, and one line says so.
TEST_F(KeyValueStoreRecordsTest, ARecordsTableOfAnotherLayoutLeavesTheKeysWorking) {
    KeyValueStore::open(path_.string())->setIntegerForKey("coins", 3);
    execOn(path_, "DROP TABLE records; CREATE TABLE records (id INTEGER PRIMARY KEY, blob BLOB)");
    eng::LogCapture capture;
    auto store = KeyValueStore::open(path_.string());
    EXPECT_FALSE(store->isInMemory());
    EXPECT_EQ(store->getIntegerForKey("coins", 0), 3);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("another layout"), std::string::npos);
    store->replaceRecords("round", setOf(1, {"a"}));
    RecordSet out;
    EXPECT_EQ(store->readRecords("round", out), RecordsRead::NONE);
    store->setIntegerForKey("coins", 4);
    EXPECT_EQ(KeyValueStore::open(path_.string())->getIntegerForKey("coins", 0), 4);
}

// A full disk: the new set waits, is what a read gives, and goes to the file with the next
// change; the file holds the old set until then.
TEST_F(KeyValueStoreRecordsTest, ASetThatFindsTheDiskFullIsSavedWithTheNextChange) {
    DiskQuota disk(64 * 1024 * 1024);
    const std::vector<std::string> big(40, std::string(500, 'r'));
    {
        auto store = KeyValueStore::open(path_.string(), DiskQuota::NAME);
        store->replaceRecords("round", setOf(1, {"old"}));
        store->settle();
        disk.setQuota(disk.used());
        eng::LogCapture capture;
        store->replaceRecords("round", setOf(2, big));
        EXPECT_GT(disk.refusals(), 0);
        EXPECT_EQ(store->getSaveState(), KeyValueStore::SaveState::FAILING);
        RecordSet out;
        ASSERT_EQ(store->readRecords("round", out), RecordsRead::READ);
        EXPECT_EQ(out.formatVersion, 2);
        EXPECT_EQ(recordsInFile(path_, "round"), (std::vector<std::string>{"old"}));
        disk.setQuota(64 * 1024 * 1024);
        store->setIntegerForKey("coins", 1);
        EXPECT_EQ(store->getSaveState(), KeyValueStore::SaveState::SAVING);
    }
    auto reopened = KeyValueStore::open(path_.string());
    RecordSet out;
    ASSERT_EQ(reopened->readRecords("round", out), RecordsRead::READ);
    EXPECT_EQ(out.formatVersion, 2);
    EXPECT_EQ(out.records, big);
    EXPECT_EQ(reopened->getIntegerForKey("coins", 0), 1);
}

// Runs first (death tests do), before any other thread exists.
using KeyValueStoreRecordsDeathTest = KeyValueStoreRecordsTest;

// A process that dies while it replaces sets over and over (the timer's signal ends it at
// whatever instruction it is on, in the middle of a transaction as likely as not): the file
// holds one whole set, the one last reported committed or the one after it.
TEST_F(KeyValueStoreRecordsDeathTest, AKillDuringReplacementsLeavesOneWholeSet) {
    for (int trial = 0; trial < 3; ++trial) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const std::string path = path_.string();
        const long delay = 20000 + static_cast<long>(std::random_device()() % 30000);
        SCOPED_TRACE("killed after " + std::to_string(delay) + " us");
        EXPECT_EXIT(
            {
                close(report[0]);
                auto store = KeyValueStore::open(path);
                itimerval timer{};
                timer.it_value.tv_usec = delay;
                setitimer(ITIMER_REAL, &timer, nullptr);
                for (int n = 1;; ++n) {
                    // Set n holds n % 50 + 1 records, each saying n.
                    std::vector<std::string> records(static_cast<size_t>(n % 50 + 1),
                                                     std::to_string(n));
                    store->replaceRecords("round", setOf(n, records));
                    if (write(report[1], &n, sizeof n) != sizeof n) _exit(1);
                }
            },
            ::testing::KilledBySignal(SIGALRM), "");
        close(report[1]);
        int last = 0;
        for (int n = 0; read(report[0], &n, sizeof n) == sizeof n;) last = n;
        close(report[0]);
        ASSERT_GT(last, 0) << "the run saved nothing before it died";

        auto store = KeyValueStore::open(path_.string());
        RecordSet out;
        ASSERT_EQ(store->readRecords("round", out), RecordsRead::READ);
        const int n = out.formatVersion;
        EXPECT_TRUE(n == last || n == last + 1) << n << " after " << last;
        EXPECT_EQ(out.records,
                  std::vector<std::string>(static_cast<size_t>(n % 50 + 1), std::to_string(n)));
    }
}

}  // namespace
