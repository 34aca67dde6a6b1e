#pragma once
// One HTTP/1.0 form POST at a time, made on a worker thread of its own; the
// owner polls ResultCode (once per update, say) until it is neither kIdle
// nor kInProgress, then reads Content. A new request first aborts the one
// still running and waits for its worker.
//
// Every change of the result the owner sees goes through the demo: while a
// demo is recorded it is written (transfer id, result, body), and while one
// is played no socket is opened at all: the results come back from the
// recording at the same updates. Only the owner's calls look at the demo, so
// the records depend on what the owner saw, never on the worker's timing; a
// request replaced while it runs is never recorded.
//
// Limits of our own: the whole exchange ends after the time limit (30 s
// unless set otherwise), with kSocketError while the connection is still
// being made and with kTimedOut once the server has taken it (a server
// that stalls is not one out of reach); a reply line longer than 8 KiB,
// lines around the body (status line, headers, chunk sizes) longer than
// 64 KiB together, or a body longer than a demo record holds (32767 bytes)
// ends with kBadReply, so a run and its recording always see the same bodies.
// A reply counts as whole only when it ends as its framing says: one the
// server cuts short (before its Content-Length is reached, before its last
// chunk) or whose connection fails (a reset, also in a reply that runs until
// the close) ends with kBadReply too, and so does one whose framing
// contradicts itself (two Content-Length headers, bytes past its
// Content-Length: after a length of 0 until the close, after another those
// that have come when it is reached; a chunk's data not followed by CR LF)
// or that comes in a coding other than chunked (the request asks for none).
//
// Whatever the result, Content is the body received so far (nothing of it
// after a status other than 200, which ends the reading at once). The
// worker publishes the body before the result; the owner reads the body
// only once the result is final. Owner calls belong to one thread.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "platform/TcpConnection.h"

namespace Brisk {

class Demo;

class HTTPTransfer {
public:
    enum Result {
        kFinished = 0,       // the whole reply came (or the server closed the connection)
        kIdle = 1,           // no request since construction or Clear
        kInProgress = 2,
        kNotFound = 3,       // status 404
        kBadReply = 4,       // any other status but 200, a reply that is not HTTP, cut short or too large
        kAborted = 5,        // RequestAbort
        kSocketError = 6,    // no socket, a failed wait, or the time limit before the connection was made
        kNoAddress = 7,      // the host name did not resolve
        kConnectFailed = 8,
        kSendFailed = 9,
        kTimedOut = 10,      // the server took the connection, but its whole reply did not come in time
    };

    struct Limits {
        std::chrono::milliseconds timeLimit{30000};
        size_t maxLine = 8192;
        size_t maxHeader = 65536;  // the lines around the body together
        size_t maxBody = 32767;    // the longest text a demo record holds
    };

    // Where a URL points.
    struct Target {
        std::string host;  // name or dotted address
        int port = 80;
        std::string path = "/";
    };

    // `demo` may be null (nothing is recorded or played); it must outlive the transfer.
    explicit HTTPTransfer(Demo* demo = nullptr);
    // Aborts a running request and waits for its worker.
    ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    // Posts `form` (sent as it stands) to `url`; the result becomes kInProgress.
    void PostForm(const std::string& url, const std::string& form);
    void PostFormURL(const std::string& url, const std::string& form) { PostForm(url, form); }
    int ResultCode();
    // Empty while the result is kInProgress; otherwise the reply's body.
    std::string Content();
    // The worker ends soon after with kAborted.
    void RequestAbort();
    // Aborts a running request, waits for it (unrecorded), and returns to
    // kIdle under a new transfer id.
    void Clear();
    // Waits until the worker has ended, then brings the result up to date
    // with the demo.
    void WaitUntilDone();
    // Records the result when it changed (recording), or takes this
    // transfer's result when it is due (playing).
    void SyncWithDemo();

    int TransferId() const { return mId; }
    const std::string& URL() const { return mURL; }
    const Target& CurrentTarget() const { return mTarget; }

    // For tests and special callers; set them before PostForm.
    void SetLimits(const Limits& limits) { mLimits = limits; }
    void SetResolver(platform::HostResolver resolver) { mResolver = std::move(resolver); }

    // After "//" when there is one: the host up to the next "/" and the path
    // from it ("/" when there is none); ":port" after the host, read as the C
    // library's atoi reads it.
    static Target SplitTarget(const std::string& url);
    // The request bytes of a form post.
    static std::string FormRequest(const Target& target, const std::string& form);
    // The next transfer id. A replay must see the ids its recording saw, which
    // a fresh process does by itself; this is for replays within one process (tests).
    static void RestartTransferIds(int next);

private:
    enum class WaitOutcome { Ready, Stopped, TimeUp, Failed };

    // Clear, a further id, and the URL's parts; the result becomes kInProgress.
    void SplitURL(const std::string& url);
    void Abort();
    void JoinWorker();
    bool PlayingDemo() const;
    void WorkerRun();
    int Exchange(platform::TcpConnection& connection, std::string& body);
    WaitOutcome WaitSocket(const platform::TcpConnection& connection, bool readable, bool writable) const;

    Demo* mDemo;
    int mId;
    Limits mLimits;
    platform::HostResolver mResolver;
    std::string mURL;
    Target mTarget;
    std::string mRequest;
    std::chrono::steady_clock::time_point mDeadline;

    std::thread mWorker;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mAbortRequested{false};
    std::atomic<int> mResult{kIdle};
    std::string mBody;  // written by the worker before it publishes its result
    int mLastSynced = kIdle;
};

}  // namespace Brisk
