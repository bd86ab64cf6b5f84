// The request objects over a real session with the test gateway: every method of every screen
// sends its fields in the server's order and takes the reply into the right members; results,
// ejection, local failures and the closing rules.
#include "protocol_wire.h"
#include "support_gateway.h"

#include "uMaster.h"
#include "uqzTimings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <variant>

namespace {

// A field of a request object together with its name. The name is matched against the gateway's
// record and the presets and appears in failure texts; Member is a variant of member pointers,
// which lets one set of helpers visit fields of different types.
template <class T>
struct TNamed {
    const char* Name;
    TFieldRef<T> Member;
};
// The macro needs a T in scope where it is used, which is why the tests declare one before their
// tables. The name is turned into text as well, so renaming a member also changes what is expected
// in the gateway's record.
#define F(name) TNamed<T>{#name, &T::name}

// One method of a screen with the fields it sends and those it reads. Both lists stand in wire
// order, because RoundTrips compares them with the gateway's record index by index; an empty list
// means that nothing may travel in that direction.
template <class T>
struct TCase {
    const char* Name;
    quint8 MethodID;
    std::function<void(T&)> Run;
    std::vector<TNamed<T>> Sends;
    std::vector<TNamed<T>> Reads;
    // When set, the sent fields are checked for having been emptied after the run, and neither the
    // reply fields nor the repetition with a refusing result are looked at.
    bool Closing = false;
};

// Values the sample gateway accepts; every other field gets a value of its own.
// Read while this file's objects are made, before any test can have opened a session.
const qint32 kRefreshIntervalAtStart = RefreshInterval;

// The tests compare the whole list of messages with this text, so it must match exactly and be
// shown just once.
const QString kConnection =
    QStringLiteral("The connection to Kestrano is currently unavailable. Please try again soon.");

// The key is the field name alone, so a preset holds for every screen that has such a field:
// RecordID is 5305 in Favourites, Search and Discovery alike. The kind of value must suit the
// member, since std::get throws when a text field finds a number here or the reverse. Byte arrays
// and doubles never consult this table.
const std::map<QByteArray, std::variant<qint64, QString>> kPresets = {
    {"RecordsPerPage", 7}, {"Count", 4}, {"FirstRecord", 8}, {"SortIndex", 2}, {"TotalRecords", 40},
    {"PageAction", TPageAction::Prior}, {"LogoTeamID", 12}, {"Kind", 3}, {"MarketID", 2}, {"RecordID", 5305},
    {"DetailBetID", 5401}, {"ChartBetID", 5501}, {"BookmakerID", 202},
    {"FieldID", 2}, {"MetricID", 1}, {"DeleteMessageID", 302}, {"MessageID", 301}, {"FavouriteID", 401},
    {"TargetFavouriteID", 402}, {"Stake", 10}, {"Outcome", 2}, {"UserName", QStringLiteral("newcomer")},
    {"Password", QStringLiteral("pw1")}, {"ConfirmPassword", QStringLiteral("pw1")},
    {"FavouriteName", QStringLiteral("Weekend \u00e9quipes")},
};

// A table of one row and one cell, so that even a filler value for a byte array field is a
// well-formed packed table.
QByteArray Packed(const QByteArray& cell)
{
    return PackedTable({{cell}});
}

// Gives a field a value that tells it from its neighbours. Without a preset, index 3 yields 23 for
// an integer and 103.25 for a double, so two numbers sent in the wrong order show up. The quarter
// is exact in binary, which permits plain equality later.
template <class T>
void Prefill(T& o, const TNamed<T>& f, int i)
{
    const auto preset = kPresets.find(f.Name);
    std::visit(
        [&](auto member) {
            auto& v = o.*member;
            using V = std::decay_t<decltype(v)>;
            // The branches have to be chosen at compile time: each assignment compiles for its own
            // member type only. The accented letter in the text makes the encoding part of the
            // check.
            if constexpr (std::is_same_v<V, QString>)
                v = preset != kPresets.end() ? std::get<QString>(preset->second)
                                             : QString::fromLatin1(f.Name) + QStringLiteral(" \u00e9 before");
            else if constexpr (std::is_same_v<V, QByteArray>)
                v = Packed(QByteArray(f.Name) + " before");
            else if constexpr (std::is_same_v<V, double>)
                v = 100.25 + i;
            else
                v = V(preset != kPresets.end() ? std::get<qint64>(preset->second) : 20 + i);
        },
        f.Member);
}

// The type letter the gateway records for a member of this type, and whether the member
// equals the recorded value.
template <class T>
bool Matches(const T& o, const TNamed<T>& f, const QJsonArray& recorded, QString* why)
{
    // A recorded entry is an array of name, type letter and value. The name at index 0 is compared
    // by the caller; here the letter and the value count.
    const QString kind = recorded[1].toString();
    const QJsonValue value = recorded[2];
    bool ok = false;
    // The letter has to agree as well as the value, so a 1 recorded as b does not match a member
    // of a wider integer type, although the numbers are equal. Byte arrays are recorded as hex and
    // compared in lower case, the form toHex produces.
    std::visit(
        [&](auto member) {
            const auto& v = o.*member;
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString>)
                ok = kind == "t" && value.toString() == v;
            else if constexpr (std::is_same_v<V, QByteArray>)
                ok = (kind == "p" || kind == "x") && value.toString().toLatin1() == v.toHex();
            else if constexpr (std::is_same_v<V, double>)
                ok = kind == "d" && value.toDouble() == v;
            else if constexpr (std::is_same_v<V, quint8>)
                ok = kind == "b" && value.toInt() == v;
            else
                ok = kind == "i" && value.toInt() == v;
        },
        f.Member);
    // The text is written on a mismatch only. After a match it still holds whatever an earlier
    // field left there, so it is of use only in the message of a failed check.
    if (!ok)
        *why = QStringLiteral("%1: recorded %2 %3").arg(QString::fromLatin1(f.Name), kind,
                                                      value.isString() ? value.toString() : QString::number(value.toDouble()));
    return ok;
}

// Tells whether a field has been cleared: no content for texts and byte arrays, zero for numbers.
// A field whose cleared value is not zero needs an exception at the caller, as RoundTrips makes
// for two names.
template <class T>
bool IsEmpty(const T& o, const TNamed<T>& f)
{
    return std::visit(
        [&](auto member) {
            const auto& v = o.*member;
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString> || std::is_same_v<V, QByteArray>)
                return v.isEmpty();
            else
                return v == V(0);
        },
        f.Member);
}

// Both objects are read through the same member pointer, so the types always agree and a plain
// comparison is enough.
template <class T>
bool SameValue(const T& a, const T& b, const TNamed<T>& f)
{
    return std::visit([&](auto member) { return a.*member == b.*member; }, f.Member);
}

// Each test starts with an open session and a logged-in member, and with empty records on both
// sides, so the first request or notification it sees is its own. Recorders made by the fixture
// write to one list, whichever object notifies.
class RequestsTest : public GatewayTest {
protected:
    void SetUp() override
    {
        GatewayTest::SetUp();
        ResetRun();
        // The settings have to be in place before the opening below, because the client takes its
        // refresh period while connecting; a later test relies on the 90000.
        Gateway().SetSettings({{"ip_info_wait", 0}, {"refresh_ms", 90000}});
        master = std::make_unique<TZVKMaster>(Recorder());
        ASSERT_TRUE(master->Open());
        master->MemberName = QStringLiteral("demo");
        master->Password = QStringLiteral("demo");
        Timed([&] { master->Login(); });
        ASSERT_EQ(master->Result, 0);
        // The opening and the login have left requests and notification codes behind. Without this
        // and the next line, counts and positions in the tests would be off by them.
        Gateway().Clear();
        codes.clear();
    }
    // Some tests end with Terminating set, so the state of the run is reset after each test as
    // well as before it.
    void TearDown() override { ResetRun(); }

    // The callback keeps a pointer to the fixture, so an object that holds it must not notify
    // after the fixture is gone.
    TProxy::TNotify Recorder()
    {
        return [this](TProxy*, int code) { codes << code; };
    }
    // Runs a call as one timed operation, the frame in which these tests send their screen
    // requests. Opening a session is done outside it.
    template <class Fn>
    static void Timed(Fn fn)
    {
        Timings().StartOperation();
        fn();
        Timings().StopOperation();
    }
    // Gives the gateway's decoded record of the latest call. Without any call the object is empty,
    // and reading a number from it gives 0, so a missing request shows as a wrong screen or method
    // and does not crash.
    QJsonObject LastCall()
    {
        const QJsonArray calls = Gateway().Control("GET", "calls").toObject().value("calls").toArray();
        return calls.isEmpty() ? QJsonObject() : calls.last().toObject();
    }

    template <class T>
    void RoundTrips(const std::vector<TCase<T>>& cases);

    TWorkerCapture workers;  // no machine-fact threads: the login does not wait for them
    TRecordingPresenter presenter;
    // Members are destroyed in reverse order, so the presenter and the worker capture declared
    // above outlive the master.
    std::unique_ptr<TZVKMaster> master;
    QList<int> codes;
};

// Runs each case twice. The first run compares the request with the values the object had before
// it and the reply with the values it has afterwards; the second has the server refuse and expects
// the fields to be read to stay as they were. Closing cases end after the request and the
// clearing, and cases that read nothing skip the second run.
template <class T>
void RequestsTest::RoundTrips(const std::vector<TCase<T>>& cases)
{
    for (const TCase<T>& c : cases) {
        SCOPED_TRACE(c.Name);
        T o(Recorder());
        int i = 0;
        for (const auto& f : c.Sends)
            Prefill(o, f, i++);
        // Fields to be read are filled too, so that a method which forgets to store one is not
        // helped by a zero or an empty text in the reply. The counter runs on from the sent
        // fields, which keeps default numbers distinct across both lists.
        for (const auto& f : c.Reads)
            Prefill(o, f, i++);
        if (!c.Sends.empty() && !c.Reads.empty())
            for (const auto& f : c.Sends)  // a field both sent and read starts from its sent value
                Prefill(o, f, int(&f - &c.Sends[0]));
        // The copy is needed because the run may overwrite fields it has sent, such as Count in
        // GetPage, and a closing clears them. The request can only be checked against the state
        // before it.
        const T before = o;
        codes.clear();
        Timed([&] { c.Run(o); });
        EXPECT_EQ(o.Result, 0);
        // One request gives exactly one notification, whether it opens, reads or closes.
        EXPECT_EQ(codes, QList<int>{TProxyEvent::ServerSetChanged});

        const QJsonObject call = LastCall();
        // A fatal check leaves the whole function, so the remaining cases of this screen do not
        // run either. The trace set above names the method that stopped it.
        ASSERT_FALSE(call.contains("error")) << call.value("error").toString().toStdString();
        EXPECT_EQ(call.value("screen").toInt(), T::ScreenID);
        EXPECT_EQ(call.value("method").toInt(), c.MethodID);
        const QJsonArray params = call.value("params").toArray();
        // This has to be fatal: the loop below indexes Sends by the length of the recorded list
        // and would run past its end if the gateway had seen more parameters.
        ASSERT_EQ(params.size(), qsizetype(c.Sends.size()));
        QString why;
        for (qsizetype k = 0; k < params.size(); ++k) {
            const auto& f = c.Sends[size_t(k)];
            EXPECT_EQ(params[k].toArray()[0].toString(), QLatin1String(f.Name)) << "parameter " << k;
            EXPECT_TRUE(Matches(before, f, params[k].toArray(), &why)) << why.toStdString();
        }
        // Backing and Gender are exempt because some objects clear them to 1 instead of 0,
        // TAnalysis and TMemberDetails among them. Their values after clearing are checked in
        // ClosingClearsWhateverTheResultAndKeepsState.
        if (c.Closing) {
            for (const auto& f : c.Sends)
                EXPECT_TRUE(IsEmpty(o, f) || QByteArray(f.Name) == "Backing" || QByteArray(f.Name) == "Gender")
                    << f.Name << " not cleared";
            continue;
        }
        const QJsonArray reply = call.value("reply").toArray();
        ASSERT_EQ(reply.size(), qsizetype(c.Reads.size()));
        for (qsizetype k = 0; k < reply.size(); ++k) {
            const auto& f = c.Reads[size_t(k)];
            EXPECT_EQ(reply[k].toArray()[0].toString(), QLatin1String(f.Name)) << "reply field " << k;
            // The replies are compared with the object after the run, unlike the parameters above,
            // which are compared with the copy made before it.
            EXPECT_TRUE(Matches(o, f, reply[k].toArray(), &why)) << why.toStdString();
        }

        // The same request answered with a code of the server: every field stays.
        if (c.Reads.empty())
            continue;
        // The second run starts from the old values, not from the object just filled. That one
        // already holds the reply, so storing the same fields again would go unnoticed.
        T again = before;
        again.OnNotify = Recorder();
        Gateway().Next({{"result", 42}});
        Timed([&] { c.Run(again); });
        EXPECT_EQ(again.Result, 42);
        for (const auto& f : c.Reads)
            EXPECT_TRUE(SameValue(again, before, f)) << f.Name << " changed under result 42";
    }
}

// GetMetrics reads the same eight fields in the same order as the tail of Open, without the three
// Contracted fields at its head. Those three are what Close sends back, so a change to either part
// touches two methods.
TEST_F(RequestsTest, Member)
{
    using T = TMember;
    RoundTrips<T>({
        {"Open", 2, [](T& o) { o.Open(); }, {},
         {F(ProfileContracted), F(TradeContracted), F(PerformanceContracted), F(FundsThisWeek), F(FundsNextWeek),
          F(Percentile), F(Profit), F(HitRate), F(Margin), F(MeanOdds), F(ServerTime)}},
        {"GetMetrics", 3, [](T& o) { o.GetMetrics(); }, {},
         {F(FundsThisWeek), F(FundsNextWeek), F(Percentile), F(Profit), F(HitRate), F(Margin), F(MeanOdds),
          F(ServerTime)}},
        {"Close", 1, [](T& o) { o.Close(); }, {F(ProfileContracted), F(TradeContracted), F(PerformanceContracted)}, {}, true},
    });
}

// Open reads RecordsPerPage before SortIndex, while Close sends them the other way round. Swapping
// two integers leaves the payload length unchanged, so only the recorded names and the unequal
// presets, 7 and 2, reveal it.
TEST_F(RequestsTest, Overview)
{
    using T = TOverview;
    // THistory reads its chart in the same order, but a TNamed belongs to one class, so the list
    // cannot be shared between the two tests.
    const std::vector<TNamed<T>> chart = {F(FinalizedAt), F(OddsTaken), F(LastTime), F(FirstTime), F(HighestOdds),
                                          F(HighestStake), F(LowestOdds), F(EventCaption), F(TeamsCaption),
                                          F(BestPoints), F(WorstPoints), F(AveragePoints), F(StakePoints), F(Statistics)};
    RoundTrips<T>({
        {"Open", 5, [](T& o) { o.Open(); }, {},
         {F(LogOdds), F(RecordsPerPage), F(SortIndex), F(MessageCount), F(Inbox), F(MessageText), F(State)}},
        {"GetPage", 1, [](T& o) { o.GetPage(); },
         {F(RecordsPerPage), F(Count), F(FirstRecord), F(SortIndex), F(TotalRecords), F(PageAction), F(State)},
         {F(Count), F(FirstRecord), F(TotalRecords), F(Grid), F(State)}},
        {"DeleteMessage", 2, [](T& o) { o.DeleteMessage(); }, {F(DeleteMessageID), F(State)},
         {F(MessageID), F(MessageCount), F(Inbox), F(State)}},
        {"GetMessage", 3, [](T& o) { o.GetMessage(); }, {F(MessageID)}, {F(MessageText)}},
        {"RemoveBet", 6, [](T& o) { o.RemoveBet(); }, {F(RemoveBetID)}, {}},
        {"GetBetChart", 7, [](T& o) { o.GetBetChart(); }, {F(LogOdds), F(ChartBetID)}, chart},
        {"GetTeamLogos", 8, [](T& o) { o.GetTeamLogos(); }, {F(LogoTeamID)},
         {F(TeamPicture), F(SponsorPicture), F(TeamColour), F(SponsorColour)}},
        {"Close", 4, [](T& o) { o.Close(); }, {F(LogOdds), F(SortIndex), F(RecordsPerPage)}, {}, true},
    });
}

// The four bounds travel as return high, return low, stake high, stake low in Open and GetPage,
// but as stake low, stake high, return low, return high in Close. They are doubles of equal size,
// so a mix-up would still parse. In GetPage they hold 102.25 to 105.25, which tells them apart.
TEST_F(RequestsTest, History)
{
    using T = THistory;
    RoundTrips<T>({
        {"Open", 3, [](T& o) { o.Open(); }, {},
         {F(Backing), F(LogOdds), F(RecordsPerPage), F(SortIndex), F(ReturnHigh), F(ReturnLow), F(StakeHigh),
          F(StakeLow), F(StartDate), F(EndDate), F(SelectionTree)}},
        {"GetPage", 1, [](T& o) { o.GetPage(); },
         {F(Backing), F(RecordsPerPage), F(ReturnHigh), F(ReturnLow), F(StakeHigh), F(StakeLow), F(StartDate),
          F(EndDate), F(Selection), F(Count), F(FirstRecord), F(SortIndex), F(TotalRecords), F(PageAction), F(State)},
         {F(Count), F(FirstRecord), F(TotalRecords), F(Grid), F(State)}},
        {"GetBetChart", 4, [](T& o) { o.GetBetChart(); }, {F(LogOdds), F(ChartBetID)},
         {F(FinalizedAt), F(OddsTaken), F(LastTime), F(FirstTime), F(HighestOdds), F(HighestStake), F(LowestOdds),
          F(EventCaption), F(TeamsCaption), F(BestPoints), F(WorstPoints), F(AveragePoints), F(StakePoints),
          F(Statistics)}},
        {"GetTeamLogos", 5, [](T& o) { o.GetTeamLogos(); }, {F(LogoTeamID)},
         {F(TeamPicture), F(SponsorPicture), F(TeamColour), F(SponsorColour)}},
        {"Close", 2, [](T& o) { o.Close(); },
         {F(Backing), F(LogOdds), F(SortIndex), F(RecordsPerPage), F(StakeLow), F(StakeHigh), F(ReturnLow),
          F(ReturnHigh), F(StartDate), F(EndDate)},
         {}, true},
    });
}

// Creating and updating an account share the first eleven fields in one order. Creation adds the
// address and machine facts before State, an update adds State alone. Open reads a different
// order, with Password behind MemberID and without ConfirmPassword.
TEST_F(RequestsTest, MemberDetails)
{
    using T = TMemberDetails;
    const std::vector<TNamed<T>> account = {F(Gender), F(UserName), F(Password), F(ConfirmPassword), F(BirthDate),
                                            F(FirstName), F(LastName), F(Country), F(Email), F(Telephone), F(Address)};
    // A copy, so that the shared list stays as it is for the update further down.
    auto create = account;
    create.insert(create.end(), {F(PublicIP), F(CPUSpeed), F(IPInfo), F(State)});
    auto update = account;
    update.push_back(F(State));
    RoundTrips<T>({
        {"Open", 2, [](T& o) { o.Open(); }, {},
         {F(Gender), F(UserName), F(BirthDate), F(FirstName), F(LastName), F(Country), F(Email), F(Telephone),
          F(Address), F(MemberID), F(Password), F(ExtraText), F(State)}},
        {"CreateAccount", 3, [](T& o) { o.CreateAccount(); }, create, {F(State)}},
        {"UpdateDetails", 4, [](T& o) { o.UpdateDetails(); }, update, {F(State)}},
        {"Close", 1, [](T& o) { o.Close(); }, {}, {}, true},
    });
}

// FavouriteID and TargetFavouriteID have the presets 401 and 402, so DeleteFavourite, which sends
// both side by side, cannot have them exchanged unnoticed. LoadFavourite reads SortIndex before
// RecordsPerPage, the reverse of Open.
TEST_F(RequestsTest, Favourites)
{
    using T = TFavourites;
    // Within each half the order is 1, 2, X, not 1, X, 2, and the low values come before the high
    // ones.
    const std::vector<TNamed<T>> odds = {F(OddsLow1), F(OddsLow2), F(OddsLowX), F(OddsHigh1), F(OddsHigh2), F(OddsHighX)};
    // The first list is taken by value and extended, so the lists passed in keep their contents
    // and odds can be used again in each row.
    auto join = [](std::vector<TNamed<T>> a, const std::vector<TNamed<T>>& b, const std::vector<TNamed<T>>& c) {
        a.insert(a.end(), b.begin(), b.end());
        a.insert(a.end(), c.begin(), c.end());
        return a;
    };
    RoundTrips<T>({
        {"Open", 6, [](T& o) { o.Open(); }, {},
         join({F(Backing), F(RecordsPerPage), F(SortIndex), F(FavouriteCount)}, odds,
              {F(StartDate), F(EndDate), F(Favourites)})},
        {"LoadFavourite", 2, [](T& o) { o.LoadFavourite(); }, {F(FavouriteID), F(State)},
         join({F(Backing), F(SortIndex), F(RecordsPerPage)}, odds, {F(StartDate), F(EndDate), F(State)})},
        {"UpdateFavourite", 3, [](T& o) { o.UpdateFavourite(); },
         join({F(Backing), F(TargetFavouriteID), F(SortIndex), F(RecordsPerPage)}, odds, {F(StartDate), F(EndDate)}), {}},
        {"GetPage", 4, [](T& o) { o.GetPage(); },
         join({F(Backing), F(FavouriteID), F(RecordsPerPage)}, odds,
              {F(Count), F(FirstRecord), F(SortIndex), F(TotalRecords), F(PageAction), F(StartDate), F(EndDate), F(State)}),
         {F(Count), F(FirstRecord), F(TotalRecords), F(Grid), F(State)}},
        {"ToggleShortlist", 7, [](T& o) { o.ToggleShortlist(); }, {F(Backing), F(RecordID), F(Outcome)}, {}},
        {"GetTeamLogos", 8, [](T& o) { o.GetTeamLogos(); }, {F(LogoTeamID)},
         {F(TeamPicture), F(SponsorPicture), F(TeamColour), F(SponsorColour)}},
        {"DeleteFavourite", 1, [](T& o) { o.DeleteFavourite(); }, {F(TargetFavouriteID), F(FavouriteID)},
         {F(FavouriteID), F(FavouriteCount), F(Favourites)}},
        {"Close", 5, [](T& o) { o.Close(); }, {}, {}, true},
    });
}

// Close and SaveAsFavourite begin with the same settings, SortIndex ahead of RecordsPerPage;
// saving then adds the name and the selection. Open reads those two in the opposite order, so the
// shared list must not be used for it.
TEST_F(RequestsTest, Search)
{
    using T = TSearch;
    const std::vector<TNamed<T>> settings = {F(Backing), F(SortIndex), F(RecordsPerPage), F(OddsLow1), F(OddsLow2),
                                             F(OddsLowX), F(OddsHigh1), F(OddsHigh2), F(OddsHighX), F(StartDate), F(EndDate)};
    auto save = settings;
    save.insert(save.end(), {F(FavouriteName), F(Selection)});
    RoundTrips<T>({
        {"Open", 3, [](T& o) { o.Open(); }, {},
         {F(Backing), F(RecordsPerPage), F(SortIndex), F(OddsLow1), F(OddsLow2), F(OddsLowX), F(OddsHigh1),
          F(OddsHigh2), F(OddsHighX), F(StartDate), F(EndDate), F(SelectionTree)}},
        {"GetPage", 1, [](T& o) { o.GetPage(); },
         {F(Backing), F(RecordsPerPage), F(OddsLow1), F(OddsLow2), F(OddsLowX), F(OddsHigh1), F(OddsHigh2),
          F(OddsHighX), F(Count), F(FirstRecord), F(SortIndex), F(TotalRecords), F(PageAction), F(StartDate),
          F(EndDate), F(Selection), F(State)},
         {F(Count), F(FirstRecord), F(TotalRecords), F(Grid), F(State)}},
        {"SaveAsFavourite", 4, [](T& o) { o.SaveAsFavourite(); }, save, {}},
        {"ToggleShortlist", 5, [](T& o) { o.ToggleShortlist(); }, {F(Backing), F(RecordID), F(Outcome)}, {}},
        {"GetTeamLogos", 6, [](T& o) { o.GetTeamLogos(); }, {F(LogoTeamID)},
         {F(TeamPicture), F(SponsorPicture), F(TeamColour), F(SponsorColour)}},
        {"Close", 2, [](T& o) { o.Close(); }, settings, {}, true},
    });
}

// Here RecordsPerPage comes before SortIndex in Open and in Close alike, unlike in Overview. The
// order belongs to the single method and cannot be inferred from another screen.
TEST_F(RequestsTest, Shortlist)
{
    using T = TShortlist;
    RoundTrips<T>({
        {"Open", 5, [](T& o) { o.Open(); }, {}, {F(LogOdds), F(RecordsPerPage), F(SortIndex), F(ExtraText)}},
        {"GetPage", 3, [](T& o) { o.GetPage(); },
         {F(RecordsPerPage), F(Count), F(FirstRecord), F(SortIndex), F(TotalRecords), F(PageAction), F(State)},
         {F(Count), F(FirstRecord), F(TotalRecords), F(Grid), F(State)}},
        {"RemoveBet", 1, [](T& o) { o.RemoveBet(); }, {F(RemoveBetID)}, {}},
        {"FinalizeBet", 2, [](T& o) { o.FinalizeBet(); }, {F(DetailBetID), F(Stake), F(FairOdds)}, {}},
        {"GetBetDetail", 6, [](T& o) { o.GetBetDetail(); }, {F(LogOdds), F(DetailBetID)},
         {F(ShortlistedAt), F(OddsShortlisted), F(LastTime), F(FirstTime), F(HighestOdds), F(LowestOdds),
          F(EventCaption), F(TeamsCaption), F(BestPoints), F(WorstPoints), F(AveragePoints), F(Bookmakers)}},
        {"GetTeamLogos", 7, [](T& o) { o.GetTeamLogos(); }, {F(LogoTeamID)},
         {F(TeamPicture), F(SponsorPicture), F(TeamColour), F(SponsorColour)}},
        {"ReportBookmakerClick", 8, [](T& o) { o.ReportBookmakerClick(); }, {F(BookmakerID)}, {}},
        {"Close", 4, [](T& o) { o.Close(); }, {F(LogOdds), F(RecordsPerPage), F(SortIndex)}, {}, true},
    });
}

// GetBetDetail differs from the method of the same name in TShortlist: it sends UserRequest first,
// and its reply carries the advert fields, with the height ahead of the width.
TEST_F(RequestsTest, Finalized)
{
    using T = TFinalized;
    RoundTrips<T>({
        {"Open", 3, [](T& o) { o.Open(); }, {}, {F(LogOdds), F(RecordsPerPage), F(SortIndex)}},
        {"GetPage", 1, [](T& o) { o.GetPage(); },
         {F(RecordsPerPage), F(Count), F(FirstRecord), F(SortIndex), F(TotalRecords), F(PageAction), F(State)},
         {F(Count), F(FirstRecord), F(TotalRecords), F(Grid), F(State)}},
        {"GetBetDetail", 4, [](T& o) { o.GetBetDetail(); }, {F(UserRequest), F(LogOdds), F(DetailBetID)},
         {F(FinalizedAt), F(OddsTaken), F(LastTime), F(FirstTime), F(HighestOdds), F(LowestOdds), F(AdvertHeight),
          F(AdvertWidth), F(EventCaption), F(TeamsCaption), F(BestPoints), F(WorstPoints), F(AveragePoints),
          F(Bookmakers), F(AdvertHTML), F(AdvertPicture), F(AdvertColour)}},
        {"GetTeamLogos", 5, [](T& o) { o.GetTeamLogos(); }, {F(LogoTeamID)},
         {F(TeamPicture), F(SponsorPicture), F(TeamColour), F(SponsorColour)}},
        {"ReportAdvertClick", 6, [](T& o) { o.ReportAdvertClick(); }, {F(AdvertID)}, {}},
        {"Close", 2, [](T& o) { o.Close(); }, {F(LogOdds), F(RecordsPerPage), F(SortIndex)}, {}, true},
    });
}

// Three screens share this test, each in a block of its own so that T can be declared anew.
// TRemuneration sends nothing on closing, and its empty list demands a request without parameters.
TEST_F(RequestsTest, AnalysisRemunerationDiscovery)
{
    {
        using T = TAnalysis;
        RoundTrips<T>({
            {"Open", 2, [](T& o) { o.Open(); }, {}, {F(FieldID), F(MetricID), F(Backing), F(MetricList), F(FieldList)}},
            {"GetAnalysis", 3, [](T& o) { o.GetAnalysis(); }, {F(FieldID), F(MetricID), F(Backing)},
             {F(Value), F(PercentileValue), F(BottomMax), F(BottomMin), F(LeftMax), F(LeftMin), F(PopulationText),
              F(ChartTitle), F(MetricPoints), F(PercentilePoints)}},
            {"Close", 1, [](T& o) { o.Close(); }, {F(FieldID), F(MetricID), F(Backing)}, {}, true},
        });
    }
    {
        using T = TRemuneration;
        RoundTrips<T>({
            {"Open", 2, [](T& o) { o.Open(); }, {}, {F(PrizesURL)}},
            {"Close", 1, [](T& o) { o.Close(); }, {}, {}, true},
        });
    }
    {
        using T = TDiscovery;
        // Open and GetDiscovery deliver the same chart. Open places the display settings before it
        // and Palette behind it, so a field added to the chart changes both replies at once.
        const std::vector<TNamed<T>> chart = {F(LastTime), F(FirstTime), F(LeftMax), F(LeftMin), F(Caption),
                                              F(ChartHeader), F(BestPoints), F(AveragePoints), F(WorstPoints),
                                              F(Bookmakers), F(TopBookmakers)};
        std::vector<TNamed<T>> open = {F(ShowLabels), F(LogOdds), F(ShowLogos), F(MarketAverage), F(MarketBest),
                                       F(MarketWorst), F(WindowHeight), F(WindowWidth), F(MarketMask)};
        open.insert(open.end(), chart.begin(), chart.end());
        open.push_back(F(Palette));
        // Close returns the settings that Open read, in the same order and with Palette last, but
        // without MarketMask, which is only ever read here.
        RoundTrips<T>({
            {"Open", 2, [](T& o) { o.Open(); }, {F(Kind), F(RecordID), F(MarketID)}, open},
            {"GetDiscovery", 3, [](T& o) { o.GetDiscovery(); },
             {F(Kind), F(RecordID), F(MarketID), F(MarketAverage), F(MarketBest), F(MarketWorst), F(LogOdds)}, chart},
            {"GetBookmakerLogos", 4, [](T& o) { o.GetBookmakerLogos(); }, {F(MissingLogos)}, {F(Logos)}},
            {"GetBookmakerSeries", 5, [](T& o) { o.GetBookmakerSeries(); },
             {F(Kind), F(RecordID), F(MarketID), F(BookmakerID), F(LogOdds)}, {F(SeriesPoints)}},
            {"Close", 1, [](T& o) { o.Close(); },
             {F(ShowLabels), F(LogOdds), F(ShowLogos), F(MarketAverage), F(MarketBest), F(MarketWorst), F(WindowHeight),
              F(WindowWidth), F(Palette)},
             {}, true},
        });
    }
}

// The master and the entry object do not fit the table-driven check, as the session hangs on the
// one and the other opens and closes without a request, so they are taken through their calls by
// hand.
TEST_F(RequestsTest, MasterAndEntry)
{
    {
        using T = TZVKMaster;
        T& o = *master;
        // The same code comes back further down as the result of the login with a wrong password:
        // 31 is first turned into its text and then produced.
        o.MessageCode = 31;
        Timed([&] { o.GetMessageText(); });
        EXPECT_EQ(o.Result, 0);
        EXPECT_EQ(o.MessageText, QStringLiteral("The member name or password is not correct."));
        Timed([&] { o.GetTerms(); });
        EXPECT_EQ(o.TermsWidth, 520);
        EXPECT_EQ(o.TermsHeight, 400);
        EXPECT_TRUE(o.TermsText.startsWith(QStringLiteral("Kestrano terms")));
        Timed([&] { o.Logout(); });
        EXPECT_EQ(o.Result, 0);
        o.MemberName = QStringLiteral("demo");
        o.Password = QStringLiteral("wrong");
        // These facts have to reach the gateway even though the login is refused, which the
        // recorded login below shows.
        o.PublicIP = QStringLiteral("198.51.100.4");
        o.CPUSpeed = QStringLiteral("2400.0");
        o.IPInfo = PackedTable({{"a", "b", "c", "d", "e", "f", "g", "h"}});
        Timed([&] { o.Login(); });
        EXPECT_EQ(o.Result, 31);
        const QJsonObject login = Gateway().MemberLogins().last().toObject();
        EXPECT_EQ(login.value("member").toString(), QStringLiteral("demo"));
        EXPECT_EQ(login.value("public_ip").toString(), QStringLiteral("198.51.100.4"));
        EXPECT_EQ(login.value("cpu_speed").toString(), QStringLiteral("2400.0"));
        EXPECT_EQ(login.value("ip_info_hex").toString().toLatin1(), o.IPInfo.toHex());

        o.AddLookup("Team1", "jpeg", QStringLiteral("$00FF00"));
        // The server answers the closing with 42, yet Close returns true and leaves Result at 0: a
        // closing does not pass on the server's code.
        Gateway().Next({{"result", 42}});
        Timed([&] { EXPECT_TRUE(o.Close()); });
        EXPECT_EQ(o.Result, 0);
        EXPECT_TRUE(o.MemberName.isEmpty() && o.Password.isEmpty() && o.IPInfo.isEmpty() && o.TermsWidth == 0);
        EXPECT_EQ(o.LookupCount(), 1);  // the image cache outlives a closing
        const QJsonArray requests = Gateway().Requests();
        // The closing was really sent, as method 2; the cleared members alone would not prove
        // that.
        EXPECT_EQ(requests.last().toObject().value("method").toInt(), 2);
    }
    {
        TEntry e(Recorder());
        codes.clear();
        Timed([&] { e.Ping(); });
        EXPECT_EQ(e.Result, 0);
        EXPECT_EQ(codes, QList<int>{TProxyEvent::ServerSetChanged});
        const QJsonObject last = Gateway().Requests().last().toObject();
        EXPECT_EQ(last.value("screen").toInt(), 2);
        EXPECT_EQ(last.value("method").toInt(), 3);
        // A value other than 0 is planted before each call, as Result is already 0 after the ping
        // and a call that leaves it alone would look the same.
        e.Result = 5;
        const qsizetype sent = Gateway().Requests().size();
        EXPECT_TRUE(e.Open());
        EXPECT_EQ(e.Result, 0);
        e.Result = 5;
        EXPECT_TRUE(e.Close());
        EXPECT_EQ(e.Result, 0);
        EXPECT_EQ(Gateway().Requests().size(), sent);  // neither sends anything
    }
}

TEST_F(RequestsTest, ConnectNotifiesAndTakesTheRefreshPeriod)
{
    // SetUp connected with refresh_ms 90000.
    EXPECT_EQ(RefreshInterval, 90000);
    // A second master opens a session of its own beside the one from SetUp, and the new period
    // replaces the old one because RefreshInterval is shared by the whole program.
    TZVKMaster other(Recorder());
    Gateway().SetSettings({{"refresh_ms", 61000}});
    codes.clear();
    ASSERT_TRUE(other.Open());
    EXPECT_EQ(codes, QList<int>{TProxyEvent::SessionConnected});
    EXPECT_EQ(RefreshInterval, 61000);
    const QJsonArray requests = Gateway().Requests();
    // At least two are required because the lines below index the first two entries. Further
    // requests are no error, but the hello and the login have to lead, in that order.
    ASSERT_GE(requests.size(), 2);
    EXPECT_EQ(requests[0].toObject().value("type").toString(), QStringLiteral("hello"));
    EXPECT_EQ(requests[1].toObject().value("type").toString(), QStringLiteral("login"));
}

TEST(RefreshInterval, Is45345MsUntilTheFirstSessionOpens)
{
    // The copy made at program start is compared, not the variable itself, which other tests may
    // have changed by now. The result therefore does not depend on the order in which the tests
    // run.
    EXPECT_EQ(kRefreshIntervalAtStart, 45345);
}

TEST_F(RequestsTest, ABlockedAddressIsReportedByTheMasterAndOpenFails)
{
    const QByteArray ipInfo = PackedTable({{"203.0.113.7", "gb", "London", "", "", "", "", ""}});
    {
        // The address facts are committed before the opening, since the master takes them from the
        // settings when it reports the block.
        TSettingsUpdate u;
        u->IPInfo = ipInfo;
        u.Commit();
    }
    QJsonArray blockList;
    // The country stands as gb in the facts and as GB in the middle of the list, so a match must
    // ignore case and look at each entry between the semicolons.
    blockList.append(QJsonArray{"FR;GB;IE", 1});
    Gateway().SetSettings({{"block_list", blockList}, {"refresh_ms", 61000}});
    // The gateway offers 61000 here, but a blocked session must not take it over, so the earlier
    // value has to survive.
    const qint32 refresh = RefreshInterval;

    TZVKMaster other(Recorder());
    EXPECT_FALSE(other.Open());
    EXPECT_TRUE(codes.isEmpty());  // no session, and the report notifies nobody
    EXPECT_EQ(RefreshInterval, refresh);
    EXPECT_EQ(presenter.messages, QStringList{kConnection});

    const QJsonArray blocked = Gateway().Blocked();
    ASSERT_EQ(blocked.size(), 1);
    EXPECT_EQ(blocked[0].toObject().value("ip_info_hex").toString().toLatin1(), ipInfo.toHex());
    EXPECT_EQ(blocked[0].toObject().value("folder").toString(), ApplicationFolder());
    const QJsonArray requests = Gateway().Requests();
    ASSERT_EQ(requests.size(), 3);  // hello, login, the report
    const QJsonObject report = requests[2].toObject();
    EXPECT_EQ(report.value("screen").toInt(), 1);
    EXPECT_EQ(report.value("method").toInt(), 6);
    EXPECT_EQ(report.value("route").toString(), QStringLiteral("C"));
    EXPECT_EQ(report.value("status").toInt(), 0) << qPrintable(report.value("error").toString());
    // A failed opening must not leave a request armed in the timings.
    EXPECT_FALSE(Timings().RequestArmed());
}

TEST_F(RequestsTest, OpenIsFalseWhenTheSessionCannotBeOpened)
{
    // The directives are used up one per request. The empty object in the second case lets the
    // hello pass unchanged, so the wrong length hits the login reply.
    const QJsonArray cases[] = {
        {QJsonObject{{"status", 9}}},                       // the hello refused
        {QJsonObject{}, QJsonObject{{"length_off", 2}}},    // a damaged login reply
        {QJsonObject{{"empty", true}}},                     // nothing came back
    };
    for (const QJsonArray& directives : cases) {
        SCOPED_TRACE(QJsonDocument(directives).toJson(QJsonDocument::Compact).constData());
        // The cases share one fixture, so what the previous failure left in the run, the messages
        // and the codes is cleared before each of them.
        ResetRun();
        presenter.messages.clear();
        codes.clear();
        Gateway().Control("POST", "next", directives);
        const qint32 refresh = RefreshInterval;
        TZVKMaster other(Recorder());
        EXPECT_FALSE(other.Open());
        EXPECT_TRUE(codes.isEmpty());
        EXPECT_EQ(RefreshInterval, refresh);
        EXPECT_EQ(presenter.messages, QStringList{kConnection});
        // An ordinary failure shows the same message as a block, but it must not be reported to
        // the gateway as one.
        EXPECT_TRUE(Gateway().Blocked().isEmpty());
    }
}

TEST_F(RequestsTest, EjectionNotifies125Then120AndReadsResult13)
{
    TOverview o(Recorder());
    o.RecordsPerPage = 10;
    // Old contents are planted so that it can be seen that the ejected reply touches neither the
    // grid nor the count.
    o.Grid = "old page";
    o.Count = 3;
    Gateway().Next({{"eject", true}});
    Timed([&] { o.GetPage(); });
    EXPECT_EQ(o.Result, TProxyResult::Ejected);
    // The order matters: the ejection is announced first, and the usual notification of a finished
    // request still follows it.
    EXPECT_EQ(codes, (QList<int>{TProxyEvent::SessionEjected, TProxyEvent::ServerSetChanged}));
    EXPECT_EQ(o.Grid, QByteArray("old page"));
    EXPECT_EQ(o.Count, 3);
    // Being ejected is a regular answer, so the program neither starts to terminate nor shows a
    // message; reacting to it is left to whoever receives the notification.
    EXPECT_FALSE(Terminating);
    EXPECT_TRUE(presenter.messages.isEmpty());
}

TEST_F(RequestsTest, LocalFailureWhileUnpackingKeepsWhatWasTaken)
{
    TMember o(Recorder());
    // ServerTime is the last field that Open reads, so cutting the end of the reply damages it
    // alone.
    o.ServerTime = QStringLiteral("before");
    // ServerTime is a field of 4 + 16 bytes: only half of its length is left.
    Gateway().Next({{"cut", 18}});
    Timed([&] { o.Open(); });
    // Fields are stored one after another as they are unpacked, and nothing is rolled back: those
    // before the damage have new values, the damaged one keeps its old value. A caller that sees
    // LocalFailure must therefore expect a mixture.
    EXPECT_EQ(o.Result, TProxyResult::LocalFailure);
    EXPECT_EQ(o.PerformanceContracted, 1);  // the gateway's default menu state
    EXPECT_GT(o.FundsThisWeek, 0);
    EXPECT_GT(o.MeanOdds, 0);
    EXPECT_EQ(o.ServerTime, QStringLiteral("before"));
    EXPECT_EQ(codes, QList<int>{TProxyEvent::ServerSetChanged});
    EXPECT_FALSE(Terminating);  // unpacking is the request object's affair, not the gate's

    // A reply too short for its result.
    TAnalysis a(Recorder());
    // The cut is longer than the whole reply of a closing, so not even the result can be read.
    // Unlike a code sent by the server, this failure does remain visible in Result after a Close.
    Gateway().Next({{"cut", 100}});
    Timed([&] { a.Close(); });
    EXPECT_EQ(a.Result, TProxyResult::LocalFailure);
}

TEST_F(RequestsTest, AFailedExchangeGivesResult3AndStillNotifies120)
{
    TShortlist o(Recorder());
    o.BookmakerID = 7;
    // A status is not a result. Result 42 would merely be stored in the object, while status 42
    // makes the exchange itself fail: the object gets LocalFailure, a message is shown and the
    // program starts to terminate.
    Gateway().Next({{"status", 42}});
    Timed([&] { o.ReportBookmakerClick(); });
    EXPECT_EQ(o.Result, TProxyResult::LocalFailure);
    EXPECT_EQ(codes, QList<int>{TProxyEvent::ServerSetChanged});
    EXPECT_TRUE(Terminating);
    EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("Client execution error: Server error received: 42")});
}

TEST_F(RequestsTest, ClosingClearsWhateverTheResultAndKeepsState)
{
    THistory h(Recorder());
    h.Backing = 1;
    h.Grid = "page";
    h.Count = 2;
    h.StakeHigh = 9;
    h.State = "token";
    // The refusal changes nothing for the caller: Close still returns true, Result is 0 and the
    // page, the count and the bounds are cleared. State alone stays.
    Gateway().Next({{"result", 42}});
    Timed([&] { EXPECT_TRUE(h.Close()); });
    EXPECT_EQ(h.Result, 0);
    EXPECT_EQ(h.Backing, 0);
    EXPECT_TRUE(h.Grid.isEmpty());
    EXPECT_EQ(h.Count, 0);
    EXPECT_EQ(h.StakeHigh, 0);
    EXPECT_EQ(h.State, QByteArray("token"));

    // CloseOrAbort empties State first; an ejected closing still clears.
    h.State = "token";
    h.StakeLow = 4;
    Gateway().Next({{"eject", true}});
    // Here the server ejects the session during the closing, and Result nevertheless ends at 0,
    // not at the code for an ejection.
    Timed([&] { TProxy::CloseOrAbort(h); });
    EXPECT_TRUE(h.State.isEmpty());
    EXPECT_EQ(h.StakeLow, 0);
    EXPECT_EQ(h.Result, 0);

    TAnalysis a(Recorder());
    TMemberDetails d(Recorder());
    // A new object starts with 0 in both fields, and Clear sets them to 1, so a cleared object is
    // not the same as a fresh one.
    EXPECT_EQ(a.Backing, 0);
    EXPECT_EQ(d.Gender, 0);
    a.Clear();
    d.Clear();
    EXPECT_EQ(a.Backing, 1);
    EXPECT_EQ(d.Gender, 1);
}

TEST_F(RequestsTest, ClosingSettingsComeBackWithTheNextOpening)
{
    TOverview o(Recorder());
    o.LogOdds = 1;
    o.SortIndex = 6;
    o.RecordsPerPage = 25;
    Timed([&] { TProxy::CloseOrAbort(o); });
    // The local value is gone after the closing, so the 25 seen after the next opening can only
    // have come from the gateway.
    EXPECT_EQ(o.RecordsPerPage, 0);
    Timed([&] { TProxy::OpenOrAbort(o); });
    EXPECT_EQ(o.Result, 0);
    EXPECT_EQ(o.LogOdds, 1);
    EXPECT_EQ(o.SortIndex, 6);
    EXPECT_EQ(o.RecordsPerPage, 25);
    EXPECT_FALSE(o.State.isEmpty());

    // Paging walks the list; each request sends the State the previous reply gave.
    o.PageAction = TPageAction::First;
    Timed([&] { o.GetPage(); });
    EXPECT_EQ(o.FirstRecord, 1);
    // The page size of 25 exceeds the 18 records, so one page holds them all and Count equals
    // TotalRecords. FirstRecord counts from 1.
    EXPECT_EQ(o.Count, 18);
    EXPECT_EQ(o.TotalRecords, 18);
    // The gateway recognises the token, which shows that GetPage sent back the State received with
    // the opening and not an empty or altered one.
    EXPECT_TRUE(LastCall().value("state_known").toBool());
    TStringMultiArray rows;
    TSplice::Unpack(o.Grid, rows);
    EXPECT_EQ(rows.size(), 18);
}

TEST_F(RequestsTest, GoldenPayloads)
{
    // The History closing request: bounds stake low, stake high, return low, return high.
    THistory h(Recorder());
    h.Backing = 1;
    h.LogOdds = 0;
    h.SortIndex = 3;
    h.RecordsPerPage = 20;
    h.StakeLow = 1;
    h.StakeHigh = 2;
    h.ReturnLow = 3;
    h.ReturnHigh = 4;
    h.StartDate = QStringLiteral("01-08-2026");
    h.EndDate = QStringLiteral("31-08-2026");
    Timed([&] { h.Close(); });
    // Read from the left: Backing 1 and LogOdds 0 as single bytes, SortIndex 3 and RecordsPerPage
    // 20 (hex 14) as four bytes with the lowest first, then the doubles 1, 2, 3 and 4. Each date
    // follows its own length of 10 (hex 0a). That makes 70 bytes.
    const QByteArray expected = QByteArray::fromHex("0100"
                                                    "03000000" "14000000"
                                                    "000000000000f03f" "0000000000000040"
                                                    "0000000000000840" "0000000000001040"
                                                    "0a000000") + "01-08-2026" +
                                QByteArray::fromHex("0a000000") + "31-08-2026";
    EXPECT_EQ(Gateway().Requests().last().toObject().value("payload_hex").toString().toLatin1(), expected.toHex());

    // The Discovery opening request sends its three numbers; removing all shortlisted bets sends -1.
    TDiscovery d(Recorder());
    d.Kind = 5;
    // The number has two different bytes, so the byte order becomes visible: 0x0102 goes out as
    // 02010000.
    d.RecordID = 0x0102;
    d.MarketID = 0;
    Timed([&] { d.Open(); });
    EXPECT_EQ(Gateway().Requests().last().toObject().value("payload_hex").toString(),
              QStringLiteral("050000000201000000000000"));
    TShortlist s(Recorder());
    s.RemoveBetID = -1;
    Timed([&] { s.RemoveBet(); });
    EXPECT_EQ(Gateway().Requests().last().toObject().value("payload_hex").toString(), QStringLiteral("ffffffff"));
}

TEST_F(RequestsTest, AWrongPayloadIsRefusedAndRecorded)
{
    // One byte short of the Overview's GetMessage parameter.
    TEntry probe(Recorder());
    TCall call;
    // The full parameter would be 2d010000, the number 301 with its lowest byte first. Without the
    // last byte the gateway cannot read it.
    call.Payload = QByteArray::fromHex("2d0100");
    Timings().StartOperation();
    // The entry object only lends its Call here: screen and method are given by number, which gets
    // a malformed payload past the typed methods. Because the exception is caught on this line,
    // the operation is still stopped below.
    EXPECT_THROW(probe.Call(5, 3, call), Exception);
    Timings().StopOperation();
    const QJsonObject c = LastCall();
    EXPECT_TRUE(c.value("error").toString().startsWith(QStringLiteral("GetMessage")));
    EXPECT_EQ(Gateway().Requests().last().toObject().value("status").toInt(), 20);
}

// ---- without the gateway ----

TEST(ReadGrid, AnEmptyFieldKeepsThePageWhileItHasRows)
{
    TOverview o(nullptr);
    struct Case {
        qint32 count;
        QByteArray field;
        QByteArray expected;
    } cases[] = {{2, "", "old"}, {0, "", ""}, {2, "new", "new"}, {0, "new", "new"}};
    for (const Case& c : cases) {
        // ReadGrid decides by Count, so the count has to be set before the grid is read. The page
        // replies are laid out to suit this, with Count ahead of Grid. An empty field with a count
        // of 2 keeps the old page, with a count of 0 it empties it.
        o.Count = c.count;
        o.Grid = "old";
        QByteArray reply;
        TSplice::AppendField(reply, c.field);
        // The trailing bytes stand for the next field: ReadGrid has to take its own field off the
        // front and leave the remainder, even when its field is empty.
        reply += "rest";
        o.ReadGrid(reply);
        EXPECT_EQ(o.Grid, c.expected) << c.count << " " << c.field.constData();
        EXPECT_EQ(reply, QByteArray("rest"));
    }
}

TEST(ImageCache, KeysAreCaseSensitiveAndHeldOnce)
{
    TZVKMaster m(nullptr);
    m.AddLookup("Team12", "first", QStringLiteral("$000001"));
    // Adding a key again replaces data and colour and makes no second entry, so three additions
    // leave two keys.
    m.AddLookup("Team12", "second", QStringLiteral("$000002"));
    m.AddLookup("team12", "lower", QStringLiteral("$000003"));
    EXPECT_EQ(m.LookupCount(), 2);
    QByteArray data;
    QString colour = QStringLiteral("mine");
    m.FindLookup("Team12", data, colour);
    EXPECT_EQ(data, QByteArray("second"));
    EXPECT_EQ(colour, QStringLiteral("$000002"));
    m.FindLookup("team12", data, colour);
    EXPECT_EQ(data, QByteArray("lower"));

    // For an unknown key the data becomes a single dash while the colour is left alone. The value
    // the caller puts in beforehand therefore serves as the default colour.
    colour = QStringLiteral("mine");
    m.FindLookup("Sponsor12", data, colour);
    EXPECT_EQ(data, QByteArray("-"));
    EXPECT_EQ(colour, QStringLiteral("mine"));

    m.RemoveLookup("Team12");
    m.RemoveLookup("Book9");  // absent: nothing
    m.FindLookup("Team12", data, colour);
    EXPECT_EQ(data, QByteArray("-"));
    EXPECT_EQ(m.LookupCount(), 1);
}

TEST(ImageCache, ManyKeysStaySortedByBytes)
{
    TZVKMaster m(nullptr);
    QList<QByteArray> keys;
    // 7919 and 1000 have no common factor, so the 200 numbers differ and no key repeats. They
    // arrive out of order, as Team0, Sponsor919, Book838 and so on, which makes insertions fall
    // between existing entries.
    for (int i = 0; i < 200; ++i)
        keys << (QByteArray(i % 3 == 0 ? "Team" : i % 3 == 1 ? "Sponsor" : "Book") + QByteArray::number((i * 7919) % 1000));
    for (const QByteArray& k : keys)
        m.AddLookup(k, k + "-data", QString::fromLatin1(k));
    // The search starts only after the last insertion, so an entry lost or displaced by a later
    // one would be found out.
    for (const QByteArray& k : keys) {
        QByteArray data;
        QString colour;
        m.FindLookup(k, data, colour);
        EXPECT_EQ(data, k + "-data");
    }
    // The order is by bytes and not by number: Team1 comes before Team10 because it is its
    // beginning, and a capital letter comes before a small one. The last pair shows that only the
    // key counts as equality.
    const TLookupEntry a{"Team1", {}, {}}, b{"Team10", {}, {}}, c{"team1", {}, {}}, d{"Team1", {}, {}};
    EXPECT_EQ(TMasterProxy::CompareKeys(&a, &b), -1);
    EXPECT_EQ(TMasterProxy::CompareKeys(&b, &a), 1);
    EXPECT_EQ(TMasterProxy::CompareKeys(&a, &c), -1);  // 'T' < 't'
    EXPECT_EQ(TMasterProxy::CompareKeys(&a, &d), 0);
}

TEST(ProxyAbort, OpenAndCloseThatFailRaiseTheSilentAbort)
{
    // A proxy whose opening and closing both fail, so that the two helpers can be tried without a
    // gateway or a session.
    struct TFailing : TProxy {
        using TProxy::TProxy;
        bool Close() override { return false; }
        bool Open() override { return false; }
    } p(nullptr);
    // State is filled to show the order inside CloseOrAbort: it has to be emptied before Close is
    // called, as the exception would skip anything placed after the failure.
    p.State = "x";
    EXPECT_THROW(TProxy::OpenOrAbort(p), EAbort);
    EXPECT_THROW(TProxy::CloseOrAbort(p), EAbort);
    EXPECT_TRUE(p.State.isEmpty());
}

}  // namespace
