/*
 * Describes server calls as tables of a method number, the fields to send and the fields the reply
 * fills, and passes them to Exchange, which works on the calling object's own fields. A caller
 * sets the fields to send, calls the method, then checks Result before using the reply fields. The
 * tables hold member pointers, not values, so one static table per method serves all objects of
 * its class. List position decides which value is which: reordering two fields of one type still
 * compiles but swaps their values. Method numbers count per screen, so the same task can have
 * different numbers.
 */
#include "uMaster.h"

namespace {

// The five paging fields that each GetPage sends. Count, FirstRecord and TotalRecords describe the
// page shown now, which PageAction is relative to, so they must still hold the last reply's values
// when the next page is requested.
template <class T>
TFieldList<T> PageRequest()
{
    return {&T::Count, &T::FirstRecord, &T::SortIndex, &T::TotalRecords, &T::PageAction};
}

// SortIndex and PageAction are missing here: they keep what the caller set, so a PageAction of
// Next (2) stays 2 until it is assigned again.
template <class T>
TFieldList<T> PageReply()
{
    return {&T::Count, &T::FirstRecord, &T::TotalRecords, &T::Grid, &T::State};
}

// All lows come before all highs, each in the order 1, 2, X. The six are doubles, so an exchanged
// pair would go unnoticed by the compiler.
template <class T>
TFieldList<T> OddsBounds()
{
    return {&T::OddsLow1, &T::OddsLow2, &T::OddsLowX, &T::OddsHigh1, &T::OddsHigh2, &T::OddsHighX};
}

// Only the method number differs between screens. The reply does not repeat LogoTeamID, so the
// pictures belong to whatever ID was set for the call.
template <class T>
TMethodDef<T> TeamLogos(quint8 MethodID)
{
    return {MethodID, {&T::LogoTeamID}, {&T::TeamPicture, &T::SponsorPicture, &T::TeamColour, &T::SponsorColour}};
}

// ChartBetID comes from TBetChartFields, but LogOdds must be declared by the screen class itself;
// a class lacking either does not compile here.
template <class T>
TMethodDef<T> BetChart(quint8 MethodID)
{
    return {MethodID,
            {&T::LogOdds, &T::ChartBetID},
            {&T::FinalizedAt, &T::OddsTaken, &T::LastTime, &T::FirstTime, &T::HighestOdds, &T::HighestStake,
             &T::LowestOdds, &T::EventCaption, &T::TeamsCaption, &T::BestPoints, &T::WorstPoints,
             &T::AveragePoints, &T::StakePoints, &T::Statistics}};
}

// The common middle or end of the two bet detail replies. Worst comes before average here, while
// DiscoveryChart has average before worst, so the two lists cannot share their point fields.
template <class T>
TFieldList<T> BetDetailTail()
{
    return {&T::EventCaption, &T::TeamsCaption, &T::BestPoints, &T::WorstPoints, &T::AveragePoints, &T::Bookmakers};
}

// Builds the definition for a screen's Close, the one kind here that names a reply rule. Sends
// holds the settings handed back to the server, and stays empty for screens that have none. No
// reply fields are listed.
template <class T>
TMethodDef<T> Closing(quint8 MethodID, TFieldList<T> Sends = {})
{
    return {MethodID, std::move(Sends), {}, TReplyRule::Clear};
}

}  // namespace

// ---- TZVKMaster ----

bool TZVKMaster::Close()
{
    static const auto m = Closing<TZVKMaster>(2);
    Exchange(m);
    // True regardless of how the exchange went, as in the other Close and Open methods built on
    // Exchange; the outcome has to be read from Result.
    return true;
}

bool TZVKMaster::Open()
{
    // Connect reports failure by raising, unlike Exchange, so every exception is turned into False
    // here and none reaches the caller.
    try {
        Connect();
        return true;
    } catch (...) {
        return false;
    }
}

void TZVKMaster::GetMessageText()
{
    using T = TZVKMaster;
    static const TMethodDef<T> m{1, {&T::MessageCode}, {&T::MessageText}};
    Exchange(m);
}

// Password is used up by the call, whether the login succeeds or not: a second attempt must set it
// again first.
void TZVKMaster::Login()
{
    using T = TZVKMaster;
    static const TMethodDef<T> m{4, {&T::MemberName, &T::Password, &T::PublicIP, &T::CPUSpeed, &T::IPInfo}, {}};
    Exchange(m);
    // The password has travelled; it does not stay behind in memory.
    SecureWipe(Password);
}

void TZVKMaster::Logout()
{
    static const TMethodDef<TZVKMaster> m{5, {}, {}};
    Exchange(m);
}

void TZVKMaster::GetTerms()
{
    using T = TZVKMaster;
    static const TMethodDef<T> m{7, {}, {&T::TermsWidth, &T::TermsHeight, &T::TermsText}};
    Exchange(m);
}

// Lists its fields by hand instead of calling ResetFields, so a field added to the class needs its
// own line here.
void TZVKMaster::Clear()
{
    // The image cache is the area's for as long as it lives: not a field Clear resets.
    CPUSpeed.clear();
    MessageCode = 0;
    MessageText.clear();
    PublicIP.clear();
    IPInfo.clear();
    Password.clear();
    TermsText.clear();
    TermsWidth = 0;
    TermsHeight = 0;
    MemberName.clear();
    Result = 0;
}

// ---- TEntry ----

bool TEntry::Close()
{
    // The entry area has nothing to load or save, so neither Close nor Open calls the server; they
    // only reset Result, dropping the outcome of an earlier Ping.
    Result = 0;
    return true;
}

bool TEntry::Open()
{
    Result = 0;
    return true;
}

void TEntry::Ping()
{
    static const TMethodDef<TEntry> m{3, {}, {}};
    Exchange(m);
}

// ---- TMember ----

namespace {
// Shared by Open and GetMetrics so that both read the eight figures in one order. Open receives
// the three contracted flags ahead of them, eleven fields in all, while GetMetrics leaves those
// flags untouched.
TFieldList<TMember> MemberMetrics()
{
    using T = TMember;
    return {&T::FundsThisWeek, &T::FundsNextWeek, &T::Percentile, &T::Profit,
            &T::HitRate,       &T::Margin,        &T::MeanOdds,   &T::ServerTime};
}
}  // namespace

bool TMember::Close()
{
    using T = TMember;
    static const auto m = Closing<T>(1, {&T::ProfileContracted, &T::TradeContracted, &T::PerformanceContracted});
    Exchange(m);
    return true;
}

bool TMember::Open()
{
    using T = TMember;
    static const TMethodDef<T> m{
        2, {}, TFieldList<T>{&T::ProfileContracted, &T::TradeContracted, &T::PerformanceContracted} + MemberMetrics()};
    Exchange(m);
    return true;
}

void TMember::GetMetrics()
{
    static const TMethodDef<TMember> m{3, {}, MemberMetrics()};
    Exchange(m);
}

void TMember::Clear()
{
    ResetFields(*this);
}

// ---- TOverview ----

void TOverview::GetPage()
{
    using T = TOverview;
    // Seven fields go out: the page size, the five of PageRequest and State. State is also in the
    // reply, so the value sent is replaced by the server's.
    static const TMethodDef<T> m{1, TFieldList<T>{&T::RecordsPerPage} + PageRequest<T>() + TFieldList<T>{&T::State},
                                 PageReply<T>()};
    Exchange(m);
}

// The reply moves MessageID to the message now selected but brings no text. MessageText still
// belongs to the earlier message until GetMessage is called.
void TOverview::DeleteMessage()
{
    using T = TOverview;
    static const TMethodDef<T> m{2, {&T::DeleteMessageID, &T::State}, {&T::MessageID, &T::MessageCount, &T::Inbox, &T::State}};
    Exchange(m);
}

void TOverview::GetMessage()
{
    using T = TOverview;
    static const TMethodDef<T> m{3, {&T::MessageID}, {&T::MessageText}};
    Exchange(m);
}

bool TOverview::Close()
{
    using T = TOverview;
    // SortIndex precedes RecordsPerPage here, but follows it in Open's reply. Both are qint32, so
    // copying one list to the other would turn a page size of 20 into a sort index of 20.
    static const auto m = Closing<T>(4, {&T::LogOdds, &T::SortIndex, &T::RecordsPerPage});
    Exchange(m);
    return true;
}

bool TOverview::Open()
{
    using T = TOverview;
    static const TMethodDef<T> m{
        5, {}, {&T::LogOdds, &T::RecordsPerPage, &T::SortIndex, &T::MessageCount, &T::Inbox, &T::MessageText, &T::State}};
    Exchange(m);
    return true;
}

// The reply has no fields, so Grid, Count and TotalRecords still include the bet until GetPage is
// called, for instance with PageAction Same.
void TOverview::RemoveBet()
{
    using T = TOverview;
    static const TMethodDef<T> m{6, {&T::RemoveBetID}, {}};
    Exchange(m);
}

void TOverview::GetBetChart()
{
    static const auto m = BetChart<TOverview>(7);
    Exchange(m);
}

void TOverview::GetTeamLogos()
{
    static const auto m = TeamLogos<TOverview>(8);
    Exchange(m);
}

void TOverview::Clear()
{
    ResetFields(*this);
}

// ---- THistory ----

void THistory::GetPage()
{
    using T = THistory;
    // The whole filter travels with each page, nine fields before the paging ones, so a changed
    // bound or date takes effect at the next GetPage without a separate call.
    static const TMethodDef<T> m{1,
                                 TFieldList<T>{&T::Backing, &T::RecordsPerPage, &T::ReturnHigh, &T::ReturnLow,
                                               &T::StakeHigh, &T::StakeLow, &T::StartDate, &T::EndDate, &T::Selection} +
                                     PageRequest<T>() + TFieldList<T>{&T::State},
                                 PageReply<T>()};
    Exchange(m);
}

bool THistory::Close()
{
    using T = THistory;
    // The server reads the four bounds here in the reverse of the page request's order.
    static const auto m = Closing<T>(2, {&T::Backing, &T::LogOdds, &T::SortIndex, &T::RecordsPerPage, &T::StakeLow,
                                         &T::StakeHigh, &T::ReturnLow, &T::ReturnHigh, &T::StartDate, &T::EndDate});
    Exchange(m);
    return true;
}

bool THistory::Open()
{
    using T = THistory;
    // Brings the filter and the SelectionTree but no rows; the first page needs a GetPage
    // afterwards. Selection is not filled either, so the caller has to build it.
    static const TMethodDef<T> m{3,
                                 {},
                                 {&T::Backing, &T::LogOdds, &T::RecordsPerPage, &T::SortIndex, &T::ReturnHigh,
                                  &T::ReturnLow, &T::StakeHigh, &T::StakeLow, &T::StartDate, &T::EndDate,
                                  &T::SelectionTree}};
    Exchange(m);
    return true;
}

void THistory::GetBetChart()
{
    static const auto m = BetChart<THistory>(4);
    Exchange(m);
}

void THistory::GetTeamLogos()
{
    static const auto m = TeamLogos<THistory>(5);
    Exchange(m);
}

void THistory::Clear()
{
    ResetFields(*this);
}

// ---- TMemberDetails ----

namespace {
// The eleven fields that creating and updating an account both begin with. A field added here
// changes both requests at once.
TFieldList<TMemberDetails> AccountFields()
{
    using T = TMemberDetails;
    return {&T::Gender,    &T::UserName, &T::Password, &T::ConfirmPassword, &T::BirthDate, &T::FirstName,
            &T::LastName,  &T::Country,  &T::Email,    &T::Telephone,       &T::Address};
}
}  // namespace

bool TMemberDetails::Close()
{
    static const auto m = Closing<TMemberDetails>(1);
    Exchange(m);
    return true;
}

bool TMemberDetails::Open()
{
    using T = TMemberDetails;
    // Cannot reuse AccountFields: Password arrives after MemberID here, and ConfirmPassword does
    // not arrive at all, so it keeps its former value.
    static const TMethodDef<T> m{2,
                                 {},
                                 {&T::Gender, &T::UserName, &T::BirthDate, &T::FirstName, &T::LastName, &T::Country,
                                  &T::Email, &T::Telephone, &T::Address, &T::MemberID, &T::Password, &T::ExtraText,
                                  &T::State}};
    Exchange(m);
    return true;
}

void TMemberDetails::CreateAccount()
{
    using T = TMemberDetails;
    static const TMethodDef<T> m{
        3, AccountFields() + TFieldList<T>{&T::PublicIP, &T::CPUSpeed, &T::IPInfo, &T::State}, {&T::State}};
    Exchange(m);
}

void TMemberDetails::UpdateDetails()
{
    using T = TMemberDetails;
    static const TMethodDef<T> m{4, AccountFields() + TFieldList<T>{&T::State}, {&T::State}};
    Exchange(m);
}

void TMemberDetails::Clear()
{
    ResetFields(*this);
    // Must follow ResetFields, which works on the whole object. A newly constructed object still
    // has Gender 0 until Clear is called.
    Gender = 1;
}

// ---- TFavourites ----

void TFavourites::DeleteFavourite()
{
    using T = TFavourites;
    // Sends both the favourite to delete and the current one. The reply then overwrites
    // FavouriteID along with the count and list, so a copy of the old ID may no longer be valid.
    static const TMethodDef<T> m{
        1, {&T::TargetFavouriteID, &T::FavouriteID}, {&T::FavouriteID, &T::FavouriteCount, &T::Favourites}};
    Exchange(m);
}

// Replaces the criteria, sort index and page size with those of the favourite, but returns no
// rows: Grid still shows the previous result until GetPage runs.
void TFavourites::LoadFavourite()
{
    using T = TFavourites;
    static const TMethodDef<T> m{2,
                                 {&T::FavouriteID, &T::State},
                                 TFieldList<T>{&T::Backing, &T::SortIndex, &T::RecordsPerPage} + OddsBounds<T>() +
                                     TFieldList<T>{&T::StartDate, &T::EndDate, &T::State}};
    Exchange(m);
}

// Stores the current criteria under TargetFavouriteID, not FavouriteID, so the caller must set the
// target even when updating the favourite on show.
void TFavourites::UpdateFavourite()
{
    using T = TFavourites;
    static const TMethodDef<T> m{3,
                                 TFieldList<T>{&T::Backing, &T::TargetFavouriteID, &T::SortIndex, &T::RecordsPerPage} +
                                     OddsBounds<T>() + TFieldList<T>{&T::StartDate, &T::EndDate},
                                 {}};
    Exchange(m);
}

void TFavourites::GetPage()
{
    using T = TFavourites;
    // FavouriteID goes along with the full criteria, so criteria edited after LoadFavourite are
    // the ones sent.
    static const TMethodDef<T> m{4,
                                 TFieldList<T>{&T::Backing, &T::FavouriteID, &T::RecordsPerPage} + OddsBounds<T>() +
                                     PageRequest<T>() + TFieldList<T>{&T::StartDate, &T::EndDate, &T::State},
                                 PageReply<T>()};
    Exchange(m);
}

bool TFavourites::Close()
{
    static const auto m = Closing<TFavourites>(5);
    Exchange(m);
    return true;
}

bool TFavourites::Open()
{
    using T = TFavourites;
    static const TMethodDef<T> m{6,
                                 {},
                                 TFieldList<T>{&T::Backing, &T::RecordsPerPage, &T::SortIndex, &T::FavouriteCount} +
                                     OddsBounds<T>() + TFieldList<T>{&T::StartDate, &T::EndDate, &T::Favourites}};
    Exchange(m);
    return true;
}

void TFavourites::ToggleShortlist()
{
    using T = TFavourites;
    static const TMethodDef<T> m{7, {&T::Backing, &T::RecordID, &T::Outcome}, {}};
    Exchange(m);
}

void TFavourites::GetTeamLogos()
{
    static const auto m = TeamLogos<TFavourites>(8);
    Exchange(m);
}

void TFavourites::Clear()
{
    ResetFields(*this);
}

// ---- TSearch ----

namespace {
// Used by Close and SaveAsFavourite, which send the same eleven settings. Open's reply has
// RecordsPerPage before SortIndex and so needs its own list.
TFieldList<TSearch> SearchSettings()
{
    using T = TSearch;
    return TFieldList<T>{&T::Backing, &T::SortIndex, &T::RecordsPerPage} + OddsBounds<T>() +
           TFieldList<T>{&T::StartDate, &T::EndDate};
}
}  // namespace

void TSearch::GetPage()
{
    using T = TSearch;
    static const TMethodDef<T> m{1,
                                 TFieldList<T>{&T::Backing, &T::RecordsPerPage} + OddsBounds<T>() + PageRequest<T>() +
                                     TFieldList<T>{&T::StartDate, &T::EndDate, &T::Selection, &T::State},
                                 PageReply<T>()};
    Exchange(m);
}

// Selection is not among the settings sent, so the ticked keys are not handed back on closing;
// only GetPage and SaveAsFavourite send them.
bool TSearch::Close()
{
    static const auto m = Closing<TSearch>(2, SearchSettings());
    Exchange(m);
    return true;
}

bool TSearch::Open()
{
    using T = TSearch;
    static const TMethodDef<T> m{3,
                                 {},
                                 TFieldList<T>{&T::Backing, &T::RecordsPerPage, &T::SortIndex} + OddsBounds<T>() +
                                     TFieldList<T>{&T::StartDate, &T::EndDate, &T::SelectionTree}};
    Exchange(m);
    return true;
}

// Nothing comes back, not even an ID for the new favourite; a list held by a TFavourites object
// has to be fetched again to include it.
void TSearch::SaveAsFavourite()
{
    using T = TSearch;
    static const TMethodDef<T> m{4, SearchSettings() + TFieldList<T>{&T::FavouriteName, &T::Selection}, {}};
    Exchange(m);
}

void TSearch::ToggleShortlist()
{
    using T = TSearch;
    // Sends no wanted state, only the bet's key, and the reply does not tell the new one.
    // Repeating a call after an uncertain outcome may therefore undo it.
    static const TMethodDef<T> m{5, {&T::Backing, &T::RecordID, &T::Outcome}, {}};
    Exchange(m);
}

void TSearch::GetTeamLogos()
{
    static const auto m = TeamLogos<TSearch>(6);
    Exchange(m);
}

void TSearch::Clear()
{
    ResetFields(*this);
}

// ---- TShortlist ----

void TShortlist::RemoveBet()
{
    using T = TShortlist;
    static const TMethodDef<T> m{1, {&T::RemoveBetID}, {}};
    Exchange(m);
}

// Acts on DetailBetID, the bet whose details are shown, and not on RemoveBetID. Stake and FairOdds
// must be set beforehand.
void TShortlist::FinalizeBet()
{
    using T = TShortlist;
    static const TMethodDef<T> m{2, {&T::DetailBetID, &T::Stake, &T::FairOdds}, {}};
    Exchange(m);
}

void TShortlist::GetPage()
{
    using T = TShortlist;
    static const TMethodDef<T> m{3, TFieldList<T>{&T::RecordsPerPage} + PageRequest<T>() + TFieldList<T>{&T::State},
                                 PageReply<T>()};
    Exchange(m);
}

bool TShortlist::Close()
{
    using T = TShortlist;
    static const auto m = Closing<T>(4, {&T::LogOdds, &T::RecordsPerPage, &T::SortIndex});
    Exchange(m);
    return true;
}

bool TShortlist::Open()
{
    using T = TShortlist;
    static const TMethodDef<T> m{5, {}, {&T::LogOdds, &T::RecordsPerPage, &T::SortIndex, &T::ExtraText}};
    Exchange(m);
    return true;
}

// DetailBetID must be set first and is not returned. Twelve fields come back: six of this screen's
// own, then the shared tail.
void TShortlist::GetBetDetail()
{
    using T = TShortlist;
    static const TMethodDef<T> m{6,
                                 {&T::LogOdds, &T::DetailBetID},
                                 TFieldList<T>{&T::ShortlistedAt, &T::OddsShortlisted, &T::LastTime, &T::FirstTime,
                                               &T::HighestOdds, &T::LowestOdds} +
                                     BetDetailTail<T>()};
    Exchange(m);
}

void TShortlist::GetTeamLogos()
{
    static const auto m = TeamLogos<TShortlist>(7);
    Exchange(m);
}

// No reply of this screen fills BookmakerID, so the caller has to set it before the call.
void TShortlist::ReportBookmakerClick()
{
    using T = TShortlist;
    static const TMethodDef<T> m{8, {&T::BookmakerID}, {}};
    Exchange(m);
}

void TShortlist::Clear()
{
    ResetFields(*this);
}

// ---- TFinalized ----

void TFinalized::GetPage()
{
    using T = TFinalized;
    static const TMethodDef<T> m{1, TFieldList<T>{&T::RecordsPerPage} + PageRequest<T>() + TFieldList<T>{&T::State},
                                 PageReply<T>()};
    Exchange(m);
}

bool TFinalized::Close()
{
    using T = TFinalized;
    static const auto m = Closing<T>(2, {&T::LogOdds, &T::RecordsPerPage, &T::SortIndex});
    Exchange(m);
    return true;
}

bool TFinalized::Open()
{
    using T = TFinalized;
    static const TMethodDef<T> m{3, {}, {&T::LogOdds, &T::RecordsPerPage, &T::SortIndex}};
    Exchange(m);
    return true;
}

// The advert is split around the shared tail: its height and width come before, its content after.
// Together with the six leading bet fields that makes 17 in the reply, and moving the advert
// fields together would shift everything between them.
void TFinalized::GetBetDetail()
{
    using T = TFinalized;
    static const TMethodDef<T> m{4,
                                 {&T::UserRequest, &T::LogOdds, &T::DetailBetID},
                                 TFieldList<T>{&T::FinalizedAt, &T::OddsTaken, &T::LastTime, &T::FirstTime,
                                               &T::HighestOdds, &T::LowestOdds, &T::AdvertHeight, &T::AdvertWidth} +
                                     BetDetailTail<T>() +
                                     TFieldList<T>{&T::AdvertHTML, &T::AdvertPicture, &T::AdvertColour}};
    Exchange(m);
}

void TFinalized::GetTeamLogos()
{
    static const auto m = TeamLogos<TFinalized>(5);
    Exchange(m);
}

// AdvertID is not part of the GetBetDetail reply; the caller must supply it.
void TFinalized::ReportAdvertClick()
{
    using T = TFinalized;
    static const TMethodDef<T> m{6, {&T::AdvertID}, {}};
    Exchange(m);
}

void TFinalized::Clear()
{
    ResetFields(*this);
}

// ---- TAnalysis ----

bool TAnalysis::Close()
{
    using T = TAnalysis;
    static const auto m = Closing<T>(1, {&T::FieldID, &T::MetricID, &T::Backing});
    Exchange(m);
    return true;
}

bool TAnalysis::Open()
{
    using T = TAnalysis;
    // The IDs come field first, but the lists come metric first. Both lists are byte arrays of the
    // same [id, name] shape, so a swap would show metrics as fields without any error.
    static const TMethodDef<T> m{2, {}, {&T::FieldID, &T::MetricID, &T::Backing, &T::MetricList, &T::FieldList}};
    Exchange(m);
    return true;
}

void TAnalysis::GetAnalysis()
{
    using T = TAnalysis;
    // Sends the three choices in the order that Open and Close use. Each maximum arrives before
    // its minimum, for both axes.
    static const TMethodDef<T> m{3,
                                 {&T::FieldID, &T::MetricID, &T::Backing},
                                 {&T::Value, &T::PercentileValue, &T::BottomMax, &T::BottomMin, &T::LeftMax,
                                  &T::LeftMin, &T::PopulationText, &T::ChartTitle, &T::MetricPoints,
                                  &T::PercentilePoints}};
    Exchange(m);
}

void TAnalysis::Clear()
{
    ResetFields(*this);
    // Has to come after ResetFields, or the default of backing would be lost.
    Backing = 1;
}

// ---- TRemuneration ----

bool TRemuneration::Close()
{
    static const auto m = Closing<TRemuneration>(1);
    Exchange(m);
    return true;
}

bool TRemuneration::Open()
{
    using T = TRemuneration;
    static const TMethodDef<T> m{2, {}, {&T::PrizesURL}};
    Exchange(m);
    return true;
}

void TRemuneration::Clear()
{
    ResetFields(*this);
}

// ---- TDiscovery ----

namespace {
// The chart part that Open and GetDiscovery have in common, eleven fields, so both fill the chart
// in the same way.
TFieldList<TDiscovery> DiscoveryChart()
{
    using T = TDiscovery;
    return {&T::LastTime,   &T::FirstTime,     &T::LeftMax,     &T::LeftMin,    &T::Caption,      &T::ChartHeader,
            &T::BestPoints, &T::AveragePoints, &T::WorstPoints, &T::Bookmakers, &T::TopBookmakers};
}
}  // namespace

bool TDiscovery::Close()
{
    using T = TDiscovery;
    // MarketMask is the one display field from Open's reply that is not sent back; it tells which
    // market buttons the server offers and is not a setting.
    static const auto m = Closing<T>(1, {&T::ShowLabels, &T::LogOdds, &T::ShowLogos, &T::MarketAverage, &T::MarketBest,
                                         &T::MarketWorst, &T::WindowHeight, &T::WindowWidth, &T::Palette});
    Exchange(m);
    return true;
}

bool TDiscovery::Open()
{
    using T = TDiscovery;
    // Loads settings and the first chart in one call, 21 reply fields with Palette last. Kind,
    // RecordID and MarketID must therefore be set before Open. A MarketMask of 5, bits 0 and 2,
    // shows market buttons 1 and 3.
    static const TMethodDef<T> m{2,
                                 {&T::Kind, &T::RecordID, &T::MarketID},
                                 TFieldList<T>{&T::ShowLabels, &T::LogOdds, &T::ShowLogos, &T::MarketAverage,
                                               &T::MarketBest, &T::MarketWorst, &T::WindowHeight, &T::WindowWidth,
                                               &T::MarketMask} +
                                     DiscoveryChart() + TFieldList<T>{&T::Palette}};
    Exchange(m);
    return true;
}

void TDiscovery::GetDiscovery()
{
    using T = TDiscovery;
    // Sends the three market switches and LogOdds as they are now, and fills only the chart
    // fields. MarketMask and Palette stay as Open left them, and a MarketID of 0 is not replaced
    // by the server's choice.
    static const TMethodDef<T> m{3,
                                 {&T::Kind, &T::RecordID, &T::MarketID, &T::MarketAverage, &T::MarketBest,
                                  &T::MarketWorst, &T::LogOdds},
                                 DiscoveryChart()};
    Exchange(m);
}

// The caller lists in MissingLogos the keys it lacks. Logos holds this reply alone, so its content
// must be taken over before the next call.
void TDiscovery::GetBookmakerLogos()
{
    using T = TDiscovery;
    static const TMethodDef<T> m{4, {&T::MissingLogos}, {&T::Logos}};
    Exchange(m);
}

// Fetches one bookmaker's series per call into the same SeriesPoints field; to show several, copy
// each before asking for the next. The chart fields are not touched.
void TDiscovery::GetBookmakerSeries()
{
    using T = TDiscovery;
    static const TMethodDef<T> m{5, {&T::Kind, &T::RecordID, &T::MarketID, &T::BookmakerID, &T::LogOdds}, {&T::SeriesPoints}};
    Exchange(m);
}

void TDiscovery::Clear()
{
    ResetFields(*this);
}
