#pragma once
// The member area: the menu of servers and their screens, built from the server-availability
// bits, the member's funds and metrics, and the nine member screens on the shared result grid.
// A member who has just joined is held on the Details screen until the account exists.

#include "uiArea.h"
#include "uiScreen.h"

#include <array>
#include <functional>

class QLabel;
class TBufferPanel;
class TfmeGrid;
class TImage;
class TStateButton;
class TVirtualGroupBar;

// The nine member screens, in the order the area builds them.
enum class TMemberScreen : int {
    Remuneration,
    Favourites,
    Details,
    Shortlist,
    Finalized,
    Analysis,
    Overview,
    History,
    Search,
};
constexpr int MemberScreenCount = 9;

// The entries of the menu, each with the item index it has while the menu shows it.
enum class TMenuEntry : int {
    Analysis,
    Details,
    Favourites,
    Finalized,
    History,
    Overview,
    Performance,   // captions
    Profile,
    Remuneration,
    Search,
    Shortlist,
    Trade,
};
constexpr int MenuEntryCount = 12;

class TfmeMember : public TClientArea {
    Q_OBJECT
public:
    // Builds a member screen: owner the area, parent its screen panel, filling it.
    using TScreenFactory = std::function<TClientScreen*(QObject* AOwner, QWidget* Parent, TAlign Align,
                                                        TZVKMaster* MessageRequest, TfmeGrid* Grid,
                                                        TOwnerEvent OwnerEvent)>;
    // The screens this client has, by screen; a screen without a row is listed in the menu
    // but cannot be opened. Read when an area is built.
    static std::array<TScreenFactory, MemberScreenCount>& ScreenFactories();

    TfmeMember(QObject* AOwner, QWidget* Parent, TAlign Align, TOwnerEvent OwnerEvent);
    ~TfmeMember() override;

    void HideFrame() override;
    void ShowFrame() override;
    void Command(int) override {}
    void AreaEvent(QObject* Sender, int Code) override;
    void Refresh() override { RefreshMetrics(); }
    void SetTitle(const QString& Title) override;

    // Sets the new-member mode of the Details screen.
    void SetNewMember(bool Value);
    bool NewMember() const;

    TMember& MemberRequest() { return static_cast<TMember&>(*Request); }
    TClientScreen* Screen(TMemberScreen Which) const { return screens_[size_t(Which)]; }
    // The item index of a menu entry; -1 while the menu does not show it.
    int MenuIndex(TMenuEntry Entry) const { return menuIndexes_[size_t(Entry)]; }
    int MenuCount() const { return menuCount_; }
    int LastServerFlags() const { return lastServerFlags_; }

    void ChooseFirstScreen();
    void ServerSetChanged();
    void BuildScreenMenu();
    void BuildNewMemberMenu();
    // Leaves the area because its servers are gone: the entry area takes over, and the
    // operation under way ends in the silent abort.
    [[noreturn]] void LeaveMemberArea();
    void SaveMenuState();
    void RestoreMenuState();
    void RefreshMetrics();
    void ShowServerTime();
    void ShowFunds();
    void ShowMetrics();
    void AccountCreated();

    // The help word of a menu item (right click).
    QString MenuHelpKeyword(int ItemIndex) const;

    TfmeGrid* Grid;
    TBufferPanel *pnlMember, *pnlLeft, *pnlRight, *pnlIcon, *pnlCurrency, *pnlMetrics, *pnlServerTime, *pnlScreen,
        *pnlTitle, *pnlCentre;
    TVirtualGroupBar* menuScreens;
    TImage* imgZVK;
    QLabel *lblTitle, *lblCurrency, *lblThisWeek, *lblNextWeek, *lblMetrics, *lblPercentile, *lblMargin, *lblProfit,
        *lblHitRate, *lblMeanOdds, *lblServerTime;
    TStateButton *bnClose, *bnScrollPrior, *bnScrollNext;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void CreateScreens();
    void PlaceTitleButtons();
    void ClearMenu();
    void AddMenuItem(TMenuEntry Entry, bool Caption, const QString& Text);
    void ShowMetricsPanels(bool Show);
    void MenuOptionClick(int ItemIndex);
    void MenuRightClick(int ItemIndex);
    void ScreenHelp(QWidget* Control);
    void Help(QObject* Control);
    void WatchHelp(QWidget* Control);
    TClientScreen* ScreenOfEntry(TMenuEntry Entry) const;
    TMenuEntry EntryAt(int ItemIndex, bool* Found) const;
    bool IsCurrent(std::initializer_list<TMemberScreen> Screens) const;

    std::array<TClientScreen*, MemberScreenCount> screens_{};
    std::array<int, MenuEntryCount> menuIndexes_{};
    int menuCount_ = 0;
    int lastServerFlags_ = -1;
    // Set while this area is being left for want of servers.
    bool leaving_ = false;
    // Counts the times the area was left, so that a Show can tell it was left under it.
    int leftCount_ = 0;
};
