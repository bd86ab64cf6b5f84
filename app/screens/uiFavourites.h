#pragma once
// The Favourites screen: the searches saved on the Search screen, listed by name. Choosing one
// loads its criteria and runs it; its row's buttons store the criteria shown back into it or
// delete it.

#include "uiCustomSearch.h"

class TVirtualControl;
class TCustomVirtualControl;

struct TFavouriteData {
    qint32 ID = 0;
    QString Name;
};

class TfmeFavourites : public TCustomSearch {
    Q_OBJECT
public:
    TfmeFavourites(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                   TOwnerEvent OwnerEvent);
    ~TfmeFavourites() override;

    void ShowFrame() override;
    void HideFrame() override;
    void GetTitle(QString& Title) override;

    TFavourites& Favourites() const { return static_cast<TFavourites&>(*Request); }

    QLabel* lblNoFavourites;
    TVirtualControl* vcFavourites = nullptr;
    int FavouriteID = 0;

    void SetupGrid() override;
    void LoadList() override;
    void LoadCriteria() override;
    void ReadCriteria() override {}
    void PrepareSearch() override;
    void SetRecordID(int ID) override;
    void ToggleShortlist() override;
    void ShowRowLogos(TfmeTeamRow* Row) override;
    bool Backing() override;
    int RowCount() override;
    int FirstRecord() override;
    int RequestSortIndex() override;
    int RecordCount() override;
    QByteArray GridData() override;
    int RequestRecordID() override;
    bool CheckResult() override;

    void ShowFavouritesList();
    void ShowFavouriteCriteria();
    void ReadFavouriteCriteria();
    void LoadFavourite();
    void UpdateFavourite();
    void DeleteFavourite();
    static QString NoFavouritesText();
    // The item's data, or none.
    static TFavouriteData* DataOf(const TVirtualItem& Item);

protected:
    void PlaceControls() override;

private:
    void FillFavouritesList(const TStringMultiArray& Rows);
    void FavouriteLoaded();
    void FavouriteDeleted();
    void SelectCurrentFavourite();
    void ListFrameEvent(TVirtualItem Item, int EventID);
};
