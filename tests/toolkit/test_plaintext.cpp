// The toolkit shows every text as it stands: its labels, the state button's caption and the
// message boxes take markup as plain text, as drawn, and open no links.
#include "support_markup.h"
#include "support_wait.h"

#include "uqzPlainText.h"
#include "uqzStateButton.h"
#include "uqzTerminate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A widget under test with the label that shows its text.
struct TShownText {
    const char* name;
    std::function<QWidget*(QWidget* parent, const QString& text)> make;
    std::function<QLabel*(QWidget*)> label;
};

const TShownText Makers[] = {
    {"label", [](QWidget* p, const QString& t) { return new TLabel(t, p); },
     [](QWidget* w) { return static_cast<QLabel*>(w); }},
    {"label given its text later",
     [](QWidget* p, const QString& t) {
         auto* l = new TLabel(p);
         l->setText(t);
         return l;
     },
     [](QWidget* w) { return static_cast<QLabel*>(w); }},
    {"state button",
     [](QWidget* p, const QString& t) {
         auto* b = new TStateButton(p);
         b->SetCaption(t);
         return b;
     },
     [](QWidget* w) { return static_cast<TStateButton*>(w)->Label(); }},
};

}  // namespace

TEST(PlainTextTest, LabelsAndStateButtonCaptionsShowMarkupAsItStands)
{
    QWidget window;
    window.resize(900, 40 * int(std::size(Makers)));
    const int literal = QFontMetrics(window.font()).horizontalAdvance(Probe);
    std::vector<QWidget*> shown;
    for (const TShownText& m : Makers) {
        QWidget* w = m.make(&window, Probe);
        w->setGeometry(0, 40 * int(shown.size()), literal + 40, 30);
        shown.push_back(w);
    }
    window.show();
    ASSERT_TRUE(RunUntil([&] { return window.isVisible(); }));
    for (size_t i = 0; i < shown.size(); ++i) {
        const TShownText& m = Makers[i];
        SCOPED_TRACE(m.name);
        QLabel* label = m.label(shown[i]);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_FALSE(label->openExternalLinks());
        EXPECT_FALSE(label->textInteractionFlags() & (Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
        const TMarkupSurvey survey = SurveyMarkup({shown[i]}, Shown);
        EXPECT_TRUE(survey.faults.isEmpty()) << survey.faults.join('\n').toStdString();
        EXPECT_TRUE(survey.Shows(label));
        // As drawn: the tags take their own room; taken as markup, "X" and a link would be a
        // third as wide.
        EXPECT_GT(InkWidth(label->grab().toImage()), literal * 9 / 10);
    }
}

TEST(PlainTextTest, TheSurveyAndTheInkSeeALabelThatTakesMarkup)
{
    // The measures themselves: Qt's automatic format reads the probe as rich text.
    QWidget window;
    auto* label = new QLabel(Probe, &window);
    const int literal = QFontMetrics(window.font()).horizontalAdvance(Probe);
    label->setGeometry(0, 0, literal + 40, 30);
    window.show();
    ASSERT_TRUE(RunUntil([&] { return label->isVisible(); }));
    EXPECT_EQ(SurveyMarkup({&window}, Shown).faults.size(), 1);
    EXPECT_LT(InkWidth(label->grab().toImage()), literal / 2);
}

TEST(PlainTextTest, MessageBoxesShowTheirTextAsItStandsAndOpenNoLinks)
{
    const QString text = QStringLiteral("Client execution error: ") + Probe;
    std::unique_ptr<QMessageBox> box(NewMessageBox(nullptr, QStringLiteral("Kestrano"), text));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), text);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Kestrano"));
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        EXPECT_FALSE(label->openExternalLinks());
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    box->show();
    ASSERT_TRUE(RunUntil([&] { return box->isVisible(); }));
    TMarkupSurvey survey = SurveyMarkup({box.get()}, Shown);
    EXPECT_TRUE(survey.faults.isEmpty()) << survey.faults.join('\n').toStdString();
    EXPECT_EQ(survey.shown.size(), 1);
    box.reset();

    // Every message of the program goes through the presenter of a windowed run.
    TWidgetPresenter presenter;
    SetPresenter(&presenter);
    bool answered = false;
    survey = {};
    AnswerNextModal([&](QWidget* modal) { survey = SurveyMarkup({modal}, Shown); }, &answered);
    ShowMessage(text);
    SetPresenter(nullptr);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(survey.faults.isEmpty()) << survey.faults.join('\n').toStdString();
    EXPECT_EQ(survey.shown.size(), 1);
}

// The windowed run's presenter ends the event loop with the status of the end asked for, and
// the program's status follows it: a handed-over update is a success, a fatal stop a failure.
TEST(WidgetPresenterTest, TheLoopEndsWithTheStatusOfItsEnd)
{
    const struct {
        const char* name;
        std::function<void()> end;
        int status;
    } cases[] = {
        {"update handed over", [] { Presenter().RequestQuit(0); }, 0},
        {"fatal stop", [] { TerminateWithMessage(QString()); }, FatalExitStatus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetTerminatingForTests();
        TWidgetPresenter presenter;
        SetPresenter(&presenter);
        // The application's own loop, as the program runs it.
        QTimer end, guard;
        end.setSingleShot(true);
        guard.setSingleShot(true);
        QObject::connect(&end, &QTimer::timeout, c.end);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-77); });   // a guard only
        end.start(0);
        guard.start(5000);
        const int result = QApplication::exec();
        SetPresenter(nullptr);
        EXPECT_EQ(result, c.status);
        EXPECT_EQ(ExitStatus(result), c.status);
    }
    ResetTerminatingForTests();
}
