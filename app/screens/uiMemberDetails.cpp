/*
 * Shows and saves a member's details, and doubles as the sign-up form when NewMember is set.
 * ShowFrame either loads the stored details into the fields or clears them under an introductory
 * panel. Saving copies the fields into the request object, runs the create or the update call, and
 * then acts on its Result: success leads to a welcome panel or a status message, failure to the
 * field at fault and a message. NewMember must be set before each ShowFrame, because HideFrame
 * resets it.
 */
#include "uiMemberDetails.h"

#include "uqzConfig.h"
#include "uqzDates.h"
#include "uqzEnvironment.h"
#include "uqzGlobals.h"
#include "uqzPanel.h"
#include "uqzPlainText.h"
#include "uqzSettings.h"
#include "uqzStateButton.h"

#include <QCoreApplication>
#include <QBoxLayout>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>

namespace {
constexpr int DesignWidth = 392;
constexpr int DesignHeight = 339;
constexpr int LabelLeft = 8;
constexpr int FieldLeft = 80;   // the left edge of every field
constexpr int FirstRow = 30;
constexpr int RowStep = 25;
constexpr int FieldHeight = 21;
constexpr int RightMargin = 8;
constexpr int ControlHeight = 33;
constexpr int SaveWidth = 75;
constexpr int SaveHeight = 23;
// Must equal the number of entries in the first field table of BuildControls, since PlaceControls
// uses it to put the format hint beside the date. Five entries fill rows 0 to 4, so the date falls
// on row 5.
constexpr int DateRow = 5;        // the birth date's row; the rows above are the account's
constexpr int DesktopShortcut = 0;   // TEnvironment shell-folder kind

// Gives the top edge of a row counted from 0: row 0 is at 30, row 5 at 155, and the last field,
// row 9, at 255.
int Row(int n)
{
    return FirstRow + n * RowStep;
}

QLabel* MakeLabel(QWidget* parent, const QString& caption)
{
    auto* label = new TLabel(caption, parent);
    label->setAutoFillBackground(false);
    return label;
}
}  // namespace

TfmeMemberDetails::TfmeMemberDetails(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest,
                                     TfmeGrid* Grid, TOwnerEvent OwnerEvent)
    : TClientScreen(AOwner, Parent, Align, MessageRequest, Grid, std::move(OwnerEvent))
{
    auto details = std::make_unique<TMemberDetails>(ProxyNotify());
    // The typed pointer is taken before ownership moves to Request. It owns nothing and is valid
    // only while Request holds this same object.
    details_ = details.get();
    Request = std::move(details);
    BuildControls();
    BuildTexts();
    ThemeControls();   // the base ran it before the controls existed
}

TfmeMemberDetails::~TfmeMemberDetails() = default;

// Creates the controls once, with fixed rows but provisional widths. Creation order matters twice:
// it sets the tab order that Enter follows, and the help filters near the end reach only controls
// that already exist and have a keyword.
void TfmeMemberDetails::BuildControls()
{
    setObjectName(QStringLiteral("fmeMemberDetails"));
    resize(DesignWidth, DesignHeight);
    SetControlColour(this, 0xFFFFFF);

    lblConfidence = MakeLabel(this, ProductName + QStringLiteral(" holds your details in the strictest confidence."));
    lblConfidence->setAlignment(Qt::AlignCenter);
    lblConfidence->setFixedHeight(24);
    SetAlign(lblConfidence, alTop);

    // One text field with its label. The double pointers let a table row name the class members
    // that makeEdit fills in.
    struct TFieldDef {
        QLineEdit** edit;
        QLabel** label;
        const char* caption;
        int maxLength;
        const char* keyword;
    };
    // The width of 100 is a placeholder that PlaceControls replaces. Field and label get the same
    // keyword, so a right click on either brings up the same help.
    auto makeEdit = [this](const TFieldDef& d, int row) {
        *d.label = MakeLabel(this, QString::fromLatin1(d.caption));
        (*d.label)->setGeometry(LabelLeft, Row(row) + 2, FieldLeft - LabelLeft - 4, FieldHeight - 4);
        auto* edit = new QLineEdit(this);
        edit->setMaxLength(d.maxLength);
        edit->setGeometry(FieldLeft, Row(row), 100, FieldHeight);
        SetColourRole(edit, crField);
        SetHelpKeyword(edit, QString::fromLatin1(d.keyword));
        SetHelpKeyword(*d.label, QString::fromLatin1(d.keyword));
        *d.edit = edit;
    };

    // Created in tab order: Enter in a field moves on to the next one.
    const TFieldDef top[] = {
        {&edUserName, &lblUserName, "User Name", 20, "Details User Name"},
        {&edPassword, &lblPassword, "Password", 20, "Details Password"},
        {&edConfirmPassword, &lblConfirmPassword, "Confirm PW", 20, "Details Confirm Password"},
        {&edFirstName, &lblFirstName, "First Name", 50, "Details First Name"},
        {&edLastName, &lblLastName, "Last Name", 50, "Details Last Name"},
    };
    // The counter runs on through both tables and the birth date between them, so a field added to
    // a table moves all later ones down a row.
    int row = 0;
    for (const TFieldDef& d : top)
        makeEdit(d, row++);

    lblBirthDate = MakeLabel(this, QStringLiteral("Birth Date"));
    lblBirthDate->setGeometry(LabelLeft, Row(row) + 2, FieldLeft - LabelLeft - 4, FieldHeight - 4);
    dtBirthDate = new QDateEdit(this);
    dtBirthDate->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    dtBirthDate->setCalendarPopup(false);
    dtBirthDate->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The same lower limit as in BirthDateOf, which replaces earlier dates before they reach this
    // control.
    dtBirthDate->setMinimumDate(QDate(1753, 1, 1));
    dtBirthDate->setGeometry(FieldLeft, Row(row), 100, FieldHeight);
    SetColourRole(dtBirthDate, crField);
    lblDateFormat = MakeLabel(this, QStringLiteral("(dd-mm-yyyy)"));
    for (QWidget* w : {static_cast<QWidget*>(lblBirthDate), static_cast<QWidget*>(dtBirthDate),
                       static_cast<QWidget*>(lblDateFormat)})
        SetHelpKeyword(w, QStringLiteral("Details Birth Date"));
    ++row;

    const TFieldDef rest[] = {
        {&edTelephone, &lblTelephone, "Telephone", 100, "Details Telephone"},
        {&edAddress, &lblAddress, "Address", 100, "Details Address"},
        {&edCountry, &lblCountry, "Country", 50, "Details Country"},
        {&edEmail, &lblEmail, "Email", 100, "Details Email"},
    };
    for (const TFieldDef& d : rest)
        makeEdit(d, row++);
    // Only now do both password fields exist; makeEdit treats them like the others. Character 42
    // below is the asterisk.
    edPassword->setEchoMode(QLineEdit::Password);
    edConfirmPassword->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {edPassword, edConfirmPassword})
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

    capZVKID = MakeLabel(this, QStringLiteral("User ID"));
    lblZVKID = MakeLabel(this, QString());
    lblGender = MakeLabel(this, QStringLiteral("Gender"));
    // The buttons carry no text of their own; the separate labels beside them pass clicks on
    // through eventFilter. Sharing one parent makes the two buttons exclude each other.
    rbMale = new QRadioButton(this);
    rbFemale = new QRadioButton(this);
    lblMale = MakeLabel(this, QStringLiteral("Male"));
    lblFemale = MakeLabel(this, QStringLiteral("Female"));
    rbMale->setChecked(true);
    for (QWidget* w : {capZVKID, lblZVKID})
        SetHelpKeyword(w, QStringLiteral("Details User ID"));
    for (QWidget* w : {static_cast<QWidget*>(lblGender), static_cast<QWidget*>(rbMale),
                       static_cast<QWidget*>(rbFemale), static_cast<QWidget*>(lblMale),
                       static_cast<QWidget*>(lblFemale)})
        SetHelpKeyword(w, QStringLiteral("Details Gender"));

    pnlControl = new TBufferPanel(this);
    pnlControl->setObjectName(QStringLiteral("pnlControl"));
    pnlControl->setFixedHeight(ControlHeight);
    pnlControl->SetBorderOuter(fsFlat);
    pnlControl->SetBorderSides(sdTop);
    SetColourRole(pnlControl, crWindow);
    pnlControl->SetColor(0xFFFFFF);
    SetAlign(pnlControl, alBottom);
    bnSave = new TStateButton(pnlControl);
    bnSave->setObjectName(QStringLiteral("bnSave"));
    bnSave->SetCaption(QStringLiteral("Save"));
    bnSave->SetBorderSides(AllSides);
    bnSave->DisplayDefault().SetBorderStyle(fsFlat);
    bnSave->setFixedSize(SaveWidth, SaveHeight);
    auto* bar = new QHBoxLayout(pnlControl);
    bar->setContentsMargins(RightMargin, 0, RightMargin, 0);
    bar->addStretch(1);
    bar->addWidget(bnSave);
    // The button handles its own right click, because its help keyword depends on the state of the
    // form and is chosen only at that moment.
    bnSave->OnMouseUp = [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
        if (Button == Qt::LeftButton)
            SaveClick();
        else if (Button == Qt::RightButton)
            SaveHelp();
    };

    // Builds a hidden panel with one centred text. The text takes all the stretch, so a widget
    // added to the layout later, such as lblProceed, ends up at the bottom.
    auto makePanel = [this](const char* name, QLabel** text) {
        auto* panel = new TBufferPanel(this);
        panel->setObjectName(QLatin1String(name));
        panel->SetBorderOuter(fsNone);
        SetColourRole(panel, crWindow);
        panel->SetColor(0xFFFFFF);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(8, 12, 8, 8);
        *text = MakeLabel(panel, QString());
        (*text)->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        layout->addWidget(*text, 1);
        panel->setVisible(false);
        return panel;
    };
    pnlNewMember = makePanel("pnlNewMember", &lblNewMember);
    lblProceed = MakeLabel(pnlNewMember, QStringLiteral("Click Proceed to continue."));
    lblProceed->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    pnlNewMember->layout()->addWidget(lblProceed);
    pnlWelcome = makePanel("pnlWelcome", &lblWelcome);

    // Right clicks ask for help on the control; Enter moves on from field to field.
    for (QWidget* w : findChildren<QWidget*>()) {
        // A control without a keyword at this point gets no filter, and so neither right-click
        // help nor the handling of Enter. Keywords must therefore be set above this loop.
        if (!HelpKeyword(w).isEmpty())
            w->installEventFilter(this);
    }
    // Clicks on the date land on the line edit inside the date edit, so that one needs the filter
    // too; eventFilter then treats it as dtBirthDate.
    if (auto* inner = dtBirthDate->findChild<QLineEdit*>())
        inner->installEventFilter(this);

    PlaceControls();
}

void TfmeMemberDetails::BuildTexts()
{
    lblNewMember->setText(NewMemberText());
    lblWelcome->setText(WelcomeText());
}

// Lines are broken by hand to fit the panel. The form does not measure the password itself: a
// refused one comes back as a result code, which FieldForCode maps to the password field.
QString TfmeMemberDetails::NewMemberText()
{
    const QString nl = QStringLiteral("\n");
    return QStringLiteral("Welcome to the ") + ProductName + QStringLiteral(" Member Area.") + nl + nl
           + QStringLiteral("To become a member, you must provide a unique user name") + nl
           + QStringLiteral("and a password containing a minimum of 8 characters") + nl
           + QStringLiteral("on the coming page.") + nl + nl
           + QStringLiteral("You can provide further information in the remaining fields,") + nl
           + QStringLiteral("however this is not required for you to get underway.") + nl
           + QStringLiteral("You can right-click each field to learn of the benefits") + nl
           + QStringLiteral("of providing that information.") + nl + nl + ProductName
           + QStringLiteral(" discloses no personal details to third parties.") + nl;
}

QString TfmeMemberDetails::WelcomeText()
{
    const QString nl = QStringLiteral("\n");
    return QStringLiteral("Congratulations, your member account has been created.") + nl + nl
           + QStringLiteral("You are now free to explore the Member Area using the") + nl
           + QStringLiteral("navigation menu to the left of screen. Remember, ") + ProductName + nl
           + QStringLiteral("features integrated help, and you can right-click on most controls") + nl
           + QStringLiteral("in order to learn more about their behaviour.") + nl + nl
           + QStringLiteral("Please note that your User Name and Password will be needed") + nl
           + QStringLiteral("to log you in whenever you start ") + ProductName
           + QStringLiteral(". If you forget these,") + nl
           + QStringLiteral("you can have them automatically emailed to you at the address") + nl
           + QStringLiteral("you store in your Details. Otherwise, you may need the") + nl + ProductName
           + QStringLiteral(" Help Desk to restore your access:") + nl + nl
           + QString::fromUtf8(Config::HelpDeskAddress()) + nl + nl + QStringLiteral("We hope you enjoy ")
           + ProductName + QStringLiteral(".") + nl;
}

// Turns stored text into a date the control can hold. Text that fails to convert, or a year such
// as 1600, yields the blank date; errors other than EConvertError pass through to the caller.
QDate TfmeMemberDetails::BirthDateOf(const QString& Text)
{
    // A member who never gave a date may have none stored, or one the date edit cannot hold:
    // such a date shows as the blank date of a new form rather than failing the whole screen.
    try {
        const QDate date = DateOf(StrToDateDMY(Text));
        if (date.isValid() && date.year() >= 1753 && date.year() <= 9999)
            return date;
    } catch (const EConvertError&) {
    }
    // This conversion stands outside the try block, so BlankBirthDate itself has to be a date that
    // converts.
    return DateOf(StrToDateDMY(QLatin1String(BlankBirthDate)));
}

// Picks the field that gets the focus after a failure. Codes not listed, including those that
// concern no field at all, fall to the user name.
TfmeMemberDetails::TErrorField TfmeMemberDetails::FieldForCode(int Code)
{
    switch (Code) {
    case TDetailsResult::BadPassword:
    case TDetailsResult::BadConfirmPassword:
        return TErrorField::Password;
    case TDetailsResult::BadEmail:
    case TDetailsResult::EmailInUse:
        return TErrorField::Email;
    default:
        return TErrorField::UserName;
    }
}

// ---- showing and hiding ----

void TfmeMemberDetails::ShowFrame()
{
    TClientScreen::ShowFrame();
    // The owner is told to hide its close button and grid before the form is filled and takes the
    // focus.
    Fire(OwnerEvent, this, TOwnerCode::CloseHidden);
    Fire(OwnerEvent, this, TOwnerCode::GridHidden);
    if (NewMember)
        ShowNewMember();
    else
        LoadDetails();
    FocusStart(edUserName);
}

void TfmeMemberDetails::HideFrame()
{
    // Clears the sign-up mode, so the next showing loads stored details unless the flag is set
    // again.
    NewMember = false;
    TClientScreen::HideFrame();
}

// Puts the cursor before the first character with nothing selected, so that typing does not
// replace the text already there.
void TfmeMemberDetails::FocusStart(QLineEdit* Edit)
{
    Edit->setFocus(Qt::OtherFocusReason);
    Edit->deselect();
    Edit->setCursorPosition(0);
}

// Shows a panel over the fields or takes it away. The fields stay visible underneath, which is why
// the panel must be raised; once hidden, it gives up its alignment. PlaceControls comes last so
// that its positions stand after the realignment.
void TfmeMemberDetails::ShowPanel(TBufferPanel* Panel, bool Show)
{
    if (Show) {
        SetAlign(Panel, alClient);
        Panel->setVisible(true);
        Panel->raise();
    } else {
        Panel->setVisible(false);
        SetAlign(Panel, alNone);
    }
    Realign(this);
    PlaceControls();
}

void TfmeMemberDetails::LoadDetails()
{
    // An earlier sign-up may have left the caption at Proceed, the button hidden or a panel
    // showing, so all of these are put back first.
    bnSave->SetCaption(QStringLiteral("Save"));
    bnSave->setVisible(true);
    ShowPanel(pnlWelcome, false);
    ShowPanel(pnlNewMember, false);
    const TMemberDetails& d = Details();
    edUserName->setText(d.UserName);
    edPassword->setText(d.Password);
    // The stored password fills both fields, so saving without touching them sends two equal
    // values.
    edConfirmPassword->setText(d.Password);
    edFirstName->setText(d.FirstName);
    edLastName->setText(d.LastName);
    dtBirthDate->setDate(BirthDateOf(d.BirthDate));
    edTelephone->setText(d.Telephone);
    edAddress->setText(d.Address);
    edCountry->setText(d.Country);
    edEmail->setText(d.Email);
    lblZVKID->setText(d.MemberID);
    // Only 1 selects Male; every other value shows as Female. ReadControls writes back 1 or 0.
    if (d.Gender == 1)
        rbMale->setChecked(true);
    else
        rbFemale->setChecked(true);
}

// Prepares sign-up: the introduction covers the form while the fields beneath are emptied of any
// earlier member's data. The ID is not cleared but taken from the request object.
void TfmeMemberDetails::ShowNewMember()
{
    ShowPanel(pnlWelcome, false);
    ShowPanel(pnlNewMember, true);
    bnSave->SetCaption(QStringLiteral("Proceed"));
    bnSave->setVisible(true);
    lblZVKID->setText(Details().MemberID);
    dtBirthDate->setDate(BirthDateOf(QLatin1String(BlankBirthDate)));
    for (QLineEdit* e : {edUserName, edPassword, edConfirmPassword, edFirstName, edLastName, edTelephone, edAddress,
                         edCountry, edEmail})
        e->clear();
    rbMale->setChecked(true);
}

// ---- saving ----

void TfmeMemberDetails::SaveClick()
{
    // In sign-up the button works in two steps. The first click, on Proceed, only uncovers the
    // form and changes the caption; the next one, on Save, submits it.
    if (NewMember && VisibleFlag(pnlNewMember)) {
        ShowPanel(pnlNewMember, false);
        bnSave->SetCaption(QStringLiteral("Save"));
        FocusStart(edUserName);
        return;
    }
    Submit();
}

void TfmeMemberDetails::EmailEnter()
{
    Submit();
}

// The mode is read here, once per submission, for both the Save button and Enter in the email
// field. Each step reads the controls itself, so callers need not do so.
void TfmeMemberDetails::Submit()
{
    if (NewMember)
        RunRequest([this] { CreateAccountStep(); });
    else
        RunRequest([this] { UpdateStep(); });
}

void TfmeMemberDetails::SaveHelp()
{
    QString keyword;
    if (NewMember)
        keyword = VisibleFlag(pnlNewMember) ? QStringLiteral("Proceed Button") : QStringLiteral("New Member");
    else
        keyword = QStringLiteral("Save Details");
    // The keyword is set just before the event because the button is passed as its sender. It
    // tells apart three states: introduction showing, sign-up form open, and editing an existing
    // member.
    SetHelpKeyword(bnSave, keyword);
    Fire(OwnerEvent, bnSave, TOwnerCode::Help);
}

void TfmeMemberDetails::ReadControls()
{
    TMemberDetails& d = Details();
    d.UserName = edUserName->text();
    d.Password = edPassword->text();
    d.ConfirmPassword = edConfirmPassword->text();
    d.FirstName = edFirstName->text();
    d.LastName = edLastName->text();
    // The date travels as text in the control's display format: 7 March 1980 becomes "07-03-1980",
    // the day-first order that BirthDateOf reads.
    d.BirthDate = dtBirthDate->text();
    d.Telephone = edTelephone->text();
    d.Address = edAddress->text();
    d.Country = edCountry->text();
    d.Email = edEmail->text();
    d.Gender = rbMale->isChecked() ? 1 : 0;
}

// CreateAccount takes no arguments, so the client settings and the typed fields must both be in
// the request object before the call. Result is read straight afterwards and has to be set by the
// time the call returns.
void TfmeMemberDetails::CreateAccountStep()
{
    const TClientSettings settings = ClientSettings().GetSettings();
    TMemberDetails& d = Details();
    d.PublicIP = settings.PublicIP;
    d.CPUSpeed = settings.CPUSpeed;
    d.IPInfo = settings.IPInfo;
    ReadControls();
    d.CreateAccount();
    if (d.Result == TProxyResult::OK)
        AccountCreated();
    else
        ShowDetailsError(d.Result);
}

void TfmeMemberDetails::AccountCreated()
{
    TEnvironment::CreateShortcut(DesktopShortcut, QCoreApplication::applicationFilePath());
    Fire(OwnerEvent, this, TOwnerCode::AccountCreated);
    ShowPanel(pnlWelcome, true);
    // NewMember stays true until the screen is hidden, so another click on Save would ask for a
    // second account; hiding the button prevents that.
    bnSave->setVisible(false);
}

void TfmeMemberDetails::UpdateStep()
{
    // Must come before UpdateDetails, which is given no values and works from those in the request
    // object.
    ReadControls();
    Details().UpdateDetails();
    if (Details().Result == TProxyResult::OK)
        DetailsUpdated();
    else
        ShowDetailsError(Details().Result);
}

void TfmeMemberDetails::DetailsUpdated()
{
    // A plain message: it must not blink like the failure that may have come before it.
    SetHelpContext(this, 0);
    // The event carries only a sender and a code, so the message text travels in this screen's
    // help keyword.
    SetHelpKeyword(this, QStringLiteral("Your details were updated successfully."));
    Fire(OwnerEvent, this, TOwnerCode::StatusMessage);
}

// Moves the focus to the field the code points to, then shows the message. Only a password failure
// empties anything, and it empties both fields so that the pair is typed again; all other entries
// stay for correction.
void TfmeMemberDetails::ShowDetailsError(int Code)
{
    switch (FieldForCode(Code)) {
    case TErrorField::Password:
        edPassword->clear();
        edConfirmPassword->clear();
        edPassword->setFocus(Qt::OtherFocusReason);
        break;
    case TErrorField::Email:
        edEmail->setFocus(Qt::OtherFocusReason);
        break;
    case TErrorField::UserName:
        edUserName->setFocus(Qt::OtherFocusReason);
        break;
    }
    ShowMessageForCode(Code);
}

// ---- events and layout ----

bool TfmeMemberDetails::eventFilter(QObject* watched, QEvent* event)
{
    QObject* control = watched;
    if (watched->parent() == dtBirthDate)
        control = dtBirthDate;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // Taking the press keeps the release with this control.
        auto* me = static_cast<QMouseEvent*>(event);
        // Left presses on the fields themselves are let through, since they place the cursor and
        // move the focus. Only right presses and left presses on the two gender labels are taken.
        if (me->button() == Qt::RightButton
            || (me->button() == Qt::LeftButton && (watched == lblMale || watched == lblFemale)))
            return true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            Fire(OwnerEvent, control, TOwnerCode::Help);
            return true;
        }
        if (me->button() == Qt::LeftButton && (watched == lblMale || watched == lblFemale)) {
            (watched == lblMale ? rbMale : rbFemale)->setChecked(true);
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Enter on the numeric keypad carries the keypad modifier, so that one is ignored. Enter
        // with Shift, Ctrl or Alt is left to the default handling.
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Email is the last text field, so Enter here submits the form instead of moving on.
            if (control == edEmail) {
                EmailEnter();   // the Enter itself goes nowhere
                return true;
            }
            // The date edit is named separately because it is not a QLineEdit.
            if (qobject_cast<QLineEdit*>(control) || control == dtBirthDate) {
                focusNextChild();
                return true;
            }
        }
    }
    return TClientScreen::eventFilter(watched, event);
}

void TfmeMemberDetails::resizeEvent(QResizeEvent* event)
{
    TClientScreen::resizeEvent(event);
    PlaceControls();
}

// Lays out two columns that meet at half the width. At 392 the half is 196: the upper fields get
// 196 - 80 = 116, while address, country and email run the full 392 - 8 - 80 = 304 and end at 384.
// The ID and gender controls start right of the half, and its value also ends at 384. The lower
// limit of 0 keeps widths from going negative on a narrow screen.
void TfmeMemberDetails::PlaceControls()
{
    const int H = width() / 2;
    const int halfWidth = qMax(0, H - edUserName->x());
    for (QWidget* w : {static_cast<QWidget*>(edUserName), static_cast<QWidget*>(edPassword),
                       static_cast<QWidget*>(edConfirmPassword), static_cast<QWidget*>(edFirstName),
                       static_cast<QWidget*>(edLastName), static_cast<QWidget*>(dtBirthDate),
                       static_cast<QWidget*>(edTelephone)})
        w->resize(halfWidth, w->height());
    for (QLineEdit* e : {edAddress, edCountry, edEmail})
        e->resize(qMax(0, width() - RightMargin - e->x()), e->height());

    const int labelHeight = FieldHeight - 4;
    capZVKID->setGeometry(H + 12, Row(0) + 2, 68, labelHeight);
    lblZVKID->setGeometry(H + 83, Row(0) + 2, qMax(0, width() - RightMargin - H - 83), labelHeight);
    lblGender->setGeometry(H + 12, Row(1) + 2, 68, labelHeight);
    rbMale->setGeometry(H + 82, Row(1) + 2, 16, labelHeight);
    lblMale->setGeometry(H + 100, Row(1) + 2, 60, labelHeight);
    rbFemale->setGeometry(H + 82, Row(2) + 2, 16, labelHeight);
    lblFemale->setGeometry(H + 100, Row(2) + 2, 60, labelHeight);
    lblDateFormat->setGeometry(H + 8, Row(DateRow) + 2, 90, labelHeight);
}
