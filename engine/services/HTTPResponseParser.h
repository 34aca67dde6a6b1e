#pragma once
// Reads an HTTP/1.x reply as it arrives, in pieces of any size: the status
// line, the headers, then a body that is chunked, delimited by its length,
// or runs until the server closes the connection.
//
// - Lines end at CR LF. The first line must be a status line: "HTTP/1.",
//   a digit, a blank, three digits, then the end of the line or a blank
//   and the reason; anything else is a bad reply.
// - Status "404" ends with kNotFound, any other but "200" with kBadReply;
//   the body is then empty.
// - Header lines are "name:value"; names compare without case and blanks
//   around the value are allowed. "Transfer-Encoding" is "chunked" or
//   "identity" (without case); any other coding ("gzip", "chunked, gzip"),
//   or a second "Transfer-Encoding", is a bad reply: the request asks for no
//   coding, and a body in one could not be read. "Content-Length" gives the
//   length; a length that is not a plain decimal number, or a second
//   "Content-Length", is a bad reply. A reply with a length ends when the
//   length is reached, and any byte past it, in the same piece or fed
//   after the end, makes it a bad reply; a length of 0 waits for the close
//   like a reply without one, and any body byte then is a bad reply.
// - A chunk size line is hexadecimal digits between optional blanks, then
//   perhaps an extension after ";"; size 0 ends the reply, any other line is
//   a bad reply. Each chunk's data must be followed by CR LF, else the reply
//   is bad.
// - Only a reply that ends as its framing says is whole: the announced
//   length reached, the chunk of size 0 read, or, without either, the
//   connection closed after the headers. A reply the server cuts short
//   (closed in the headers, before the length is reached or before the last
//   chunk) is a bad reply, so that a cut reply is never taken for a whole one;
//   so is any reply whose receiving failed (a reset connection) before it
//   was whole, also one that runs until the close.
// - A line longer than the line limit, lines around the body (the status
//   line, the headers and the chunk size lines) longer than the header limit
//   together, or a body (or a chunk or length announced) beyond the body
//   limit, is a bad reply: what is read and kept stays bounded whatever the
//   server sends.
// - A failed reply keeps the body received so far (at most the body limit).
#include <cstddef>
#include <string>

namespace Brisk {

class HTTPResponseParser {
public:
    enum class State { More, Done, Failed };
    // Failure codes, the transfer's own result codes.
    static constexpr int kNotFound = 3;
    static constexpr int kBadReply = 4;

    HTTPResponseParser(size_t maxLine, size_t maxBody, size_t maxHeader)
        : mMaxLine(maxLine), mMaxBody(maxBody), mMaxHeader(maxHeader) {}

    // Takes the next received bytes. Bytes after a reply that ended at its
    // Content-Length turn it into a bad reply; after any other end they
    // change nothing.
    State Feed(const char* data, size_t size);
    // The server has closed the connection.
    State Close();
    // Receiving failed (the connection was reset): the reply ends unread.
    State ReceiveFailed();

    State Current() const { return mState; }
    // kNotFound or kBadReply once Failed.
    int FailureCode() const { return mFailure; }
    // The body so far, also after a failure.
    const std::string& Body() const { return mBody; }
    std::string TakeBody() { return std::move(mBody); }

    // A decimal number as the C library's atoi reads it from `from` on
    // (blanks, a sign, digits), held within +-2^40 instead of overflowing.
    static long long LeadingDecimal(const std::string& text, size_t from = 0);

private:
    enum class Phase { Status, Headers, ChunkSize, ChunkData, ChunkEnd, Length, NoBody, UntilClose };

    State Parse();
    // The next whole line (without CR LF); false when it has not arrived yet.
    bool NextLine(std::string& line);
    bool StatusLine(const std::string& line);
    void HeaderLine(const std::string& line);
    bool ChunkSizeLine(const std::string& line);
    // Moves up to `limit` buffered bytes into the body.
    size_t TakeBytes(size_t limit);
    State Fail(int code);
    State Finish();

    size_t mMaxLine;
    size_t mMaxBody;
    size_t mMaxHeader;
    size_t mHeaderBytes = 0;  // of the lines read around the body, CR LF included
    State mState = State::More;
    Phase mPhase = Phase::Status;
    int mFailure = 0;
    std::string mBuffer;
    size_t mPos = 0;
    bool mChunked = false;
    long long mLength = 0;
    bool mLengthGiven = false;  // a "Content-Length" header was read
    bool mCodingGiven = false;  // a "Transfer-Encoding" header was read
    size_t mRemaining = 0;  // of the open chunk or of the announced length
    std::string mBody;
};

}  // namespace Brisk
