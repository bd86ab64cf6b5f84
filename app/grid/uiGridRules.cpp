/*
 * Turns grid modes, row types and event ids into decisions, and fills row frames from packed
 * string rows, without holding any grid state. Decide asks ActsOn whether the mode takes an event,
 * then describes the reaction in a TAction that the caller carries out. Sort and pager events end
 * in the same page action, with sort indexes derived from one column table per group of modes.
 * LoadRowFrame picks a loader by row type and copies fixed field numbers into the cells;
 * LoadTeamFrame reads a block of fields found through TeamKeyField. An odds state lives both in
 * the row and in the look of its button, so SetOddsLook, FlipOdds and FlippedState must agree on
 * what a state means.
 */
#include "uiGridRules.h"

#include "uiFinalizedRow.h"
#include "uiHistoryRow.h"
#include "uiOverviewRow.h"
#include "uiSearchRow.h"
#include "uiShortlistRow.h"
#include "uiTeamRow.h"

#include <QLabel>

#include <array>
#include <vector>

namespace GridRules {

// A negative index also gives an empty cell, so the -1 of TeamKeyField can be passed straight in,
// as HasTeam does.
QByteArray Field(const TStringArray& row, int index)
{
    return index >= 0 && index < row.size() ? row[index] : QByteArray();
}

QString Text(const TStringArray& row, int index)
{
    return QString::fromUtf8(Field(row, index));
}

// Surrounding blanks are accepted, so " 42 " gives 42. Empty text, trailing letters and numbers
// too large for an int throw, and the message quotes the text untrimmed.
int StrictInt(const QByteArray& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(text)));
    return value;
}

// Parses like StrictInt, but a missing, malformed or overflowing field becomes 0, which the odds
// states treat as the plain look. Loading a row therefore does not throw over a bad state.
int IntOrZero(const QByteArray& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

bool IsRowType(int typeId)
{
    return typeId >= GridRowType::Overview && typeId <= GridRowType::Finalized;
}

// A team type is a row type plus the home or away base, so taking the base off must leave 1 to 5:
// 103 leaves 3 and passes, 106 leaves 6 and fails.
bool IsTeamType(int typeId)
{
    return IsRowType(typeId - GridRowType::HomeTeam) || IsRowType(typeId - GridRowType::AwayTeam);
}

int TeamGroup(int typeId)
{
    if (IsRowType(typeId - GridRowType::HomeTeam))
        return 1;
    if (IsRowType(typeId - GridRowType::AwayTeam))
        return 2;
    return 0;
}

// The key field is followed by the six details that LoadTeamFrame reads, so a team takes seven
// fields and the away key lies seven after the home key. For Overview the home block is 11 to 17
// and the away block 18 to 24. A change of row layout has to move these numbers along with the
// field numbers in the loaders and RowHint.
int TeamKeyField(int typeId)
{
    // Home and away key fields by row type 1 to 5.
    static constexpr std::array<int, 5> Home = {11, 10, 14, 14, 13};
    static constexpr std::array<int, 5> Away = {18, 17, 21, 21, 20};
    switch (TeamGroup(typeId)) {
    case 1: return Home[typeId - GridRowType::HomeTeam - 1];
    case 2: return Away[typeId - GridRowType::AwayTeam - 1];
    default: return -1;
    }
}

// An empty key field means no sub-row. For an Overview row (type 1) and group 2 the team type is
// 201, its key field is 18, and the answer is whether field 18 holds text. A type outside 1 to 5
// leads to field -1 and so to false.
bool HasTeam(int typeId, const TStringArray& row, int group)
{
    const int team = typeId + (group == 1 ? GridRowType::HomeTeam : GridRowType::AwayTeam);
    return (group == 1 || group == 2) && !Field(row, TeamKeyField(team)).isEmpty();
}

// The result points into the frame itself, so it must not be kept longer than the frame. The
// TResultRow cast covers both Overview and History rows, which inherit their arrows from it.
TTeamArrows* ArrowsOf(TVirtualFrame* frame)
{
    if (auto* f = qobject_cast<TResultRow*>(frame))
        return &f->Arrows;
    if (auto* f = qobject_cast<TfmeSearchRow*>(frame))
        return &f->Arrows;
    if (auto* f = qobject_cast<TfmeShortlistRow*>(frame))
        return &f->Arrows;
    if (auto* f = qobject_cast<TfmeFinalizedRow*>(frame))
        return &f->Arrows;
    return nullptr;
}

// Favourites shows Search rows, so two modes share one row type. The 0 for other modes makes
// ActsOn turn down every event there.
int RowTypeOf(int mode)
{
    switch (mode) {
    case GridMode::Overview: return GridRowType::Overview;
    case GridMode::History: return GridRowType::History;
    case GridMode::Favourites:
    case GridMode::Search: return GridRowType::Search;
    case GridMode::Shortlist: return GridRowType::Shortlist;
    case GridMode::Finalized: return GridRowType::Finalized;
    default: return 0;
    }
}

namespace {
// The name is the text SortOrderText shows; the event id is the one sent by the column's sort
// button.
struct TSortColumn {
    int EventID;
    const char* Name;
};

// The sort columns of a mode in base order: the column at position i sorts by 2i + 1.
const std::vector<TSortColumn>& SortColumns(int mode)
{
    using namespace GridEvent;
    // The position in a list fixes the sort index, so inserting or reordering columns renumbers
    // the ones behind. The same button can differ by mode: SortOdds is index 11 in Shortlist but
    // 13 in Finalized, where Closed and Stake are present and Event is not.
    static const std::vector<TSortColumn> Results = {{SortPlayed, "Played"}, {SortHome, "Home"},
                                                     {SortAway, "Away"},     {SortResult, "Result"},
                                                     {SortStake, "Stake"},   {SortReturn, "Return"}};
    static const std::vector<TSortColumn> Events = {{SortPlayed, "Plays"}, {SortEvent, "Event"}, {SortHome, "Home"},
                                                    {SortAway, "Away"},    {SortWin, "1"},       {SortLose, "2"},
                                                    {SortDraw, "X"}};
    static const std::vector<TSortColumn> Shortlist = {{SortPlayed, "Plays"}, {SortEvent, "Event"}, {SortHome, "Home"},
                                                       {SortAway, "Away"},    {SortBet, "Bet"},     {SortOdds, "Odds"}};
    static const std::vector<TSortColumn> Finalized = {{SortPlayed, "Plays"}, {SortHome, "Home"},   {SortAway, "Away"},
                                                       {SortClosed, "Closed"}, {SortBet, "Bet"},    {SortStake, "Stake"},
                                                       {SortOdds, "Odds"}};
    static const std::vector<TSortColumn> None;
    switch (mode) {
    case GridMode::Overview:
    case GridMode::History: return Results;
    case GridMode::Favourites:
    case GridMode::Search: return Events;
    case GridMode::Shortlist: return Shortlist;
    case GridMode::Finalized: return Finalized;
    default: return None;
    }
}

// Relies on the sort event ids lying together between SortPlayed and SortReturn. Whether the mode
// has the column is left to SortBase.
bool IsSortEvent(int eventId)
{
    return eventId >= GridEvent::SortPlayed && eventId <= GridEvent::SortReturn;
}
}   // namespace

// Two indexes belong to a column, odd for ascending and the next even one for descending. SortWin
// in Search mode is at position 4, so its base is 9 and its descending index 10.
int SortBase(int mode, int eventId)
{
    const auto& columns = SortColumns(mode);
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].EventID == eventId)
            return int(2 * i + 1);
    return 0;
}

// With base 5, a current index of 5 gives 6, while 6 or an index of another column gives 5.
// Repeated clicks thus alternate, and a newly chosen column starts ascending.
int NextSortIndex(int current, int base)
{
    return current == base ? base + 1 : base;
}

QString SortOrderText(int mode, int sortIndex)
{
    const auto& columns = SortColumns(mode);
    if (sortIndex < 1 || sortIndex > int(2 * columns.size()))
        return QString();
    // Undoes the numbering of SortBase: index 10 in Shortlist gives (10 - 1) / 2 = 4, the Bet
    // column, and being even reads "Bet descending".
    const TSortColumn& c = columns[(sortIndex - 1) / 2];
    return QString::fromLatin1(c.Name) + (sortIndex % 2 ? QStringLiteral(" ascending") : QStringLiteral(" descending"));
}

// ActsOn recognises a pager event by a result of 0 or more, so the PageAction codes must stay
// non-negative.
int PageActionOf(int eventId)
{
    switch (eventId) {
    case GridEvent::Refresh: return PageAction::Same;
    case GridEvent::First: return PageAction::First;
    case GridEvent::Prior: return PageAction::Prior;
    case GridEvent::Next: return PageAction::Next;
    case GridEvent::Last: return PageAction::Last;
    default: return -1;
    }
}

// On false the margins are left as the caller passed them, so they mean something only after true.
bool PrintMargins(int mode, QMargins& margins)
{
    switch (mode) {
    case GridMode::Overview:
    case GridMode::Shortlist:
        // Leaves the remove-button column of these rows off the page.
        margins = QMargins(0, 0, 20, 0);
        return true;
    case GridMode::History:
    case GridMode::Favourites:
    case GridMode::Search:
    case GridMode::Finalized:
        margins = QMargins();
        return true;
    default: return false;
    }
}

// The gate in front of Decide. An event accepted here but without a case in Decide would fall
// through to its page action, so a new event needs an entry in both.
bool ActsOn(int mode, int eventId)
{
    if (RowTypeOf(mode) == 0)
        return false;
    const bool results = mode == GridMode::Overview || mode == GridMode::History;
    const bool events = mode == GridMode::Favourites || mode == GridMode::Search;
    const bool shortlist = mode == GridMode::Shortlist;
    using namespace GridEvent;
    switch (eventId) {
    case Remove:
    case RemoveAll: return results || shortlist;
    case Print:
    case LineUp:
    case LineDown:
    case Help:
    case ShowHome:
    case ShowAway:
    case HideHome:
    case HideAway: return true;
    case Win:
    case Draw:
    case Lose: return events;
    // Result rows have neither an examine button nor a reaction to a double click; the other row
    // modes have both.
    case Examine:
    case CellDoubleClick: return !results;
    default:
        // A sort event counts only where the mode has that column: SortStake works in Overview but
        // not in Shortlist.
        if (IsSortEvent(eventId))
            return SortBase(mode, eventId) != 0;
        return PageActionOf(eventId) >= 0;
    }
}

// An event the mode does not act on comes back as a default TAction with Kind None. Otherwise just
// the fields belonging to the Kind are filled in, and the rest stay 0.
TAction Decide(int mode, int eventId, int currentSortIndex)
{
    TAction a;
    if (!ActsOn(mode, eventId))
        return a;
    using namespace GridEvent;
    switch (eventId) {
    case Remove:
    case RemoveAll:
    case Win:
    case Draw:
    case Lose:
        a.Kind = TAction::RecordCallback;
        a.Code = eventId;   // the callback codes of these equal their event ids
        return a;
    case Help:
    case Examine:
    case CellDoubleClick:
        a.Kind = TAction::FrameCallback;
        a.Code = eventId;
        return a;
    case LineUp:
    case LineDown:
        a.Kind = TAction::Scroll;
        a.Direction = eventId == LineUp ? 0 : 1;
        return a;
    case ShowHome:
    case ShowAway:
        a.Kind = TAction::ShowTeam;
        a.Group = eventId == ShowHome ? 1 : 2;
        return a;
    case HideHome:
    case HideAway:
        a.Kind = TAction::HideTeam;
        a.Group = eventId == HideHome ? 1 : 2;
        return a;
    case Print:
        a.Kind = TAction::Print;
        return a;
    default: break;
    }
    // What remains after the switch is a sort or pager event, since ActsOn has let nothing else
    // through. With index 3 current in Overview, SortHome (base 3) gives the first page with index
    // 4, while Refresh gives the same page and keeps 3.
    a.Kind = TAction::Page;
    a.Code = GridCallback::Page;
    a.SortIndex = currentSortIndex;
    if (IsSortEvent(eventId)) {
        // A new order changes which rows fall on a page, so the old page position no longer
        // applies.
        a.PageAction = PageAction::First;
        a.SortIndex = NextSortIndex(currentSortIndex, SortBase(mode, eventId));
    } else {
        a.PageAction = PageActionOf(eventId);
    }
    return a;
}

// The -1 stands for a missing row. A row that exists but has no field 0, or a blank one, throws,
// because StrictInt rejects empty text.
int RecordIDOf(const TStringArray* row)
{
    if (!row)
        return -1;
    return StrictInt(Field(*row, 0));
}

// ---- hints ----

QString HintPart(const QString& label, int indent, const QString& text)
{
    // The text is appended after the arg calls, so a percent sign and digit inside it are not
    // taken for a placeholder.
    return QStringLiteral("<I>%1</I><IND x=\"%2\">").arg(label).arg(indent) + text;
}

QString RowHint(int typeId, const TStringArray& row, bool odds)
{
    // One line of the hint: its label, the width set aside for the label, and the row field
    // holding its text.
    struct TPart {
        const char* Label;
        int Indent;
        int Field;
    };
    std::vector<TPart> parts;
    switch (typeId) {
    case GridRowType::Overview: parts = {{"Closed at:", 85, 9}, {"Finalized at:", 85, 10}}; break;
    case GridRowType::History: parts = {{"Closed at:", 85, 8}, {"Finalized at:", 85, 9}}; break;
    case GridRowType::Search: parts = {{"Closes at:", 65, 11}, {"Closes in:", 65, 12}}; break;
    // A Shortlist row has two hints, one for the plays cell and one for the odds cell, which takes
    // field 13 instead. The odds flag has no effect on the other types.
    case GridRowType::Shortlist:
        if (odds)
            parts = {{"Shortlisted at:", 80, 13}};
        else
            parts = {{"Shortlisted at:", 85, 10}, {"Closes at:", 85, 11}, {"Closes in:", 85, 12}};
        break;
    case GridRowType::Finalized: parts = {{"Finalized at:", 85, 10}, {"Closes at:", 85, 11}, {"Closes in:", 85, 12}}; break;
    default: return QString();
    }
    QStringList out;
    // A field the row lacks still gives its line, with the label and an empty text.
    for (const TPart& p : parts)
        out << HintPart(QString::fromLatin1(p.Label), p.Indent, Text(row, p.Field));
    return out.join(QStringLiteral("<BR>"));
}

QString HintToRichText(const QString& hint)
{
    if (hint.isEmpty())
        return QString();
    static const QString Open = QStringLiteral("<I>");
    static const QString Close = QStringLiteral("</I><IND x=\"");
    QString html = QStringLiteral("<qt><table cellspacing=\"0\" cellpadding=\"0\">");
    // Takes apart what HintPart and RowHint put together. For the label "Closes at:" and indent
    // 65, the label starts at 3, close is 13, the digits start at 25, end is 27 and the text
    // starts at 29. A part without this shape is shown whole as text, with a label column of width
    // 0.
    for (const QString& part : hint.split(QStringLiteral("<BR>"))) {
        QString label, text;
        int indent = 0;
        const int close = part.indexOf(Close);
        const int end = close >= 0 ? part.indexOf(QStringLiteral("\">"), close + Close.size()) : -1;
        if (part.startsWith(Open) && close >= 0 && end >= 0) {
            label = part.mid(Open.size(), close - Open.size());
            indent = part.mid(close + Close.size(), end - close - Close.size()).toInt();
            text = part.mid(end + 2);
        } else {
            text = part;
        }
        // The two-string arg call fills both places in one pass, so a percent sequence in the
        // label cannot swallow the text that follows.
        html += QStringLiteral("<tr><td width=\"%1\"><i>%2</i></td><td>%3</td></tr>")
                    .arg(indent)
                    .arg(label.toHtmlEscaped(), text.toHtmlEscaped());
    }
    return html + QStringLiteral("</table></qt>");
}

namespace {
// Dynamic property holding the hint as given, since the tool tip keeps just the converted rich
// text.
const char* const HintProperty = "kestranoHint";
}

void SetRichHint(QWidget* control, const QString& hint)
{
    control->setProperty(HintProperty, hint);
    control->setToolTip(HintToRichText(hint));
}

// Gives the text before conversion; a control that had no hint set gives an empty string.
QString Hint(const QWidget* control)
{
    return control->property(HintProperty).toString();
}

// ---- frames ----

namespace {
// A field the row lacks blanks the label, so a reused frame does not keep the caption of its
// former row.
void SetCaption(QLabel* label, const TStringArray& row, int field)
{
    label->setText(Text(row, field));
}

void SetCaption(TGridCell* cell, const TStringArray& row, int field)
{
    cell->Label()->setText(Text(row, field));
}

void SetBold(QLabel* label, bool bold)
{
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
}

// A movement that is not a number shows no change, like one outside -2 to 2.
void ShowMovement(TMovementPictures& pictures, const QByteArray& field)
{
    bool ok = false;
    const int movement = field.trimmed().toInt(&ok, 10);
    if (ok)
        pictures.Show(movement);
}

// Field 6 becomes the colour of the outcome strip rather than a caption. That puts stake and
// return at 7 and 8, one field later than in a History row, and likewise the two hint times.
void LoadOverview(TfmeOverviewRow* f, const TStringArray& row)
{
    SetCaption(f->lblPlayed, row, 1);
    SetCaption(f->lblHome, row, 2);
    SetCaption(f->lblAway, row, 3);
    SetCaption(f->pnlResultHome, row, 4);
    SetCaption(f->pnlResultAway, row, 5);
    // The comparison is exact: a missing field, or "1" with blanks around it, gets the other
    // colour.
    f->pnlOutcome->SetColor(Field(row, 6) == "1" ? GridColours::OutcomeWon : GridColours::OutcomeOther);
    SetCaption(f->pnlStake, row, 7);
    SetCaption(f->pnlReturn, row, 8);
    SetRichHint(f->pnlPlayed, RowHint(GridRowType::Overview, row));
}

void LoadHistory(TfmeHistoryRow* f, const TStringArray& row)
{
    SetCaption(f->lblPlayed, row, 1);
    SetCaption(f->lblHome, row, 2);
    SetCaption(f->lblAway, row, 3);
    SetCaption(f->pnlResultHome, row, 4);
    SetCaption(f->pnlResultAway, row, 5);
    SetCaption(f->pnlStake, row, 6);
    SetCaption(f->pnlReturn, row, 7);
    SetRichHint(f->pnlPlayed, RowHint(GridRowType::History, row));
}

void LoadSearch(TfmeSearchRow* f, const TStringArray& row)
{
    SetCaption(f->lblPlays, row, 1);
    SetCaption(f->lblEvent, row, 2);
    SetCaption(f->lblHome, row, 3);
    SetCaption(f->lblAway, row, 4);
    // The order must match the fields: captions in 5 to 7 and states in 8 to 10, both as win,
    // draw, lose. FlipOdds writes back to the same three state fields.
    TStateButton* const buttons[] = {f->bnWin, f->bnDraw, f->bnLose};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->SetCaption(Text(row, 5 + i));
        SetOddsLook(buttons[i], IntOrZero(Field(row, 8 + i)));
    }
    SetRichHint(f->pnlPlays, RowHint(GridRowType::Search, row));
}

void LoadShortlist(TfmeShortlistRow* f, const TStringArray& row)
{
    SetCaption(f->lblPlays, row, 1);
    SetCaption(f->lblEvent, row, 2);
    SetCaption(f->lblHome, row, 3);
    SetCaption(f->lblAway, row, 4);
    SetCaption(f->pnlBet1, row, 5);
    SetCaption(f->pnlBet2, row, 6);
    ShowMovement(f->Movement, Field(row, 7));
    SetCaption(f->pnlOdds, row, 8);
    // Bold is set in both directions, so a reused frame loses it when the new row has 0 or 1 here.
    SetBold(f->pnlOdds->Label(), IntOrZero(Field(row, 9)) >= 2);
    SetRichHint(f->pnlPlays, RowHint(GridRowType::Shortlist, row));
    SetRichHint(f->pnlOdds, RowHint(GridRowType::Shortlist, row, true));
}

void LoadFinalized(TfmeFinalizedRow* f, const TStringArray& row)
{
    SetCaption(f->lblPlays, row, 1);
    SetCaption(f->lblHome, row, 2);
    SetCaption(f->lblAway, row, 3);
    // The cell shows either the closed picture or the word "No", so both the picture and the
    // caption are set for either case.
    const bool closed = Field(row, 4) == "1";
    f->imgClosed->setVisible(closed);
    f->pnlClosed->Label()->setText(closed ? QStringLiteral(" ") : QStringLiteral("No"));
    SetCaption(f->pnlBet1, row, 5);
    SetCaption(f->pnlBet2, row, 6);
    ShowMovement(f->Movement, Field(row, 7));
    SetCaption(f->pnlStake, row, 8);
    SetCaption(f->pnlOdds, row, 9);
    SetRichHint(f->pnlPlays, RowHint(GridRowType::Finalized, row));
}

// Lists the cells that take the selection colour. The outcome strip of an Overview row is left out
// because its colour carries data, and the odds buttons of a Search row because theirs shows the
// shortlist state. A frame whose class does not fit the type gives an empty list, so nothing is
// painted.
std::vector<TGridCell*> RowCells(TVirtualFrame* frame, int typeId)
{
    switch (typeId) {
    case GridRowType::Overview:
    case GridRowType::History:
        if (auto* f = qobject_cast<TResultRow*>(frame))
            return {f->pnlPlayed, f->pnlHome, f->pnlAway, f->pnlResultHome, f->pnlResultAway, f->pnlStake, f->pnlReturn};
        break;
    case GridRowType::Search:
        if (auto* f = qobject_cast<TfmeSearchRow*>(frame))
            return {f->pnlPlays, f->pnlEvent, f->pnlHome, f->pnlAway};
        break;
    case GridRowType::Shortlist:
        if (auto* f = qobject_cast<TfmeShortlistRow*>(frame))
            return {f->pnlMovement, f->pnlPlays, f->pnlEvent, f->pnlHome, f->pnlAway, f->pnlBet1, f->pnlBet2, f->pnlOdds};
        break;
    case GridRowType::Finalized:
        if (auto* f = qobject_cast<TfmeFinalizedRow*>(frame))
            return {f->pnlMovement, f->pnlClosed, f->pnlPlays, f->pnlStake, f->pnlHome,
                    f->pnlAway,     f->pnlOdds,   f->pnlBet1, f->pnlBet2};
        break;
    default: break;
    }
    return {};
}
}   // namespace

// The type picks the loader and the cast checks the frame against it; on a mismatch, a null frame
// or a team type, nothing is changed.
void LoadRowFrame(TVirtualFrame* frame, int typeId, const TStringArray& row)
{
    switch (typeId) {
    case GridRowType::Overview:
        if (auto* f = qobject_cast<TfmeOverviewRow*>(frame))
            LoadOverview(f, row);
        break;
    case GridRowType::History:
        if (auto* f = qobject_cast<TfmeHistoryRow*>(frame))
            LoadHistory(f, row);
        break;
    case GridRowType::Search:
        if (auto* f = qobject_cast<TfmeSearchRow*>(frame))
            LoadSearch(f, row);
        break;
    case GridRowType::Shortlist:
        if (auto* f = qobject_cast<TfmeShortlistRow*>(frame))
            LoadShortlist(f, row);
        break;
    case GridRowType::Finalized:
        if (auto* f = qobject_cast<TfmeFinalizedRow*>(frame))
            LoadFinalized(f, row);
        break;
    default: break;
    }
}

void LoadTeamFrame(TfmeTeamRow* frame, int typeId, const TStringArray& row)
{
    const int key = TeamKeyField(typeId);
    // Checked before the frame is touched, so a type that is not a team type leaves the former
    // club in place.
    if (key < 0 || !frame)
        return;
    frame->TeamID = Text(row, key);
    frame->ClearLogos();
    TStringArray details;
    // For type 101 the key is field 11 and the details are 12 to 17; for 201 they are 18 and 19 to
    // 24. A short row still yields six entries, the missing ones empty, so positions in the list
    // hold.
    for (int i = 1; i <= 6; ++i)
        details << Field(row, key + i);
    frame->LoadDetails(details);
}

void PaintRowCells(TVirtualFrame* frame, int typeId, TColour colour)
{
    for (TGridCell* cell : RowCells(frame, typeId))
        cell->SetColor(colour);
}

// Restores looks, not content: captions, hints and the outcome colour stay until LoadRowFrame
// writes the next row over them.
void ResetRowFrame(TVirtualFrame* frame, int typeId)
{
    PaintRowCells(frame, typeId, GridColours::Cell);
    if (typeId == GridRowType::Search)
        if (auto* f = qobject_cast<TfmeSearchRow*>(frame))
            for (TStateButton* b : {f->bnWin, f->bnDraw, f->bnLose})
                SetOddsLook(b, 0);
}

void SetOddsLook(TStateButton* button, int state)
{
    // The states are 0 to 3, not bits: any other number is a plain button.
    const bool shortlisted = state == 1 || state == 3;
    // The pressed look has the opposite colour of the resting one, so pressing previews the
    // toggle. State 2 rests plain and bold, state 3 shortlisted and bold.
    button->DisplayDefault().SetColor(shortlisted ? GridColours::OddsShortlisted : GridColours::OddsPlain);
    button->DisplayDown().SetColor(shortlisted ? GridColours::OddsPlain : GridColours::OddsShortlisted);
    QFont f = button->Label()->font();
    f.setBold(state == 2 || state == 3);
    button->Label()->setFont(f);
}

// Switches the shortlisted half of the state and keeps the bold half, which is why FlipOdds has no
// need to touch the font. The match is on exact text, so "1" with a blank is returned unchanged.
QByteArray FlippedState(const QByteArray& state)
{
    if (state == "0")
        return "1";
    if (state == "1")
        return "0";
    if (state == "2")
        return "3";
    if (state == "3")
        return "2";
    return state;
}

// Outcome 1, 2 or 3 picks win, draw or lose; another number does nothing. The frame must not be
// null, as its buttons are read directly.
void FlipOdds(TfmeSearchRow* frame, TStringArray& row, int outcome)
{
    TStateButton* button = nullptr;
    int field = 0;
    switch (outcome) {
    case 1: button = frame->bnWin, field = 8; break;
    case 2: button = frame->bnDraw, field = 9; break;
    case 3: button = frame->bnLose, field = 10; break;
    default: return;
    }
    // A button without a caption offers no odds to shortlist, so its look and the state in the row
    // both stay.
    if (button->Caption().isEmpty())
        return;
    // Works from the colour now on the button, not from the row. Swapping both colours keeps the
    // resting and pressed looks opposite, as SetOddsLook left them.
    auto flip = [](TColour c) {
        return c == GridColours::OddsShortlisted ? GridColours::OddsPlain : GridColours::OddsShortlisted;
    };
    button->DisplayDefault().SetColor(flip(button->DisplayDefault().Color()));
    button->DisplayDown().SetColor(flip(button->DisplayDown().Color()));
    // Keeps the row in step with the button, so loading the frame again from this row gives the
    // same look: a draw state of "2" becomes "3" in field 9, and SetOddsLook(3) gives the colours
    // just flipped to. A row too short for the field is not extended.
    if (field < row.size())
        row[field] = FlippedState(row[field]);
}

}   // namespace GridRules
