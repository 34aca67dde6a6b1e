/*
 * Exercises the engine's small helpers on their own: text trimming, case, number formatting and
 * parsing, path splitting and resolving, folder making and deleting, the Mersenne twister, the
 * kept C random sequence, the timer and profiler, and the reentrant lock. Most tests run a table
 * of cases through one function and print the input on failure. The path tree tests each get a
 * fresh temporary folder from the fixture and work only inside it. The random tests compare draws
 * against a reference run, so the order of seeding and drawing in each test matters.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/CriticalSection.h"
#include "engine/base/HighResTimer.h"
#include "engine/base/KeptRandomSequence.h"
#include "engine/base/MersenneTwister.h"
#include "engine/base/PathUtils.h"
#include "engine/base/Profiler.h"
#include "engine/base/StringUtils.h"
#include "platform/testing/TempFolder.h"

namespace Brisk {
namespace {

// ---- text ----

TEST(TextFunctions, TrimAndCase) {
    // Each of the six ASCII white-space characters is stripped from both ends, while the space
    // inside the text stays.
    EXPECT_EQ(TrimString(" \t\r\n\v\fab c \n"), "ab c");
    EXPECT_EQ(TrimString(" \t\n "), "");
    EXPECT_EQ(TrimString(""), "");
    EXPECT_EQ(TrimString("\xA0x\xA0"), "\xA0x\xA0");  // bytes above 0x7F are not space
    // Only ASCII letters change case; the bytes 0xE9 and 0xC9 pass through unchanged.
    EXPECT_EQ(UpperCase("abZ9_\xE9"), "ABZ9_\xE9");
    EXPECT_EQ(LowerCase("ABz9_\xC9"), "abz9_\xC9");
}

// Digits are grouped by threes from the right, and the value is 64-bit so five billion fits; a
// negative value gives empty text.
TEST(TextFunctions, CommaSeparate) {
    struct Case {
        int64_t value;
        const char* text;
    } cases[] = {{0, "0"},           {5, "5"},
                 {999, "999"},       {1000, "1,000"},
                 {123456, "123,456"}, {1234567, "1,234,567"},
                 {2147483647, "2,147,483,647"}, {5000000000, "5,000,000,000"}, {-5, ""}};
    for (const Case& c : cases) EXPECT_EQ(CommaSeparate(c.value), c.text) << c.value;
}

// The result is the byte offset of the first match ignoring case, or -1; in "aXbxc" the match of
// "XC" is "xc" at offset 3, and an empty pattern matches at 0 even in empty text.
TEST(TextFunctions, FindNoCase) {
    struct Case {
        const char* text;
        const char* pattern;
        int pos;
    } cases[] = {{"Hello World", "WORLD", 6}, {"Hello", "hello", 0}, {"Hello", "x", -1},
                 {"ab", "abc", -1},           {"abc", "", 0},       {"", "", 0},
                 {"", "a", -1},               {"aXbxc", "XC", 3}};
    for (const Case& c : cases) EXPECT_EQ(FindNoCase(c.text, c.pattern), c.pos) << c.text << "/" << c.pattern;
}

// Decimal with an optional leading minus, or hex after 0x or 0X with no sign; results wrap modulo
// 2^32, so "0xffffffff" gives -1 and "2147483648" gives INT_MIN. A lone "-" or "0x" reads as 0.
TEST(TextFunctions, ParseInteger) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"-12", true, -12},   {"0", true, 0},        {"0x", true, 0},       {"0x1F", true, 31},
        {"0X1f", true, 31},   {"0xffffffff", true, -1}, {"2147483647", true, 2147483647},
        {"2147483648", true, int(0x80000000u)},  // wraps, without undefined behaviour
        {"99999999999", true, int(uint32_t(99999999999ull))},
        {"-2147483648", true, int(0x80000000u)},
        {"-", true, 0},       {"12x", false, 0},     {"1x2", false, 0},     {"ff", false, 0},
        {"", false, 0},       {"-0x1F", false, 0},   {"00x1", false, 0},    {" 1", false, 0},
        {"+1", false, 0},     {"1.5", false, 0},
    };
    for (const Case& c : cases) {
        // Starting at 77 shows that every case writes the output: a refused text leaves 0, not the
        // old value.
        int value = 77;
        EXPECT_EQ(ParseInteger(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// Digits with at most one point and an optional minus are taken, and "." alone is 0; exponents, a
// plus sign and trailing text are refused and leave 0.
TEST(TextFunctions, ParseDouble) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"3.25", true, 3.25}, {"-0.5", true, -0.5}, {"12", true, 12},   {".", true, 0},
        {"7.", true, 7},      {".5", true, 0.5},    {"1e3", false, 0},  {"+1", false, 0},
        {"", false, 0},       {"1.2.3", false, 0},  {"1.5x", false, 0}, {"x", false, 0},
    };
    for (const Case& c : cases) {
        double value = 77;
        EXPECT_EQ(ParseDouble(c.text, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

// Lengths on both sides of 160 and up to two million characters must come out whole, with nothing
// cut off the end.
TEST(TextFunctions, FormatStringOfAnyLength) {
    for (int n : {0, 159, 160, 161, 5000, 2000000}) {
        const std::string s = FormatString("%s|%d", std::string(size_t(n), 'q').c_str(), 42);
        ASSERT_EQ(s.size(), size_t(n) + 3) << n;
        EXPECT_EQ(s.substr(s.size() - 3), "|42") << n;
        EXPECT_EQ(s.find_first_not_of('q'), size_t(n)) << n;
    }
    // 2.25 is exact in binary, so "%05.1f" rounds it to the even 2.2 and pads to five characters
    // as "002.2".
    EXPECT_EQ(FormatString("%05.1f/%x", 2.25, 255u), "002.2/ff");
}

// ---- paths ----

TEST(PathFunctions, NamesAndDirectories) {
    // Either separator ends the folder part, the stem drops only the last extension ("c.d.e" gives
    // "c.d"), and a path ending in a separator has an empty tail.
    struct Case {
        const char* path;
        const char* tail;
        const char* stem;
        const char* dirWith;
        const char* dirWithout;
    } cases[] = {
        {"images\\ball.png", "ball.png", "ball", "images\\", "images"},
        {"a.b/c", "c", "c", "a.b/", "a.b"},
        {"ball.png", "ball.png", "ball", "", ""},
        {"ball", "ball", "ball", "", ""},
        {"a/b\\c.txt", "c.txt", "c", "a/b\\", "a/b"},  // the later separator decides
        {"a\\b/c.d.e", "c.d.e", "c.d", "a\\b/", "a\\b"},
        {"dir/", "", "", "dir/", "dir"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathTail(c.path), c.tail) << c.path;
        EXPECT_EQ(PathFileName(c.path, false), c.tail) << c.path;
        EXPECT_EQ(PathFileName(c.path, true), c.stem) << c.path;
        EXPECT_EQ(PathDirectory(c.path, true), c.dirWith) << c.path;
        EXPECT_EQ(PathDirectory(c.path, false), c.dirWithout) << c.path;
    }
}

// One trailing separator of either kind is removed; one is added as "\" when the flag is true and
// "/" otherwise, but never to empty text or text already ending in either.
TEST(PathFunctions, TrailingSlashes) {
    EXPECT_EQ(PathWithoutTrailingSlash("a\\b\\"), "a\\b");
    EXPECT_EQ(PathWithoutTrailingSlash("a/b//"), "a/b/");  // only one
    EXPECT_EQ(PathWithoutTrailingSlash("a/b"), "a/b");
    EXPECT_EQ(PathWithoutTrailingSlash(""), "");
    EXPECT_EQ(PathWithTrailingSlash("", true), "");
    EXPECT_EQ(PathWithTrailingSlash("a", true), "a\\");
    EXPECT_EQ(PathWithTrailingSlash("a", false), "a/");
    EXPECT_EQ(PathWithTrailingSlash("a/", true), "a/");
    EXPECT_EQ(PathWithTrailingSlash("a\\", false), "a\\");
}

// Leading "." and ".." components are used up against the base; a rooted path or one with a drive
// keeps its own start.
TEST(PathFunctions, ResolvePath) {
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"..\\data\\x.png", "C:\\game\\bin", "C:\\game\\data\\x.png"},
        {"\\data\\x.png", "C:\\game\\", "C:\\data\\x.png"},
        {"D:\\x.png", "C:\\game", "D:\\x.png"},
        {"D:x", "/home", "D:x"},
        {"x.png", "C:\\game", "C:\\game\\x.png"},
        {".\\a\\..\\b", "C:\\game", "C:\\game\\a\\..\\b"},  // only leading components are resolved
        {"..\\..\\x", "C:\\a\\b\\c\\", "C:\\a\\x"},
        {"../x", "C:\\game", "C:\\x"},            // the base's "\" decides the separator
        {"../data/x.png", "/home/u/game/bin", "/home/u/game/data/x.png"},
        {"./x", "/home/u", "/home/u/x"},
        {"/etc/x", "/home/u", "/etc/x"},
        {"sub/x", "/home/u/", "/home/u/sub/x"},
        {"../x", "game", "x"},                    // a one-folder base is used up
        {"../x", "../up", "../x"},
        {"../x", "..", "../../x"},                // ".." on ".." goes further up
        {"../../x", "/", "/x"},                   // the root has nothing above it
        {"..\\x", "C:\\", "C:\\x"},
        {"x/y", "", "x/y"},                       // no base: the path as it is
        {"a/b\\c", "/base", "\\base\\a\\b\\c"},   // a "\" in the path decides
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.path, c.base), c.expected) << c.path << " on " << c.base;
}

// A fresh folder under the system's temporary folder, removed afterwards.
class PathTree : public ::testing::Test {
protected:
    // lstat does not follow links, so a link to a folder is not taken for a folder and a dangling
    // link still exists.
    static bool IsDir(const std::string& p) {
        struct stat st;
        return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    static bool Exists(const std::string& p) {
        struct stat st;
        return ::lstat(p.c_str(), &st) == 0;
    }
    static void WriteFile(const std::string& p) { std::ofstream(p) << "data"; }

    // mFolder is declared before mRoot, so it is made first and mRoot can read its text.
    platform::TempFolder mFolder{"brisk_util_"};
    const std::string mRoot = mFolder.Text();
};

TEST_F(PathTree, CurrentAndFullPath) {
    // The old working directory is saved here and restored before any check runs, so the tests
    // that follow do not start from the deep folder.
    char saved[4096];
    ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
    // A current directory longer than 256 bytes is told in full.
    std::string deep = mRoot;
    // Twelve components of 31 bytes add 372 bytes, so the path passes 256 bytes whatever the
    // temporary root is.
    for (int i = 0; i < 12; ++i) deep += "/" + std::string(30, char('a' + i));
    ASSERT_TRUE(MakeDirectories(deep));
    ASSERT_EQ(::chdir(deep.c_str()), 0);
    const std::string cwd = CurrentDirectory();
    const std::string full = FullPath("../x.txt");
    ASSERT_EQ(::chdir(saved), 0);

    EXPECT_GT(cwd.size(), 256u);
    EXPECT_EQ(cwd, deep);
    // "../x.txt" resolves against the deep current directory, giving its parent folder with a
    // separator, then the file name.
    EXPECT_EQ(full, PathDirectory(deep, true) + "x.txt");
}

TEST_F(PathTree, MakeDirectoriesTakesBothSeparators) {
    // Backslashes split the path too, making the three nested folders a, b and c.
    EXPECT_TRUE(MakeDirectories(mRoot + "/a\\b\\c"));
    EXPECT_TRUE(IsDir(mRoot + "/a"));
    EXPECT_TRUE(IsDir(mRoot + "/a/b"));
    EXPECT_TRUE(IsDir(mRoot + "/a/b/c"));

    EXPECT_TRUE(MakeDirectories(mRoot + "/a/b/d/e/"));
    EXPECT_TRUE(IsDir(mRoot + "/a/b/d/e"));
    EXPECT_TRUE(MakeDirectories(mRoot + "/a\\b\\c"));  // existing folders are fine

    // A file in the way: the folder cannot be made, and that is told.
    WriteFile(mRoot + "/file");
    // A plain file where a folder should be makes the call report failure.
    EXPECT_FALSE(MakeDirectories(mRoot + "/file/sub"));
}

TEST_F(PathTree, DeleteDirectoryTreeStaysInsideItsFolder) {
    // An outside folder, reached from inside the tree through a link to the
    // folder and a link to a file in it.
    const std::string outside = mRoot + "/outside";
    ASSERT_TRUE(MakeDirectories(outside + "/keep"));
    WriteFile(outside + "/precious.txt");

    const std::string tree = mRoot + "/tree";
    ASSERT_TRUE(MakeDirectories(tree + "/sub/deeper"));
    WriteFile(tree + "/top.txt");
    WriteFile(tree + "/sub/deeper/x.bin");
    // Three links are placed in the tree: to the outside folder, to a file in it, and to nothing;
    // deleting the tree must remove the links themselves and leave what they name.
    ASSERT_EQ(::symlink(outside.c_str(), (tree + "/sub/link_to_outside").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/precious.txt").c_str(), (tree + "/file_link").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent/target", (tree + "/dangling").c_str()), 0);

    EXPECT_TRUE(DeleteDirectoryTree(tree));
    EXPECT_FALSE(Exists(tree));
    EXPECT_TRUE(IsDir(outside + "/keep"));
    EXPECT_TRUE(Exists(outside + "/precious.txt"));

    // A folder given as a link is not entered.
    const std::string link = mRoot + "/link";
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    // A link given as the tree's root is refused, so nothing behind it is touched.
    EXPECT_FALSE(DeleteDirectoryTree(link));
    EXPECT_TRUE(Exists(outside + "/precious.txt"));
}

TEST_F(PathTree, DeleteDirectoryTreeFailures) {
    // Empty text and either root separator are refused before anything is deleted.
    EXPECT_FALSE(DeleteDirectoryTree(""));
    EXPECT_FALSE(DeleteDirectoryTree("/"));
    EXPECT_FALSE(DeleteDirectoryTree("\\"));
    EXPECT_FALSE(DeleteDirectoryTree(mRoot + "/missing"));
    WriteFile(mRoot + "/plain");
    EXPECT_FALSE(DeleteDirectoryTree(mRoot + "/plain"));
    EXPECT_TRUE(Exists(mRoot + "/plain"));

    // Data paths with "\" and a trailing separator.
    ASSERT_TRUE(MakeDirectories(mRoot + "/t/u"));
    // The root is written with backslashes and a trailing one, as a data path would be, and still
    // names the folder t.
    EXPECT_TRUE(DeleteDirectoryTree(mRoot + "\\t\\"));
    EXPECT_FALSE(Exists(mRoot + "/t"));
}

// ---- random generator ----

TEST(MersenneTwister, Seeding) {
    // Seed 0 and the default constructor both give the state of seed 4357.
    MersenneTwister zero(0), fixed(4357), byDefault;
    EXPECT_EQ(zero.State(), fixed.State());
    EXPECT_EQ(byDefault.State(), fixed.State());
    EXPECT_EQ(fixed.State()[0], 4357u);
    // Each state word is the one before times 69069, wrapping in 32 bits.
    EXPECT_EQ(fixed.State()[1], 4357u * 69069u);
    EXPECT_EQ(fixed.State()[623], fixed.State()[622] * 69069u);
    // An index of 624 means the first draw regenerates the whole table.
    EXPECT_EQ(fixed.Index(), 624);

    MersenneTwister other(1);
    EXPECT_NE(other.State(), fixed.State());
    other.Next();
    // Reseeding after a draw resets both the table and the index.
    other.Seed(4357);
    EXPECT_EQ(other.State(), fixed.State());
    EXPECT_EQ(other.Index(), 624);
}

TEST(MersenneTwister, DrawsFollowTheStandardGenerator) {
    // The standard library's MT19937 reads a full state from a stream; fed our
    // seeded state, it must give the same draws across several regenerations.
    MersenneTwister ours(12345);
    // The stream holds the 624 state words and then the index 624, the form mt19937 reads back.
    std::stringstream state;
    for (uint32_t w : ours.State()) state << w << ' ';
    state << 624;
    std::mt19937 reference;
    state >> reference;
    ASSERT_FALSE(state.fail());
    // 2000 draws span three full regenerations of 624 words and part of a fourth.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(ours.Next(), reference()) << i;
}

// Work that draws from the C library's generator, reseeds it or both, done
// while the sequence is kept, leaves the draws after it as they would have
// been; also after a kept piece of work inside another.
TEST(KeptRandomSequence, TheDrawsAfterTheWorkAreThoseWithoutIt) {
    // Each run reseeds with 2024 and makes 45 draws before the work, so only the work differs
    // between runs.
    auto draws = [](const std::function<void()>& work) {
        std::srand(2024);
        for (int i = 0; i < 45; ++i) std::rand();
        work();
        std::vector<int> after;
        for (int i = 0; i < 100; ++i) after.push_back(std::rand());
        return after;
    };
    const std::vector<int> plain = draws([] {});
    const struct {
        const char* what;
        std::function<void()> work;
    } cases[] = {
        {"draws", [] { for (int i = 0; i < 1000; ++i) std::rand(); }},
        {"a reseed", [] { std::srand(7); }},
        {"a reseed and draws", [] {
             std::srand(7);
             for (int i = 0; i < 3; ++i) std::rand();
         }},
        {"kept work inside kept work", [] {
             std::rand();
             {
                 // The inner keeper undoes the reseed to 9, and the outer one then undoes the two
                 // draws around it.
                 KeptRandomSequence inner;
                 std::srand(9);
             }
             std::rand();
         }},
    };
    for (const auto& c : cases) {
        // The keeper lives only for the work, so the C generator is put back before the 100 draws
        // after it.
        EXPECT_EQ(draws([&] {
                      KeptRandomSequence kept;
                      c.work();
                  }),
                  plain)
            << c.what;
        // Unkept, the work must change the draws, or the kept check above would prove nothing.
        EXPECT_NE(draws(c.work), plain) << c.what << " changes nothing even unkept";
    }
}

// ---- timing and locks ----

TEST(Timing, TimerAndStopwatch) {
    // A new timer reads 0 and Stop on a timer that never started leaves it at 0.
    HighResTimer t;
    EXPECT_EQ(t.Duration(), 0.0);
    EXPECT_FALSE(t.IsRunning());
    t.Stop();  // not running: nothing happens
    EXPECT_EQ(t.Duration(), 0.0);
    t.Start();
    const double first = t.Duration();
    const double second = t.Duration();
    EXPECT_TRUE(t.IsRunning());
    EXPECT_GE(first, 0.0);
    EXPECT_GE(second, first);
    t.Stop();
    const double fixed = t.Duration();
    EXPECT_GE(fixed, second);
    EXPECT_EQ(t.Duration(), fixed);  // stopped: no longer changes

    // The tick frequency is required to be exactly one billion per second.
    EXPECT_EQ(CpuTickFrequency(), 1000000000u);
    // Started with true, the profiler does not become active; started without an argument, it
    // does.
    ProfilerStart(true);
    EXPECT_FALSE(ProfilerActive());
    ProfilerStart();
    EXPECT_TRUE(ProfilerActive());
    ProfilerStop();
    EXPECT_FALSE(ProfilerActive());
    const std::string text = ProfilerResultText();
    double ms = -1;
    // The result text must start with "Total Time: " and a number that is not negative, and end
    // with a newline.
    ASSERT_EQ(std::sscanf(text.c_str(), "Total Time: %lf\n", &ms), 1) << text;
    EXPECT_GE(ms, 0.0);
    EXPECT_EQ(text.back(), '\n');
}

TEST(Locks, CriticalSectionIsReentrantAndExcludesOtherThreads) {
    CriticalSection section;
    int counter = 0;
    {
        CritSectLock outer(section);
        // A second lock by the same thread must not block, and another thread's TryEnter must fail
        // while it is held.
        CritSectLock inner(section);  // the same thread may enter again
        std::thread other([&] { EXPECT_FALSE(section.TryEnter()); });
        other.join();
    }
    // Both threads add 10000 under the lock, so the total is 20000 only if no two increments
    // overlap.
    std::thread a([&] {
        for (int i = 0; i < 10000; ++i) {
            CritSectLock lock(section);
            ++counter;
        }
    });
    for (int i = 0; i < 10000; ++i) {
        CritSectLock lock(section);
        ++counter;
    }
    a.join();
    EXPECT_EQ(counter, 20000);
    // With every lock released, TryEnter succeeds, and it is paired with Leave so the section is
    // left free.
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
}

}  // namespace
}  // namespace Brisk
