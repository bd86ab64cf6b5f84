/*
 * Turns one text into a SOAP request, posts it through libcurl and turns the answer into a text or
 * an ESOAPError. Send drives the path: it builds the envelope, sets up a fresh handle, lets the
 * callbacks collect the body and watch the abandon flag, and passes the body to ReadSendResponse.
 * The envelope functions touch no network and keep no state. The address must be set before Send,
 * which otherwise refuses the call.
 */
#include "uqzGateway.h"

#include "uqzTransport.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "uqzCurl.h"

namespace {
const QString kEnvelopeNS = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kEncodingNS = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kSchemaNS = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kInstanceNS = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// Text of the current element including nested text; leaves the reader on its end element.
QString ElementText(QXmlStreamReader& xml)
{
    // Without this flag a child element inside the text would put the reader into an error state.
    return xml.readElementText(QXmlStreamReader::IncludeChildElements);
}

struct TBody {
    QByteArray data;
    // Lets Send tell a body over the limit from other write failures, which libcurl reports with
    // the same code.
    bool tooLarge = false;
};

size_t WriteBody(char* ptr, size_t size, size_t count, void* user)
{
    auto* body = static_cast<TBody*>(user);
    const size_t n = size * count;
    // The data held never exceeds the limit, so the subtraction cannot go negative, and no sum can
    // overflow. With 536870000 bytes held, 912 more still fit the 536870912 allowed; 913 are
    // refused.
    if (qsizetype(n) > TSOAPServerGate::MaxResponseSize - body->data.size()) {
        body->tooLarge = true;
        return 0;  // aborts the transfer
    }
    body->data.append(ptr, qsizetype(n));
    return n;
}

// libcurl asks about once a second while it waits, more often while data flows.
int AbandonCheck(void* abandon, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero result makes libcurl end the transfer with an error code, which Send then raises
    // as a failed transfer.
    return static_cast<const std::atomic<bool>*>(abandon)->load() ? 1 : 0;
}

// Owns the handle and its header list for one call, so every throw in Send releases both. libcurl
// does not copy the list, which therefore has to live until the transfer is over.
struct TCurlHandle {
    CURL* curl = Curl::easy_init();
    curl_slist* headers = nullptr;
    ~TCurlHandle()
    {
        Curl::slist_free_all(headers);
        if (curl)
            Curl::easy_cleanup(curl);
    }
};
}

QString SOAPText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

QByteArray SOAPBytes(const QString& text)
{
    return Latin1Bytes(text);
}

QByteArray BuildSendEnvelope(const QString& text)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    // No element is open yet, so these four declarations are written on the Envelope element that
    // follows.
    xml.writeNamespace(kEnvelopeNS, QStringLiteral("SOAP-ENV"));
    xml.writeNamespace(kSchemaNS, QStringLiteral("xsd"));
    xml.writeNamespace(kInstanceNS, QStringLiteral("xsi"));
    xml.writeNamespace(kEncodingNS, QStringLiteral("SOAP-ENC"));
    xml.writeStartElement(kEnvelopeNS, QStringLiteral("Envelope"));
    xml.writeStartElement(kEnvelopeNS, QStringLiteral("Body"));
    xml.writeAttribute(kEnvelopeNS, QStringLiteral("encodingStyle"), kEncodingNS);
    const QString ns = QLatin1String(ServerGateNames::Namespace);
    // The Body start tag is still open here, so the declaration lands on Body and the operation
    // element below can use its prefix.
    xml.writeNamespace(ns, QStringLiteral("NS1"));
    xml.writeStartElement(ns, QLatin1String(ServerGateNames::Operation));
    // RPC style: the part's element is unqualified.
    xml.writeStartElement(QLatin1String(ServerGateNames::Parameter));
    // The writer does not resolve a prefix inside an attribute value: "xsd:string" holds only
    // while the schema namespace above is bound to exactly "xsd".
    xml.writeAttribute(kInstanceNS, QStringLiteral("type"), QStringLiteral("xsd:string"));
    xml.writeCharacters(text);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QString ReadSendResponse(const QByteArray& envelope)
{
    QXmlStreamReader xml(envelope);
    // Envelope, then Body, then the response element, then its first child: the result.
    int depth = 0;
    bool inBody = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1) {
                if (xml.name() != QLatin1String("Envelope") || xml.namespaceUri() != kEnvelopeNS)
                    throw ESOAPError(QStringLiteral("Invalid SOAP response: no envelope"));
            } else if (depth == 2) {
                inBody = xml.name() == QLatin1String("Body") && xml.namespaceUri() == kEnvelopeNS;
                if (!inBody) {
                    xml.skipCurrentElement();
                    // skipCurrentElement has consumed the end tag, so the loop will not see it. A
                    // Header raises depth to 2 and this returns it to 1; otherwise the Body after
                    // it would count as depth 3 and be missed.
                    --depth;
                }
            } else if (depth == 3 && inBody) {
                if (xml.name() == QLatin1String("Fault") && xml.namespaceUri() == kEnvelopeNS) {
                    QString faultString;
                    QString faultCode;
                    while (xml.readNextStartElement()) {
                        if (xml.name() == QLatin1String("faultstring"))
                            faultString = ElementText(xml);
                        else if (xml.name() == QLatin1String("faultcode"))
                            faultCode = ElementText(xml);
                        else
                            xml.skipCurrentElement();
                    }
                    // A reader error also ends the child loop. Leaving here reports a damaged
                    // fault as an invalid response, not as a fault with half its text.
                    if (xml.hasError())
                        break;
                    throw ESOAPError(faultString.isEmpty() ? QStringLiteral("SOAP fault ") + faultCode
                                                           : faultString);
                }
                // The response element: its first child element carries the result.
                if (xml.readNextStartElement()) {
                    // Read before ElementText, which moves the reader off the start tag and its
                    // attributes.
                    const bool nil = xml.attributes().value(kInstanceNS, QStringLiteral("nil"))
                                     == QLatin1String("true");
                    QString result = ElementText(xml);
                    if (xml.hasError())
                        break;
                    return nil ? QString() : result;
                }
                if (xml.hasError())
                    break;
                // A response element without children is a valid answer with a null text, not an
                // error.
                return QString();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (xml.hasError())
        throw ESOAPError(QStringLiteral("Invalid SOAP response: ") + xml.errorString());
    // Reached by well-formed XML that holds no response element, such as an envelope with an empty
    // Body.
    throw ESOAPError(QStringLiteral("Invalid SOAP response: no result"));
}

TSOAPServerGate::TSOAPServerGate() = default;

TSOAPServerGate::~TSOAPServerGate() = default;

QString TSOAPServerGate::Send(const QString& text)
{
    if (url_.isEmpty())
        throw ESOAPError(QStringLiteral("No gateway address"));
    if (abandon_ && abandon_->load())
        throw ESOAPError(QStringLiteral("The call was abandoned"));
    const QByteArray url = url_.toUtf8();
    QByteArray envelope = BuildSendEnvelope(text);
    const TWipeOnExit wipeEnvelope(envelope);

    TCurlHandle h;
    if (!h.curl)
        throw ESOAPError(QStringLiteral("The HTTP client could not be created"));
    TBody body;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    h.headers = Curl::slist_append(h.headers, "Content-Type: text/xml; charset=utf-8");
    const QByteArray action = QByteArray("SOAPAction: \"") + ServerGateNames::Action + "\"";
    h.headers = Curl::slist_append(h.headers, action.constData());
    // An empty value removes the header libcurl may add by itself, so a large post does not wait
    // for an interim "100 Continue".
    h.headers = Curl::slist_append(h.headers, "Expect:");

    CURL* c = h.curl;
    // Refused before anything is sent: nothing reaches a host the rule forbids.
    if (const QString refusal = SetTransferURL(c, url); !refusal.isEmpty())
        throw ESOAPError(refusal);
    Curl::easy_setopt(c, CURLOPT_USERAGENT, "Kestrano/" KESTRANO_VERSION_TEXT);
    Curl::easy_setopt(c, CURLOPT_HTTPHEADER, h.headers);
    Curl::easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl keeps only this pointer, so the envelope must stay alive and unchanged until
    // easy_perform returns.
    Curl::easy_setopt(c, CURLOPT_POSTFIELDS, envelope.constData());
    Curl::easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(envelope.size()));
    Curl::easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
    Curl::easy_setopt(c, CURLOPT_WRITEDATA, &body);
    Curl::easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    if (connectTimeout_ > 0)
        Curl::easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connectTimeout_);
    if (totalTimeout_ > 0)
        Curl::easy_setopt(c, CURLOPT_TIMEOUT, totalTimeout_);
    if (abandon_) {
        Curl::easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &AbandonCheck);
        Curl::easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abandon_));
        // libcurl calls the progress function only when this option is off.
        Curl::easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode rc = Curl::easy_perform(c);
    // Tested before rc, because the refused write also makes the transfer fail and would hide the
    // real reason.
    if (body.tooLarge)
        throw ESOAPError(QStringLiteral("The gateway's response is too large"));
    if (rc != CURLE_OK)
        throw ESOAPError(TransferFailure(rc, errorBuffer));
    long status = 0;
    Curl::easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status < 300)
        return ReadSendResponse(body.data);
    // A SOAP fault comes with status 500; its faultstring says more than the status does.
    try {
        // Called only for the fault it may raise: a result that arrives with a status outside 200
        // to 299 is dropped.
        ReadSendResponse(body.data);
    } catch (const ESOAPError& fault) {
        // Depends on the wording in ReadSendResponse: its messages for unreadable answers must
        // keep this beginning. An HTML error page then ends as "HTTP error 502", while a real
        // fault passes on with its own text.
        if (!fault.Message().startsWith(QLatin1String("Invalid SOAP response")))
            throw;
    }
    throw ESOAPError(QStringLiteral("HTTP error %1").arg(status));
}
