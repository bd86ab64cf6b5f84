#pragma once
// The Search screen: events found by date, odds and competition; the competitions come as a
// tree of tick boxes, and the criteria can be saved as a named favourite.

#include "uiCustomSearch.h"

class QLineEdit;
class QTreeWidget;

class TfmeSearch : public TCustomSearch {
    Q_OBJECT
public:
    TfmeSearch(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
               TOwnerEvent OwnerEvent);
    ~TfmeSearch() override;

    void ShowFrame() override;
    void HideFrame() override;
    void GetTitle(QString& Title) override;

    TSearch& Search() const { return static_cast<TSearch&>(*Request); }

    QTreeWidget* ctSelection = nullptr;
    QLabel* lblSearchName;
    QLineEdit* edFavourite;
    TStateButton* bnSave;

    void SetupGrid() override;
    void LoadList() override;
    void LoadCriteria() override;
    void ReadCriteria() override;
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

    // The keys of the ticked nodes, in tree order, as a packed table of one column.
    QByteArray PackSelection() const;
    void BuildSelectionTree();
    void FreeTreeData();
    void SaveAsFavourite();
    void SaveClick();

protected:
    void PlaceControls() override;
    bool EnterPressed(QObject* Control) override;

private:
    void AddTreeRows(const TStringMultiArray& Rows);
};
