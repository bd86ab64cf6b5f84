#pragma once
// The group bar: an accordion menu on the virtual grid. Caption rows (level 0) are each
// followed by their option rows (level 1); clicking a caption folds its options away or shows
// them again. The bar makes its row frames itself, from two frame classes the owner sets.

#include "uqzGrid.h"

#include <QString>

#include <memory>
#include <vector>

// Frame ids a group-bar row fires.
namespace GroupBarEvent {
constexpr int Click = 10001;
constexpr int RightClick = 10002;
}

// Row types of the bar.
namespace GroupBarRow {
constexpr qint32 Caption = 1;
constexpr qint32 Option = 2;
}

// A row frame of the bar; each row class shows its text its own way.
class TGroupBarFrame : public TVirtualFrame {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 189;
    static constexpr int DesignHeight = 26;
    explicit TGroupBarFrame(QWidget* parent = nullptr);
    virtual void SetCaption(const QString& Text) = 0;
};

class TVirtualGroupBar : public TCustomVirtualGrid {
    Q_OBJECT
public:
    // A frame class: makes a new frame of the class.
    using TGroupBarFrameClass = std::function<TGroupBarFrame*(QWidget* Owner)>;
    using TCaptionClickEvent = std::function<void(TVirtualGroupBar* Sender, int ItemIndex, bool& AllowExpand)>;
    using TOptionClickEvent = std::function<void(TVirtualGroupBar* Sender, int ItemIndex)>;

    template <class T>
    static TGroupBarFrameClass FrameClass()
    {
        return [](QWidget* owner) -> TGroupBarFrame* { return new T(owner); };
    }

    explicit TVirtualGroupBar(QWidget* parent = nullptr);

    TGroupBarFrameClass CaptionFrameClass;
    TGroupBarFrameClass OptionFrameClass;
    TCaptionClickEvent OnCaptionClick;
    TOptionClickEvent OnOptionClick;
    TOptionClickEvent OnRightClick;

    void AddCaption(const QString& Text);
    // The option belongs to the caption added last before it.
    void AddOption(const QString& Text);
    // The text of a row.
    QString Text(int Index);

protected:
    void DoCreateFrame(qint32 TypeID, TVirtualFrame*& Frame) override;
    void DoLoadFrame(TVirtualItem& Item) override;
    void DoReleaseData(TVirtualItem& Item) override;
    void DoFrameEvent(TVirtualItem& Item, int ItemIndex, int EventID) override;

private:
    void AddRow(qint32 TypeID, qint16 Level, const QString& Text);
    // The rows' texts, in row order; each row's data points at its own. Held here, they go
    // with the bar however it goes.
    std::vector<std::unique_ptr<QString>> FTexts;
};
