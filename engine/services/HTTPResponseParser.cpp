#include "engine/services/HTTPResponseParser.h"

#include <algorithm>
#include <cctype>

namespace Brisk {

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text) {
    size_t from = 0, to = text.size();
    while (from < to && IsBlank(text[from])) ++from;
    while (to > from && IsBlank(text[to - 1])) --to;
    return text.substr(from, to - from);
}

bool EqualsNoCase(const std::string& a, const char* b) {
    const size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

long long HTTPResponseParser::LeadingDecimal(const std::string& text, size_t from) {
    size_t i = from;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min(value * 10 + (text[i] - '0'), 1LL << 40);
    return negative ? -value : value;
}

HTTPResponseParser::State HTTPResponseParser::Feed(const char* data, size_t size) {
    // Bytes after a reply that ended at its length: the body was longer than it said.
    if (mState == State::Done && mPhase == Phase::Length && size > 0) return Fail(kBadReply);
    if (mState != State::More) return mState;
    mBuffer.erase(0, mPos);
    mPos = 0;
    mBuffer.append(data, size);
    return Parse();
}

HTTPResponseParser::State HTTPResponseParser::Close() {
    if (mState != State::More) return mState;
    // Only a reply read until the close ends with it; any other is cut short.
    return mPhase == Phase::UntilClose || mPhase == Phase::NoBody ? Finish() : Fail(kBadReply);
}

HTTPResponseParser::State HTTPResponseParser::ReceiveFailed() {
    // Not even a reply that runs until the close is whole: it did not close.
    return mState == State::More ? Fail(kBadReply) : mState;
}

HTTPResponseParser::State HTTPResponseParser::Parse() {
    std::string line;
    for (;;) {
        switch (mPhase) {
        case Phase::Status:
            if (!NextLine(line)) return mState;
            if (!StatusLine(line)) return mState;
            mPhase = Phase::Headers;
            break;
        case Phase::Headers:
            if (!NextLine(line)) return mState;
            if (!line.empty()) {
                HeaderLine(line);
                if (mState != State::More) return mState;
                break;
            }
            if (mChunked)
                mPhase = Phase::ChunkSize;
            else if (mLength > 0) {
                if (static_cast<unsigned long long>(mLength) > mMaxBody) return Fail(kBadReply);
                mRemaining = static_cast<size_t>(mLength);
                mPhase = Phase::Length;
            } else
                mPhase = mLengthGiven ? Phase::NoBody : Phase::UntilClose;
            break;
        case Phase::ChunkSize:
            if (!NextLine(line)) return mState;
            if (!ChunkSizeLine(line)) return mState;
            mPhase = Phase::ChunkData;
            break;
        case Phase::ChunkData:
            mRemaining -= TakeBytes(mRemaining);
            if (mRemaining > 0) return mState;
            mPhase = Phase::ChunkEnd;
            break;
        case Phase::ChunkEnd:
            if (mBuffer.size() - mPos < 2) return mState;
            // Anything else there means the chunk was longer than its size said.
            if (mBuffer.compare(mPos, 2, "\r\n") != 0) return Fail(kBadReply);
            mPos += 2;
            mPhase = Phase::ChunkSize;
            break;
        case Phase::Length:
            mRemaining -= TakeBytes(mRemaining);
            if (mRemaining > 0) return mState;
            // More after the length: the reply contradicts itself.
            return mBuffer.size() > mPos ? Fail(kBadReply) : Finish();
        case Phase::NoBody:
            // A body where the length says there is none: the reply contradicts itself.
            if (mBuffer.size() > mPos) return Fail(kBadReply);
            return mState;
        case Phase::UntilClose:
            if (mBody.size() + (mBuffer.size() - mPos) > mMaxBody) {
                TakeBytes(mMaxBody - mBody.size());
                return Fail(kBadReply);
            }
            TakeBytes(mBuffer.size() - mPos);
            return mState;
        }
    }
}

bool HTTPResponseParser::NextLine(std::string& line) {
    const size_t end = mBuffer.find("\r\n", mPos);
    const size_t length = (end == std::string::npos ? mBuffer.size() : end) - mPos;
    if (length > mMaxLine || mHeaderBytes + length > mMaxHeader) {
        Fail(kBadReply);
        return false;
    }
    if (end == std::string::npos) return false;
    line.assign(mBuffer, mPos, length);
    mPos = end + 2;
    mHeaderBytes += length + 2;
    return true;
}

bool HTTPResponseParser::StatusLine(const std::string& line) {
    // "HTTP/1.<digit> <three digits>", then the end of the line or a blank
    // before the reason: "HTTP/1.0 2000 OK" is no status 200.
    const bool wellFormed = StartsWith(line, "HTTP/1.") && line.size() >= 12 &&
                            std::isdigit(static_cast<unsigned char>(line[7])) && line[8] == ' ' &&
                            std::all_of(line.begin() + 9, line.begin() + 12,
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) &&
                            (line.size() == 12 || line[12] == ' ');
    if (!wellFormed) {
        Fail(kBadReply);
        return false;
    }
    const std::string status = line.substr(9, 3);
    if (status == "404")
        Fail(kNotFound);
    else if (status != "200")
        Fail(kBadReply);
    return mState == State::More;
}

void HTTPResponseParser::HeaderLine(const std::string& line) {
    // "name:value" with optional blanks around the value; names compare
    // without case. A line without a colon tells nothing.
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    const std::string name = line.substr(0, colon);
    const std::string value = Trimmed(line.substr(colon + 1));
    if (EqualsNoCase(name, "Transfer-Encoding")) {
        // Only "chunked" or none: a body in any other coding cannot be read.
        if (mCodingGiven || !(EqualsNoCase(value, "chunked") || EqualsNoCase(value, "identity"))) {
            Fail(kBadReply);
            return;
        }
        mCodingGiven = true;
        mChunked = EqualsNoCase(value, "chunked");
    } else if (EqualsNoCase(name, "Content-Length")) {
        // Only digits, and only once: a length that cannot be read, or a
        // second one that may differ, leaves the reply's end unknown.
        if (mLengthGiven || value.empty() || value.size() > 12 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            Fail(kBadReply);
            return;
        }
        mLength = std::stoll(value);
        mLengthGiven = true;
    }
}

bool HTTPResponseParser::ChunkSizeLine(const std::string& line) {
    // Hexadecimal digits between optional blanks, then perhaps an extension
    // after ";". Anything else is no chunk size: the reply's end is unknown.
    const std::string trimmed = Trimmed(line.substr(0, line.find(';')));
    if (trimmed.empty()) {
        Fail(kBadReply);
        return false;
    }
    unsigned long long size = 0;
    for (char c : trimmed) {
        const int d = HexDigit(c);
        if (d < 0) {
            Fail(kBadReply);
            return false;
        }
        size = size * 16 + static_cast<unsigned>(d);
        if (size > mMaxBody) {
            Fail(kBadReply);
            return false;
        }
    }
    if (size == 0) {
        Finish();
        return false;
    }
    if (mBody.size() + size > mMaxBody) {
        Fail(kBadReply);
        return false;
    }
    mRemaining = static_cast<size_t>(size);
    return true;
}

size_t HTTPResponseParser::TakeBytes(size_t limit) {
    const size_t n = std::min(limit, mBuffer.size() - mPos);
    mBody.append(mBuffer, mPos, n);
    mPos += n;
    return n;
}

HTTPResponseParser::State HTTPResponseParser::Fail(int code) {
    mFailure = code;
    mBuffer.clear();
    mPos = 0;
    return mState = State::Failed;
}

HTTPResponseParser::State HTTPResponseParser::Finish() {
    mBuffer.clear();
    mPos = 0;
    return mState = State::Done;
}

}  // namespace Brisk
