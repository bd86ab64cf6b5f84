// The SOAP call of the gateway and the inflation of reply bodies: what goes on the wire and
// how answers, faults and damaged bodies are read.
#include "uqzCompression.h"
#include "uqzGateway.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

// The comparison is byte for byte, so attribute order, the absence of whitespace between elements
// and the newline at the very end all belong to the wire form. A change that yields equivalent XML
// still fails here.
TEST(SOAPEnvelope, CarriesNamespaceOperationAndParameter)
{
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
        " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
        " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
        "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""
        " xmlns:NS1=\"urn:uqzGateway-IServerGate\">"
        "<NS1:Send>"
        "<Text xsi:type=\"xsd:string\">Ca&lt;b&gt;&amp;c</Text>"
        "</NS1:Send></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
    // The input holds all three characters that need escaping in element text as written here:
    // Ca<b>&c has to arrive as Ca&lt;b&gt;&amp;c, with the ampersand escaped once and not again
    // inside the other two.
    EXPECT_EQ(BuildSendEnvelope(QStringLiteral("Ca<b>&c")), expected);
}

TEST(SOAPEnvelope, ResultTextComesBackUnchanged)
{
    // The text ends in &<> so that writing and reading have to cancel out: escaping that is not
    // undone, or undone twice, changes the result.
    const QString text = QStringLiteral("C0000-aLs0NV_9&<>");
    // Our own envelope read back as if it were the answer: the first child of the operation.
    EXPECT_EQ(ReadSendResponse(BuildSendEnvelope(text)), text);
}

TEST(SOAPText, EveryPrintableOneByteCharacterComesBackUnchanged)
{
    // Bytes are taken as code points here, so Qt's own idea of printable decides which of the 256
    // values take part.
    QByteArray printable;
    for (int b = 0; b < 256; ++b)
        if (QChar::isPrint(char32_t(b)))
            printable += char(b);
    // The sum is 95 characters from 0x20 to 0x7E and another 95 from the 96 values at 0xA0 to
    // 0xFF. A Qt with other character tables would stop the test here, before the comparisons
    // below could mislead.
    ASSERT_EQ(printable.size(), 190);  // 0x20 to 0x7E, 0xA0 to 0xFF without the soft hyphen
    const QString text = SOAPText(printable);
    ASSERT_EQ(text.size(), printable.size());
    // One byte becomes one character, so an index found in the bytes is valid in the text too.
    EXPECT_EQ(text.at(printable.indexOf('\xE9')), QChar(0xE9));
    // What the XML carries, written and read back: the same characters, the same bytes.
    EXPECT_EQ(SOAPBytes(ReadSendResponse(BuildSendEnvelope(text))), printable);
    // On the wire the envelope is UTF-8 text: the character E9 is C3 A9 there.
    EXPECT_TRUE(BuildSendEnvelope(SOAPText("\xE9")).contains("\xC3\xA9"));
    // A character without a byte of its own reads as one that no alphabet holds.
    EXPECT_EQ(SOAPBytes(QStringLiteral("a\u20ACb")), QByteArray("a") + NoLatin1Byte + "b");
}

TEST(SOAPEnvelope, ReadsTheAnswerShapesGatewaysWrite)
{
    // The shapes differ in namespace prefix, in the name of the result element (SendResult,
    // return, v) and in an optional Header before the Body. None of these may matter to the
    // reader. An element marked nil and an operation without a child both give an empty result and
    // no exception.
    struct Case {
        const char* envelope;
        const char* result;
    } cases[] = {
        {"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
         "<tns:SendResponse xmlns:tns=\"urn:uqzGateway-IServerGate\"><tns:SendResult>C0000xyz</tns:SendResult>"
         "</tns:SendResponse></soap:Body></soap:Envelope>",
         "C0000xyz"},
        {"<?xml version='1.0'?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<SOAP-ENV:Header><x>1</x></SOAP-ENV:Header><SOAP-ENV:Body><NS1:SendResponse xmlns:NS1=\"urn:x\">"
         "<return>abc</return></NS1:SendResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>",
         "abc"},
        {"<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><r><v "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"/></r></e:Body></e:Envelope>",
         ""},
        {"<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><r/></e:Body></e:Envelope>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadSendResponse(c.envelope), QString::fromLatin1(c.result)) << c.envelope;
}

TEST(SOAPEnvelope, FaultsAndNonsenseRaiseWithTheirMessage)
{
    // A fault is reported by its faultstring, and by its faultcode only when there is no string.
    // The last two cases are no complete XML, and only the beginning of their message is fixed,
    // since the check is startsWith and the rest may vary.
    struct Case {
        const char* envelope;
        const char* message;
    } cases[] = {
        {"<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
         "<faultcode>s:Server</faultcode><faultstring>Gate is down</faultstring></s:Fault></s:Body></s:Envelope>",
         "Gate is down"},
        {"<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
         "<faultcode>s:Client</faultcode></s:Fault></s:Body></s:Envelope>",
         "SOAP fault s:Client"},
        {"<html>502 Bad Gateway</html>", "Invalid SOAP response: no envelope"},
        {"", "Invalid SOAP response: "},
        {"<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><r><v>abc",
         "Invalid SOAP response: "},
    };
    for (const Case& c : cases) {
        try {
            ReadSendResponse(c.envelope);
            // This records a failure without leaving the loop, so the remaining envelopes are
            // still tried when one of them raises nothing.
            ADD_FAILURE() << "no failure for " << c.envelope;
        } catch (const ESOAPError& e) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1String(c.message))) << qPrintable(e.Message());
        }
    }
}

TEST(SOAPTransport, RefusedConnectionAndMissingAddressRaise)
{
    // A new gate has no address yet, and sending then has to raise just as a failed connection
    // does.
    TSOAPServerGate gate;
    EXPECT_THROW(gate.Send(QStringLiteral("x")), ESOAPError);
    // Port 1 on the loopback address normally has no listener, so the connection is refused at
    // once and no outside network is needed.
    gate.SetURL(QStringLiteral("http://127.0.0.1:1/gate/qzgate.dll/gate"));
    gate.SetTimeouts(5, 10);
    EXPECT_THROW(gate.Send(QStringLiteral("x")), ESOAPError);
    // An address that is no web address ends in the same exception type, so callers need just one
    // handler.
    gate.SetURL(QStringLiteral("file:///etc/passwd"));
    EXPECT_THROW(gate.Send(QStringLiteral("x")), ESOAPError);
}

// ---- inflation ----

TEST(Decompress, GivesBackWhatWasDeflated)
{
    // One object inflates the three inputs in turn, so nothing may be carried over from one call
    // to the next. The big input repeats every 13 bytes and shrinks strongly, which makes its
    // output far longer than the stream it comes from.
    TCompression c;
    QByteArray big(300000, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 7) % 13);
    for (const QByteArray& data : {QByteArray(), QByteArray("x"), big})
        EXPECT_EQ(c.Decompress(TCompression::Compress(data)), data);
}

TEST(Decompress, DamagedStreamsRaise)
{
    // Each case ends too early or never is a stream. Cutting one byte from the good stream leaves
    // the data complete but its closing checksum short, and two bytes are just the zlib header.
    // Empty input is damage as well, although deflated empty data, which is not itself empty,
    // inflates without complaint.
    TCompression c;
    const QByteArray good = TCompression::Compress(QByteArray(5000, 'a') + "tail");
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("not zlib at all"),
        good.left(good.size() - 1),
        good.left(2),
        QByteArray(1, good.at(0)),
    };
    for (const QByteArray& data : cases)
        EXPECT_THROW(c.Decompress(data), EDecompressionError) << data.toHex().constData();
}

TEST(Decompress, BytesAfterTheEndOfTheStreamAreRefused)
{
    // The body is one zlib stream and nothing else: whatever follows its checksum is damage.
    TCompression c;
    const QByteArray good = TCompression::Compress("payload");
    // The third tail is a complete stream of its own: streams set one behind the other are not
    // joined, they are refused.
    for (const QByteArray& tail : {QByteArray(1, '\0'), QByteArray("junk"), TCompression::Compress("second")}) {
        SCOPED_TRACE(tail.toHex().constData());
        try {
            c.Decompress(good + tail);
            ADD_FAILURE() << "accepted";
        } catch (const EDecompressionError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Decompression error: data after the end of the stream"));
        }
    }
    // Also behind a stream whose output outgrew the first buffers.
    const QByteArray big = TCompression::Compress(QByteArray(1 << 16, 'q'), 0);
    EXPECT_THROW(c.Decompress(big + "x"), EDecompressionError);
    // The same stream without the extra byte gives its full 65536 bytes, so the refusal above is
    // due to that byte and not to the size.
    EXPECT_EQ(c.Decompress(big).size(), 1 << 16);
}

TEST(Decompress, RefusesOutputBeyondTheLimit)
{
    TCompression c;
    // The limit is inclusive: 1048576 bytes of output pass under a limit of 1048576 and raise
    // under 1048575.
    const QByteArray bomb = TCompression::Compress(QByteArray(1 << 20, 'z'), 9);
    EXPECT_EQ(c.Decompress(bomb, 1 << 20).size(), 1 << 20);
    try {
        c.Decompress(bomb, (1 << 20) - 1);
        ADD_FAILURE();
    } catch (const EDecompressionError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("larger than"))) << qPrintable(e.Message());
    }
}
