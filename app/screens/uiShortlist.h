/*
 * Gives the bet screen base its shortlist form: a set of overrides hands out the same TShortlist
 * under the several types the base works with, and others supply texts, kinds and the header. The
 * public methods act on that request for the finalize panel, the grid and the header's bookmakers.
 */
#pragma once
// The Shortlist: the bets the member shortlisted, one at a time examined against five
// bookmakers and finalized with the member's fair odds and stake.

#include "uiBetDetail.h"

class QDoubleSpinBox;

class TfmeShortlist : public TfmeBetScreen {
    Q_OBJECT
public:
    TfmeShortlist(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                  TOwnerEvent OwnerEvent);
    ~TfmeShortlist() override;

    void GetTitle(QString& Title) override { Title = QStringLiteral("Shortlist"); }
    TShortlist& Shortlist() const { return *shortlist_; }

    static QString EmptyShortlistText();
    static QString SelectHintText();

    TBufferPanel* pnlFinalize;
    QLabel* lblFinalize;
    QLabel* lblFairOdds;
    QDoubleSpinBox* edFairOdds;
    QLabel* lblStake;
    QSpinBox* edStake;
    TStateButton* bnFinalize;

    void FinalizeBet();
    void RemoveBet();
    void ReportBookmaker(int Line);

protected:
    // These return one object seen through different base types, so what the base writes through
    // one of them is at once in the request that GetPage and GetBetDetail send.
    TGridProxy& ListRequest() const override { return *shortlist_; }
    TPageFields& PageFields() const override { return *shortlist_; }
    TLogoFields& LogoFields() const override { return *shortlist_; }
    TBetDetailFields& DetailFields() const override { return *shortlist_; }
    quint8& LogOddsField() const override { return shortlist_->LogOdds; }
    void GetPage() override { shortlist_->GetPage(); }
    void GetBetDetail() override { shortlist_->GetBetDetail(); }
    void GetTeamLogos() override { shortlist_->GetTeamLogos(); }
    TBetMark MarkOf() const override;
    int GridModeOf() const override;
    int RowTypeOf() const override;
    qint32 DiscoveryKind() const override;
    QString FooterList() const override { return QStringLiteral("Shortlist"); }
    QString EmptyText() const override { return EmptyShortlistText(); }
    QString HintText() const override { return SelectHintText(); }
    bool IsOwnHeader(TVirtualFrame* Header) const override;
    TVirtualFrame* NewHeader() override;
    void ShowBetDetail() override;
    bool ScreenGridEvent(QObject* Sender, int Code) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Points into Request and is valid only as long as that object lives; giving Request a new one
    // means setting this again.
    TShortlist* shortlist_;   // owned through Request
};
