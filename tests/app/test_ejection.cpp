// A member thrown out by the service, on the real main window against the test gateway: the
// session is dropped on one request of each kind a screen or an area makes, and the member lands
// on the login panel of a running program, with no box in the way, after a handful of requests,
// and can log in again in the same run.
#include "main_window.h"
#include "support_picture.h"
#include "support_wait.h"

#include "uFormTools.h"
#include "uiBase.h"
#include "uiCustomSearch.h"
#include "uiEntry.h"
#include "uiFinalized.h"
#include "uiGrid.h"
#include "uiGridHeader.h"
#include "uiMain.h"
#include "uiMember.h"
#include "uiMenuOption.h"
#include "uiOverview.h"
#include "uiOverviewRow.h"
#include "uqzGroupBar.h"
#include "uqzOLEControl.h"
#include "uqzTerminate.h"
#include "uqzWidgets.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

// Past this many requests after the ejection the gateway answers one the client cannot read,
// which ends the program: a loop of requests fails the test at once instead of running until
// the stack gives out.
constexpr int TripWire = 40;
// What an ejection costs: the request it came on. Nothing more goes out on a session the server
// has ended; what the client would still ask (the closing requests of the screen and the area it
// leaves, the entry area's log-out, the text of the code) is refused at once.
constexpr int MostRequests = 1;

class EjectionTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        form->ClientFrame->SendEvent(form.get(), TOwnerCode::Activated);
    }
    void TearDown() override
    {
        SetTickSource({});
        MainWindowTest::TearDown();
    }

public:
    using MainWindowTest::form;
    TfmeClientBase* Client() const { return form->ClientFrame; }
    TfmeEntry* Entry() const { return Client()->EntryArea; }
    TfmeMember* Member() const { return Client()->MemberArea; }

    bool LoginPanelShown() const
    {
        TfmeEntry* e = Entry();
        return Client()->GetCurrentArea() == e && e->isVisible() && e->pnlMemberLogin->y() == 0 &&
               e->edMemberName->isVisible() && e->edMemberPassword->isVisible() && e->bnMemberLogin->isVisible();
    }

    // The member types a name and a password and clicks Login.
    void LogIn()
    {
        ASSERT_TRUE(RunUntil([&] { return LoginPanelShown(); }));
        Entry()->edMemberName->setText(QStringLiteral("demo"));
        Entry()->edMemberPassword->setText(QStringLiteral("demo"));
        ClickWidget(Entry()->bnMemberLogin);
        QApplication::processEvents();
    }

    void ClickMenu(TMenuEntry entry) { OpenFromTheMenu(Member(), entry); }

    // The first row of the shared list that has a frame.
    TVirtualFrame* FirstRow() const
    {
        TVirtualGrid* rows = Member()->Grid->gdMain;
        for (int i = 0; i < rows->ItemCount(); ++i)
            if (TVirtualFrame* f = rows->GetItem(i).Frame; f && rows->GetItem(i).Level == 0)
                return f;
        return nullptr;
    }

    // Overview as the member sees it: its list with a row painted inside the window.
    void ExpectOverviewShown()
    {
        ASSERT_EQ(Client()->GetCurrentArea(), Member());
        EXPECT_TRUE(Member()->isVisible());
        EXPECT_EQ(Member()->CurrentScreen(), Member()->Screen(TMemberScreen::Overview));
        ASSERT_TRUE(RunUntil([&] { return FirstRow() != nullptr; }));
        QApplication::processEvents();
        const QImage shown = form->grab().toImage();
        const QRect row = PlaceIn(form.get(), FirstRow());
        EXPECT_TRUE(form->rect().contains(row)) << "the row lies outside the window";
        EXPECT_GT(InkIn(shown, row), 50) << "no row is painted";
    }

    TRecordingPresenter presenter;
};

struct TEjectionCase {
    const char* what;
    int screen;   // the request the session is dropped on
    int method;
    bool loggedIn;   // the member is on Overview first, else on the entry area
    std::function<void(EjectionTest&)> prepare;   // before the directive goes out
    std::function<void(EjectionTest&)> act;
};

std::string CaseName(const TEjectionCase& c)
{
    std::string name;
    for (const char* p = c.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

void PrintTo(const TEjectionCase& c, std::ostream* os)
{
    *os << c.what;
}

class EjectionCases : public EjectionTest, public ::testing::WithParamInterface<TEjectionCase> {};

TEST_P(EjectionCases, TheMemberLandsOnTheLoginPanelOfARunningProgramAndLogsInAgain)
{
    const TEjectionCase& c = GetParam();
    if (c.loggedIn) {
        ASSERT_NO_FATAL_FAILURE(LogIn());
        ASSERT_NO_FATAL_FAILURE(ExpectOverviewShown());
    } else {
        ASSERT_TRUE(RunUntil([&] { return LoginPanelShown(); }));
    }
    if (c.prepare) {
        ASSERT_NO_FATAL_FAILURE(c.prepare(*this));
    }

    Gateway().Clear();
    QJsonArray directives{QJsonObject{{"eject", true}, {"on", QJsonObject{{"screen", c.screen}, {"method", c.method}}}}};
    for (int i = 0; i < TripWire; ++i)
        directives.append(QJsonObject());
    directives.append(QJsonObject{{"status", 20}});
    Gateway().Control("POST", "next", directives);

    ASSERT_NO_FATAL_FAILURE(c.act(*this));
    ASSERT_TRUE(RunUntil([&] { return LoginPanelShown(); })) << "the login panel is not shown";

    // The ejected request was made, and only the few that an ejection costs after it.
    QList<QByteArray> calls = Calls(Gateway().Requests());
    const qsizetype ejected = calls.indexOf(QByteArray::number(c.screen) + "." + QByteArray::number(c.method));
    ASSERT_GE(ejected, 0) << "the request to eject on was not made: " << calls.join(' ').toStdString();
    calls = calls.mid(ejected);
    EXPECT_LE(calls.size(), MostRequests) << calls.join(' ').toStdString();
    EXPECT_FALSE(Terminating.load()) << "the program is ending";
    EXPECT_EQ(presenter.quits, 0);
    EXPECT_TRUE(presenter.messages.isEmpty()) << presenter.messages.join('|').toStdString();
    EXPECT_FALSE(Member()->isVisible());
    if (c.loggedIn) {   // the entry area shown again
        EXPECT_TRUE(Entry()->edMemberPassword->text().isEmpty());
    }

    // The login panel as drawn: its controls inside the window, the captions and the member's
    // name painted.
    QApplication::processEvents();
    const QImage shown = KeepShot(form.get(), QStringLiteral("ejected-%1.png").arg(QString::fromStdString(CaseName(c))));
    const QWidget* const panel[] = {Entry()->lblMemberName, Entry()->edMemberName, Entry()->lblMemberPassword,
                                    Entry()->edMemberPassword, Entry()->bnMemberLogin};
    for (const QWidget* w : panel)
        EXPECT_TRUE(form->rect().contains(PlaceIn(form.get(), w))) << w->objectName().toStdString();
    for (const QWidget* w : {panel[0], panel[1], panel[2]})
        EXPECT_GT(InkIn(shown, PlaceIn(form.get(), w)), 5) << w->objectName().toStdString();

    // The same member logs in again in the same run, on a session of its own: no screen left
    // half shown by the ejection closes on it (with settings it never read), none shows beside
    // Overview.
    Gateway().Clear();
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_NO_FATAL_FAILURE(ExpectOverviewShown());
    const QJsonArray made = Gateway().Control("GET", "calls").toObject().value("calls").toArray();
    for (const QJsonValue& call : made)
        EXPECT_NE(call.toObject().value("name").toString(), QStringLiteral("Close"))
            << "screen " << call.toObject().value("screen").toInt();
    for (int s = 0; s < MemberScreenCount; ++s) {
        TClientScreen* screen = Member()->Screen(TMemberScreen(s));
        if (screen && screen != Member()->CurrentScreen()) {
            EXPECT_FALSE(VisibleFlag(screen)) << screen->objectName().toStdString();
        }
    }
    EXPECT_FALSE(Terminating.load());
    EXPECT_TRUE(presenter.messages.isEmpty()) << presenter.messages.join('|').toStdString();
}

// Screens and methods as the gateway numbers them.
constexpr int Master = 1, EntryScreen = 2, MemberScreen = 3, Overview = 5, Search = 9, Finalized = 11;

const TEjectionCase Cases[] = {
    {"the opening of a screen", Search, 3, true, nullptr, [](EjectionTest& t) { t.ClickMenu(TMenuEntry::Search); }},
    {"a closing request on leaving a screen", Overview, 4, true, nullptr,
     [](EjectionTest& t) { t.ClickMenu(TMenuEntry::Search); }},
    {"a page request", Search, 1, true, [](EjectionTest& t) { t.ClickMenu(TMenuEntry::Search); },
     [](EjectionTest& t) {
         auto* search = dynamic_cast<TCustomSearch*>(t.Member()->CurrentScreen());
         ASSERT_NE(search, nullptr);
         ClickWidget(search->bnSearch);
     }},
    {"a refresh", Finalized, 1, true, [](EjectionTest& t) { t.ClickMenu(TMenuEntry::Finalized); },
     [](EjectionTest& t) {
         auto* pager = qobject_cast<TfmeGridHeader*>(t.Member()->Grid->gdMain->OuterHeader());
         ASSERT_NE(pager, nullptr);
         ClickWidget(pager->bnRefresh);
     }},
    {"the refresh tick", Overview, 1, true, nullptr,
     [](EjectionTest& t) {
         SetTickSource([] { return quint32(10'000'000); });
         t.Member()->RefreshTimer();
     }},
    {"a bet detail", Overview, 7, true, nullptr,
     [](EjectionTest& t) {
         auto* row = qobject_cast<TfmeOverviewRow*>(t.FirstRow());
         ASSERT_NE(row, nullptr);
         ClickWidget(row->pnlPlayed);
     }},
    {"the member area's keep-alive", MemberScreen, 3, true, nullptr,
     [](EjectionTest& t) {
         SetTickSource([] { return quint32(10'000'000); });
         t.Member()->KeepAliveTimer();
     }},
    {"the log-out", Master, 5, true, nullptr, [](EjectionTest& t) { ClickWidget(t.form->bnLogout); }},
    {"the entry area's keep-alive", EntryScreen, 3, false, nullptr,
     [](EjectionTest& t) {
         SetTickSource([] { return quint32(10'000'000); });
         t.Entry()->KeepAliveTimer();
     }},
    {"the member's login", Master, 4, false, nullptr, [](EjectionTest& t) { t.LogIn(); }},
    // While the client switches to the member area after a login.
    {"the member area's opening", MemberScreen, 2, false, nullptr, [](EjectionTest& t) { t.LogIn(); }},
    {"the first screen's opening", Overview, 5, false, nullptr, [](EjectionTest& t) { t.LogIn(); }},
};

INSTANTIATE_TEST_SUITE_P(EachRequest, EjectionCases, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TEjectionCase>& info) { return CaseName(info.param); });

}  // namespace
