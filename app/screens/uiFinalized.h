#pragma once
// The Finalized list: the bets the member finalized, each with its chart, its five bookmakers
// and the advert sent with it (an HTML creative in the embedded browser or a picture). Links
// that leave the advert servers open outside the client.

#include "uiBetDetail.h"

#include <QUrl>

class TEmbeddedWB;

class TfmeFinalized : public TfmeBetScreen {
    Q_OBJECT
public:
    TfmeFinalized(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                  TOwnerEvent OwnerEvent);
    ~TfmeFinalized() override;

    void GetTitle(QString& Title) override { Title = QStringLiteral("Finalized"); }
    void ShowFrame() override;
    TFinalized& Finalized() const { return *finalized_; }

    static QString EmptyFinalizedText();
    static QString SelectHintText();
    static constexpr TColour NoAdvertColour = 0xE7E7E7;
    // Results of a bet detail the screen treats apart.
    static constexpr int ResultFundsChanged = 120;
    static constexpr int ResultSilent = 117;

    TBufferPanel* pnlAdvert;
    QLabel* imgAdvert;
    QWidget* pnlCreative;
    TEmbeddedWB* wbCreative;

    // The HTML advert's own document, as the browser was given it.
    QUrl AdvertDocument;
    bool HtmlAdvertShown = false;

    // True for a URL that leaves the advert: neither "about:blank", nor the advert's own
    // document, nor a web address on either advert server (by its host and path).
    bool IsOutsideLink(const QUrl& Url) const;
    void ReportAdvert(int Line);
    void ClickAdvertPanel();
    // Clicks the HTML advert at its point (10, 10).
    void ClickIntoAdvert();
    void ShowAdvert();
    void ClearAdvert();
    void BlankAdvert();

protected:
    TGridProxy& ListRequest() const override { return *finalized_; }
    TPageFields& PageFields() const override { return *finalized_; }
    TLogoFields& LogoFields() const override { return *finalized_; }
    TBetDetailFields& DetailFields() const override { return *finalized_; }
    quint8& LogOddsField() const override { return finalized_->LogOdds; }
    void GetPage() override { finalized_->GetPage(); }
    void GetBetDetail() override { finalized_->GetBetDetail(); }
    void GetTeamLogos() override { finalized_->GetTeamLogos(); }
    TBetMark MarkOf() const override;
    int GridModeOf() const override;
    int RowTypeOf() const override;
    qint32 DiscoveryKind() const override;
    QString FooterList() const override { return QStringLiteral("Finalized list"); }
    QString EmptyText() const override { return EmptyFinalizedText(); }
    QString HintText() const override { return SelectHintText(); }
    bool IsOwnHeader(TVirtualFrame* Header) const override;
    TVirtualFrame* NewHeader() override;
    void BeforeDetail() override;
    bool LogOddsReloadIsRefresh() const override { return true; }
    void BetDetailFailed(int Code) override;
    void ShowBetDetail() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceCreative(int Width, int Height);
    void AdvertResized();
    void DocumentComplete();
    void NavigateError();
    TFinalized* finalized_;   // owned through Request
};
