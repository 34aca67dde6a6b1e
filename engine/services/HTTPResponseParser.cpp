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
    if (mState != State::More) return mState;
    mBuffer.erase(0, mPos);
    mPos = 0;
    mBuffer.append(data, size);
    return Parse();
}

HTTPResponseParser::State HTTPResponseParser::Close() {
    if (mState != State::More) return mState;
    // Only a reply read until the close ends with it; any other is cut short.
    return mPhase == Phase::UntilClose ? Finish() : Fail(kBadReply);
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
                mPhase = Phase::UntilClose;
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
            mPos += 2;
            mPhase = Phase::ChunkSize;
            break;
        case Phase::Length:
            mRemaining -= TakeBytes(mRemaining);
            return mRemaining == 0 ? Finish() : mState;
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
    if (!StartsWith(line, "HTTP/1.") || line.size() < 12) {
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
    static const char kEncoding[] = "Transfer-Encoding: ";
    static const char kLength[] = "Content-Length: ";
    if (StartsWith(line, kEncoding)) {
        if (line.compare(sizeof kEncoding - 1, std::string::npos, "identity") != 0) mChunked = true;
    } else if (StartsWith(line, kLength)) {
        mLength = LeadingDecimal(line, sizeof kLength - 1);
    }
}

bool HTTPResponseParser::ChunkSizeLine(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    unsigned long long size = 0;
    bool any = false;
    for (int d; i < line.size() && (d = HexDigit(line[i])) >= 0; ++i) {
        any = true;
        size = size * 16 + static_cast<unsigned>(d);
        if (size > mMaxBody) {
            Fail(kBadReply);
            return false;
        }
    }
    if (!any || size == 0) {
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
