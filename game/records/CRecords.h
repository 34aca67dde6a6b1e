#pragma once
// High scores: one local table kept between runs, a queue of scores waiting
// to be sent to the score server, and the server's two tables from the last
// good reply.
//
// A score that beats an entry of the local table goes into it (the table
// grows by one; it is never cut back) and joins the send queue with the time
// it was queued. An exchange posts the queued scores (with their age in
// minutes) and the local records not sent yet, and reads the server's two
// tables from the reply. The request is a line-feed separated text, each
// byte combined by exclusive or with one byte that client and server share
// (a setting, "ScoreScrambleByte"), then base64 encoded. That byte only keeps
// the text from being read at a glance: it is no protection, and the server
// must check every value it receives.
//
// What an exchange keeps safe:
//  - only one runs at a time: UpdateOnlineScores does nothing while one runs;
//  - scores added while it runs are neither dropped from the queue nor
//    marked sent when it succeeds, since its request did not carry them;
//  - only a reply that reads whole (two counts and every entry they announce,
//    numbers where numbers belong) counts as success; anything else keeps
//    the queue and the tables as they were;
//  - line breaks and zero bytes in names and level texts become blanks
//    before the request is built, so a name cannot forge further records;
//  - received names and level texts lose their control characters and are
//    cut to kMaxReceivedText bytes;
//  - only "http://" addresses and addresses without a scheme ("host:port/path")
//    are used: another scheme would silently become plain HTTP.
// Texts are in the game's code page, as the game holds them.
//
// The process-wide manager is created on first use and destroyed at exit;
// using it afterwards throws std::logic_error "Dead Reference Detected". Its
// URL, local table and send queue are kept in "saves\state" (StateFile.h).
// Used from the main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ArchiveAccess.h"
#include "game/records/FileTime.h"

namespace Brisk {
class Demo;
class HTTPTransfer;
}  // namespace Brisk

namespace k7 {

class CRecords {
public:
    // Selects a table: 0 the local table, 1 the first online table, any
    // other value the second.
    using score_type = int;

    // The sizes of the tables that ClearRecords makes.
    static constexpr int max_local = 10;
    static constexpr int max_daily = 100;
    static constexpr int max_global = 100;
    // The results of IsUpdateComplete.
    enum UpdateResult { not_started = -1, not_completed = 0, complete_success = 1, complete_failure = 2 };
    // What became of the last exchange that ended in complete_failure, so
    // that the scripts can say it: the server was not reached (no address,
    // no connection, sending failed), it answered with nothing the game can
    // use (a status but 200, a reply that is cut short, malformed or not a
    // score reply), the exchange was aborted, or the server took the
    // connection but did not answer in time.
    enum UpdateFailure {
        failure_none = 0,
        failure_unreachable = 1,
        failure_bad_reply = 2,
        failure_aborted = 3,
        failure_no_answer = 4,
    };
    // The kind of failure of a transfer's result code (failure_none for success).
    static UpdateFailure FailureOfResult(int transferResult);

    static constexpr int kPlaceholderNameString = 98;
    static constexpr uint8_t kDefaultScrambleByte = 0x5A;
    static constexpr const char* kScrambleSetting = "ScoreScrambleByte";
    static constexpr size_t kMaxReceivedText = 64;
    // The longest address SetUrl takes.
    static constexpr size_t kMaxUrlBytes = 2048;

    struct Record {
        std::string name;
        int32_t score = 0;
        std::string level;
        int32_t gems = 0;
        int32_t satisfaction = 0;  // tenths of the value the scripts pass
        bool generated = false;    // a placeholder of ClearRecords
        bool sended = false;       // sent to the server already (or a placeholder)
        // Added while an exchange ran, so its request did not carry it.
        // Neither saved nor seen by the scripts.
        bool afterRequest = false;
    };
    struct SendRecord {
        Record record;
        FileTime time;  // when it was queued
    };

    static CRecords& Instance();

    // No URL, no exchange, default tables, an empty queue.
    CRecords();
    ~CRecords();
    CRecords(const CRecords&) = delete;
    CRecords& operator=(const CRecords&) = delete;

    // The local table becomes max_local placeholders, each online table
    // max_daily / max_global; the queue and the URL stay.
    void ClearRecords();
    // Puts the score before the first entry with a lower score (equal scores
    // keep the older first) and queues it; returns its place. -1, with
    // nothing stored, when the table is empty or no entry is lower.
    int AddRecord(const std::string& name, int score, const std::string& level, int gems, float satisfaction);
    // Gives the local table's score at `place`, and its queued copy, another
    // name: a score is kept as soon as it is made, under the name the player
    // is offered, and takes the name the player then gives. False, with
    // nothing changed, when no score of the player's that has not been sent
    // stands there.
    bool RenameRecord(unsigned place, const std::string& name);
    // Throws std::out_of_range "Wrong place passed to function
    // CRecords::GetRecord !" for a place outside the table.
    const Record& GetRecord(score_type table, unsigned place) const;
    // Throws std::invalid_argument, keeping the URL it had, for an address
    // that is not used (see UrlProblem).
    void SetUrl(const std::string& url);
    const std::string& GetUrl() const { return mUrl; }
    bool IsOnlineAvailable() const { return !mUrl.empty(); }

    // Tidies the queue, builds the request and posts it. False, with nothing
    // posted, while an exchange runs or when the URL is refused (the reason
    // goes to standard output).
    bool UpdateOnlineScores();
    // not_started without a running exchange; not_completed while the
    // transfer runs; then, once: complete_success when the reply was read,
    // complete_failure otherwise.
    int IsUpdateComplete();
    // After IsUpdateComplete gave complete_failure, what failed; until the
    // next exchange ends. failure_none before any failure and after a success.
    UpdateFailure GetUpdateFailure() const { return mFailure; }
    // Hurries the transfer to its (failed) end.
    void AbortOnlineUpdate();
    // Queued scores 24 hours old or older leave the queue; one queued "in
    // the future" (the clock was set back) is queued anew now.
    void PurgeSendQueue();

    const std::vector<Record>& GetLocalTable() const { return mLocal; }
    const std::list<SendRecord>& GetSendQueue() const { return mQueue; }
    bool IsExchangeRunning() const { return mRunning; }

    // ---- set by the application (and tests)
    void SetScrambleByte(uint8_t value) { mScrambleByte = value; }
    // The demo that the transfer records to or plays from (null: none). A
    // running exchange is dropped.
    void UseDemo(Brisk::Demo* demo);
    // The current time in FileTime units; null: the system's clock.
    void SetTimeSource(std::function<uint64_t()> now) { mNow = std::move(now); }
    // Called after every change of what "saves\state" keeps.
    void SetChangeListener(std::function<void()> listener) { mChangeListener = std::move(listener); }
    // The transfer of the exchanges (made on first use).
    Brisk::HTTPTransfer& Transfer();
    // Takes the URL, the local table and the queue of `loaded` (read from a
    // file), then tidies the queue. No change is reported.
    void ReplaceRecords(CRecords& loaded);

    // ---- the pieces of an exchange
    // The request text for the queue and the local table as they are now.
    std::string BuildRequestText() const;
    static std::string Scramble(const std::string& text, uint8_t value);
    // The form body for a request text: "Data=" and the base64 of the scrambled text.
    static std::string FormBody(const std::string& text, uint8_t value);
    // Tenths of `satisfaction`, rounded to the nearest, halves up.
    static int32_t StoredSatisfaction(float satisfaction);
    // Empty when the URL can be used; otherwise why not.
    static std::string UrlProblem(const std::string& url);
    // Reads a reply body into fresh tables of default entries. False when the
    // body is not a whole reply; the tables are then unspecified.
    static bool ReadReply(const std::string& body, std::vector<Record>& table1, std::vector<Record>& table2);
    // A placeholder entry.
    static Record DefaultRecord();

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);

    uint64_t Now() const;
    void Changed();
    void ForgetRequestMarks();

    std::string mUrl;
    bool mRunning = false;
    UpdateFailure mFailure = failure_none;
    std::vector<Record> mLocal;
    std::list<SendRecord> mQueue;
    std::vector<Record> mOnline1;
    std::vector<Record> mOnline2;
    Brisk::Demo* mDemo = nullptr;
    std::unique_ptr<Brisk::HTTPTransfer> mTransfer;
    uint8_t mScrambleByte = kDefaultScrambleByte;
    std::function<uint64_t()> mNow;
    std::function<void()> mChangeListener;
};

}  // namespace k7
