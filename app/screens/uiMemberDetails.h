#pragma once
// The member's account details. An existing member sees the stored details and saves changes;
// a member who has just joined reads an introduction, fills an empty form that creates the
// account, and is then welcomed.

#include "uiScreen.h"

#include <QDate>
#include <QString>

class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class TBufferPanel;
class TStateButton;

// Result codes of the account methods that point the member to a field. The server sends the
// message text; the screen only puts the caret where the fault is.
struct TDetailsResult {
    static constexpr qint32 BadPassword = 104;
    static constexpr qint32 BadConfirmPassword = 105;
    static constexpr qint32 BadEmail = 106;
    static constexpr qint32 EmailInUse = 135;
};

class TfmeMemberDetails : public TClientScreen {
    Q_OBJECT
public:
    TfmeMemberDetails(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                      TOwnerEvent OwnerEvent);
    ~TfmeMemberDetails() override;

    // Set by the member area before it shows the screen to a member who has just joined;
    // hiding the screen ends it.
    bool NewMember = false;

    TMemberDetails& Details() const { return *details_; }

    void ShowFrame() override;
    void HideFrame() override;
    void Command(int) override {}
    void GetTitle(QString& Title) override { Title = QStringLiteral("Details"); }

    // The field the caret goes to after a failed create or update.
    enum class TErrorField { UserName, Password, Email };
    static TErrorField FieldForCode(int Code);

    // The introduction and the welcome, built from the product name and the help desk.
    static QString NewMemberText();
    static QString WelcomeText();

    // The birth date as the edit holds it, from the stored dd-mm-yyyy text.
    static QDate BirthDateOf(const QString& Text);
    static constexpr char BlankBirthDate[] = "01-01-1900";

    void SaveClick();
    void SaveHelp();
    void EmailEnter();

    QLabel* lblConfidence;
    QLabel *lblUserName, *lblPassword, *lblConfirmPassword, *lblFirstName, *lblLastName, *lblBirthDate,
        *lblDateFormat, *lblTelephone, *lblAddress, *lblCountry, *lblEmail, *lblGender, *lblMale, *lblFemale;
    QLineEdit *edUserName, *edPassword, *edConfirmPassword, *edFirstName, *edLastName, *edTelephone, *edAddress,
        *edCountry, *edEmail;
    QDateEdit* dtBirthDate;
    QRadioButton *rbMale, *rbFemale;
    QLabel *capZVKID, *lblZVKID;
    TBufferPanel* pnlControl;
    TStateButton* bnSave;
    TBufferPanel* pnlNewMember;
    QLabel *lblNewMember, *lblProceed;
    TBufferPanel* pnlWelcome;
    QLabel* lblWelcome;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void BuildTexts();
    void LoadDetails();
    void ShowNewMember();
    void ShowPanel(TBufferPanel* Panel, bool Show);
    void Submit();
    void ReadControls();
    void CreateAccountStep();
    void AccountCreated();
    void UpdateStep();
    void DetailsUpdated();
    void ShowDetailsError(int Code);
    void FocusStart(QLineEdit* Edit);
    void PlaceControls();

    TMemberDetails* details_;   // owned through Request
};
