#pragma once
// The rules of the result grid that need no grid: what each mode acts on, sort indexes and
// texts, page actions, print margins, hints, and loading row frames from a row of a packed
// table.

#include "uiGridCodes.h"
#include "uqzGlobals.h"
#include "uqzWidgets.h"

#include <QMargins>
#include <QString>

class QWidget;
class TStateButton;
class TVirtualFrame;
class TfmeSearchRow;
class TfmeTeamRow;
struct TTeamArrows;

namespace GridRules {

// A cell of a row; a row shorter than the field asked for gives an empty cell.
QByteArray Field(const TStringArray& row, int index);
QString Text(const TStringArray& row, int index);
// A decimal integer, or EConvertError.
int StrictInt(const QByteArray& text);
// A decimal integer, or 0 for anything else.
int IntOrZero(const QByteArray& text);

bool IsRowType(int typeId);    // 1 to 5
bool IsTeamType(int typeId);   // 101-105, 201-205
// The team group of a sub-row: 1 home, 2 away, 0 none.
int TeamGroup(int typeId);
// The row field holding the club id of a team sub-row; -1 for any other type.
int TeamKeyField(int typeId);
// Whether a row of a type carries the details of its home (group 1) or away (group 2) team,
// so that it gets that team's sub-row.
bool HasTeam(int typeId, const TStringArray& row, int group);
// The team arrows of a row frame (types 1 to 5); none for any other frame.
TTeamArrows* ArrowsOf(TVirtualFrame* frame);
// The row type of a mode (0 for the Analysis mode and unknown ones).
int RowTypeOf(int mode);

// True when the mode acts on the frame event at all.
bool ActsOn(int mode, int eventId);
// The base sort index of a sort button in the mode; 0 when the mode has no such column.
int SortBase(int mode, int eventId);
// A click on a column: base, or base + 1 when the list is already sorted by base.
int NextSortIndex(int current, int base);
// The pager bar's sort text; empty for index 0 and indexes the mode lacks.
QString SortOrderText(int mode, int sortIndex);
// The page action of a pager button; -1 for anything else.
int PageActionOf(int eventId);
// Whether the mode prints, and with which margins.
bool PrintMargins(int mode, QMargins& margins);

// What the grid does with a frame event in a mode.
struct TAction {
    enum TKind {
        None,
        Page,            // set PageAction (and SortIndex), call back 1
        RecordCallback,  // take the record id of the item, call back Code
        FrameCallback,   // call back Code with the item's frame as sender
        Scroll,          // Navigate(Direction)
        ShowTeam,        // open team Group, close the other
        HideTeam,        // close team Group
        Print,
    };
    TKind Kind = None;
    int Code = 0;
    int PageAction = 0;
    int SortIndex = 0;
    int Direction = 0;
    int Group = 0;
};
TAction Decide(int mode, int eventId, int currentSortIndex);

// The record id of a row (field 0); -1 without a row. EConvertError when field 0 is not a
// decimal integer.
int RecordIDOf(const TStringArray* row);

// ---- hints ----
// "<I>label</I><IND x="indent">" followed by the text.
QString HintPart(const QString& label, int indent, const QString& text);
// The hint of the plays or played cell (Odds: the odds cell of a Shortlist row).
QString RowHint(int typeId, const TStringArray& row, bool odds = false);
// The same markup as Qt rich text: each part a table row with the label in a column of the
// indent's width. Texts are escaped, so a server text shows as it is.
QString HintToRichText(const QString& hint);
// Sets a control's hint (kept as given) and its tool tip, the one control text shown as rich
// text: the hint's own markup around escaped server texts. An empty hint clears both.
void SetRichHint(QWidget* control, const QString& hint);
QString Hint(const QWidget* control);

// ---- frames ----
// Fills a row frame (types 1 to 5) from its row: captions, coded fields and hints.
void LoadRowFrame(TVirtualFrame* frame, int typeId, const TStringArray& row);
// Fills a team sub-row from the row's key field and the six details after it.
void LoadTeamFrame(TfmeTeamRow* frame, int typeId, const TStringArray& row);
// Paints the cells of a row frame (selection colour or plain white). Team rows have none.
void PaintRowCells(TVirtualFrame* frame, int typeId, TColour colour);
// A reused Search row frame goes back to the plain odds look.
void ResetRowFrame(TVirtualFrame* frame, int typeId);
// The look of an odds button for its state: 1 and 3 shortlisted, 2 and 3 bold, any other plain.
void SetOddsLook(TStateButton* button, int state);
// Flips an odds button of a Search row after a shortlist toggle, and the state in the row.
void FlipOdds(TfmeSearchRow* frame, TStringArray& row, int outcome);
// The new text of a state field after a flip ("0" <-> "1", "2" <-> "3", else unchanged).
QByteArray FlippedState(const QByteArray& state);

}   // namespace GridRules
