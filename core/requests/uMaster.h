#pragma once
// The request objects of the server screens: the master (screen 1, which also opens the
// session), the entry area's, and one per member screen. Each method packs its fields in the
// server's order, runs one call and takes the reply into the fields (TProxy::Exchange); a
// method never raises, its outcome is in Result.

#include "uProxies.h"

// ---- field groups that several screens share ----

struct TPageFields {
    qint32 RecordsPerPage = 0;
    qint32 FirstRecord = 0;  // number of the page's first record
    qint32 SortIndex = 0;
    qint32 TotalRecords = 0;
    qint32 PageAction = 0;  // TPageAction
};

// What a paged request asks for, relative to the page shown now.
struct TPageAction {
    static constexpr qint32 First = 0;
    static constexpr qint32 Prior = 1;
    static constexpr qint32 Next = 2;
    static constexpr qint32 Last = 3;
    static constexpr qint32 Same = 4;
};

// A club's logos: the pictures are JPEG bytes, the colours colour texts.
struct TLogoFields {
    qint32 LogoTeamID = 0;
    QByteArray TeamPicture;
    QByteArray SponsorPicture;
    QString TeamColour;
    QString SponsorColour;
};

// The chart of a finalized or running bet.
struct TBetChartFields {
    qint32 ChartBetID = 0;
    double FinalizedAt = 0;  // date-time
    double OddsTaken = 0;
    double LastTime = 0;
    double FirstTime = 0;
    double HighestOdds = 0;
    double HighestStake = 0;
    double LowestOdds = 0;
    QString EventCaption;
    QString TeamsCaption;
    QByteArray BestPoints;
    QByteArray WorstPoints;
    QByteArray AveragePoints;
    QByteArray StakePoints;
    QByteArray Statistics;
};

// What the bet details of the Shortlist and Finalized screens share.
struct TBetDetailFields {
    qint32 DetailBetID = 0;  // 0: none shown
    double LastTime = 0;
    double FirstTime = 0;
    double HighestOdds = 0;
    double LowestOdds = 0;
    QString EventCaption;
    QString TeamsCaption;
    QByteArray BestPoints;
    QByteArray WorstPoints;
    QByteArray AveragePoints;
    QByteArray Bookmakers;
};

// The criteria of a search: outcomes home (1), away (2) and draw (X).
struct TCriteriaFields {
    quint8 Backing = 0;  // 1 backing, 0 laying
    double OddsLow1 = 0;
    double OddsLow2 = 0;
    double OddsLowX = 0;
    double OddsHigh1 = 0;
    double OddsHigh2 = 0;
    double OddsHighX = 0;
    QString StartDate;  // dd-mm-yyyy
    QString EndDate;
};

// ---- screen 1: messages, login and the terms; its Open opens the session ----
class TZVKMaster : public TMasterProxy {
public:
    static constexpr quint8 ScreenID = 1;
    using TMasterProxy::TMasterProxy;

    QString CPUSpeed;
    qint32 MessageCode = 0;
    QString MessageText;
    QString PublicIP;
    QByteArray IPInfo;  // packed 1 x 8 geolocation table
    QString Password;
    QString TermsText;
    qint32 TermsWidth = 0;
    qint32 TermsHeight = 0;
    QString MemberName;

    bool Close() override;
    // Connect; False when the session could not be opened.
    bool Open() override;
    void GetMessageText();
    void Login();
    void Logout();
    void GetTerms();
    void Clear();
};

// ---- screen 2: the entry area's keep-alive ----
class TEntry : public TProxy {
public:
    static constexpr quint8 ScreenID = 2;
    using TProxy::TProxy;

    bool Close() override;
    bool Open() override;
    void Ping();
    void Clear() { Result = 0; }
};

// ---- screen 3: the member area ----
class TMember : public TProxy {
public:
    static constexpr quint8 ScreenID = 3;
    using TProxy::TProxy;

    quint8 ProfileContracted = 0;
    quint8 TradeContracted = 0;
    quint8 PerformanceContracted = 0;
    double FundsThisWeek = 0;
    double FundsNextWeek = 0;
    quint8 Percentile = 0;
    double Profit = 0;
    double HitRate = 0;  // per cent
    double Margin = 0;
    double MeanOdds = 0;
    QString ServerTime;

    bool Close() override;
    bool Open() override;
    void GetMetrics();
    void Clear();
};

// ---- screen 5: Overview ----
class TOverview : public TGridProxy, public TPageFields, public TLogoFields, public TBetChartFields {
public:
    static constexpr quint8 ScreenID = 5;
    using TGridProxy::TGridProxy;

    quint8 LogOdds = 0;
    qint32 MessageCount = 0;
    qint32 MessageID = 0;  // the message to fetch; after a deletion, the one now selected
    qint32 DeleteMessageID = 0;
    QString MessageText;
    QByteArray Inbox;  // packed [id, date, title]
    qint32 RemoveBetID = 0;

    void GetPage();
    void DeleteMessage();
    void GetMessage();
    bool Close() override;
    bool Open() override;
    void RemoveBet();
    void GetBetChart();
    void GetTeamLogos();
    void Clear();
};

// ---- screen 6: History ----
class THistory : public TGridProxy, public TPageFields, public TLogoFields, public TBetChartFields {
public:
    static constexpr quint8 ScreenID = 6;
    using TGridProxy::TGridProxy;

    quint8 Backing = 0;
    quint8 LogOdds = 0;
    double ReturnHigh = 0;
    double ReturnLow = 0;
    double StakeHigh = 0;
    double StakeLow = 0;
    QString StartDate;
    QString EndDate;
    QByteArray Selection;      // packed N x 1 of the ticked keys
    QByteArray SelectionTree;  // packed [caption, level, key]

    void GetPage();
    bool Close() override;
    bool Open() override;
    void GetBetChart();
    void GetTeamLogos();
    void Clear();
};

// ---- screen 7: the member's account ----
class TMemberDetails : public TProxy {
public:
    static constexpr quint8 ScreenID = 7;
    using TProxy::TProxy;

    quint8 Gender = 0;  // 1 male, 0 female; 1 after Clear
    QString UserName;
    QString Password;
    QString ConfirmPassword;
    QString BirthDate;  // dd-mm-yyyy
    QString FirstName;
    QString LastName;
    QString Country;
    QString Email;
    QString Telephone;
    QString Address;
    QString MemberID;
    QString PublicIP;
    QString CPUSpeed;
    QByteArray IPInfo;
    QString ExtraText;

    bool Close() override;
    bool Open() override;
    void CreateAccount();
    void UpdateDetails();
    void Clear();
};

// ---- screen 8: Favourites ----
class TFavourites : public TGridProxy, public TPageFields, public TLogoFields, public TCriteriaFields {
public:
    static constexpr quint8 ScreenID = 8;
    using TGridProxy::TGridProxy;

    qint32 FavouriteID = 0;        // the current favourite, or the one to load
    qint32 TargetFavouriteID = 0;  // the favourite to update or delete
    qint32 FavouriteCount = 0;
    QByteArray Favourites;  // packed [id, name]
    qint32 RecordID = 0;
    qint32 Outcome = 0;  // 1, 2 or 3

    void DeleteFavourite();
    void LoadFavourite();
    void UpdateFavourite();
    void GetPage();
    bool Close() override;
    bool Open() override;
    void ToggleShortlist();
    void GetTeamLogos();
    void Clear();
};

// ---- screen 9: Search ----
class TSearch : public TGridProxy, public TPageFields, public TLogoFields, public TCriteriaFields {
public:
    static constexpr quint8 ScreenID = 9;
    using TGridProxy::TGridProxy;

    QByteArray Selection;
    QByteArray SelectionTree;
    QString FavouriteName;
    qint32 RecordID = 0;
    qint32 Outcome = 0;

    void GetPage();
    bool Close() override;
    bool Open() override;
    void SaveAsFavourite();
    void ToggleShortlist();
    void GetTeamLogos();
    void Clear();
};

// ---- screen 10: Shortlist ----
class TShortlist : public TGridProxy, public TPageFields, public TLogoFields, public TBetDetailFields {
public:
    static constexpr quint8 ScreenID = 10;
    using TGridProxy::TGridProxy;

    quint8 LogOdds = 0;
    qint32 RemoveBetID = 0;  // -1 removes all
    qint32 Stake = 0;
    double FairOdds = 0;
    qint32 BookmakerID = 0;
    QString ExtraText;
    double ShortlistedAt = 0;  // date-time
    double OddsShortlisted = 0;

    void RemoveBet();
    void FinalizeBet();
    void GetPage();
    bool Close() override;
    bool Open() override;
    void GetBetDetail();
    void GetTeamLogos();
    void ReportBookmakerClick();
    void Clear();
};

// ---- screen 11: Finalized ----
class TFinalized : public TGridProxy, public TPageFields, public TLogoFields, public TBetDetailFields {
public:
    static constexpr quint8 ScreenID = 11;
    using TGridProxy::TGridProxy;

    quint8 LogOdds = 0;
    quint8 UserRequest = 0;  // 1 the member chose the bet, 0 it is loaded again
    qint32 AdvertID = 0;
    double FinalizedAt = 0;  // date-time
    double OddsTaken = 0;
    qint32 AdvertHeight = 0;
    qint32 AdvertWidth = 0;
    QString AdvertHTML;
    QByteArray AdvertPicture;  // JPEG bytes
    QString AdvertColour;

    void GetPage();
    bool Close() override;
    bool Open() override;
    void GetBetDetail();
    void GetTeamLogos();
    void ReportAdvertClick();
    void Clear();
};

// ---- screen 12: Analysis ----
class TAnalysis : public TProxy {
public:
    static constexpr quint8 ScreenID = 12;
    using TProxy::TProxy;

    quint8 Backing = 0;  // 1 after Clear
    qint32 FieldID = 0;
    qint32 MetricID = 0;
    QByteArray FieldList;   // packed [id, name]
    QByteArray MetricList;  // packed [id, name]
    double Value = 0;
    double PercentileValue = 0;
    double BottomMax = 0;
    double BottomMin = 0;
    double LeftMax = 0;
    double LeftMin = 0;
    QString PopulationText;
    QString ChartTitle;
    QByteArray MetricPoints;
    QByteArray PercentilePoints;

    bool Close() override;
    bool Open() override;
    void GetAnalysis();
    void Clear();
};

// ---- screen 13: Remuneration ----
class TRemuneration : public TProxy {
public:
    static constexpr quint8 ScreenID = 13;
    using TProxy::TProxy;

    QString PrizesURL;

    bool Close() override;
    bool Open() override;
    void Clear();
};

// ---- screen 14: Odds Discovery ----
class TDiscovery : public TProxy {
public:
    static constexpr quint8 ScreenID = 14;
    using TProxy::TProxy;

    qint32 Kind = 0;  // the screen the record comes from: 0 Search or Favourites, 3 Shortlist, 5 Finalized
    qint32 RecordID = 0;
    qint32 MarketID = 0;  // 1 .. 6, or 0: the server chooses
    qint32 BookmakerID = 0;
    quint8 ShowLabels = 0;
    quint8 LogOdds = 0;
    quint8 ShowLogos = 0;
    quint8 MarketAverage = 0;
    quint8 MarketBest = 0;
    quint8 MarketWorst = 0;
    qint32 WindowHeight = 0;  // 0 when maximised
    qint32 WindowWidth = 0;
    QByteArray Palette;  // packed 32 x 1: the series colours
    quint8 MarketMask = 0;  // bit k - 1: market button k shown
    double LastTime = 0;
    double FirstTime = 0;
    double LeftMax = 0;
    double LeftMin = 0;
    QString Caption;
    QString ChartHeader;
    QByteArray AveragePoints;
    QByteArray BestPoints;
    QByteArray WorstPoints;
    QByteArray Bookmakers;     // packed [id, name, site URL, info URL, odds]
    QByteArray TopBookmakers;  // packed [time, name]
    QByteArray MissingLogos;   // packed logo keys
    QByteArray Logos;
    QByteArray SeriesPoints;

    bool Close() override;
    // The only opening request that sends parameters: Kind, RecordID and MarketID.
    bool Open() override;
    void GetDiscovery();
    void GetBookmakerLogos();
    void GetBookmakerSeries();
    void Clear();
};
