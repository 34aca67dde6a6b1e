#include "engine/services/HTTPTransfer.h"

#include <algorithm>
#include <climits>
#include <system_error>

#include "engine/app/Demo.h"
#include "engine/app/DemoStream.h"
#include "engine/services/HTTPResponseParser.h"
#include "platform/FaultSignals.h"

namespace Brisk {

namespace {

// Transfer ids identify a transfer's records in a demo, so a replay must take
// exactly as many as the recording did: one per construction, one per Clear,
// two per request.
std::atomic<int> gNextTransferId{0};

int NextTransferId() { return gNextTransferId++; }

// A longer body could not be recorded whole, and a replay would see less than the run did.
static_assert(HTTPTransfer::Limits{}.maxBody <= DemoStream::kMaxText, "replies must fit a demo record");

constexpr int kWaitSliceMs = 100;
constexpr size_t kReceivePiece = 256;

}  // namespace

void HTTPTransfer::RestartTransferIds(int next) { gNextTransferId = next; }

HTTPTransfer::HTTPTransfer(Demo* demo) : mDemo(demo), mId(NextTransferId()), mResolver(platform::ResolveHost) {}

HTTPTransfer::~HTTPTransfer() {
    Abort();
    JoinWorker();
}

HTTPTransfer::Target HTTPTransfer::SplitTarget(const std::string& url) {
    Target t;
    const size_t slashes = url.find("//");
    const size_t start = slashes == std::string::npos ? 0 : slashes + 2;
    const size_t slash = url.find('/', start);
    if (slash == std::string::npos) {
        t.host = url.substr(start);
        t.path = "/";
    } else {
        t.host = url.substr(start, slash - start);
        t.path = url.substr(slash);
    }
    const size_t colon = t.host.find(':');
    if (colon != std::string::npos) {
        t.port = static_cast<int>(
            std::clamp<long long>(HTTPResponseParser::LeadingDecimal(t.host, colon + 1), INT_MIN, INT_MAX));
        t.host.erase(colon);
    }
    return t;
}

std::string HTTPTransfer::FormRequest(const Target& target, const std::string& form) {
    std::string r;
    r += "POST " + target.path + " HTTP/1.0\r\n";
    r += "Content-Type: application/x-www-form-urlencoded\r\n";
    // The product token is part of what servers of this exchange expect.
    r += "User-Agent: Mozilla/4.0 (compatible; corvel)\r\n";
    r += "Host: " + target.host + "\r\n";
    r += "Content-Length: " + std::to_string(form.size()) + "\r\n";
    r += "Connection: close\r\n";
    r += "\r\n";
    r += form;
    return r;
}

// ------------------------------------------------------------------ owner side

void HTTPTransfer::PostForm(const std::string& url, const std::string& form) {
    SplitURL(url);
    mRequest = FormRequest(mTarget, form);
    if (PlayingDemo()) return;  // the results come from the recording
    try {
        mWorker = std::thread(&HTTPTransfer::WorkerRun, this);
    } catch (const std::system_error&) {
        mResult.store(kSocketError, std::memory_order_release);
    }
}

int HTTPTransfer::ResultCode() {
    SyncWithDemo();
    return mResult.load(std::memory_order_acquire);
}

std::string HTTPTransfer::Content() {
    if (mResult.load(std::memory_order_acquire) == kInProgress) return std::string();
    SyncWithDemo();
    return mBody;
}

void HTTPTransfer::RequestAbort() { Abort(); }

void HTTPTransfer::Clear() {
    // The old request's result is never recorded: a replay, which runs no
    // worker, would have nothing to wait for and could not consume it.
    if (mWorker.joinable()) {
        Abort();
        JoinWorker();
    }
    mId = NextTransferId();
    mResult.store(kIdle, std::memory_order_release);
    mLastSynced = kIdle;
    mBody.clear();
    mURL.clear();
    mRequest.clear();
    mTarget = Target();
    mStop = false;
    mAbortRequested = false;
}

void HTTPTransfer::WaitUntilDone() {
    JoinWorker();
    SyncWithDemo();
}

void HTTPTransfer::SyncWithDemo() {
    if (!mDemo) return;
    if (mDemo->IsPlaying()) {
        int code = 0;
        std::string content;
        if (mDemo->PlayHttpResult(mId, code, content)) {
            mBody = std::move(content);
            mResult.store(code, std::memory_order_release);
            mLastSynced = code;
        }
    } else if (mDemo->IsRecording()) {
        const int code = mResult.load(std::memory_order_acquire);
        if (code == mLastSynced) return;
        std::string content = code == kInProgress ? std::string() : mBody;
        mDemo->RecordHttpResult(mId, code, content);
        if (code != kInProgress) mBody = std::move(content);
        mLastSynced = code;
    }
}

void HTTPTransfer::SplitURL(const std::string& url) {
    Clear();
    mId = NextTransferId();
    mURL = url;
    mTarget = SplitTarget(url);
    mBody.clear();
    mStop = false;
    mAbortRequested = false;
    mResult.store(kInProgress, std::memory_order_release);
}

void HTTPTransfer::Abort() {
    mAbortRequested = true;
    mStop = true;
}

void HTTPTransfer::JoinWorker() {
    if (mWorker.joinable()) mWorker.join();
}

bool HTTPTransfer::PlayingDemo() const { return mDemo && mDemo->IsPlaying(); }

// ----------------------------------------------------------------- worker side

void HTTPTransfer::WorkerRun() {
    platform::SignalStack signalStack;  // so that a fault here still gets its report
    mDeadline = std::chrono::steady_clock::now() + mLimits.timeLimit;
    std::string body;
    platform::TcpConnection connection;
    int code = Exchange(connection, body);
    connection.Close();
    if (mAbortRequested)
        code = kAborted;
    else if (code == kInProgress)
        code = kFinished;
    mBody = std::move(body);
    mResult.store(code, std::memory_order_release);
}

int HTTPTransfer::Exchange(platform::TcpConnection& connection, std::string& body) {
    if (!connection.Open()) return kSocketError;
    if (mStop) return kInProgress;

    platform::Ipv4Address address{};
    if (!mResolver || !mResolver(mTarget.host, address)) return kNoAddress;
    if (std::chrono::steady_clock::now() >= mDeadline) return kSocketError;
    if (mStop) return kInProgress;

    switch (connection.StartConnect(address, mTarget.port)) {
    case platform::TcpConnection::Connect::Failed:
        return kConnectFailed;
    case platform::TcpConnection::Connect::InProgress:
        switch (WaitSocket(connection, false, true)) {
        case WaitOutcome::Stopped: return kInProgress;
        case WaitOutcome::TimeUp: return kSocketError;
        case WaitOutcome::Failed: return kConnectFailed;
        case WaitOutcome::Ready: break;
        }
        if (!connection.Connected()) return kConnectFailed;
        break;
    case platform::TcpConnection::Connect::Connected:
        break;
    }

    // From here on the server has taken the connection: running out of time
    // is its not answering, not a server out of reach.
    size_t sent = 0;
    while (sent < mRequest.size()) {
        switch (WaitSocket(connection, false, true)) {
        case WaitOutcome::Stopped: return kInProgress;
        case WaitOutcome::TimeUp: return kTimedOut;
        case WaitOutcome::Failed: return kSocketError;
        case WaitOutcome::Ready: break;
        }
        const long n = connection.Send(mRequest.data() + sent, mRequest.size() - sent);
        if (n == platform::TcpConnection::kWouldBlock) continue;
        if (n <= 0) return kSendFailed;
        sent += static_cast<size_t>(n);
    }

    HTTPResponseParser reply(mLimits.maxLine, mLimits.maxBody, mLimits.maxHeader);
    // Every way out keeps the body received so far.
    auto end = [&body, &reply](int code) {
        body = reply.TakeBody();
        return code;
    };
    char piece[kReceivePiece];
    while (reply.Current() == HTTPResponseParser::State::More) {
        switch (WaitSocket(connection, true, false)) {
        case WaitOutcome::Stopped: return end(kInProgress);
        case WaitOutcome::TimeUp: return end(kTimedOut);
        case WaitOutcome::Failed: return end(kSocketError);
        case WaitOutcome::Ready: break;
        }
        const long n = connection.Receive(piece, sizeof piece);
        if (n == platform::TcpConnection::kWouldBlock) continue;
        if (n == 0)
            reply.Close();  // whole only when read until the close
        else if (n < 0)
            reply.ReceiveFailed();
        else
            reply.Feed(piece, static_cast<size_t>(n));
    }
    // A reply that ended at its length, with more bytes already there behind
    // it, was longer than it said. Only what has come is looked at: the
    // reply is whole without waiting for the close.
    if (reply.Current() == HTTPResponseParser::State::Done) {
        const long n = connection.Receive(piece, sizeof piece);
        if (n > 0) reply.Feed(piece, static_cast<size_t>(n));
    }
    return end(reply.Current() == HTTPResponseParser::State::Failed ? reply.FailureCode() : kInProgress);
}

HTTPTransfer::WaitOutcome HTTPTransfer::WaitSocket(const platform::TcpConnection& connection, bool readable,
                                                   bool writable) const {
    for (;;) {
        if (mStop) return WaitOutcome::Stopped;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(mDeadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) return WaitOutcome::TimeUp;
        const int slice = static_cast<int>(std::min<long long>(left.count(), kWaitSliceMs));
        switch (connection.WaitFor(readable, writable, slice)) {
        case platform::TcpConnection::Wait::Ready: return WaitOutcome::Ready;
        case platform::TcpConnection::Wait::Failed: return WaitOutcome::Failed;
        case platform::TcpConnection::Wait::TimedOut: break;
        }
    }
}

}  // namespace Brisk
