/*
 * Keeps the local high-score table, two online tables and a queue of scores waiting to be sent to
 * a score server. AddRecord inserts a local score and queues a timestamped copy.
 * UpdateOnlineScores purges stale queue entries, builds a line-based request from the queue and
 * the unsent local scores, XORs it with a byte, Base64-encodes it and posts it. IsUpdateComplete
 * is polled until the transfer ends; on success it parses two tables from the reply and marks what
 * the request carried as sent. Records added while a request runs carry afterRequest, so they stay
 * queued for the next exchange. Changed() notifies the listener after each change.
 */
#include "game/records/CRecords.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <loki/Singleton.h>

#include "engine/base/TruncToInt.h"
#include "engine/services/HTTPTransfer.h"
#include "framework/data/CStringTable.h"
#include "framework/data/TextCodecs.h"
#include "game/core/PlayerText.h"
#include "platform/TerminalText.h"

namespace k7 {

namespace {

// CR, LF and zero bytes would break the request's lines: they become blanks.
std::string RequestField(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    return out;
}

void AppendLine(std::string& out, const std::string& text) {
    out += text;
    out += '\n';
}

void AppendLine(std::string& out, long long number) { AppendLine(out, std::to_string(number)); }

// Five lines per record, in the same order ReadTable reads them back.
void AppendRecord(std::string& out, const CRecords::Record& r) {
    AppendLine(out, RequestField(r.name));
    AppendLine(out, r.score);
    AppendLine(out, RequestField(r.level));
    AppendLine(out, r.gems);
    AppendLine(out, r.satisfaction);
}

// The lines of a reply body: each ends at a line feed; text after the last
// one is a line too.
class ReplyLines {
public:
    explicit ReplyLines(const std::string& body) : mBody(body) {}

    // "a\nb" yields "a" then "b"; "a\n" yields only "a", since the position then reaches the end;
    // an empty body yields nothing.
    bool Next(std::string& line) {
        if (mPos >= mBody.size()) return false;
        const size_t end = mBody.find('\n', mPos);
        const size_t stop = end == std::string::npos ? mBody.size() : end;
        line.assign(mBody, mPos, stop - mPos);
        mPos = end == std::string::npos ? mBody.size() : end + 1;
        return true;
    }
    // Only blanks and line breaks are left.
    bool AtEnd() const {
        // Trailing blank lines are accepted; any other text left over makes ReadReply fail.
        return std::all_of(mBody.begin() + std::ptrdiff_t(mPos), mBody.end(),
                           [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    }

private:
    const std::string& mBody;
    size_t mPos = 0;
};

// A signed decimal that fits 32 bits, alone on its line (a CR before the
// line feed is allowed, as servers that end lines with CR LF send it).
bool ReadNumber(ReplyLines& lines, int32_t& value) {
    std::string line;
    if (!lines.Next(line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t digits = !line.empty() && line[0] == '-' ? 1 : 0;
    // An empty line or a lone "-" is refused, and so are more than 10 digits; ten digits can still
    // exceed 32 bits and are caught below.
    if (line.size() == digits || line.size() > digits + 10) return false;
    for (size_t i = digits; i < line.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
    // At most 10 digits and a sign always fit a long long, so strtoll cannot overflow here.
    const long long n = std::strtoll(line.c_str(), nullptr, 10);
    // "2147483648" is refused, while "-2147483648" is accepted.
    if (n < INT32_MIN || n > INT32_MAX) return false;
    value = int32_t(n);
    return true;
}

// A received name or level text: no control characters, at most
// kMaxReceivedText bytes.
bool ReadText(ReplyLines& lines, std::string& text) {
    std::string line;
    if (!lines.Next(line)) return false;
    text.clear();
    for (char c : line) {
        const auto b = static_cast<unsigned char>(c);
        // Control bytes are dropped rather than refused, and bytes past the limit are cut; in both
        // cases the whole line is still consumed.
        if (b < 0x20 || b == 0x7F) continue;
        if (text.size() == CRecords::kMaxReceivedText) break;
        text += c;
    }
    return true;
}

// One table of the reply: its count, then that many entries of five lines.
// Entries past the table's size are read and passed over.
bool ReadTable(ReplyLines& lines, std::vector<CRecords::Record>& table) {
    int32_t count = 0;
    // A negative count makes the whole reply invalid.
    if (!ReadNumber(lines, count) || count < 0) return false;
    CRecords::Record entry;
    for (int32_t i = 0; i < count; ++i) {
        if (!ReadText(lines, entry.name) || !ReadNumber(lines, entry.score) || !ReadText(lines, entry.level) ||
            !ReadNumber(lines, entry.gems) || !ReadNumber(lines, entry.satisfaction))
            return false;
        // Extra entries are still parsed so that the second table starts on the right line.
        if (size_t(i) >= table.size()) continue;
        CRecords::Record& place = table[size_t(i)];
        place.name = entry.name;
        place.score = entry.score;
        place.level = entry.level;
        place.gems = entry.gems;
        place.satisfaction = entry.satisfaction;
        // Places the reply fills become real entries; the rest keep the placeholder set up by
        // ReadReply.
        place.generated = false;
    }
    return true;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

CRecords& CRecords::Instance() { return Loki::SingletonHolder<CRecords>::Instance(); }

CRecords::CRecords() { ClearRecords(); }

CRecords::~CRecords() = default;

// Placeholders are marked generated and sent, so they are never renamed and never put into a
// request.
CRecords::Record CRecords::DefaultRecord() {
    Record r;
    r.name = PlayerName(wv::gui::CStringTable::Instance().GetString(kPlaceholderNameString));
    r.level = "1 - 1";
    r.generated = true;
    r.sended = true;
    return r;
}

void CRecords::ClearRecords() {
    const Record placeholder = DefaultRecord();
    mLocal.assign(max_local, placeholder);
    mOnline1.assign(max_daily, placeholder);
    mOnline2.assign(max_global, placeholder);
    Changed();
}

// Stores a tenth of the value, rounded half up: 87.4 gives 8.74 and then 9, 84 gives 8, and -5
// gives -0.5, which floors to -1 and rounds back up to 0. NaN and infinities give 0.
int32_t CRecords::StoredSatisfaction(float satisfaction) {
    const float tenth = satisfaction * 0.1f;
    if (!std::isfinite(tenth)) return 0;
    const float whole = std::floor(tenth);
    return Brisk::TruncToInt(double(whole) + (tenth - whole >= 0.5f ? 1.0 : 0.0));
}

int CRecords::AddRecord(const std::string& name, int score, const std::string& level, int gems,
                        float satisfaction) {
    // Finds the first score strictly lower, so a tie goes after existing equal scores; if no score
    // is lower, nothing is added and -1 is returned.
    const auto lower = std::find_if(mLocal.begin(), mLocal.end(), [&](const Record& r) { return r.score < score; });
    if (lower == mLocal.end()) return -1;
    Record r;
    r.name = name;
    r.score = score;
    r.level = level;
    r.gems = gems;
    r.satisfaction = StoredSatisfaction(satisfaction);
    // Set while a request is in flight, so IsUpdateComplete keeps this score queued and unsent.
    r.afterRequest = mRunning;
    // Taken before the insert, which invalidates lower.
    const auto place = lower - mLocal.begin();
    mLocal.insert(lower, r);
    mQueue.push_back(SendRecord{r, FileTime::FromTicks(Now())});
    Changed();
    return int(place);
}

bool CRecords::RenameRecord(unsigned place, const std::string& name) {
    if (place >= mLocal.size()) return false;
    Record& r = mLocal[place];
    // Placeholders and scores already sent cannot be renamed.
    if (r.generated || r.sended) return false;
    auto same = [&r](const SendRecord& s) {
        const Record& q = s.record;
        return q.name == r.name && q.score == r.score && q.level == r.level && q.gems == r.gems &&
               q.satisfaction == r.satisfaction;
    };
    // The newest queued copy: an older score of the same figures under the
    // same name is another game's.
    const auto queued = std::find_if(mQueue.rbegin(), mQueue.rend(), same);
    // The queued copy is renamed too, so the server receives the new name; without one, only the
    // table entry changes.
    if (queued != mQueue.rend()) queued->record.name = name;
    r.name = name;
    Changed();
    return true;
}

const CRecords::Record& CRecords::GetRecord(score_type table, unsigned place) const {
    // 0 selects the local table, 1 the first online table, and any other value the second.
    const std::vector<Record>& t = table == 0 ? mLocal : table == 1 ? mOnline1 : mOnline2;
    if (place >= t.size()) throw std::out_of_range("Wrong place passed to function CRecords::GetRecord !");
    return t[place];
}

std::string CRecords::UrlProblem(const std::string& url) {
    for (char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F) return "the address \"" + url + "\" holds blanks or control characters";
    }
    const size_t scheme = url.find("://");
    if (scheme != std::string::npos && !(scheme == 4 && StartsWithNoCase(url, "http")))
        return "the address \"" + url + "\" is not a plain \"http://\" address";
    return std::string();
}

void CRecords::SetUrl(const std::string& url) {
    // "saves\state" keeps the address: one longer than a file may hold is not taken.
    const std::string problem =
        url.size() > kMaxUrlBytes ? "the address is longer than " + std::to_string(kMaxUrlBytes) + " bytes"
                                  : UrlProblem(url);
    // On any problem the current address is kept and an exception is thrown.
    if (!problem.empty()) throw std::invalid_argument("SetUrl: " + problem + "; the score server is not changed.");
    mUrl = url;
    Changed();
}

// mNow, when set, supplies the clock instead of the system time.
uint64_t CRecords::Now() const { return mNow ? mNow() : SystemTimeAsFileTime(); }

void CRecords::Changed() {
    if (mChangeListener) mChangeListener();
}

void CRecords::PurgeSendQueue() {
    bool changed = false;
    for (auto it = mQueue.begin(); it != mQueue.end();) {
        const uint64_t now = Now();
        const uint64_t queued = it->time.Ticks();
        // A time in the future is pulled back to now, so the entry ages from this point instead of
        // staying queued indefinitely.
        if (queued > now) {
            it->time = FileTime::FromTicks(now);
            changed = true;
        } else if (now - queued >= kFileTimeDay) {
            it = mQueue.erase(it);
            changed = true;
            continue;
        }
        ++it;
    }
    if (changed) Changed();
}

std::string CRecords::BuildRequestText() const {
    std::string text;
    // Layout: the queue count, then each queued record's five lines and its age in whole minutes,
    // then the count and records of unsent local scores.
    AppendLine(text, (long long)mQueue.size());
    const uint64_t now = Now();
    for (const SendRecord& s : mQueue) {
        AppendRecord(text, s.record);
        const uint64_t queued = s.time.Ticks();
        // Integer division truncates, so 90.5 minutes is sent as 90; a time not in the past is
        // sent as 0.
        AppendLine(text, (long long)(queued < now ? (now - queued) / kFileTimeMinute : 0));
    }
    std::vector<const Record*> unsent;
    for (const Record& r : mLocal) {
        if (r.sended) continue;
        // One record per name, the first in table order, which is that name's highest score.
        if (std::none_of(unsent.begin(), unsent.end(), [&](const Record* u) { return u->name == r.name; }))
            unsent.push_back(&r);
    }
    AppendLine(text, (long long)unsent.size());
    for (const Record* r : unsent) AppendRecord(text, *r);
    return text;
}

std::string CRecords::Scramble(const std::string& text, uint8_t value) {
    std::string out = text;
    // XOR with the same byte twice gives the text back.
    for (char& c : out) c = char(static_cast<unsigned char>(c) ^ value);
    return out;
}

std::string CRecords::FormBody(const std::string& text, uint8_t value) {
    // The five-byte "Data=" prefix is why the log line below prints from form + 5.
    return "Data=" + wv::Base64EncodeString(Scramble(text, value));
}

Brisk::HTTPTransfer& CRecords::Transfer() {
    // Created on first use with the current demo; UseDemo drops it so the next use picks up the
    // new one.
    if (!mTransfer) mTransfer = std::make_unique<Brisk::HTTPTransfer>(mDemo);
    return *mTransfer;
}

void CRecords::UseDemo(Brisk::Demo* demo) {
    mTransfer.reset();
    mDemo = demo;
    // A request in flight is dropped, and its marks are cleared so scores added meanwhile go into
    // the next request.
    if (mRunning) {
        mRunning = false;
        ForgetRequestMarks();
    }
}

bool CRecords::UpdateOnlineScores() {
    if (mRunning) return false;
    // The purge runs first so entries a day old are not sent.
    PurgeSendQueue();
    const std::string problem = UrlProblem(mUrl);
    if (!problem.empty()) {
        std::printf("Online update refused: %s.\n", problem.c_str());
        std::fflush(stdout);
        return false;
    }
    const std::string text = BuildRequestText();
    // The names in it were typed or read from a file: printed, they must not drive the terminal.
    std::printf("TRANSFER STRING BEGIN\n%s\nTRANSFER STRING END\n", platform::SafeTextForTerminal(text).c_str());
    const std::string form = FormBody(text, mScrambleByte);
    std::printf("TRANSFER CRYPTED STRING BEGIN\n%s\nTRANSFER CRYPTED STRING END\n", form.c_str() + 5);
    std::printf("URL = \"%s\"\n", mUrl.c_str());
    Transfer().PostFormURL(mUrl, form);
    mRunning = true;
    std::fflush(stdout);
    return true;
}

void CRecords::ForgetRequestMarks() {
    for (SendRecord& s : mQueue) s.record.afterRequest = false;
    for (Record& r : mLocal) r.afterRequest = false;
}

int CRecords::IsUpdateComplete() {
    if (!mRunning) return not_started;
    const int code = Transfer().ResultCode();
    if (code == Brisk::HTTPTransfer::kInProgress) return not_completed;
    // Any finished result ends the run, whether it succeeded or failed.
    mRunning = false;
    const std::string body = Transfer().Content();
    std::printf("TRANSFER RESULT %i\n", code);
    // The server's reply is outside text: its control characters are written out.
    std::printf("CONTENT IN BEGIN\n%sCONTENT IN END\n", platform::SafeTextForTerminal(body).c_str());
    std::vector<Record> table1, table2;
    mFailure = FailureOfResult(code);
    // The reply is parsed only when the transfer reports kFinished.
    if (mFailure == failure_none && !ReadReply(body, table1, table2)) mFailure = failure_bad_reply;
    if (mFailure != failure_none) {
        // On failure the queue and sent flags are untouched, so everything is sent again next
        // time.
        ForgetRequestMarks();
        std::fflush(stdout);
        return complete_failure;
    }
    // What the request carried was taken; what came after it waits for the next exchange.
    mQueue.remove_if([](const SendRecord& s) { return !s.record.afterRequest; });
    // Only scores that existed when the request was built become sent.
    for (Record& r : mLocal)
        if (!r.afterRequest) r.sended = true;
    ForgetRequestMarks();
    // The parsed tables replace the online ones wholesale; the old contents leave with the locals.
    mOnline1.swap(table1);
    mOnline2.swap(table2);
    Changed();
    std::fflush(stdout);
    return complete_success;
}

CRecords::UpdateFailure CRecords::FailureOfResult(int transferResult) {
    using T = Brisk::HTTPTransfer;
    switch (transferResult) {
    case T::kFinished: return failure_none;
    case T::kNotFound:
    case T::kBadReply: return failure_bad_reply;
    case T::kAborted: return failure_aborted;
    case T::kTimedOut: return failure_no_answer;
    // Every result not listed above counts as unreachable.
    default: return failure_unreachable;  // no socket, no address, no connection, no send
    }
}

bool CRecords::ReadReply(const std::string& body, std::vector<Record>& table1, std::vector<Record>& table2) {
    const Record placeholder = DefaultRecord();
    // Prefilled with placeholders, so places a short reply does not cover keep them.
    table1.assign(max_daily, placeholder);
    table2.assign(max_global, placeholder);
    ReplyLines lines(body);
    return ReadTable(lines, table1) && ReadTable(lines, table2) && lines.AtEnd();
}

void CRecords::AbortOnlineUpdate() {
    // mRunning is not cleared here, so IsUpdateComplete still polls the transfer until it ends.
    if (mTransfer) mTransfer->RequestAbort();
    std::printf("Online update aborted!\n");
    std::fflush(stdout);
}

void CRecords::ReplaceRecords(CRecords& loaded) {
    // The address, local table and queue are swapped with the loaded object's; the online tables
    // are not taken.
    mUrl.swap(loaded.mUrl);
    mLocal.swap(loaded.mLocal);
    mQueue.swap(loaded.mQueue);
    ForgetRequestMarks();
    const auto listener = std::move(mChangeListener);
    // The listener is detached during the purge so loading raises no change notification, then
    // restored.
    mChangeListener = nullptr;
    PurgeSendQueue();
    mChangeListener = listener;
}

}  // namespace k7
