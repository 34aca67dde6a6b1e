// High scores: the local table, the send queue in simulated time, the
// request as the score server receives it, the reply's reading, and the
// exchange as the scripts poll it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The container headers of this Boost lack this include of their own.
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "engine/base/ArchiveReader.h"
#include "engine/services/HTTPTransfer.h"
#include "engine/services/tests/LoopbackServer.h"
#include "game/app/StateFile.h"
#include "game/core/CoreArchive.h"
#include "game/records/CRecords.h"
#include "game/records/RecordsArchive.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/TempFolder.h"

namespace {

using k7::CRecords;
using Record = CRecords::Record;
using httptest::LoopbackServer;
using httptest::Script;

// The time source counts ticks of 100 ns: 10 000 per millisecond here, and 10 000 000 per second
// in kBase. Fake-clock milliseconds are scaled by this value and added to kBase, so queue times
// can be compared exactly.
constexpr uint64_t kTicksPerMs = 10000;
// An hour is 3 600 000 ms. Even the 125 hours that the state-file test reaches stay far below the
// uint32_t limit of about 1193 hours.
constexpr uint32_t kHourMs = 3600 * 1000;
// 2026-01-01 00:00 UTC, as the fake clock's zero.
constexpr uint64_t kBase = k7::kFileTimeUnixEpoch + 1767225600ull * 10000000ull;

// The worked example: one score of P1 queued 90 minutes ago and still unsent
// in the local table.
const std::string kExampleText = "1\nP1\n1200\n2 - 3\n4\n70\n90\n1\nP1\n1200\n2 - 3\n4\n70\n";
// This is FormBody's output for kExampleText with key 0x5A, less the "Data=" prefix. The 45 bytes
// make 15 base64 groups, so 60 characters with no padding. That is under the 64 at which lines
// break, so it holds no CR LF.
const std::string kExampleBase64 = "a1AKa1BraGpqUGh6d3ppUG5QbWpQY2pQa1AKa1BraGpqUGh6d3ppUG5QbWpQ";

// A manager on a fake clock.
struct Records {
    // The clock starts 10 hours in, so a later Set(kHourMs) can move it back before a queued
    // score's time.
    platform::FakeClock clock{10 * kHourMs};
    CRecords records;
    Records() {
        // The lambda captures this, so each read uses this object's clock. A copied Records would
        // still read the original's clock.
        records.SetTimeSource([this] { return kBase + uint64_t(clock.Milliseconds()) * kTicksPerMs; });
    }
    // This repeats the time-source formula, so tests can compare queue stamps with the present
    // fake time.
    uint64_t Now() { return kBase + uint64_t(clock.Milliseconds()) * kTicksPerMs; }
};

// Polls as a script does, until the exchange is over; a generous cap turns
// a hang into a failure.
int WaitForResult(CRecords& r) {
    // The 20-second cap is measured on the real steady clock, not the fake one, because the
    // exchange runs on real sockets.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int result;
    // The loop stops on any result but not_completed. At the cap it returns not_completed, which
    // fails the caller's check. Reading a finished result also consumes it, so later calls see
    // not_started.
    while ((result = r.IsUpdateComplete()) == CRecords::not_completed && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return result;
}

// HTTP/1.0 with no Content-Length, so the client reads the body until the server closes.
std::string Reply(const std::string& body) { return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body; }

TEST(Records, LocalTableInsertsByScore) {
    Records t;
    CRecords& r = t.records;
    // A fresh table holds max_local placeholders. The state-file test shows that two added scores
    // give 12 places, so max_local is 10.
    ASSERT_EQ(r.GetLocalTable().size(), size_t(CRecords::max_local));
    // A score of 0 gets no place (-1) and is not queued either.
    EXPECT_EQ(r.AddRecord("nil", 0, "1 - 1", 0, 0.f), -1);  // beats no placeholder
    EXPECT_TRUE(r.GetSendQueue().empty());
    EXPECT_EQ(r.AddRecord("a", 1, "1 - 1", 0, 0.f), 0);
    EXPECT_EQ(r.AddRecord("b", 5, "1 - 2", 3, 0.f), 0);
    // 5 ties b's 5. The newcomer goes below the older equal score, at place 1, giving b, c, d, a
    // once d (2) lands at place 2.
    EXPECT_EQ(r.AddRecord("c", 5, "1 - 3", 0, 0.f), 1);  // an equal score goes after the older one
    EXPECT_EQ(r.AddRecord("d", 2, "2 - 1", 0, 0.f), 2);
    // The table grows; every stored score is queued, oldest first.
    ASSERT_EQ(r.GetLocalTable().size(), size_t(CRecords::max_local + 4));
    const char* order[] = {"b", "c", "d", "a"};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(r.GetRecord(0, i).name, order[i]);
        EXPECT_FALSE(r.GetRecord(0, i).generated);
        EXPECT_FALSE(r.GetRecord(0, i).sended);
    }
    // Place 4 is the first of the placeholders, which the inserted scores pushed down rather than
    // dropped.
    EXPECT_TRUE(r.GetRecord(0, 4).generated);
    ASSERT_EQ(r.GetSendQueue().size(), 4u);
    EXPECT_EQ(r.GetSendQueue().front().record.name, "a");
    // The queue's front is the first score added, stamped with the fake clock's present time.
    EXPECT_EQ(r.GetSendQueue().front().time.Ticks(), t.Now());

    // ClearRecords keeps the queue and the URL.
    r.SetUrl("http://scores.test/post");
    // The table goes back to placeholders (place 0 has score 0), while the four queued scores and
    // the URL stay.
    r.ClearRecords();
    EXPECT_EQ(r.GetRecord(0, 0).score, 0);
    EXPECT_EQ(r.GetSendQueue().size(), 4u);
    EXPECT_TRUE(r.IsOnlineAvailable());
}

TEST(Records, SatisfactionIsStoredInTenthsRoundedHalfUp) {
    const struct {
        float given;
        int stored;
    } cases[] = {
        {45.f, 5}, {44.9f, 4}, {5.f, 1}, {0.f, 0}, {700.f, 70}, {-44.f, -4}, {-45.f, -4}, {-46.f, -5},
        {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 0},
        {3e20f, std::numeric_limits<int>::max()},
    };
    // Worked cases: 45 is 4.5 tenths, which rounds up to 5. -45 is -4.5, which rounds up toward
    // positive infinity to -4, while -4.6 becomes -5. NaN and infinity store 0, and 3e20 is
    // clamped to the int maximum.
    for (const auto& c : cases) EXPECT_EQ(CRecords::StoredSatisfaction(c.given), c.stored) << c.given;
}

TEST(Records, GetRecordChecksThePlace) {
    CRecords r;
    // The placeholder is marked both generated and sended, so it never enters a request.
    const Record placeholder = CRecords::DefaultRecord();
    EXPECT_EQ(placeholder.level, "1 - 1");
    EXPECT_TRUE(placeholder.generated && placeholder.sended);
    EXPECT_EQ(r.GetRecord(1, 99).name, placeholder.name);
    // A table number other than 0 or 1 reads the second online table, which also has at least 100
    // places.
    EXPECT_EQ(r.GetRecord(7, 99).level, "1 - 1");  // any other value is the second online table
    // Each pair is one past its table's end: 10 for a fresh local table and 100 for each online
    // table. ~0u checks that a huge index throws rather than wrapping.
    for (auto place : {std::pair<int, unsigned>{0, 10}, {1, 100}, {2, 100}, {0, ~0u}}) {
        try {
            r.GetRecord(place.first, place.second);
            ADD_FAILURE() << place.first << "," << place.second;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Wrong place passed to function CRecords::GetRecord !");
        }
    }
}

TEST(Records, WorkedExampleRequestText) {
    Records t;
    CRecords& r = t.records;
    ASSERT_EQ(r.AddRecord("P1", 1200, "2 - 3", 4, 700.f), 0);
    // 90 min 59 s is written as age 90: the seconds are dropped, not rounded.
    t.clock.Advance(90 * 60 * 1000 + 59 * 1000);  // ages count whole minutes
    const std::string text = r.BuildRequestText();
    EXPECT_EQ(text, kExampleText);
    // The text is a queue block ("1", then six lines: name, score, level, gems, satisfaction in
    // tenths, age in minutes), followed by a local-table block ("1", then the same fields without
    // the age).
    EXPECT_EQ(text.size(), 45u);
    EXPECT_EQ(CRecords::FormBody(text, 0x5A), "Data=" + kExampleBase64);
    // Scrambling twice with the same key gives the text back.
    EXPECT_EQ(CRecords::Scramble(CRecords::Scramble(text, 0x5A), 0x5A), text);
    // Past 64 characters the base64 text breaks its lines with CR LF.
    const std::string longer = CRecords::FormBody(text + text, 0x5A);
    // Two copies make 90 bytes and 120 base64 characters. The first break comes right after the
    // 5-character "Data=" prefix plus 64 characters.
    EXPECT_EQ(longer.substr(5 + 64, 2), "\r\n");
}

// Only the first unsent record of each name is sent from the local table;
// line breaks and zero bytes in texts become blanks, so a name cannot add
// lines of its own.
TEST(Records, RequestTextSendsEachNameOnceAndKeepsItsLines) {
    // Satisfaction 10, 20 and 30 are stored as tenths 1, 2 and 3. No clock moves, so every age is
    // 0.
    Records t;
    CRecords& r = t.records;
    r.AddRecord("Ann", 30, "1 - 2", 1, 10.f);
    r.AddRecord("Ann", 20, "1 - 1", 2, 20.f);
    // The string(…, 9) constructor and the separate '\0' append keep the embedded zero, which a
    // plain C literal would end at. The name is 11 characters: the \n, \r, \n and \0 each become a
    // blank.
    r.AddRecord(std::string("Eve\n999\r\n", 9) + std::string(1, '\0') + "x", 10, "1\n1", 3, 30.f);
    const std::string text = r.BuildRequestText();
    // The queue block keeps all three scores in the order added. The local-table block skips the
    // second Ann, whose score 20 sits below Ann's 30 in the table.
    const std::string expected =
        "3\n"
        "Ann\n30\n1 - 2\n1\n1\n0\n"
        "Ann\n20\n1 - 1\n2\n2\n0\n"
        "Eve 999   x\n10\n1 1\n3\n3\n0\n"
        "2\n"
        "Ann\n30\n1 - 2\n1\n1\n"
        "Eve 999   x\n10\n1 1\n3\n3\n";
    EXPECT_EQ(text, expected);
}

TEST(Records, QueueTidyingOnAFakeClock) {
    Records t;
    CRecords& r = t.records;
    r.AddRecord("old", 3, "1 - 1", 0, 0.f);
    t.clock.Advance(kHourMs);
    r.AddRecord("new", 2, "1 - 1", 0, 0.f);
    // "old" was queued at 10 h and "new" at 11 h. The clock now reads 34 h less 1 ms.
    t.clock.Advance(23 * kHourMs - 1);  // "old" is a millisecond short of a day
    r.PurgeSendQueue();
    EXPECT_EQ(r.GetSendQueue().size(), 2u);
    t.clock.Advance(1);
    // At exactly 24 hours old, "old" is dropped, so a day's age itself counts as expired.
    r.PurgeSendQueue();
    ASSERT_EQ(r.GetSendQueue().size(), 1u);
    EXPECT_EQ(r.GetSendQueue().front().record.name, "new");
    // "old" is still in the local table but has left the queue. Only the queue block shrinks to
    // one entry.
    EXPECT_EQ(r.BuildRequestText().substr(0, 2), "1\n");

    // The clock set back: the score is queued anew at the new time, and its
    // age never goes negative.
    t.clock.Set(kHourMs);
    // The clock now reads 1 h, ten hours before "new" was queued, yet its age prints as 0. The
    // local-table block still lists both unsent scores, hence "2".
    EXPECT_EQ(r.BuildRequestText().substr(0, 22), "1\nnew\n2\n1 - 1\n0\n0\n0\n2\n");
    r.PurgeSendQueue();
    // After the purge, the entry's stamp is the set-back present time.
    EXPECT_EQ(r.GetSendQueue().front().time.Ticks(), t.Now());
    t.clock.Advance(25 * kHourMs);
    r.PurgeSendQueue();
    // 25 hours counted from the new stamp pass the one-day limit.
    EXPECT_TRUE(r.GetSendQueue().empty());
}

TEST(Records, UrlsOtherThanPlainHttpAreRefused) {
    const struct {
        const char* url;
        bool usable;
    } cases[] = {
        {"http://scores.test/post.php", true}, {"HTTP://scores.test", true}, {"scores.test:8080/post", true},
        {"", true},  // no server: IsOnlineAvailable says so
        {"https://scores.test/post.php", false}, {"ftp://scores.test", false}, {"http://a b/c", false},
        {"http://scores.test/\r\nX-Forged: 1", false},
    };
    for (const auto& c : cases) {
        // An empty UrlProblem result means the URL is usable. The scheme check ignores case, a URL
        // without a scheme passes, and any blank, CR or LF is refused, so a URL cannot add header
        // lines.
        EXPECT_EQ(CRecords::UrlProblem(c.url).empty(), c.usable) << c.url;
        CRecords r;
        r.SetUrl("http://before.test");
        if (c.usable) {
            r.SetUrl(c.url);
            EXPECT_EQ(r.GetUrl(), c.url);
        } else {
            EXPECT_THROW(r.SetUrl(c.url), std::invalid_argument) << c.url;
            // A refused URL throws and leaves the previous URL in place.
            EXPECT_EQ(r.GetUrl(), "http://before.test");
        }
    }
}

// ---- the reply

TEST(Records, ReplyReading) {
    // This builds 150 entries for table 1, with scores falling from 1000, then one entry for table
    // 2.
    std::string over100 = "150\n";
    // Each reply entry has five lines: name, score, level, gems and satisfaction. It has no age
    // line.
    for (int i = 0; i < 150; ++i) over100 += "p" + std::to_string(i) + "\n" + std::to_string(1000 - i) + "\n1 - 1\n0\n0\n";
    over100 += "1\nZed\n7\n3 - 1\n2\n9\n";
    const std::string longName(100, 'n');

    const struct {
        const char* what;
        std::string body;
        bool whole;
        std::vector<std::string> names1, names2;  // the first places of each table
        // filled1 defaults to 0 for cases where table 1 stays empty or the reply is refused.
        size_t filled1 = 0;                       // places of table 1 read
    } cases[] = {
        {"the worked example", "2\nA\n10\n1 - 1\n0\n5\nB\n9\n1 - 2\n1\n6\n0\n", true, {"A", "B"}, {}, 2},
        {"CR LF line ends", "1\r\nA\r\n10\r\n1 - 1\r\n0\r\n5\r\n1\r\nB\r\n9\r\n1 - 2\r\n1\r\n6\r\n", true, {"A"}, {"B"}, 1},
        {"no line feed at the end", "0\n1\nB\n9\n1 - 2\n1\n6", true, {}, {"B"}, 0},
        {"more than 100 entries", over100, true, {"p0", "p1"}, {"Zed"}, 100},
        {"control characters and long names", "1\n\x1b[2JBob\x07\n1\n1 - 1\n0\n0\n1\n" + longName + "\n1\n1\n1\n1\n", true,
         {"[2JBob"}, {longName.substr(0, CRecords::kMaxReceivedText)}, 1},
        {"a negative count", "-1\n0\n", false, {}, {}},
        {"text where a number belongs", "1\nA\nten\n1 - 1\n0\n5\n0\n", false, {}, {}},
        {"a number with text after it", "1\nA\n10 points\n1 - 1\n0\n5\n0\n", false, {}, {}},
        {"a number too large", "1\nA\n99999999999\n1 - 1\n0\n5\n0\n", false, {}, {}},
        {"an entry cut short", "2\nA\n10\n1 - 1\n0\n5\nB\n9\n", false, {}, {}},
        {"no second count", "1\nA\n10\n1 - 1\n0\n5\n", false, {}, {}},
        {"an empty body", "", false, {}, {}},
        {"an error page", "<html><body>Service Unavailable</body></html>\n", false, {}, {}},
        {"more after the tables", "0\n0\nextra\n", false, {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<Record> t1, t2;
        // A refused reply is only checked for its false result. The cases cover a negative count,
        // a non-number, trailing text, a value past int range, a cut entry, a missing second
        // count, an empty body and text left after table 2.
        ASSERT_EQ(CRecords::ReadReply(c.body, t1, t2), c.whole) << c.what;
        if (!c.whole) continue;
        // On success, both tables are always sized to their full length, whatever the counts were.
        ASSERT_EQ(t1.size(), size_t(CRecords::max_daily)) << c.what;
        ASSERT_EQ(t2.size(), size_t(CRecords::max_global)) << c.what;
        for (size_t i = 0; i < c.names1.size(); ++i) {
            EXPECT_EQ(t1[i].name, c.names1[i]) << c.what;
            EXPECT_FALSE(t1[i].generated) << c.what;
        }
        // In the control-character case, ESC and BEL are removed rather than blanked, and a
        // 100-character name is cut to kMaxReceivedText.
        for (size_t i = 0; i < c.names2.size(); ++i) EXPECT_EQ(t2[i].name, c.names2[i]) << c.what;
        // Places past those read are placeholders, not the last reply's entries.
        if (c.filled1 < t1.size()) {
            EXPECT_TRUE(t1[c.filled1].generated) << c.what;
        }
        // When anything was read, place 0 holds a real entry.
        EXPECT_FALSE(t1[0].generated && c.filled1 > 0) << c.what;
        // The place right after table 2's entries is a placeholder.
        EXPECT_TRUE(t2[c.names2.size()].generated) << c.what;
    }

    std::vector<Record> t1, t2;
    ASSERT_TRUE(CRecords::ReadReply(cases[0].body, t1, t2));
    EXPECT_EQ(t1[0].score, 10);
    EXPECT_EQ(t1[0].level, "1 - 1");
    EXPECT_EQ(t1[1].score, 9);
    EXPECT_EQ(t1[1].gems, 1);
    EXPECT_EQ(t1[1].satisfaction, 6);
    EXPECT_TRUE(t1[2].generated);
    EXPECT_TRUE(t2[0].generated);
    // The same vectors are reused. Only the first 100 of the 150 table-1 entries are kept, and the
    // other 50 are still read past so that table 2 is found.
    ASSERT_TRUE(CRecords::ReadReply(over100, t1, t2));
    EXPECT_EQ(t1[99].name, "p99");
    EXPECT_EQ(t2[0].score, 7);
    EXPECT_EQ(t2[0].satisfaction, 9);
}

// ---- the exchange

TEST(Records, ExchangeWithTheServer) {
    Records t;
    CRecords& r = t.records;
    EXPECT_EQ(r.IsUpdateComplete(), CRecords::not_started);
    r.AddRecord("P1", 1200, "2 - 3", 4, 700.f);
    // Exactly 90 minutes, so the request body matches kExampleText and its base64.
    t.clock.Advance(90 * 60 * 1000);

    LoopbackServer server(Script{{Reply("2\nA\n10\n1 - 1\n0\n5\nB\n9\n1 - 2\n1\n6\n0\n")}});
    r.SetUrl(server.Url("/hs/post.php"));
    ASSERT_TRUE(r.UpdateOnlineScores());
    // While an exchange runs, a second start is refused.
    EXPECT_FALSE(r.UpdateOnlineScores());  // one exchange at a time
    EXPECT_EQ(WaitForResult(r), CRecords::complete_success);
    EXPECT_EQ(r.IsUpdateComplete(), CRecords::not_started);  // the result is taken once
    // Join waits for the server thread, so Request() holds everything it received.
    server.Join();
    const std::string body = "Data=" + kExampleBase64;
    // Content-Length is 65: 5 for "Data=" plus 60. The Host line carries no port.
    EXPECT_EQ(server.Request(),
              "POST /hs/post.php HTTP/1.0\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n"
              "User-Agent: Mozilla/4.0 (compatible; corvel)\r\n"
              "Host: 127.0.0.1\r\n"
              "Content-Length: " + std::to_string(body.size()) + "\r\n"
              "Connection: close\r\n"
              "\r\n" + body);

    // Success empties the queue, marks the local score sent, and fills table 1 from the reply.
    // Table 2's count of 0 leaves it as placeholders.
    EXPECT_TRUE(r.GetSendQueue().empty());
    EXPECT_TRUE(r.GetRecord(0, 0).sended);
    EXPECT_EQ(r.GetRecord(1, 0).name, "A");
    EXPECT_EQ(r.GetRecord(1, 1).score, 9);
    EXPECT_TRUE(r.GetRecord(1, 2).generated);
    EXPECT_TRUE(r.GetRecord(2, 0).generated);
}

TEST(Records, ScoresAddedDuringAnExchangeWaitForTheNext) {
    Records t;
    CRecords& r = t.records;
    r.AddRecord("first", 50, "1 - 1", 0, 0.f);
    LoopbackServer server(Script{{Reply("0\n0\n")}});
    r.SetUrl(server.Url());
    ASSERT_TRUE(r.UpdateOnlineScores());
    // This score is queued after the request text was built, so the success must not mark or drop
    // it.
    r.AddRecord("late", 60, "1 - 2", 0, 0.f);
    ASSERT_EQ(WaitForResult(r), CRecords::complete_success);
    ASSERT_EQ(r.GetSendQueue().size(), 1u);
    EXPECT_EQ(r.GetSendQueue().front().record.name, "late");
    EXPECT_EQ(r.GetRecord(0, 0).name, "late");
    EXPECT_FALSE(r.GetRecord(0, 0).sended);
    EXPECT_TRUE(r.GetRecord(0, 1).sended);
    // Both blocks now list only "late". Its age is 0 because the fake clock never moved.
    EXPECT_EQ(r.BuildRequestText(), "1\nlate\n60\n1 - 2\n0\n0\n0\n1\nlate\n60\n1 - 2\n0\n0\n");
}

// Failures keep the queue, the unsent marks and the tables of the last good
// reply; the next exchange sends the same records.
TEST(Records, FailedExchangesKeepEverything) {
    Records t;
    CRecords& r = t.records;
    {
        // The first exchange puts A into table 1, which every failure below must leave in place.
        LoopbackServer good(Script{{Reply("1\nA\n10\n1 - 1\n0\n5\n0\n")}});
        r.SetUrl(good.Url());
        ASSERT_TRUE(r.UpdateOnlineScores());
        ASSERT_EQ(WaitForResult(r), CRecords::complete_success);
    }
    r.AddRecord("kept", 70, "1 - 1", 0, 0.f);
    // This is the text the next exchange would send. Each failure must leave it unchanged.
    const std::string request = r.BuildRequestText();

    const struct {
        const char* what;
        Script script;
    } cases[] = {
        {"status 404", Script{{"HTTP/1.0 404 Not Found\r\n\r\nnope"}}},
        {"a reply cut short", Script{{Reply("2\nB\n9\n")}}},
        {"a whole reply shorter than its length",
         Script{{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n1\nB\n9\n1 - 2\n0\n5\n0\n"}}},
        {"an error page", Script{{Reply("<html>busy</html>")}}},
        // Whole only when read loosely: each body is a valid empty reply.
        {"a length in lower case, cut short", Script{{"HTTP/1.0 200 OK\r\ncontent-length: 5000\r\n\r\n0\n0\n"}}},
        {"a length without a blank, cut short", Script{{"HTTP/1.0 200 OK\r\nContent-Length:5000\r\n\r\n0\n0\n"}}},
        {"a chunk size that is not hexadecimal",
         Script{{"HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n0\n0\n\r\nzz\r\n"}}},
        {"a status of four digits", Script{{"HTTP/1.0 2000 OK\r\n\r\n0\n0\n"}}},
        {"a length of 0, then a body read to the close",
         Script{{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n0\n0\n"}}},
        {"a whole reply longer than its length",
         Script{{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n0\n0\n1\nB\n9\n1 - 2\n0\n5\n0\n"}}},
        {"a chunk not followed by CR LF",
         Script{{"HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n0\n0\nZZ0\r\n\r\n"}}},
        {"two lengths", Script{{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\nContent-Length: 4\r\n\r\n0\n0\n"}}},
        {"a whole body in a coding that was not asked for",
         Script{{"HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n4\r\n0\n0\n\r\n0\r\n\r\n"}}},
        {"a whole body read to a reset, not a close", [] {
             // resetAtEnd ends the connection with a reset, so even a whole body counts as a
             // failed exchange.
             Script script{{Reply("0\n0\n")}};
             script.resetAtEnd = true;
             return script;
         }()},
    };
    for (const auto& c : cases) {
        LoopbackServer server(c.script);
        r.SetUrl(server.Url());
        ASSERT_TRUE(r.UpdateOnlineScores()) << c.what;
        // Every case here, including bodies that ReadReply alone would accept, ends as
        // failure_bad_reply.
        EXPECT_EQ(WaitForResult(r), CRecords::complete_failure) << c.what;
        EXPECT_EQ(r.GetUpdateFailure(), CRecords::failure_bad_reply) << c.what;
        // The failure result is also taken once.
        EXPECT_EQ(r.IsUpdateComplete(), CRecords::not_started) << c.what;
        EXPECT_EQ(r.BuildRequestText(), request) << c.what;
        EXPECT_EQ(r.GetRecord(1, 0).name, "A") << c.what;
        EXPECT_TRUE(r.GetRecord(1, 1).generated) << c.what;
    }

    // A server that never answers: the script aborts, and the exchange ends failed.
    LoopbackServer silent(Script{{}, 0, true, true});
    r.SetUrl(silent.Url());
    ASSERT_TRUE(r.UpdateOnlineScores());
    // Right after the start, the silent server leaves the exchange running.
    EXPECT_EQ(r.IsUpdateComplete(), CRecords::not_completed);
    r.AbortOnlineUpdate();
    EXPECT_EQ(WaitForResult(r), CRecords::complete_failure);
    EXPECT_EQ(r.GetUpdateFailure(), CRecords::failure_aborted);
    EXPECT_EQ(r.BuildRequestText(), request);

    // A server that took the connection and stalls was reached: it did not
    // answer in time.
    LoopbackServer stalled(Script{{}, 0, true, true});
    Brisk::HTTPTransfer::Limits quick;
    quick.timeLimit = std::chrono::milliseconds(300);
    // The 300 ms limit applies to this manager's transfer until it is reset below.
    r.Transfer().SetLimits(quick);
    r.SetUrl(stalled.Url());
    ASSERT_TRUE(r.UpdateOnlineScores());
    EXPECT_EQ(WaitForResult(r), CRecords::complete_failure);
    EXPECT_EQ(r.GetUpdateFailure(), CRecords::failure_no_answer);
    EXPECT_EQ(r.BuildRequestText(), request);
    // Default limits are restored, so the next exchanges are not cut short at 300 ms.
    r.Transfer().SetLimits(Brisk::HTTPTransfer::Limits{});

    // A server that cannot be reached is a kind of its own; a success clears it.
    int port;
    {
        LoopbackServer gone(Script{});
        // The server is destroyed when the block ends, so its port no longer accepts connections.
        port = gone.Port();
    }
    r.SetUrl("http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(r.UpdateOnlineScores());
    EXPECT_EQ(WaitForResult(r), CRecords::complete_failure);
    EXPECT_EQ(r.GetUpdateFailure(), CRecords::failure_unreachable);
    EXPECT_EQ(r.BuildRequestText(), request);
    LoopbackServer good(Script{{Reply("0\n0\n")}});
    r.SetUrl(good.Url());
    ASSERT_TRUE(r.UpdateOnlineScores());
    EXPECT_EQ(WaitForResult(r), CRecords::complete_success);
    // A success resets the failure kind to failure_none.
    EXPECT_EQ(r.GetUpdateFailure(), CRecords::failure_none);
}

// The exchange is printed for whoever watches the output; what the server
// sent cannot drive the terminal.
TEST(Records, TheReplyIsPrintedWithoutItsControlCharacters) {
    Records t;
    // The second line holds ESC and BEL bytes among the digits.
    LoopbackServer server(Script{{Reply("0\n\x1B]0;owned\x07\x1B[2J0\n")}});
    t.records.SetUrl(server.Url());
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(t.records.UpdateOnlineScores());
    WaitForResult(t.records);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find('\x1B'), std::string::npos);
    // Each control byte is printed as a visible \x escape between the CONTENT IN markers.
    EXPECT_NE(printed.find("CONTENT IN BEGIN\n0\n\\x1B]0;owned\\x07\\x1B[2J0\nCONTENT IN END\n"), std::string::npos)
        << printed;
}

// Only a file can hold a URL that SetUrl refuses; such a URL posts nothing.
TEST(Records, RefusedUrlPostsNothing) {
    std::string bytes;
    {
        CRecords source;
        source.SetUrl("scores.test");
        std::ostringstream out;
        {
            Brisk::ArchiveWriter ar(out);
            ar << source;
        }
        bytes = out.str();
    }
    const size_t at = bytes.find("scores.test");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 11, "https://x.y");
    CRecords fromFile;
    {
        std::istringstream in(bytes);
        Brisk::ArchiveReader ar(in);
        ar >> fromFile;
    }
    Records t;
    CRecords& r = t.records;
    // ReplaceRecords carries the URL over without SetUrl's check.
    r.ReplaceRecords(fromFile);
    EXPECT_EQ(r.GetUrl(), "https://x.y");
    // A refused URL starts no exchange and leaves no result to poll.
    EXPECT_FALSE(r.UpdateOnlineScores());
    EXPECT_FALSE(r.IsExchangeRunning());
    EXPECT_EQ(r.IsUpdateComplete(), CRecords::not_started);
}

// ---- "saves\state"

struct RecordsStateFile : testing::Test {
    platform::TempFolder dir{"records_"};
    std::string file = dir.Path().string() + "/saves/state";
    // The fixture's clock starts 100 hours in and drives the shared instance through SetUp's time
    // source.
    platform::FakeClock clock{100 * kHourMs};
    void SetUp() override {
        std::filesystem::create_directories(dir.Path() / "saves");
        Reset();
        // The lambda captures the fixture, so TearDown removes it before the fixture is destroyed.
        CRecords::Instance().SetTimeSource([this] { return kBase + uint64_t(clock.Milliseconds()) * kTicksPerMs; });
    }
    void TearDown() override {
        Reset();
        CRecords::Instance().SetTimeSource(nullptr);
    }
    static void Reset() {
        CRecords fresh;
        CRecords::Instance().ReplaceRecords(fresh);
        // Replacing with a fresh manager and then clearing resets the singleton's URL, queue and
        // table between tests, and the profiles are emptied too.
        CRecords::Instance().ClearRecords();
        k7::CProfileManager noProfiles;
        k7::CProfileManager::Instance().ReplaceProfiles(noProfiles);
    }
};

TEST_F(RecordsStateFile, UrlTableAndQueueComeBackTidied) {
    CRecords& r = CRecords::Instance();
    r.SetUrl("http://scores.test/post");
    // "stale" is queued at 100 h and Ann at 102 h.
    r.AddRecord("stale", 9, "1 - 1", 0, 0.f);
    clock.Advance(2 * kHourMs);
    r.AddRecord("Ann", 30, "2 - 3", 4, 45.f);
    k7::CProfileManager::Instance().CreateProfile("Ann");
    std::string error;
    ASSERT_TRUE(k7::SaveStateFile(file, &error)) << error;

    Reset();
    // The clock now reads 125 h: "stale" is 25 hours old and Ann 23, so only Ann's queue entry
    // survives the load.
    clock.Advance(23 * kHourMs);  // "stale" is a day old now
    ASSERT_EQ(k7::LoadStateFile(file), k7::StateFileLoad::Loaded);
    EXPECT_EQ(k7::CProfileManager::Instance().EnumProfiles(), 1);
    EXPECT_EQ(r.GetUrl(), "http://scores.test/post");
    // That is 10 placeholders plus Ann and "stale", which stays in the table after leaving the
    // queue.
    ASSERT_EQ(r.GetLocalTable().size(), 12u);
    const Record& ann = r.GetRecord(0, 0);
    EXPECT_EQ(ann.name, "Ann");
    EXPECT_EQ(ann.score, 30);
    EXPECT_EQ(ann.level, "2 - 3");
    EXPECT_EQ(ann.gems, 4);
    // 45 was stored as 5 tenths at save time, and the stored value comes back as is.
    EXPECT_EQ(ann.satisfaction, 5);
    EXPECT_FALSE(ann.generated);
    EXPECT_FALSE(ann.sended);
    EXPECT_TRUE(r.GetRecord(0, 2).generated && r.GetRecord(0, 2).sended);
    ASSERT_EQ(r.GetSendQueue().size(), 1u);
    EXPECT_EQ(r.GetSendQueue().front().record.name, "Ann");
    // The stamp comes back as saved, at 102 hours, not as the load time.
    EXPECT_EQ(r.GetSendQueue().front().time.Ticks(), kBase + uint64_t(102 * kHourMs) * kTicksPerMs);
}

// A file from before the records were kept still gives its profiles.
struct ProfilesOnly {
    // The reference writes the singleton's profiles into the archive with nothing after them.
    k7::CProfileManager& profiles;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar & profiles;
    }
};

TEST_F(RecordsStateFile, FilesWithoutRecordsStillRead) {
    k7::CProfileManager::Instance().CreateProfile("Old");
    std::ostringstream out;
    {
        Brisk::ArchiveWriter ar(out);
        ProfilesOnly contents{k7::CProfileManager::Instance()};
        ar << contents;
    }
    dir.Write("saves/state", out.str());
    Reset();
    CRecords::Instance().SetUrl("http://kept.test");
    ASSERT_EQ(k7::LoadStateFile(file), k7::StateFileLoad::Loaded);
    EXPECT_EQ(k7::CProfileManager::Instance().EnumProfiles(), 1);
    // The URL set before loading survives, since the file holds no records to replace it.
    EXPECT_EQ(CRecords::Instance().GetUrl(), "http://kept.test");
}

}  // namespace
