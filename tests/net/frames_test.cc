// Frames on their own: the encoder against the wire format, escapes at the
// ends, the longest payloads, bytes from 128 up, the round trip of every
// byte, hex digits, and the decoder's malformed cases and bounds.
#include "tests/net/wire_peer.h"

namespace wiretest {
namespace {

class FrameTest : public pelko_test::EngineTest {};

// Decodes one frame with a fresh receiving state.
frame_item decode(const std::string &bytes, std::string &packet, std::string *reason = nullptr)
{
    a_frame_reader reader;
    // Bytes that do not fit the reader's buffer fail here, before they can pass for a decoding
    // result.
    EXPECT_TRUE(frame_reader_add(reader, bytes.data(), bytes.size()));
    frame_item item = frame_reader_next(reader, packet);
    if (reason != nullptr)
        *reason = reader.reason;
    return item;
}

TEST_F(FrameTest, TheThreeEscapesAndTheChecksumOfTheUnescapedText)
{
    const std::string text = "M1 -1 a$b^c!d";
    unsigned sum = 0;
    for (unsigned char c : text)
        sum += c;
    char digits[3];
    snprintf(digits, sizeof digits, "%02x", sum % 256);
    // On the wire $ becomes !%, ^ becomes !& and ! becomes !@, while the sum is taken before
    // escaping: the codes of this text add up to 841, and 841 % 256 is 73, so the digits are "49".
    EXPECT_EQ(encode_frame(text.c_str()), "$M1 -1 a!%b!&c!@d^" + std::string(digits));
}

TEST_F(FrameTest, FramesWithEscapesAtBothEndsLongPayloadsAndHighBytes)
{
    std::string high;
    for (int c = 128; c < 256; ++c)
        high += static_cast<char>(c);
    const std::string cases[] = {
        "$starts",
        "ends^",
        "!both!",
        "$^!",
        std::string(MAXPACKETTEXT, '$'),
        std::string(MAXPACKETTEXT / 2, '^') + std::string(MAXPACKETTEXT / 2, '!'),
        high,
        "",
    };
    for (const std::string &text : cases) {
        SCOPED_TRACE(text.size());
        const std::string f = encode_frame(text.c_str());
        EXPECT_EQ(f, frame(text));
        // Escaping doubles a payload made up of $ alone, so its frame takes 2 * MAXPACKETTEXT
        // bytes plus four for $, ^ and the two digits. MAXFRAMEBYTES must cover that.
        EXPECT_LE(f.size(), static_cast<size_t>(MAXFRAMEBYTES));
        std::string packet;
        EXPECT_EQ(decode(f, packet), frame_item::packet);
        EXPECT_EQ(packet, text);
    }
}

TEST_F(FrameTest, EveryByteButZeroComesBackAsSent)
{
    // Zero is left out because encode_frame takes a C string, which a zero byte would end.
    for (int c = 1; c < 256; ++c) {
        const std::string text = std::string("x") + static_cast<char>(c) + "y";
        std::string packet;
        ASSERT_EQ(decode(encode_frame(text.c_str()), packet), frame_item::packet) << c;
        EXPECT_EQ(packet, text) << c;
    }
}

TEST_F(FrameTest, HexDigitsAreLowercaseOnly)
{
    for (int v = 0; v < 16; ++v)
        EXPECT_EQ(hex_digit_value(hex_digit_char(v)), v);
    headless::clear();
    // A bad digit yields 0, the same value as '0', so only the report tells the two apart.
    EXPECT_EQ(hex_digit_value('A'), 0);
    EXPECT_TRUE(has_report("Reply contains invalid hex digit 65"));
    // Uppercase digits make the frame malformed, even where they read as
    // the right sum's 0.
    std::string packet, reason;
    EXPECT_EQ(decode("$^0A", packet, &reason), frame_item::malformed);
    // Both sums read 0 since the payload is empty and 'A' counts as 0; comparing values alone
    // would accept this frame.
    EXPECT_EQ(reason, "checksum error, received 0, calced 0");
}

TEST_F(FrameTest, IncompleteFramesWaitAndGarbageAndAcksAreTakenInTurn)
{
    a_frame_reader reader;
    std::string packet;
    const std::string f = encode_frame("abc");
    // The frame is "$abc^26" (294 % 256 is 38, hex 26), so the cuts leave "$", "$ab", "$abc^" and
    // "$abc^2".
    for (size_t cut : {size_t{1}, size_t{3}, f.size() - 2, f.size() - 1}) {
        a_frame_reader part;
        frame_reader_add(part, f.data(), cut);
        EXPECT_EQ(frame_reader_next(part, packet), frame_item::none) << cut;
    }
    const std::string bytes = "xy+" + f + "zz";
    frame_reader_add(reader, bytes.data(), bytes.size());
    EXPECT_EQ(frame_reader_next(reader, packet), frame_item::ack);
    EXPECT_EQ(frame_reader_next(reader, packet), frame_item::packet);
    EXPECT_EQ(packet, "abc");
    // The trailing "zz" yields no item but is still consumed, so garbage does not use up the
    // buffer's bound.
    EXPECT_EQ(frame_reader_next(reader, packet), frame_item::none);
    EXPECT_TRUE(reader.buffer.empty());
}

TEST_F(FrameTest, TheBufferKeepsItsBound)
{
    a_frame_reader reader;
    // The two halves fill the buffer exactly only while RECEIVE_BUFFER_SIZE is even; with an odd
    // size the extra "x" would still fit.
    const std::string half(RECEIVE_BUFFER_SIZE / 2, '$');
    EXPECT_TRUE(frame_reader_add(reader, half.data(), half.size()));
    EXPECT_TRUE(frame_reader_add(reader, half.data(), half.size()));
    EXPECT_FALSE(frame_reader_add(reader, "x", 1));
    EXPECT_EQ(reader.reason, "packet buffer overflow");
    EXPECT_EQ(reader.buffer.size(), static_cast<size_t>(RECEIVE_BUFFER_SIZE));
}

TEST_F(FrameTest, TheLongestLegalFrameIsTakenAndOneMoreCharacterIsNot)
{
    std::string packet, reason;
    const std::string longest(MAXPACKETTEXT, '!');
    EXPECT_EQ(decode(encode_frame(longest.c_str()), packet), frame_item::packet);
    EXPECT_EQ(packet, longest);
    // Unescaped, this text makes a shorter frame than the one accepted above, which shows that the
    // limit counts payload characters and not bytes on the wire.
    const std::string over(MAXPACKETTEXT + 1, 'a');
    EXPECT_EQ(decode(frame(over), packet, &reason), frame_item::malformed);
    EXPECT_EQ(reason, "frame too long");
}

}  // namespace
}  // namespace wiretest
