/*
 * Shows a two-level bar of captions with options beneath them, built on the grid's contract and
 * expand. The bar owns the row texts in FTexts and each row's Data points at one, from adding
 * until DoReleaseData frees it. Clicks arrive through DoFrameEvent, which folds or unfolds a
 * caption's options or reports the chosen option.
 */
#include "uqzGroupBar.h"

TGroupBarFrame::TGroupBarFrame(QWidget* parent) : TVirtualFrame(parent)
{
    resize(DesignWidth, DesignHeight);
}

TVirtualGroupBar::TVirtualGroupBar(QWidget* parent) : TCustomVirtualGrid(parent)
{
    SetScrollbar(sbNone);
    SetColor(palette().color(QPalette::Button));
}

void TVirtualGroupBar::AddCaption(const QString& Text)
{
    AddRow(GroupBarRow::Caption, 0, Text);
}

void TVirtualGroupBar::AddOption(const QString& Text)
{
    AddRow(GroupBarRow::Option, 1, Text);
}

void TVirtualGroupBar::AddRow(qint32 TypeID, qint16 Level, const QString& Text)
{
    // The text is stored first because the row needs its address; holding it by unique_ptr keeps
    // that address valid when the vector grows. If adding the row fails, the text is removed
    // again.
    FTexts.push_back(std::make_unique<QString>(Text));
    try {
        TCustomVirtualControl::AddItem(TypeID, Level, 0, FTexts.back().get());
    } catch (...) {
        FTexts.pop_back();
        throw;
    }
}

QString TVirtualGroupBar::Text(int Index)
{
    const auto* text = static_cast<const QString*>(GetItem(Index).Data);
    return text ? *text : QString();
}

void TVirtualGroupBar::DoCreateFrame(qint32 TypeID, TVirtualFrame*& Frame)
{
    // Any other type, or a class not set, gives no frame and so the list's own error.
    if (TypeID == GroupBarRow::Caption && CaptionFrameClass)
        Frame = CaptionFrameClass(this);
    else if (TypeID == GroupBarRow::Option && OptionFrameClass)
        Frame = OptionFrameClass(this);
}

void TVirtualGroupBar::DoLoadFrame(TVirtualItem& Item)
{
    // The cast is unchecked, so both frame classes must create frames derived from TGroupBarFrame.
    if (auto* frame = static_cast<TGroupBarFrame*>(Item.Frame))
        frame->SetCaption(Item.Data ? *static_cast<const QString*>(Item.Data) : QString());
}

void TVirtualGroupBar::DoReleaseData(TVirtualItem& Item)
{
    // Rows go from the last to the first, so the text is found at the end.
    for (auto it = FTexts.rbegin(); it != FTexts.rend(); ++it)
        if (it->get() == Item.Data) {
            // Converts the reverse iterator to a forward one for the same element: for the last of
            // three texts it gives index 2. The erase invalidates the iterator, so the loop must
            // end here.
            FTexts.erase(std::next(it).base());
            break;
        }
    Item.Data = nullptr;
}

void TVirtualGroupBar::DoFrameEvent(TVirtualItem& Item, int ItemIndex, int EventID)
{
    if (EventID == GroupBarEvent::Click) {
        if (Item.TypeID == GroupBarRow::Caption) {
            // The handler can veto the toggle by clearing allow; without a handler the caption
            // always toggles.
            bool allow = true;
            if (OnCaptionClick)
                OnCaptionClick(this, ItemIndex, allow);
            if (allow) {
                if (IsContracted(ItemIndex, 0))
                    Expand(ItemIndex, 0, false);
                else
                    Contract(ItemIndex, 0, false);
            }
        } else if (Item.TypeID == GroupBarRow::Option) {
            if (OnOptionClick)
                OnOptionClick(this, ItemIndex);
        }
        // Clicks end here, as right clicks do below, so the inherited DoFrameEvent sees only other
        // events.
        return;
    }
    if (EventID == GroupBarEvent::RightClick) {
        if (OnRightClick)
            OnRightClick(this, ItemIndex);
        return;
    }
    TCustomVirtualGrid::DoFrameEvent(Item, ItemIndex, EventID);
}
