/*
 * Runs the test gateway as a Python child process and talks to it over HTTP through curl. Start()
 * launches it, reads the port from its first output line and can point the client's environment
 * variables at it; Stop() ends it and puts the environment back. Control(), Get() and Send() build
 * on Http() and need the port that Start() learned. The GatewayTest fixture shares one gateway
 * among the tests of a suite and resets it before each test. Failures to start, to connect or to
 * get a good control answer are thrown as runtime errors.
 */
#include "support_gateway.h"

#include "support_child.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QProcess>

#include <curl/curl.h>

#include <cstdlib>

namespace {

const char kGatePath[] = "/gate/qzgate.dll/gate";

// curl may deliver one body in several pieces, so each is appended; returning any count but the
// full one would make curl abort the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

[[noreturn]] void Fail(const QByteArray& what)
{
    throw std::runtime_error(what.toStdString());
}

// Works in one pass over the input, so the ampersands it writes are not escaped again. Quotes stay
// as they are, because the result is used as element content and not in an attribute.
QByteArray XmlEscape(const QByteArray& text)
{
    QByteArray out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::unique_ptr<TestGateway> suiteGateway;

}  // namespace

TestGateway::~TestGateway()
{
    Stop();
}

void TestGateway::Start(const Options& options)
{
    // Ends an earlier run first, so that its environment is restored before new values are saved.
    Stop();
    QStringList args;
    args << QStringLiteral(KESTRANO_SOURCE_DIR "/tests/gateway/server.py") << "--port" << "0"
         << "--defaults" << QStringLiteral(KESTRANO_BINARY_DIR "/kestrano-defaults.json");
    if (!options.updateKeyHex.isEmpty())
        args << "--update-key" << QString::fromLatin1(options.updateKeyHex);
    if (options.now.isValid())
        args << "--now" << options.now.toString(Qt::ISODate);
    args << options.extraArgs;
    // Set before the process starts, because the child takes its copy of the environment at that
    // moment.
    for (const auto& [name, value] : options.environment)
        SetEnv(name.constData(), value);

    process_ = std::make_unique<QProcess>();
    // Standard error goes straight to the test's own output; standard output stays readable here
    // for the PORT line.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    EndWithThisTest(*process_);
    process_->start(QStringLiteral("/usr/bin/python3"), args);
    if (!process_->waitForStarted(30000)) {
        process_.reset();
        Fail("the test gateway did not start");
    }
    // Generous: the machine may be loaded, and spyne takes a moment to import.
    QByteArray line;
    // Up to 60 rounds of at most a second each. readLine() can return part of a line, so the
    // pieces are joined until the newline arrives, and a process that has ended with no line left
    // to read stops the wait early.
    for (int waited = 0; !line.endsWith('\n') && waited < 60; ++waited) {
        if (process_->canReadLine() || process_->waitForReadyRead(1000))
            line += process_->readLine();
        if (process_->state() == QProcess::NotRunning && !process_->canReadLine())
            break;
    }
    if (!line.startsWith("PORT ")) {
        Stop();
        Fail("the test gateway gave no PORT line: " + line);
    }
    // From "PORT 40123" and its newline, mid(5) leaves the digits and the newline, and trimmed()
    // drops the latter, giving 40123.
    port_ = line.mid(5).trimmed().toInt();

    // These values need the port, so they come after the start: the client code in this process
    // sees them, the running gateway does not.
    if (options.pointClient) {
        SetEnv("KESTRANO_SERVICEURL", BaseURL());
        SetEnv("KESTRANO_PUBLICIPPAGEURL", BaseURL() + "/outside/myip/");
        SetEnv("KESTRANO_IPINFOPAGEURL", BaseURL() + "/outside/ipinfo/");
        if (!options.updateKeyHex.isEmpty()) {
            const QJsonObject update = Control("GET", "update").toObject();
            SetEnv("KESTRANO_UPDATEPUBLICKEY", update.value("public_key_hex").toString().toLatin1());
        }
    }
}

void TestGateway::Stop()
{
    if (process_) {
        // Asks the process to end and kills it only if it is still there after ten seconds.
        process_->terminate();
        if (!process_->waitForFinished(10000)) {
            process_->kill();
            process_->waitForFinished(10000);
        }
        process_.reset();
    }
    port_ = 0;
    // Put the environment back in reverse order, so a name set twice ends as it began.
    for (auto it = savedEnv_.crbegin(); it != savedEnv_.crend(); ++it) {
        // A variable first unset, then set to 1 and to 2, was saved as "none" and 1; going
        // backwards restores 1 and then removes it. No saved value means remove, not set to empty.
        if (it->second)
            ::setenv(it->first.constData(), it->second->constData(), 1);
        else
            ::unsetenv(it->first.constData());
    }
    // Emptied so that a second Stop(), such as the destructor's, does not write the old values
    // again.
    savedEnv_.clear();
}

void TestGateway::SetEnv(const char* name, const QByteArray& value)
{
    const char* old = std::getenv(name);
    // The old value is copied before setenv(), which may invalidate the pointer getenv() returned.
    savedEnv_.append({QByteArray(name), old ? std::optional<QByteArray>(QByteArray(old)) : std::nullopt});
    ::setenv(name, value.constData(), 1);
}

QByteArray TestGateway::BaseURL() const
{
    return "http://127.0.0.1:" + QByteArray::number(port_);
}

QByteArray TestGateway::GateURL() const
{
    return BaseURL() + kGatePath;
}

QJsonValue TestGateway::Control(const QByteArray& method, const QByteArray& name, const QJsonValue& body)
{
    if (!Running())
        Fail("the test gateway is not running");
    // Stays empty unless the body is an object or an array.
    QByteArray json;
    if (body.isObject())
        json = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        json = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    const Response r = Http(method, BaseURL() + "/control/" + name, json,
                            {"Content-Type: application/json"});
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    if (r.status != 200)
        Fail("control " + method + " " + name + " answered " + QByteArray::number(r.status) + ": " + r.body);
    // A reply that is not JSON comes back as an empty object.
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

TestGateway::Response TestGateway::Get(const QByteArray& path) const
{
    return Http("GET", BaseURL() + path);
}

TestGateway::Response TestGateway::Send(const QByteArray& text, QByteArray* reply) const
{
    const QByteArray envelope =
        "<?xml version=\"1.0\"?>\n"
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
        "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
        "<NS1:Send xmlns:NS1=\"urn:uqzGateway-IServerGate\"><Text xsi:type=\"xsd:string\">"
        + XmlEscape(text) + "</Text></NS1:Send></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    Response r = Http("POST", GateURL(), envelope,
                      {"Content-Type: text/xml; charset=utf-8",
                       "SOAPAction: \"urn:uqzGateway-IServerGate#Send\""});
    if (reply) {
        // Enough for the tests' own checks: the text between <return...> and </return>.
        reply->clear();
        // The opening tag may carry attributes, so the text begins after the next closing bracket,
        // not at a fixed distance. Without a return element the reply stays empty; entities in the
        // text are not decoded.
        const qsizetype open = r.body.indexOf("<return");
        const qsizetype start = open < 0 ? -1 : r.body.indexOf('>', open);
        const qsizetype end = r.body.indexOf("</return>");
        if (start >= 0 && end > start)
            *reply = r.body.mid(start + 1, end - start - 1);
    }
    return r;
}

// Throws only when the transfer itself fails; an HTTP error status is returned for the caller to
// judge. The body is sent with POST alone.
TestGateway::Response TestGateway::Http(const QByteArray& method, const QByteArray& url,
                                        const QByteArray& body, const QList<QByteArray>& headers)
{
    CURL* curl = curl_easy_init();
    if (!curl)
        Fail("curl_easy_init failed");
    Response r;
    curl_slist* list = nullptr;
    for (const QByteArray& h : headers)
        list = curl_slist_append(list, h.constData());
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
    if (list)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    if (method == "POST") {
        // curl keeps this pointer without copying, so the body must outlive the transfer; the
        // explicit size lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    } else if (method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    }
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    // The header list must last until the transfer is over. Both it and the handle are released
    // before the throw below, so a failure leaks neither.
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK)
        Fail(method + " " + url + " failed: " + curl_easy_strerror(code));
    return r;
}

void GatewayTest::StartSuiteGateway(const TestGateway::Options& options)
{
    // Replacing the pointer destroys any earlier gateway, which stops it and restores its
    // environment before the new one starts.
    suiteGateway = std::make_unique<TestGateway>();
    suiteGateway->Start(options);
}

void GatewayTest::TearDownTestSuite()
{
    suiteGateway.reset();
}

void GatewayTest::SetUp()
{
    // The failed ASSERT returns, so Reset() is not reached through a null pointer.
    ASSERT_TRUE(suiteGateway && suiteGateway->Running()) << "the suite's test gateway is not running";
    suiteGateway->Reset();
}

TestGateway& GatewayTest::Gateway()
{
    return *suiteGateway;
}

// Keeps the order of the records; an empty Name accepts every call of the screen.
std::vector<QJsonObject> TestGateway::Calls(int Screen, const QString& Name)
{
    std::vector<QJsonObject> out;
    for (const QJsonValue& v : Records("calls")) {
        const QJsonObject o = v.toObject();
        if (o.value("screen").toInt() == Screen && (Name.isEmpty() || o.value("name").toString() == Name))
            out.push_back(o);
    }
    return out;
}

namespace {
// Each entry is an array with the name at index 0 and the value at index 2: looking up Code in
// ["Code", "x", 7] gives 7. The first match wins, and no match gives a null value.
QJsonValue CallField(const QJsonObject& Call, const char* Part, const QString& Name)
{
    for (const QJsonValue& p : Call.value(QLatin1String(Part)).toArray())
        if (p.toArray().at(0).toString() == Name)
            return p.toArray().at(2);
    return QJsonValue();
}
}  // namespace

QJsonValue TestGateway::CallParam(const QJsonObject& Call, const QString& Name)
{
    return CallField(Call, "params", Name);
}

QJsonValue TestGateway::CallReply(const QJsonObject& Call, const QString& Name)
{
    return CallField(Call, "reply", Name);
}
