// The Details screen against the test gateway: a new member's introduction, form and account
// creation; an existing member's update; the field each server code points to; help on the
// fields; and a picture of the form.
#include "app_session.h"
#include "support_picture.h"
#include "support_wait.h"

#include "uiMemberDetails.h"
#include "uqzConfig.h"
#include "uqzDates.h"
#include "uqzGlobals.h"
#include "uqzPanel.h"
#include "uqzSettings.h"
#include "uqzStateButton.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One call of the screen's owner callback, kept so that a test can check afterwards what the
// screen reported. Keyword and context are copied when the event comes, because the screen reuses
// them: for a status message the sender is the screen itself and its help keyword holds the
// message text, so reading it later could give the text of a newer message.
struct TEvent {
    QObject* sender;
    int code;
    QString keyword;   // the sender's help keyword when the event came
    // The sender's help context at that same moment: the tests expect -1 with a refusal by the
    // server and 0 with a plain success message.
    int context;
};

// Puts one Details screen into a bare host window and drives it with synthetic clicks and keys. A
// test then looks from two sides: at the events the screen raised, in events, and at the requests
// the gateway recorded, through Calls. The host stands in for the member area, so nothing here
// reacts to the events beyond recording them.
class DetailsTest : public AppSessionTest {
protected:
    void SetUp() override
    {
        AppSessionTest::SetUp();
        // The account's shortcut goes to a desktop of this test's own.
        ASSERT_TRUE(home.isValid());
        // The environment belongs to the whole process, so the old values are kept for TearDown;
        // without that, later tests would run with a home folder that has been deleted.
        savedHome = qgetenv("HOME");
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toUtf8());
        // A set XDG_CONFIG_HOME takes precedence over the config folder under HOME, so changing
        // HOME alone could leave the real user's configuration in use.
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        // A fresh temporary folder has no Desktop in it, and the account test looks for the
        // shortcut there.
        QDir(home.path()).mkpath("Desktop");

        master = std::make_unique<TZVKMaster>([](TProxy*, int) {});
        // A fatal failure in SetUp skips the test body but TearDown still runs, so TearDown has to
        // cope with a host or master that was never made; resetting an empty unique_ptr does
        // nothing.
        ASSERT_TRUE(master->Open());
        host = std::make_unique<QWidget>();
        host->resize(392, 339);
        // The screen gets the host as its owner and parent and the master as a bare pointer, so
        // both have to outlive its use. The callback captures this and writes to events.
        screen = new TfmeMemberDetails(host.get(), host.get(), alClient, master.get(), nullptr,
                                       [this](QObject* sender, int code) {
                                           if (code == TOwnerCode::ServerSetChanged)
                                               return;   // after every call; the area's business
                                           // Keyword and context are read from the sender here,
                                           // inside the callback, while they still belong to this
                                           // event.
                                           events.push_back({sender, code, HelpKeyword(sender), HelpContext(sender)});
                                       });
        host->show();
        // A child widget counts as visible only when its window is shown too, so the isVisible
        // checks and the pictures need the host on screen first. The Details screen itself stays
        // hidden until a test calls ShowFrame.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    void TearDown() override
    {
        // The host goes first, and the screen with it, while the master that the screen points to
        // still exists.
        host.reset();
        master.reset();
        qputenv("HOME", savedHome);
        // qgetenv returns an empty value for an unset variable, so empty is restored as unset
        // rather than as a variable with no text.
        if (savedConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
        AppSessionTest::TearDown();
    }

    // Logs in through the same master the screen was given, so that a later ShowFrame finds the
    // account's details. A test of an existing member calls it before ShowFrame.
    void Login(const char* name, const char* password)
    {
        master->MemberName = QString::fromLatin1(name);
        master->Password = QString::fromLatin1(password);
        RunRequest([&] { master->Login(); });
        ASSERT_EQ(master->Result, 0);
    }

    // Fetches the gateway's record anew each time, so a result is a snapshot. Asking does not
    // itself count as a call: one test compares the size before and after a click that must send
    // nothing.
    QJsonArray Calls() { return Gateway().Control("GET", "calls").toObject().value("calls").toArray(); }
    QJsonObject LastCall()
    {
        const QJsonArray calls = Calls();
        // With no calls yet this is an empty object, whose name reads as empty text and whose
        // result reads as 0, the same as success. A check for result 0 therefore needs the check
        // of the name beside it.
        return calls.isEmpty() ? QJsonObject() : calls.last().toObject();
    }
    // The parameters of a call as name -> value text.
    static QStringList Names(const QJsonObject& call)
    {
        // The order of sending is kept, so comparing this list with the expected one checks the
        // sequence as well as the presence of each parameter.
        QStringList names;
        for (const QJsonValue& p : call.value("params").toArray())
            names << p.toArray()[0].toString();
        return names;
    }
    static QJsonValue Param(const QJsonObject& call, const QString& name)
    {
        // A recorded parameter is an array with its name at index 0 and its value at index 2. The
        // first match wins. A name that is not there gives a null value, which reads as 0 or as
        // empty text, so a missing Gender would look like Gender 0; comparing Names rules that
        // out.
        for (const QJsonValue& p : call.value("params").toArray())
            if (p.toArray()[0].toString() == name)
                return p.toArray()[2];
        return QJsonValue();
    }

    // The click goes to the button's Face, as QTest delivers it to exactly the widget it is given.
    // Tests read the gateway's record and the events straight after this call, so they rely on the
    // screen finishing its request before the click returns.
    void ClickSave(Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(screen->bnSave->Face(), button, Qt::NoModifier, QPoint(10, 10));
    }
    // The codes in the order they came, so that one comparison checks number, kind and order of
    // the events.
    QList<int> Codes() const
    {
        QList<int> codes;
        for (const TEvent& e : events)
            codes << e.code;
        return codes;
    }
    // Replaces the text of an edit by typing, so that the field's length limit and key handling
    // take part as they would for a member. The keys are sent to the edit directly and do not move
    // the focus.
    void Type(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        for (QChar c : text) {
            // Plain ASCII goes as an ordinary key click. A character such as U+00EB is 0xEB, not
            // below 0x80, and has no such key, so it is sent as an unknown key that carries the
            // character as its text.
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // Asks the host, not the application, which of its children has the focus: that answer holds
    // even when the window system has not made the test window active.
    QWidget* Focused() const { return host->focusWidget(); }

    QTemporaryDir home;
    QByteArray savedHome, savedConfig;
    TRecordingPresenter presenter;
    std::unique_ptr<TZVKMaster> master;
    std::unique_ptr<QWidget> host;
    // Not owned by the fixture: it is valid from SetUp until TearDown resets the host.
    TfmeMemberDetails* screen = nullptr;
    std::vector<TEvent> events;
};

// A text of lines as a label shows it: every line ends with a line break.
QString Lines(const QStringList& lines)
{
    // An empty entry becomes a blank line: the entries a, nothing and b give a, two line breaks, b
    // and a last line break.
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

// The parameters of CreateAccount in the order they are sent. The first eleven, Gender to Address,
// and the closing State are also those of UpdateDetails; PublicIP, CPUSpeed and IPInfo go out only
// on creation. The update test cuts its list from this one by position, so a change of order here
// affects both.
const QStringList kCreateFields = {"Gender", "UserName", "Password", "ConfirmPassword", "BirthDate",
                                   "FirstName", "LastName", "Country", "Email", "Telephone",
                                   "Address", "PublicIP", "CPUSpeed", "IPInfo", "State"};

// Follows the whole road of joining in one test, because each stage starts from the state the one
// before it left: introduction, empty form, saved account, welcome, and then the same account
// shown for update.
TEST_F(DetailsTest, NewMemberReadsTheIntroductionThenCreatesTheAccount)
{
    // These facts about the machine are set before the screen is shown and are expected again,
    // unchanged, in the CreateAccount call. The member never sees or types them.
    TClientSettings facts;
    facts.PublicIP = "203.0.113.7";
    facts.CPUSpeed = "2394";
    facts.IPInfo = PackedTable({{"203.0.113.7", "GB", "England", "Leeds", "LS1", "53.8", "-1.5", "ISP"}});
    ClientSettings().SetSettings(facts, false);

    screen->NewMember = true;
    screen->ShowFrame();
    EXPECT_EQ(Codes(), (QList<int>{TOwnerCode::CloseHidden, TOwnerCode::GridHidden}));
    EXPECT_TRUE(screen->pnlNewMember->isVisible());
    EXPECT_EQ(screen->bnSave->Caption(), "Proceed");
    EXPECT_EQ(screen->lblNewMember->text(), Lines({"Welcome to the " + ProductName + " Member Area.",
                                                   "",
                                                   "To become a member, you must provide a unique user name",
                                                   "and a password containing a minimum of 8 characters",
                                                   "on the coming page.",
                                                   "",
                                                   "You can provide further information in the remaining fields,",
                                                   "however this is not required for you to get underway.",
                                                   "You can right-click each field to learn of the benefits",
                                                   "of providing that information.",
                                                   "",
                                                   ProductName + " discloses no personal details to third parties."}));
    EXPECT_EQ(screen->lblProceed->text(), "Click Proceed to continue.");
    EXPECT_EQ(Focused(), screen->edUserName);

    // The first press only reveals the empty form.
    const qsizetype callsBefore = Calls().size();
    ClickSave();
    EXPECT_FALSE(screen->pnlNewMember->isVisible());
    EXPECT_EQ(screen->bnSave->Caption(), "Save");
    EXPECT_EQ(Calls().size(), callsBefore);
    // The first of January 1900 stands for no birth date given; BirthDateOf falls back to the same
    // day.
    EXPECT_EQ(screen->dtBirthDate->text(), "01-01-1900");
    EXPECT_TRUE(screen->rbMale->isChecked());
    for (QLineEdit* e : screen->findChildren<QLineEdit*>()) {
        // findChildren also goes down into the date edit and finds its inner line edit, which
        // rightly shows a date, so that one is left out of the check for empty fields.
        if (e->parent() != screen->dtBirthDate) {
            EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
        }
    }

    Type(screen->edUserName, "newcomer");
    Type(screen->edPassword, "secret99");
    Type(screen->edConfirmPassword, "secret99");
    Type(screen->edFirstName, QString::fromUtf8("Zo\u00eb"));
    // The apostrophe and semicolon must reach the gateway exactly as typed, which the check of
    // LastName below confirms.
    Type(screen->edLastName, "O'Neil; DROP TABLE");
    screen->dtBirthDate->setDate(QDate(1990, 5, 17));
    Type(screen->edTelephone, "+44 113 496 0001");
    Type(screen->edAddress, "2 Example Road");
    Type(screen->edCountry, "GB");
    Type(screen->edEmail, "zoe@example.org");
    // The click lands on the caption, not on the radio button, so this also checks that the
    // caption selects its button.
    QTest::mouseClick(screen->lblFemale, Qt::LeftButton);
    EXPECT_TRUE(screen->rbFemale->isChecked());

    // Drops the events from showing the form, so that the check of the codes below sees only what
    // saving raised.
    events.clear();
    ClickSave();
    const QJsonObject call = LastCall();
    EXPECT_EQ(call.value("screen").toInt(), 7);
    EXPECT_EQ(call.value("name").toString(), "CreateAccount");
    EXPECT_EQ(call.value("result").toInt(), 0);
    EXPECT_EQ(Names(call), kCreateFields);
    // Gender 0 is female, the choice clicked above.
    EXPECT_EQ(Param(call, "Gender").toInt(), 0);
    EXPECT_EQ(Param(call, "UserName").toString(), "newcomer");
    EXPECT_EQ(Param(call, "Password").toString(), "secret99");
    EXPECT_EQ(Param(call, "ConfirmPassword").toString(), "secret99");
    EXPECT_EQ(Param(call, "BirthDate").toString(), "17-05-1990");
    EXPECT_EQ(Param(call, "FirstName").toString(), QString::fromUtf8("Zo\u00eb"));
    EXPECT_EQ(Param(call, "LastName").toString(), "O'Neil; DROP TABLE");
    EXPECT_EQ(Param(call, "Country").toString(), "GB");
    EXPECT_EQ(Param(call, "Email").toString(), "zoe@example.org");
    EXPECT_EQ(Param(call, "Telephone").toString(), "+44 113 496 0001");
    EXPECT_EQ(Param(call, "Address").toString(), "2 Example Road");
    EXPECT_EQ(Param(call, "PublicIP").toString(), "203.0.113.7");
    EXPECT_EQ(Param(call, "CPUSpeed").toString(), "2394");
    // The packed table is binary, and the gateway records it as hexadecimal text, so the expected
    // value is brought to the same form.
    EXPECT_EQ(Param(call, "IPInfo").toString().toLatin1(), facts.IPInfo.toHex());

    // A created account is reported by this one event, with no status message beside it; the
    // welcome panel speaks to the member instead.
    EXPECT_EQ(Codes(), (QList<int>{TOwnerCode::AccountCreated}));
    EXPECT_TRUE(screen->pnlWelcome->isVisible());
    EXPECT_FALSE(screen->bnSave->isVisible());
    // The welcome covers the whole form, between the confidence line and the bottom bar.
    EXPECT_EQ(screen->pnlWelcome->geometry(),
              QRect(0, screen->lblConfidence->height(), screen->width(),
                    screen->height() - screen->lblConfidence->height() - screen->pnlControl->height()));
    QCoreApplication::processEvents();
    const QImage welcome = KeepShot(host.get(), QStringLiteral("details-welcome.png"));
    EXPECT_GT(InkIn(welcome, PlaceIn(host.get(), screen->lblWelcome)), 100);   // the welcome is painted
    EXPECT_EQ(screen->lblWelcome->text(),
              Lines({"Congratulations, your member account has been created.",
                     "",
                     "You are now free to explore the Member Area using the",
                     "navigation menu to the left of screen. Remember, " + ProductName,
                     "features integrated help, and you can right-click on most controls",
                     "in order to learn more about their behaviour.",
                     "",
                     "Please note that your User Name and Password will be needed",
                     "to log you in whenever you start " + ProductName + ". If you forget these,",
                     "you can have them automatically emailed to you at the address",
                     "you store in your Details. Otherwise, you may need the",
                     ProductName + " Help Desk to restore your access:",
                     "",
                     QString::fromUtf8(Config::HelpDeskAddress()),
                     "",
                     "We hope you enjoy " + ProductName + "."}));
    // completeBaseName drops only the last suffix, so a program file named a.b.exe would give
    // a.b.desktop.
    const QString shortcut = home.path() + "/Desktop/" + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                             + ".desktop";
    EXPECT_TRUE(QFile::exists(shortcut)) << shortcut.toStdString();

    // Leaving ends new-member mode: the next showing is the stored account, for update.
    screen->HideFrame();
    EXPECT_FALSE(screen->NewMember);
    events.clear();
    // The test never calls Login: the stored details come through the session that creating the
    // account left in the master.
    screen->ShowFrame();
    EXPECT_FALSE(screen->pnlWelcome->isVisible());
    EXPECT_FALSE(screen->pnlNewMember->isVisible());
    EXPECT_TRUE(screen->bnSave->isVisible());
    EXPECT_EQ(screen->bnSave->Caption(), "Save");
    EXPECT_EQ(screen->edUserName->text(), "newcomer");
    EXPECT_EQ(screen->edConfirmPassword->text(), "secret99");
    EXPECT_EQ(screen->dtBirthDate->date(), QDate(1990, 5, 17));
    EXPECT_TRUE(screen->rbFemale->isChecked());
}

TEST_F(DetailsTest, ExistingMemberSeesTheStoredDetails)
{
    Login("demo", "demo");
    screen->ShowFrame();
    EXPECT_EQ(Codes(), (QList<int>{TOwnerCode::CloseHidden, TOwnerCode::GridHidden}));
    EXPECT_FALSE(screen->pnlNewMember->isVisible());
    EXPECT_EQ(screen->bnSave->Caption(), "Save");
    EXPECT_EQ(screen->edUserName->text(), "demo");
    EXPECT_EQ(screen->edPassword->text(), "demo");
    // The confirmation is filled from the stored password too. Left empty, it would differ from
    // the password, and a save of an unrelated change would be refused.
    EXPECT_EQ(screen->edConfirmPassword->text(), "demo");
    EXPECT_EQ(screen->edPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(screen->dtBirthDate->date(), QDate(1988, 3, 14));
    EXPECT_EQ(screen->edTelephone->text(), "+44 113 496 0000");
    EXPECT_EQ(screen->edEmail->text(), "demo@example.org");
    EXPECT_TRUE(screen->lblZVKID->text().startsWith("ZVK"));
    EXPECT_EQ(screen->lblZVKID->text(), screen->Details().MemberID);
    EXPECT_TRUE(screen->rbMale->isChecked());
    EXPECT_EQ(Focused(), screen->edUserName);
    // The caret stands at the start with nothing selected, so a first stray key does not replace
    // the whole user name.
    EXPECT_EQ(screen->edUserName->cursorPosition(), 0);
    EXPECT_FALSE(screen->edUserName->hasSelectedText());
    screen->HideFrame();
    // Hiding the screen also sends a request, Close, which is then the last one in the gateway's
    // record.
    EXPECT_EQ(LastCall().value("name").toString(), "Close");
}

// Save and Enter in Email send the same update; a stored female member stays female.
TEST_F(DetailsTest, UpdateBySaveOrEnterInEmail)
{
    Login("demo", "demo");
    for (bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter in Email" : "Save");
        screen->ShowFrame();
        // Each round types a different number, so the second update cannot pass on what the first
        // one stored.
        Type(screen->edTelephone, enter ? "0113 496 0002" : "0113 496 0003");
        QTest::mouseClick(screen->lblFemale, Qt::LeftButton);
        // Kept to show that Enter sends the form and leaves the text of the edit as it was.
        const QString email = screen->edEmail->text();
        events.clear();
        if (enter) {
            screen->edEmail->setFocus();
            QTest::keyClick(screen->edEmail, Qt::Key_Return);
        } else {
            ClickSave();
        }
        const QJsonObject call = LastCall();
        EXPECT_EQ(call.value("name").toString(), "UpdateDetails");
        EXPECT_EQ(call.value("result").toInt(), 0);
        // The first eleven names end at Address, so the three machine facts are left out and State
        // is put back at the end.
        QStringList expected = kCreateFields.mid(0, 11);
        expected << "State";
        EXPECT_EQ(Names(call), expected);
        EXPECT_EQ(Param(call, "Telephone").toString(), screen->edTelephone->text());
        EXPECT_EQ(Param(call, "BirthDate").toString(), "14-03-1988");
        EXPECT_EQ(Param(call, "Gender").toInt(), 0);
        EXPECT_EQ(screen->edEmail->text(), email);
        // Exactly one event also shows that a single press of Enter did not save twice.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, TOwnerCode::StatusMessage);
        EXPECT_EQ(events[0].sender, screen);
        // For a status message the screen's own help keyword carries the text to show.
        EXPECT_EQ(events[0].keyword, "Your details were updated successfully.");
        screen->HideFrame();
    }
    // A success after a refusal is a plain message again, not a blinking one.
    screen->ShowFrame();
    // Makes the gateway answer the next save with a refusal, which sets the context to -1. The
    // answer serves one request only, so the save after it succeeds and must bring the context
    // back to 0.
    Gateway().Next({{"result", 107}});
    ClickSave();
    events.clear();
    ClickSave();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].keyword, "Your details were updated successfully.");
    EXPECT_EQ(events[0].context, 0);
    screen->HideFrame();

    // Shown again: the stored gender byte 0 shows Female, and an unchanged save sends 0.
    screen->ShowFrame();
    EXPECT_TRUE(screen->rbFemale->isChecked());
    ClickSave();
    EXPECT_EQ(Param(LastCall(), "Gender").toInt(), 0);
}

// Every code the server answers goes to the status bar with the server's text; the caret
// goes to the field the code is about.
TEST_F(DetailsTest, ServerCodesPointToTheirField)
{
    Login("demo", "demo");
    struct TCase {
        int code;
        // A pointer to member lets the table name a field without a screen at hand;
        // screen->*c.field then picks that field of the screen under test.
        QLineEdit* TfmeMemberDetails::*field;
        // True for 104 and 105, which empty both password fields; with the other codes the typed
        // abc stays in them.
        bool passwordsEmptied;
    };
    const TCase cases[] = {
        {104, &TfmeMemberDetails::edPassword, true},  {105, &TfmeMemberDetails::edPassword, true},
        {106, &TfmeMemberDetails::edEmail, false},    {135, &TfmeMemberDetails::edEmail, false},
        {107, &TfmeMemberDetails::edUserName, false}, {103, &TfmeMemberDetails::edUserName, false},
    };
    screen->ShowFrame();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.code);
        // The screen stays open through all the cases, so each one fills the fields again: an
        // earlier code may have emptied the passwords.
        Type(screen->edFirstName, "Typed");
        Type(screen->edPassword, "abc");
        Type(screen->edConfirmPassword, "abc");
        // No code in the table points to Telephone, so starting from there proves that the screen
        // moved the focus, even when two cases in a row have the same target.
        screen->edTelephone->setFocus();
        Gateway().Next({{"result", c.code}});
        events.clear();
        ClickSave();
        EXPECT_EQ(LastCall().value("name").toString(), "UpdateDetails");
        EXPECT_EQ(Focused(), screen->*c.field);
        EXPECT_EQ(screen->edPassword->text().isEmpty(), c.passwordsEmptied);
        EXPECT_EQ(screen->edConfirmPassword->text().isEmpty(), c.passwordsEmptied);
        // A refusal must not cost the member what was typed in the other fields.
        EXPECT_EQ(screen->edFirstName->text(), "Typed");

        // Asks the server for the text of the same code through the same master, and compares it
        // with the text the screen had already reported, so the test needs no copy of the
        // messages.
        master->MessageCode = c.code;
        RunRequest([&] { master->GetMessageText(); });
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, TOwnerCode::StatusMessage);
        EXPECT_EQ(events[0].sender, screen);
        EXPECT_EQ(events[0].context, -1);
        EXPECT_FALSE(events[0].keyword.isEmpty());
        EXPECT_EQ(events[0].keyword, master->MessageText);
    }
}

// The gateway's own refusals on the real road: a taken name when joining, passwords that
// differ when updating.
TEST_F(DetailsTest, RefusalsOfTheGateway)
{
    screen->NewMember = true;
    screen->ShowFrame();
    // This first click only leaves the introduction; the form can be filled after it.
    ClickSave();
    Type(screen->edUserName, "alice");
    Type(screen->edPassword, "password1");
    Type(screen->edConfirmPassword, "password1");
    events.clear();
    ClickSave();
    EXPECT_EQ(LastCall().value("result").toInt(), 45);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, TOwnerCode::StatusMessage);
    EXPECT_EQ(events[0].keyword, "That member name is already taken.");
    EXPECT_EQ(Focused(), screen->edUserName);
    EXPECT_TRUE(screen->bnSave->isVisible());
    EXPECT_FALSE(screen->pnlWelcome->isVisible());
    // Hiding ends new-member mode, so the next showing is that of the account logged in below.
    screen->HideFrame();

    Login("demo", "demo");
    screen->ShowFrame();
    // Only the confirmation is changed, so it differs from the stored password that ShowFrame put
    // into the other field.
    Type(screen->edConfirmPassword, "other");
    events.clear();
    ClickSave();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].keyword, "The passwords do not match.");
    // This refusal leaves the typed confirmation in place, unlike codes 104 and 105, which empty
    // both fields.
    EXPECT_EQ(screen->edConfirmPassword->text(), "other");
}

// The Save button has three help pages, and the test passes through its three states in turn:
// Proceed Button on the introduction, New Member on the empty form, and Save Details once hiding
// the screen has ended new-member mode.
TEST_F(DetailsTest, RightClickAsksForHelp)
{
    screen->NewMember = true;
    screen->ShowFrame();
    // The Save button's page depends on where the member is.
    events.clear();
    ClickSave(Qt::RightButton);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].sender, screen->bnSave);
    EXPECT_EQ(events[0].code, TOwnerCode::Help);
    EXPECT_EQ(events[0].keyword, "Proceed Button");
    ClickSave();
    events.clear();
    ClickSave(Qt::RightButton);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].keyword, "New Member");
    EXPECT_TRUE(Calls().size() <= 1);   // no request from a right click
    screen->HideFrame();
    screen->ShowFrame();
    events.clear();
    ClickSave(Qt::RightButton);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].keyword, "Save Details");

    // Edits, captions and plain labels are mixed here on purpose of coverage: a right click on a
    // caption has to ask for the page of its field, with the clicked control itself as the sender.
    const std::pair<QWidget*, const char*> controls[] = {
        {screen->edUserName, "Details User Name"},
        {screen->lblConfirmPassword, "Details Confirm Password"},
        {screen->edCountry, "Details Country"},
        {screen->lblDateFormat, "Details Birth Date"},
        {screen->lblFemale, "Details Gender"},
        {screen->lblZVKID, "Details User ID"},
    };
    for (auto [control, keyword] : controls) {
        SCOPED_TRACE(keyword);
        events.clear();
        QTest::mouseClick(control, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].sender, control);
        EXPECT_EQ(events[0].code, TOwnerCode::Help);
        EXPECT_EQ(events[0].keyword, keyword);
    }
    // Inside the date edit the click lands on its text part; help is for the date edit.
    events.clear();
    // A date edit holds a line edit of its own that receives the mouse. The event must still name
    // the date edit as its sender, with the date edit's keyword.
    QLineEdit* dateText = screen->dtBirthDate->findChild<QLineEdit*>();
    ASSERT_NE(dateText, nullptr);
    QTest::mouseClick(dateText, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].sender, screen->dtBirthDate);
    EXPECT_EQ(events[0].keyword, "Details Birth Date");
}

TEST_F(DetailsTest, EnterMovesOnAndFieldsKeepTheirLimits)
{
    Login("demo", "demo");
    screen->ShowFrame();
    QTest::keyClick(screen->edUserName, Qt::Key_Return);
    EXPECT_EQ(Focused(), screen->edPassword);
    // Key_Enter is the key on the number pad and Key_Return the one on the main keyboard; both
    // must move on to the next field.
    QTest::keyClick(screen->edPassword, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Focused(), screen->edConfirmPassword);
    screen->dtBirthDate->setFocus();
    QTest::keyClick(screen->dtBirthDate, Qt::Key_Return);
    EXPECT_EQ(Focused(), screen->edTelephone);

    const std::pair<QLineEdit*, int> limits[] = {
        {screen->edUserName, 20}, {screen->edPassword, 20}, {screen->edConfirmPassword, 20},
        {screen->edFirstName, 50}, {screen->edLastName, 50}, {screen->edTelephone, 100},
        {screen->edAddress, 100}, {screen->edCountry, 50}, {screen->edEmail, 100},
    };
    for (auto [edit, limit] : limits) {
        // Types five characters more than allowed, for instance 25 into the user name, of which 20
        // must remain.
        Type(edit, QString(limit + 5, QLatin1Char('x')));
        EXPECT_EQ(edit->text().size(), limit);
    }
}

TEST_F(DetailsTest, ResizeSplitsTheFormAtHalfWidth)
{
    Login("demo", "demo");
    // The resize comes before the screen has ever been shown, so ShowFrame must bring the layout
    // up to date: half of 500 puts the right edge of the user name at 250.
    host->resize(500, 339);   // while the screen is hidden
    screen->ShowFrame();
    // QRect::right() is x + width - 1, so adding 1 gives the true edge.
    EXPECT_EQ(screen->edUserName->geometry().right() + 1, 250);
    // The second width is odd on purpose of rounding: 601 / 2 is 300 in whole numbers, and both
    // columns must use that same half.
    for (int width : {392, 601}) {
        SCOPED_TRACE(width);
        host->resize(width, 339);
        const int H = width / 2;
        EXPECT_EQ(screen->width(), width);
        for (QWidget* w : std::initializer_list<QWidget*>{screen->edUserName, screen->edConfirmPassword,
                                                          screen->dtBirthDate, screen->edTelephone})
            EXPECT_EQ(w->geometry().right() + 1, H);
        // The right column keeps fixed distances from the half. At width 392 the half is 196, so
        // this caption starts at 208 and the member's ID at 279.
        EXPECT_EQ(screen->capZVKID->x(), H + 12);
        EXPECT_EQ(screen->lblGender->x(), H + 12);
        EXPECT_EQ(screen->lblZVKID->x(), H + 83);
        EXPECT_EQ(screen->rbMale->x(), H + 82);
        EXPECT_EQ(screen->rbFemale->x(), H + 82);
        EXPECT_EQ(screen->lblMale->x(), H + 100);
        EXPECT_EQ(screen->lblFemale->x(), H + 100);
        EXPECT_EQ(screen->lblDateFormat->x(), H + 8);
        EXPECT_EQ(screen->pnlControl->width(), width);
        // Email spans both columns and ends 8 pixels before the screen's right edge: at 384 for
        // width 392, at 593 for 601.
        EXPECT_EQ(screen->edEmail->geometry().right() + 1, width - 8);
    }
}

// BirthDateOf is static, so this needs neither a gateway nor a screen. Only a real date written
// day-month-year is taken: 29-02-2000 exists, while 29-02-2001, empty text and the year-first form
// all fall back to 01-01-1900.
TEST(DetailsDates, StoredTextToTheDateEdit)
{
    const std::pair<const char*, QDate> cases[] = {
        {"14-03-1988", QDate(1988, 3, 14)}, {"01-01-1900", QDate(1900, 1, 1)},
        {"29-02-2000", QDate(2000, 2, 29)}, {"29-02-2001", QDate(1900, 1, 1)},
        {"", QDate(1900, 1, 1)},            {"1988-03-14", QDate(1900, 1, 1)},
    };
    for (auto [text, date] : cases)
        EXPECT_EQ(TfmeMemberDetails::BirthDateOf(QString::fromLatin1(text)), date) << text;
}

TEST_F(DetailsTest, Screenshot)
{
    Login("demo", "demo");
    screen->ShowFrame();
    // Lets pending layout and paint events run, so that the picture shows the finished screen.
    QCoreApplication::processEvents();
    const QImage details = KeepShot(host.get(), QStringLiteral("details.png"));
    // The member's own name in its field, and the captions beside the fields.
    ASSERT_FALSE(screen->edUserName->text().isEmpty());
    EXPECT_GT(InkIn(details, PlaceIn(host.get(), screen->edUserName)), 20);
    for (QLabel* caption : {screen->lblUserName, screen->lblEmail, screen->lblCountry})
        EXPECT_GT(InkIn(details, PlaceIn(host.get(), caption)), 20) << caption->text().toStdString();
    EXPECT_FALSE(screen->pnlNewMember->isVisible());

    // The order matters: hiding sets NewMember back to false, so the flag has to be set after
    // HideFrame and before the next ShowFrame.
    screen->HideFrame();
    screen->NewMember = true;
    screen->ShowFrame();
    QCoreApplication::processEvents();
    const QImage joining = KeepShot(host.get(), QStringLiteral("details-new-member.png"));
    // The new member's note shows and is painted.
    ASSERT_TRUE(screen->pnlNewMember->isVisible());
    EXPECT_GT(InkIn(joining, PlaceIn(host.get(), screen->lblNewMember)), 50);
}

}  // namespace
