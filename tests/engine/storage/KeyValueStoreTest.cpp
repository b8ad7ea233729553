// Tests of the key-value store: values, durability, and bad files kept aside.
#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"

#include "support/DiskQuota.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using eng::KeyValueStore;
using SaveState = eng::KeyValueStore::SaveState;
using testing_support::DiskQuota;

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so a test
// that compares two reads must also know the file is there.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file. The stream does not create folders, so callers make the parent folder
// first. The bytes reach the file by the time the stream is destroyed on return.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The files next to `db` whose names start with "<db name>.corrupt-", sorted.
std::vector<fs::path> keptAside(const fs::path& db) {
    std::vector<fs::path> found;
    std::string prefix = db.filename().string() + ".corrupt-";
    // The iterator throws if the parent folder does not exist, so this is called once the folder
    // has been made.
    for (const auto& entry : fs::directory_iterator(db.parent_path())) {
        std::string name = entry.path().filename().string();
        // rfind with position 0 can match just at the start, which makes it a prefix test. Side
        // files are skipped so that one bad database counts once: "data.db.corrupt-X" with
        // "data.db.corrupt-X-wal" gives one entry.
        if (name.rfind(prefix, 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos) {
            found.push_back(entry.path());
        }
    }
    // Directory order is unspecified, so sorting gives callers a stable order by name, which need
    // not be the order in which the files were set aside.
    std::sort(found.begin(), found.end());
    return found;
}

// Reads one integer pragma straight from a database file, bypassing the store.
long long pragmaOf(const fs::path& db, const char* pragma) {
    sqlite3* handle = nullptr;
    // Stays -1 if the open, the prepare or the step fails, so a comparison with the expected
    // version fails instead of passing by accident.
    long long value = -1;
    // Read-only mode without the create flag means a missing database is reported as an error and
    // not made here.
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        std::string sql = std::string("PRAGMA ") + pragma;
        if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            value = sqlite3_column_int64(statement, 0);
        }
        // Finalizing a null statement does nothing, so this also serves the path where the prepare
        // failed.
        sqlite3_finalize(statement);
    }
    // SQLite usually hands out a handle even when opening fails, and that handle has to be closed
    // too.
    sqlite3_close_v2(handle);
    return value;
}

// Opens for writing and creates the file if it is missing, which the "another layout" case uses to
// build a database from nothing. A failed assertion returns from this helper alone, so the caller
// has to check HasFatalFailure().
void execOn(const fs::path& db, const char* sql) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(handle);
    sqlite3_close_v2(handle);
}

// A file layer over the default one that fails the way disks and permissions do, for the main
// database file only: it cannot be opened, it opens read-only, or every read of it fails.
enum class DiskFault { NONE, CANNOT_OPEN, READ_ONLY, READS_FAIL };

// Wraps SQLite's default file layer under a name of its own. SQLite calls back through plain
// function pointers, so the fault, the real layer and the method table are static, and one
// instance at a time may be in use. A database passes through it when it is opened with NAME; the
// others keep using the default layer.
class FaultyDisk {
public:
    static constexpr const char* NAME = "quobo-faulty-disk";

    explicit FaultyDisk(DiskFault fault) {
        fault_ = fault;
        real_ = sqlite3_vfs_find(nullptr);
        // Starting from a copy keeps the default layer's other entries, such as deleting files and
        // resolving paths, together with the private data they need.
        vfs_ = *real_;
        vfs_.zName = NAME;
        // SQLite allocates this many bytes for each file it opens: first our File, then the real
        // layer's own file object right behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = &FaultyDisk::open;
        // The copied link belongs to the default layer's place in SQLite's list; registration sets
        // the one for this entry.
        vfs_.pNext = nullptr;
        // The 0 registers the layer without making it the default, so makeGoodStore() and the
        // later reopening still use the real disk.
        sqlite3_vfs_register(&vfs_, 0);
    }
    // SQLite holds a pointer to vfs_, so the entry must leave its list before this object's memory
    // goes away.
    ~FaultyDisk() { sqlite3_vfs_unregister(&vfs_); }
    // SQLite knows the address of this one vfs_. A copy would hold a structure that was never
    // registered.
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

private:
    // base must stay the first member: SQLite passes around a sqlite3_file pointer, and the casts
    // below turn it back into a File. failReads is kept per file because the main database and its
    // journal share one method table.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool failReads;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    // Sets up our File, applies the fault if this is the main database, opens the real file in the
    // space behind it, and then installs the forwarding methods.
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* f = reinterpret_cast<File*>(file);
        // SQLite calls xClose after a failed open if this pointer is set. Null until the end means
        // the early returns below leave nothing to close.
        f->base.pMethods = nullptr;
        // f + 1 is the first byte after our File, the room reserved by szOsFile in the
        // constructor.
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        // SQLite passes this flag for the main database file; journals and temporary files carry
        // other flags and are opened normally.
        bool main = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        f->failReads = main && fault_ == DiskFault::READS_FAIL;
        if (main && fault_ == DiskFault::CANNOT_OPEN) return SQLITE_CANTOPEN;
        if (main && fault_ == DiskFault::READ_ONLY) {
            // Read-write and create are taken out before read-only is put in, since these modes
            // exclude each other. The other flags, such as the one for the main database, pass
            // through.
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        // The real layer gets itself and its own file object as arguments, because it would
        // misread the fields of ours.
        int rc = real_->xOpen(real_, name, f->real, flags, outFlags);
        if (rc != SQLITE_OK) return rc;
        // Refilled at each successful open and shared by the open files of this layer. The
        // forwarders look up the real methods through each file's own pointer, so they do not
        // depend on which file filled the table last.
        methods_ = *f->real->pMethods;
        // The lambdas capture nothing, which is what lets them convert to the plain function
        // pointers SQLite expects. Clearing pMethods marks the file as closed.
        methods_.xClose = [](sqlite3_file* g) {
            int closed = real(g)->pMethods->xClose(real(g));
            g->pMethods = nullptr;
            return closed;
        };
        // With READS_FAIL the open itself succeeds and the error shows up at the first read, so
        // the store meets it later than it meets CANNOT_OPEN.
        methods_.xRead = [](sqlite3_file* g, void* out, int amount, sqlite3_int64 offset) {
            if (reinterpret_cast<File*>(g)->failReads) return SQLITE_IOERR_READ;
            return real(g)->pMethods->xRead(real(g), out, amount, offset);
        };
        methods_.xWrite = [](sqlite3_file* g, const void* in, int amount, sqlite3_int64 offset) {
            return real(g)->pMethods->xWrite(real(g), in, amount, offset);
        };
        methods_.xTruncate = [](sqlite3_file* g, sqlite3_int64 size) {
            return real(g)->pMethods->xTruncate(real(g), size);
        };
        methods_.xSync = [](sqlite3_file* g, int how) {
            return real(g)->pMethods->xSync(real(g), how);
        };
        methods_.xFileSize = [](sqlite3_file* g, sqlite3_int64* size) {
            return real(g)->pMethods->xFileSize(real(g), size);
        };
        // Locks are taken on the real file, so connections through this layer and through the
        // default one still respect each other.
        methods_.xLock = [](sqlite3_file* g, int level) {
            return real(g)->pMethods->xLock(real(g), level);
        };
        methods_.xUnlock = [](sqlite3_file* g, int level) {
            return real(g)->pMethods->xUnlock(real(g), level);
        };
        methods_.xCheckReservedLock = [](sqlite3_file* g, int* held) {
            return real(g)->pMethods->xCheckReservedLock(real(g), held);
        };
        methods_.xFileControl = [](sqlite3_file* g, int op, void* arg) {
            return real(g)->pMethods->xFileControl(real(g), op, arg);
        };
        methods_.xSectorSize = [](sqlite3_file* g) {
            return real(g)->pMethods->xSectorSize(real(g));
        };
        methods_.xDeviceCharacteristics = [](sqlite3_file* g) {
            return real(g)->pMethods->xDeviceCharacteristics(real(g));
        };
        // No shared-memory index: the database runs with a rollback journal through this layer.
        methods_.iVersion = 1;
        // Set last: from here on SQLite treats the file as open and will call xClose on it.
        f->base.pMethods = &methods_;
        // Reports the mode really obtained, so that SQLite treats the connection as read-only. The
        // pointer may be null, hence the check.
        if (main && fault_ == DiskFault::READ_ONLY && outFlags) {
            *outFlags = (*outFlags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
        }
        return SQLITE_OK;
    }

    inline static DiskFault fault_ = DiskFault::NONE;
    inline static sqlite3_vfs* real_ = nullptr;
    inline static sqlite3_io_methods methods_{};
    sqlite3_vfs vfs_{};
};

// Gives each test an empty temporary folder. The members are public because the spoil functions
// further down reach them through a KeyValueStoreTest reference, which protected access would not
// allow.
class KeyValueStoreTest : public ::testing::Test {
public:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "kvstore-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name only
        // after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The "save" folder is not created here: a test either makes it or relies on the store to
        // do so when it opens.
        path_ = dir_ / "save" / "data.db";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A store file of ours spanning several pages, closed and folded into one file.
    void makeGoodStore() {
        // Key i holds the value i, so "key1" gives 1 and "key999" gives 999, which later tests
        // rely on. The store closes when this function returns.
        auto store = KeyValueStore::open(path_.string());
        for (int i = 0; i < 1000; ++i) store->setIntegerForKey("key" + std::to_string(i), i);
    }

    fs::path dir_;
    fs::path path_;
};

TEST_F(KeyValueStoreTest, IntegersRoundTripAndMissingKeysGiveTheDefault) {
    auto store = KeyValueStore::open(path_.string());
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->isInMemory());
    EXPECT_EQ(store->getSaveState(), SaveState::SAVING);
    // A store opened in memory on purpose counts as SAVING, unlike one that fell back to memory
    // because its file could not be used.
    EXPECT_EQ(KeyValueStore::openInMemory()->getSaveState(), SaveState::SAVING);

    struct Case {
        const char* key;
        int value;
    };
    // Zero shows that a stored 0 differs from a missing key, the two limits cover the whole int
    // range, and the last two check that the empty key and SQL characters are taken as plain text.
    const Case cases[] = {{"zero", 0},
                          {"one", 1},
                          {"negative", -50},
                          {"max", INT_MAX},
                          {"min", INT_MIN},
                          {"", 7},
                          {"key with 'quote'; DROP TABLE kv;--", 9}};
    for (const Case& c : cases) {
        // The default 123 is none of the stored values, so a default cannot be mistaken for a
        // stored one.
        EXPECT_EQ(store->getIntegerForKey(c.key, 123), 123) << c.key;
        EXPECT_FALSE(store->hasKey(c.key)) << c.key;
        store->setIntegerForKey(c.key, c.value);
    }
    // A second pass after all the sets shows that no later key disturbed an earlier one.
    for (const Case& c : cases) {
        EXPECT_EQ(store->getIntegerForKey(c.key, 123), c.value) << c.key;
        EXPECT_TRUE(store->hasKey(c.key)) << c.key;
    }
    store->setIntegerForKey("one", 2);
    EXPECT_EQ(store->getIntegerForKey("one", 0), 2);
}

TEST_F(KeyValueStoreTest, BoolsAreStoredAsZeroAndOne) {
    auto store = KeyValueStore::open(path_.string());
    // Asking with both defaults shows that the answer for a missing key comes from the caller and
    // is not fixed.
    EXPECT_TRUE(store->getBoolForKey("flag", true));
    EXPECT_FALSE(store->getBoolForKey("flag", false));

    store->setBoolForKey("flag", true);
    // The default -1 is neither 0 nor 1, so the number read here must come from the store.
    EXPECT_EQ(store->getIntegerForKey("flag", -1), 1);
    EXPECT_TRUE(store->getBoolForKey("flag", false));

    store->setBoolForKey("flag", false);
    EXPECT_EQ(store->getIntegerForKey("flag", -1), 0);
    EXPECT_FALSE(store->getBoolForKey("flag", true));
    EXPECT_TRUE(store->hasKey("flag"));

    store->setIntegerForKey("count", 5);
    // 5 reads as true, so a bool read does not insist on a stored 1.
    EXPECT_TRUE(store->getBoolForKey("count", false));
}

TEST_F(KeyValueStoreTest, ReadCountCountsEveryGetAndNothingElse) {
    auto store = KeyValueStore::open(path_.string());
    EXPECT_EQ(store->readCount(), 0);
    store->setIntegerForKey("a", 1);
    store->setBoolForKey("b", true);
    store->hasKey("a");
    EXPECT_EQ(store->readCount(), 0);
    store->getIntegerForKey("a", 0);
    store->getIntegerForKey("missing", 0);
    store->getBoolForKey("b", false);
    // The three are two integer reads, one of them for a missing key, and one bool read, which
    // counts once.
    EXPECT_EQ(store->readCount(), 3);
}

TEST_F(KeyValueStoreTest, ValuesSurviveClosingAndReopening) {
    {
        auto store = KeyValueStore::open(path_.string());
        store->setIntegerForKey("coins", 42);
        store->setBoolForKey("first", false);
        store->setIntegerForKey("coins", 43);
    }
    // Neither the "save" folder nor the file was made by the test, so opening the store must have
    // created both.
    EXPECT_TRUE(fs::is_regular_file(path_));
    auto store = KeyValueStore::open(path_.string());
    EXPECT_EQ(store->getIntegerForKey("coins", 0), 43);
    EXPECT_FALSE(store->getBoolForKey("first", true));
    // The count belongs to the store object: it covers the two reads since reopening.
    EXPECT_EQ(store->readCount(), 2);
}

TEST_F(KeyValueStoreTest, FileCarriesSchemaVersionAndWriteAheadLog) {
    auto store = KeyValueStore::open(path_.string());
    store->setIntegerForKey("a", 1);
    EXPECT_EQ(pragmaOf(path_, "user_version"), KeyValueStore::SCHEMA_VERSION);
    // Only a WAL database has a -wal file next to it while it is open.
    EXPECT_TRUE(fs::exists(path_.string() + "-wal"));
}

TEST_F(KeyValueStoreTest, OpeningAGoodStoreLogsNothing) {
    makeGoodStore();
    // The capture starts after the file has been built, so the check covers opening and reading
    // alone.
    eng::LogCapture capture;
    auto store = KeyValueStore::open(path_.string());
    EXPECT_EQ(store->getIntegerForKey("key999", 0), 999);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_TRUE(keptAside(path_).empty());
}

// Each way a file can be unusable: it is kept aside byte for byte, one line says so, and a
// fresh empty store starts at the same path.
TEST_F(KeyValueStoreTest, UnusableFilesAreKeptAsideAndAFreshStoreStarts) {
    // spoil is a plain function pointer, so its lambdas capture nothing and are handed the fixture
    // instead.
    struct Case {
        const char* name;
        void (*spoil)(KeyValueStoreTest&);
        const char* reason;
    };
    const Case cases[] = {
        {"not a database",
         [](KeyValueStoreTest& t) {
             fs::create_directories(t.path_.parent_path());
             writeFile(t.path_, std::string(5000, 'x') + "this is a text file, not a database");
         },
         "cannot be read"},
        {"damaged pages",
         [](KeyValueStoreTest& t) {
             t.makeGoodStore();
             std::string bytes = readFile(t.path_);
             // More than 12288 bytes means page 2 is really there to be damaged, with further
             // pages after it.
             ASSERT_GT(bytes.size(), 3u * 4096u);
             // Page 2 is the root of the kv table: scribble over it, keep the header intact.
             for (size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(i * 37);
             writeFile(t.path_, bytes);
         },
         "is corrupt"},
        {"newer schema",
         [](KeyValueStoreTest& t) {
             t.makeGoodStore();
             // The layout stays right and the version alone changes, so nothing else can be the
             // reason for the refusal.
             execOn(t.path_, "PRAGMA user_version=2");
         },
         "newer schema"},
        {"table of another layout",
         [](KeyValueStoreTest& t) {
             fs::create_directories(t.path_.parent_path());
             // Version 1 is below the 2 that counts as newer in the case above, so the different
             // columns must be what is noticed.
             execOn(t.path_, "CREATE TABLE kv (name TEXT, amount REAL); PRAGMA user_version=1");
         },
         "another layout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, so that exactly one kept file is expected each time.
        fs::remove_all(dir_);
        c.spoil(*this);
        // An assertion that fails inside spoil returns from the lambda alone; without this check
        // the test would go on with a half-made file.
        if (HasFatalFailure()) return;
        std::string original = readFile(path_);

        eng::LogCapture capture;
        auto store = KeyValueStore::open(path_.string());

        ASSERT_TRUE(store);
        EXPECT_FALSE(store->isInMemory());
        // Two of the cases start from a good store in which key1 was 1, so -1 proves that the new
        // store took nothing over.
        EXPECT_EQ(store->getIntegerForKey("key1", -1), -1);
        ASSERT_EQ(capture.lines().size(), 1u);
        const std::string& line = capture.lines()[0];
        EXPECT_EQ(line.rfind("storage: ", 0), 0u) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        auto aside = keptAside(path_);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(line.find("kept aside as '" + aside[0].string() + "'"), std::string::npos)
            << line;
        EXPECT_EQ(readFile(aside[0]), original);

        // The fresh store at the old path works and lasts.
        store->setIntegerForKey("key1", 5);
        // Closing first makes the next two checks read what is on disk and not what this store
        // holds.
        store.reset();
        EXPECT_EQ(pragmaOf(path_, "user_version"), KeyValueStore::SCHEMA_VERSION);
        EXPECT_EQ(KeyValueStore::open(path_.string())->getIntegerForKey("key1", 0), 5);
    }
}

TEST_F(KeyValueStoreTest, WriteAheadLogOfABadFileMovesWithIt) {
    fs::create_directories(path_.parent_path());
    writeFile(path_, std::string(8192, 'z'));
    writeFile(path_.string() + "-wal", "log of the bad file");
    auto store = KeyValueStore::open(path_.string());
    auto aside = keptAside(path_);
    ASSERT_EQ(aside.size(), 1u);
    // SQLite looks for a log under the database's name plus "-wal", so the suffix has to come last
    // in the kept name for the pair to stay together.
    EXPECT_EQ(readFile(aside[0].string() + "-wal"), "log of the bad file");
    EXPECT_EQ(store->getIntegerForKey("a", 3), 3);
}

TEST_F(KeyValueStoreTest, BadDatabaseIsKeptAsideWithItsUnfoldedWriteAheadLog) {
    // A newer build's save left as a crash leaves it: committed rows still only in the -wal.
    fs::create_directories(path_.parent_path());
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &writer), SQLITE_OK);
    int on = 1;
    // Both settings are needed: this one stops the last close from folding the log into the
    // database, and the next stops it from deleting the log file.
    sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_file_control(writer, "main", SQLITE_FCNTL_PERSIST_WAL, &on);
    ASSERT_EQ(sqlite3_exec(writer,
                           "PRAGMA journal_mode=WAL; CREATE TABLE kv (key TEXT PRIMARY KEY, value "
                           "INTEGER); INSERT INTO kv VALUES ('coins', 77); PRAGMA user_version=2;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(writer);
    const std::string wal = path_.string() + "-wal";
    ASSERT_TRUE(fs::exists(wal));
    std::string originalDb = readFile(path_);
    std::string originalWal = readFile(wal);
    ASSERT_FALSE(originalWal.empty());

    auto store = KeyValueStore::open(path_.string());
    EXPECT_EQ(store->getIntegerForKey("coins", 0), 0);

    auto aside = keptAside(path_);
    ASSERT_EQ(aside.size(), 1u);
    // Equal bytes in both files show that examining the database neither folded its log in nor
    // changed it.
    EXPECT_EQ(readFile(aside[0]), originalDb);
    EXPECT_EQ(readFile(aside[0].string() + "-wal"), originalWal);
    // Together the kept files still hold everything that was committed.
    EXPECT_EQ(pragmaOf(aside[0], "user_version"), 2);
}

TEST_F(KeyValueStoreTest, SecondBadFileNeverOverwritesTheFirst) {
    fs::create_directories(path_.parent_path());
    writeFile(path_, std::string(4096, '1'));
    // The returned store is destroyed at once, which closes the fresh file before the next line
    // overwrites it with a second bad one.
    KeyValueStore::open(path_.string());
    writeFile(path_, std::string(4096, '2'));
    KeyValueStore::open(path_.string());

    auto aside = keptAside(path_);
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents = {readFile(aside[0]), readFile(aside[1])};
    // The kept names may sort in a different order from the one in which the files were moved, so
    // the contents are sorted before comparing.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents[0], std::string(4096, '1'));
    EXPECT_EQ(contents[1], std::string(4096, '2'));
}

TEST_F(KeyValueStoreTest, BadFileThatCannotBeRenamedIsLeftUntouchedAndTheStoreRunsInMemory) {
    // A name so long that no ".corrupt-..." name fits next to it.
    fs::path longPath = dir_ / (std::string(240, 'n') + ".db");
    // The name has 243 bytes, and ".corrupt-" adds 9 to make 252. That leaves 3 for the rest under
    // the usual limit of 255, while the name itself still fits.
    writeFile(longPath, std::string(4096, 'q'));

    eng::LogCapture capture;
    auto store = KeyValueStore::open(longPath.string());

    ASSERT_TRUE(store);
    EXPECT_TRUE(store->isInMemory());
    EXPECT_EQ(readFile(longPath), std::string(4096, 'q'));
    EXPECT_TRUE(keptAside(longPath).empty());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("cannot be kept aside"), std::string::npos);
    EXPECT_NE(capture.lines()[0].find("in memory"), std::string::npos);

    // The run goes on with values held in memory.
    store->setIntegerForKey("coins", 8);
    EXPECT_EQ(store->getIntegerForKey("coins", 0), 8);
}

TEST_F(KeyValueStoreTest, FolderAtThePathIsLeftAloneAndTheStoreRunsInMemory) {
    // Puts a folder where the database file should be, with another inside it, so that moving or
    // emptying it would be noticed.
    fs::create_directories(path_ / "inside");
    eng::LogCapture capture;
    auto store = KeyValueStore::open(path_.string());
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->isInMemory());
    EXPECT_TRUE(fs::is_directory(path_ / "inside"));
    EXPECT_EQ(capture.lines().size(), 1u);
    store->setBoolForKey("flag", true);
    EXPECT_TRUE(store->getBoolForKey("flag", false));
}

TEST_F(KeyValueStoreTest, WriteListenerRunsAfterEachCommittedSet) {
    auto store = KeyValueStore::open(path_.string());
    std::vector<long long> seenOnDisk;
    store->setWriteListener([&] {
        // Another connection reads what the listener would copy out: the set is already there.
        sqlite3* other = nullptr;
        // A separate connection sees committed rows only, so the count proves that the set was
        // finished before the listener ran.
        ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT COUNT(*) FROM kv", -1, &statement, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(other);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        seenOnDisk.push_back(sqlite3_column_int64(statement, 0));
        // The statement goes first: left open, it would keep its read lock and hold the connection
        // alive after the close.
        sqlite3_finalize(statement);
        sqlite3_close_v2(other);
    });
    store->setIntegerForKey("coins", 5);
    store->setBoolForKey("owned", true);
    store->getIntegerForKey("coins", 0);
    store->setIntegerForKey("coins", 6);
    // The first set makes one row and the second makes two. The get adds no entry, and the last
    // set overwrites "coins", so the count stays at 2.
    EXPECT_EQ(seenOnDisk, (std::vector<long long>{1, 2, 2})) << "one call per set, none per get";
}

TEST_F(KeyValueStoreTest, ASoundFileThatCannotBeReadOrWrittenIsLeftInPlace) {
    struct Case {
        const char* name;
        DiskFault fault;
        const char* reason;
    };
    const Case cases[] = {
        {"cannot be opened", DiskFault::CANNOT_OPEN, "unable to open"},
        {"opens read-only", DiskFault::READ_ONLY, "read-only"},
        {"every read fails", DiskFault::READS_FAIL, "I/O error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        makeGoodStore();
        std::string original = readFile(path_);

        // Declared outside the block so that the store outlives the faulty layer; all the calls
        // after the block have to work without it.
        auto store = std::unique_ptr<KeyValueStore>();
        eng::LogCapture capture;
        {
            FaultyDisk disk(c.fault);
            store = KeyValueStore::open(path_.string(), FaultyDisk::NAME);
        }
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->isInMemory());
        EXPECT_EQ(store->getSaveState(), SaveState::NOT_SAVING) << "the player is to be told";
        // The run plays on defaults, saving to memory.
        EXPECT_EQ(store->getIntegerForKey("key1", -1), -1);
        store->setIntegerForKey("key1", 99);
        EXPECT_EQ(store->getIntegerForKey("key1", -1), 99);
        ASSERT_EQ(capture.lines().size(), 1u);
        const std::string& line = capture.lines()[0];
        EXPECT_NE(line.find(path_.string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_NE(line.find("in memory"), std::string::npos) << line;

        // Nothing was moved or changed: the next run that can reach the file has it all.
        EXPECT_TRUE(keptAside(path_).empty());
        // Comparing inside EXPECT_TRUE keeps a failure from printing the whole binary file.
        EXPECT_TRUE(readFile(path_) == original) << "the file changed";
        store.reset();
        EXPECT_EQ(KeyValueStore::open(path_.string())->getIntegerForKey("key1", 0), 1);
    }
}

// A run of many sets on a small disk: every set is saved as long as the disk holds the
// database's own pages and a few more, because the log never grows past a few pages.
TEST_F(KeyValueStoreTest, ALongRunKeepsEverySetOnANearlyFullDisk) {
    constexpr long long PAGE = 4096;
    constexpr long long INDEX = 32 * 1024;  // the write-ahead log's shared-memory index
    struct Case {
        const char* name;
        // A negative value picks the fixed 512 KiB quota; otherwise the quota is worked out from
        // the size of the database file.
        long long spare;  // bytes beyond the database's pages and its index
    };
    const Case cases[] = {
        {"a 512 KiB disk", -1},
        {"room for the pages and four more", 4 * PAGE + 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        {
            // The game's forty-odd keys, saved once, make the database's pages.
            auto store = KeyValueStore::open(path_.string());
            // All 45 keys exist before the quota applies, so the long run below overwrites rows
            // and adds none.
            for (int i = 0; i < 45; ++i) store->setIntegerForKey("key" + std::to_string(i), 0);
        }
        const long long pages = static_cast<long long>(fs::file_size(path_));
        // In the second case the quota is the database file plus 32768 for the index and 17408
        // spare, which is 50176 bytes beyond the pages.
        DiskQuota disk(c.spare < 0 ? 512 * 1024 : pages + INDEX + c.spare);
        std::vector<SaveState> heard;
        int last[45] = {};
        {
            eng::LogCapture capture;
            auto store = KeyValueStore::open(path_.string(), DiskQuota::NAME);
            ASSERT_FALSE(store->isInMemory());
            store->setSaveStateListener([&](SaveState state) { heard.push_back(state); });
            for (int i = 0; i < 3000; ++i) {
                // 7 and 45 share no factor, so any 45 sets in a row touch each key once, in mixed
                // order: i = 1 gives key 7, and i = 7 gives 49 % 45 = 4.
                int key = (i * 7) % 45;
                last[key] = i;
                store->setIntegerForKey("key" + std::to_string(key), i);
            }
            EXPECT_EQ(store->getSaveState(), SaveState::SAVING);
            EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0];
        }
        EXPECT_TRUE(heard.empty()) << "saving never stopped";
        // A write-ahead log has a 32-byte header, and each frame is a 24-byte header plus one
        // page, 4120 bytes here. One frame beyond the limit is allowed for.
        const long long logLimit = 32 + (KeyValueStore::LOG_FRAMES_LIMIT + 1) * (PAGE + 24);
        EXPECT_LE(disk.largest(path_.string() + "-wal"), logLimit);
        auto reopened = KeyValueStore::open(path_.string());
        for (int key = 0; key < 45; ++key) {
            // Each key must hold the last i written to it. Those are all 0 or more, so the default
            // -1 cannot pass for one.
            EXPECT_EQ(reopened->getIntegerForKey("key" + std::to_string(key), -1), last[key])
                << "key" << key;
        }
    }
}

// A disk with no room at all: sets wait in memory, are read back as set, and are all written
// with the first set after room is made; the player's host hears of both changes once.
TEST_F(KeyValueStoreTest, SetsThatFindTheDiskFullAreSavedWithTheNextOne) {
    DiskQuota disk(64 * 1024 * 1024);
    std::vector<SaveState> heard;
    {
        auto store = KeyValueStore::open(path_.string(), DiskQuota::NAME);
        store->setSaveStateListener([&](SaveState state) { heard.push_back(state); });
        store->setIntegerForKey("coins", 1);
        store->settle();
        // The quota becomes exactly what is in use, so a write that needs more room is refused.
        // settle() comes first because used() has to be read from the state it leaves.
        disk.setQuota(disk.used());

        eng::LogCapture capture;
        store->setIntegerForKey("coins", 5);
        store->setIntegerForKey("ball3", 1);
        store->setIntegerForKey("coins", 6);
        // Shows that the failure came from the quota and not from something else.
        EXPECT_GT(disk.refusals(), 0);
        EXPECT_EQ(store->getSaveState(), SaveState::FAILING);
        // Three sets met the full disk, but the listener hears of the change of state and not of
        // each set.
        EXPECT_EQ(heard, (std::vector<SaveState>{SaveState::FAILING}));
        EXPECT_EQ(store->getIntegerForKey("coins", 0), 6);
        EXPECT_EQ(store->getIntegerForKey("ball3", 0), 1);
        ASSERT_EQ(capture.lines().size(), 1u) << "one line for the whole failure";
        EXPECT_NE(capture.lines()[0].find("cannot save"), std::string::npos);

        disk.setQuota(64 * 1024 * 1024);
        // Setting a new key is what triggers the saving of the values still waiting, "coins" and
        // "ball3".
        store->setIntegerForKey("level", 3);
        EXPECT_EQ(store->getSaveState(), SaveState::SAVING);
        EXPECT_EQ(heard, (std::vector<SaveState>{SaveState::FAILING, SaveState::SAVING}));
        ASSERT_EQ(capture.lines().size(), 2u);
        EXPECT_NE(capture.lines()[1].find("again"), std::string::npos);
    }
    auto reopened = KeyValueStore::open(path_.string());
    // The later of the two waiting values for "coins" wins, 6 over 5.
    EXPECT_EQ(reopened->getIntegerForKey("coins", 0), 6);
    EXPECT_EQ(reopened->getIntegerForKey("ball3", 0), 1);
    EXPECT_EQ(reopened->getIntegerForKey("level", 0), 3);
}

TEST_F(KeyValueStoreTest, ASecondCopyStartsFromTheFileAndNeverWritesIt) {
    auto first = KeyValueStore::open(path_.string());
    first->setIntegerForKey("coins", 10);
    first->setBoolForKey("first", false);
    EXPECT_EQ(first->getSaveState(), SaveState::SAVING);

    eng::LogCapture capture;
    auto second = KeyValueStore::openWhileFolderInUse(path_.string());
    EXPECT_TRUE(second->isInMemory());
    EXPECT_EQ(second->getSaveState(), SaveState::FOLDER_IN_USE);
    // The first store is still open here, so the second copy must see values whose writer has not
    // yet closed the file.
    EXPECT_EQ(second->getIntegerForKey("coins", 0), 10);
    EXPECT_FALSE(second->getBoolForKey("first", true));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("another copy"), std::string::npos);

    second->setIntegerForKey("coins", 99);
    EXPECT_EQ(second->getIntegerForKey("coins", 0), 99);
    // A set that succeeds in memory does not turn the state into SAVING, since nothing reaches the
    // file.
    EXPECT_EQ(second->getSaveState(), SaveState::FOLDER_IN_USE);
    first->setIntegerForKey("level", 4);
    first.reset();
    second.reset();
    auto reopened = KeyValueStore::open(path_.string());
    // Still 10 and not 99, even after the second copy has closed. The "level" set by the first
    // store shows that it could keep writing meanwhile.
    EXPECT_EQ(reopened->getIntegerForKey("coins", 0), 10);
    EXPECT_EQ(reopened->getIntegerForKey("level", 0), 4);

    // With no file yet the second copy starts empty and makes none.
    fs::path none = dir_ / "none" / "data.db";
    auto empty = KeyValueStore::openWhileFolderInUse(none.string());
    EXPECT_EQ(empty->getIntegerForKey("coins", -1), -1);
    EXPECT_FALSE(fs::exists(none));
}

// Runs first (death tests do), before any other thread exists.
using KeyValueStoreDeathTest = KeyValueStoreTest;

// EXPECT_EXIT runs the block in a child process. SIGKILL cannot be caught, so no destructor closes
// the store there, and whatever the parent reads afterwards was saved by the sets themselves.
TEST_F(KeyValueStoreDeathTest, SetThatReturnedSurvivesAKilledProcess) {
    // Parent and child must use this same path: the child writes to it, and the parent reopens it
    // after the child has died.
    const std::string path = path_.string();
    EXPECT_EXIT(
        {
            auto store = KeyValueStore::open(path);
            for (int i = 0; i <= 100; ++i) store->setIntegerForKey("coins", i);
            store->setBoolForKey("first", false);
            raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    auto store = KeyValueStore::open(path);
    EXPECT_FALSE(store->isInMemory());
    // The loop runs from 0 to 100 inclusive, so 100 is the last value set; a lower number would
    // mean that a finished set was lost.
    EXPECT_EQ(store->getIntegerForKey("coins", -1), 100);
    EXPECT_FALSE(store->getBoolForKey("first", true));
}

}  // namespace
