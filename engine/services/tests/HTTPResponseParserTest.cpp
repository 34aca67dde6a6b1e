/*
 * These tests drive HTTPResponseParser through Feed, Close and ReceiveFailed, then read Current,
 * FailureCode and Body to check how a reply's framing decides where it ends and whether it is
 * whole. The framing can be a length, chunks, or reading until the connection closes. The first
 * table feeds every reply whole, one byte at a time and three bytes at a time, so no result may
 * depend on how the bytes arrive. The second table ends each reply with a failed receive instead
 * of a close. Every case builds a fresh parser with the same limits, so no state carries over
 * between cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/services/HTTPResponseParser.h"

namespace Brisk {
namespace {

using State = HTTPResponseParser::State;

// What the parser reports once feeding ends. The code is FailureCode, which these tables expect as
// 0 when the reply is Done.
struct Outcome {
    State state;
    int code;
    std::string body;
};

// Feeds `reply` in pieces of `piece` bytes, all of them as a connection
// brings them also after the reply's end, then (when asked) the close.
Outcome Parse(const std::string& reply, size_t piece, bool close) {
    // These limits set the edges the cases probe. An 80-byte X-Long line overflows the 64-byte
    // line limit. Bodies of 32 bytes pass and 33 fail. The header lines together are capped at 160
    // bytes.
    HTTPResponseParser p(64, 32, 160);  // line, body and header limits
    // With a piece of reply.size() + 1 the loop runs once and std::min passes the whole reply. An
    // empty reply feeds nothing, so only Close acts on the parser.
    for (size_t i = 0; i < reply.size(); i += piece) p.Feed(reply.data() + i, std::min(piece, reply.size() - i));
    // Without a close, a reply framed only by the connection's end stays More, as the "until
    // close, still open" case expects.
    if (close) p.Close();
    // Body is read whatever the state, which is how the failed cases see the bytes kept before
    // their failure.
    return {p.Current(), p.FailureCode(), p.Body()};
}

// One reply and its expected outcome. close says whether the connection's close follows the bytes;
// cases with a length or chunks mostly leave it open to show they end on their own.
struct Case {
    const char* name;
    std::string reply;
    bool close;
    State state;
    int code;
    std::string body;
};

// Every reply is also fed one byte at a time, so that lines, chunk sizes and
// the CR LF after a chunk are split everywhere. A failed reply keeps the body
// received before the failure.
TEST(HTTPResponseParserTest, RepliesEndAsTheirFramingSays) {
    // A 1.1 status line shared by the framed cases; the until-close and status-line cases write
    // their own HTTP/1.0 line.
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    // Every failure here expects code 4 except the 404. That case gives 3 and keeps no body,
    // although all three bytes its length promised were sent.
    const Case cases[] = {
        {"length, socket kept open", ok + "Content-Length: 5\r\n\r\nhello", false, State::Done, 0, "hello"},
        // A body longer than its length contradicts it, as one after a length of 0 does.
        {"length, bytes past it", ok + "Content-Length: 2\r\n\r\nhello", false, State::Failed, 4, "he"},
        {"chunked, trailer lines after the last chunk",
         ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\nX-T: 1\r\n\r\n", false, State::Done, 0, "ab"},
        {"chunked, two chunks", ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n 7 \r\n, world\r\n0\r\n\r\n",
         false, State::Done, 0, "hello, world"},
        {"chunked, extension after the size", ok + "Transfer-Encoding: chunked\r\n\r\na;x=1\r\n0123456789\r\n0\r\n",
         false, State::Done, 0, "0123456789"},
        {"identity is not chunked", ok + "Transfer-Encoding: Identity\r\n\r\n5\r\nab", true, State::Done, 0,
         "5\r\nab"},
        {"coding names without case", ok + "Transfer-Encoding:  Chunked\r\n\r\n2\r\nab\r\n0\r\n", false,
         State::Done, 0, "ab"},
        // No coding was asked for: a body in any other cannot be read.
        {"gzip", ok + "Transfer-Encoding: gzip\r\n\r\n2\r\nab\r\n0\r\n", true, State::Failed, 4, ""},
        {"chunked over gzip", ok + "Transfer-Encoding: chunked, gzip\r\n\r\n2\r\nab\r\n0\r\n", true,
         State::Failed, 4, ""},
        {"an empty coding", ok + "Transfer-Encoding:\r\n\r\nab", true, State::Failed, 4, ""},
        {"two codings in two headers", ok + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n",
         true, State::Failed, 4, ""},
        // A whole chunked body: only the second header itself can fail it.
        {"two codings in two headers, then a whole body",
         ok + "Transfer-Encoding: identity\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", false,
         State::Failed, 4, ""},
        {"header names without case", ok + "transfer-encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", true,
         State::Done, 0, "hello"},
        {"blanks around a value are optional", ok + "content-length:5 \t\r\n\r\nhello", false, State::Done, 0,
         "hello"},
        {"a length in lower case, cut short", ok + "content-length: 20\r\n\r\nabcd", true, State::Failed, 4,
         "abcd"},
        {"a length without a blank, cut short", ok + "Content-Length:20\r\n\r\nabcd", true, State::Failed, 4,
         "abcd"},
        {"a length that is no number", ok + "Content-Length: 5x\r\n\r\nhello", true, State::Failed, 4, ""},
        {"a negative length", ok + "Content-Length: -1\r\n\r\nhello", true, State::Failed, 4, ""},
        // A framing that contradicts itself leaves the reply's end unknown.
        {"a length of 0, nothing after it", ok + "Content-Length: 0\r\n\r\n", true, State::Done, 0, ""},
        {"a length of 0, then a body", ok + "Content-Length: 0\r\n\r\n0\n0\n", true, State::Failed, 4, ""},
        {"two lengths", ok + "Content-Length: 100\r\ncontent-length: 4\r\n\r\n0\n0\n", true, State::Failed, 4,
         ""},
        {"not CR LF after a chunk", ok + "Transfer-Encoding: chunked\r\n\r\n4\r\n0\n0\nZZ0\r\n\r\n", false,
         State::Failed, 4, "0\n0\n"},
        {"a chunk size that is not hexadecimal", ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\nzz\r\ncd",
         false, State::Failed, 4, "ab"},
        {"a chunk size with junk after it", ok + "Transfer-Encoding: chunked\r\n\r\n2x\r\nab\r\n0\r\n", false,
         State::Failed, 4, ""},
        {"an empty chunk size line", ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n\r\n", false,
         State::Failed, 4, "ab"},
        {"until close", "HTTP/1.0 200 OK\r\nServer: t\r\n\r\nall of it", true, State::Done, 0, "all of it"},
        {"until close, still open", "HTTP/1.0 200 OK\r\n\r\nsome", false, State::More, 0, "some"},
        {"cut short before its length", ok + "Content-Length: 10\r\n\r\nabcd", true, State::Failed, 4, "abcd"},
        {"cut short before its last chunk", ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n", true,
         State::Failed, 4, "ab"},
        {"cut short in a chunk", ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhel", true, State::Failed, 4, "hel"},
        {"closed in the headers", ok + "Content-Le", true, State::Failed, 4, ""},
        {"closed before the body", ok + "Server: t\r\n", true, State::Failed, 4, ""},
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc", true, State::Failed, 3, ""},
        {"500", "HTTP/1.1 500 Internal\r\n\r\nabc", true, State::Failed, 4, ""},
        {"another 2xx than 200", "HTTP/1.1 204 No Content\r\n\r\n", true, State::Failed, 4, ""},
        {"not HTTP", "SSH-2.0-Server\r\n\r\n", true, State::Failed, 4, ""},
        {"status line too short", "HTTP/1.0 20\r\n\r\n", true, State::Failed, 4, ""},
        {"a status of four digits", "HTTP/1.0 2000 OK\r\n\r\nabc", true, State::Failed, 4, ""},
        {"a status that is no number", "HTTP/1.0 2O0 OK\r\n\r\nabc", true, State::Failed, 4, ""},
        {"a version that is no number", "HTTP/1.x 200 OK\r\n\r\nabc", true, State::Failed, 4, ""},
        {"a status without a reason", "HTTP/1.0 200\r\n\r\nabc", true, State::Done, 0, "abc"},
        {"nothing at all", "", true, State::Failed, 4, ""},
        {"status line never ended", "HTTP/1.0 200 OK", true, State::Failed, 4, ""},
        {"line over the limit", ok + "X-Long: " + std::string(80, 'a'), false, State::Failed, 4, ""},
        {"headers over their limit together", ok + [] {
             // Builds the header lines for the "headers over their limit together" case.
             std::string headers;
             // Each line is "X-a: " plus 40 letters plus CR LF, 47 bytes and under the 64 line
             // limit. Four of them make 188 bytes, over the 160 header limit on their own.
             for (char c : std::string("abcd")) headers += "X-" + std::string(1, c) + ": " + std::string(40, c) + "\r\n";
             return headers;
         }(),
         false, State::Failed, 4, ""},
        {"chunk sizes count with the headers", ok + "Transfer-Encoding: chunked\r\n\r\n" + [] {
             // Builds the chunks for the "chunk sizes count with the headers" case.
             std::string chunks;
             // Each size line "1;pad=pppppppppp" with its CR LF is 18 bytes. Add the 47 bytes of
             // status and header lines, and six size lines make 155, still within 160. The seventh
             // makes 173, so the expected body stops at six x.
             for (int i = 0; i < 16; ++i) chunks += "1;pad=" + std::string(10, 'p') + "\r\nx\r\n";
             return chunks;
         }(),
         true, State::Failed, 4, std::string(6, 'x')},
        {"body over the limit keeps the limit", "HTTP/1.0 200 OK\r\n\r\n" + std::string(33, 'b'), true,
         State::Failed, 4, std::string(32, 'b')},
        {"body at the limit", "HTTP/1.0 200 OK\r\n\r\n" + std::string(32, 'b'), true, State::Done, 0,
         std::string(32, 'b')},
        {"length at the limit", ok + "Content-Length: 32\r\n\r\n" + std::string(32, 'b'), false, State::Done, 0,
         std::string(32, 'b')},
        {"length over the limit", ok + "Content-Length: 33\r\n\r\n", false, State::Failed, 4, ""},
        {"chunk over the limit", ok + "Transfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\n", false,
         State::Failed, 4, ""},
        {"chunks over the limit together",
         ok + "Transfer-Encoding: chunked\r\n\r\n10\r\n" + std::string(16, 'c') + "\r\n11\r\n", false,
         State::Failed, 4, std::string(16, 'c')},
    };
    // Every case is parsed three times with fresh parsers, so an outcome that differs between
    // splits fails under its piece size.
    for (const Case& c : cases) {
        // The three piece sizes are the whole reply in one Feed, single bytes, and three bytes,
        // which is odd enough to split CR from LF at varying offsets.
        for (size_t piece : {c.reply.size() + 1, size_t(1), size_t(3)}) {
            const Outcome o = Parse(c.reply, piece, c.close);
            EXPECT_EQ(o.state, c.state) << c.name << " in pieces of " << piece;
            EXPECT_EQ(o.code, c.code) << c.name;
            EXPECT_EQ(o.body, c.body) << c.name << " in pieces of " << piece;
        }
    }
}

// A receive that fails (a reset connection) is no close: no reply it ends
// is whole, also one read until the close. A reply that was whole before
// stays as it was.
TEST(HTTPResponseParserTest, AFailedReceiveIsABadReply) {
    // An HTTP/1.0 status line, so the case without framing is read until close and a failed
    // receive must fail it.
    const std::string ok = "HTTP/1.0 200 OK\r\n";
    const struct {
        const char* name;
        std::string reply;
        State state;
        int code;
        std::string body;
    } cases[] = {
        {"until close", ok + "\r\n1\nA\n", State::Failed, 4, "1\nA\n"},
        {"a length of 0", ok + "Content-Length: 0\r\n\r\n", State::Failed, 4, ""},
        {"in the headers", ok + "Server: t\r\n", State::Failed, 4, ""},
        {"after the length was reached", ok + "Content-Length: 2\r\n\r\nab", State::Done, 0, "ab"},
        {"after the last chunk", ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n", State::Done, 0,
         "ab"},
        {"after a 404", "HTTP/1.0 404 Not Found\r\n\r\n", State::Failed, 3, ""},
    };
    // Each case is fed in one call and ended by ReceiveFailed, whose return value is the resulting
    // state.
    for (const auto& c : cases) {
        HTTPResponseParser p(64, 32, 160);
        p.Feed(c.reply.data(), c.reply.size());
        // Only replies already whole by length or last chunk stay Done; an until-close body or a
        // length of 0 fails, since the bytes may have gone on.
        EXPECT_EQ(p.ReceiveFailed(), c.state) << c.name;
        EXPECT_EQ(p.FailureCode(), c.code) << c.name;
        // Body keeps what arrived before the failed receive, such as "1\nA\n" for the until-close
        // case.
        EXPECT_EQ(p.Body(), c.body) << c.name;
        // Close returns the state too; after ReceiveFailed it must return the same state, so a
        // later close cannot turn a failed reply into a whole one.
        EXPECT_EQ(p.Close(), c.state) << c.name << ": a close after it changes nothing";
    }
}

}  // namespace
}  // namespace Brisk
