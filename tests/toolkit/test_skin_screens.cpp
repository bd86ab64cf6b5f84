// Pictures of the main window's shell with the help panel closed and open, for review. They
// are written to build/screenshots/; under Xvfb (QT_QPA_PLATFORM=xcb) they show real windows.
#include "support_client.h"
#include "support_wait.h"
#include "uZVKForm.h"
#include "uqzBase.h"
#include "uqzOLEControl.h"
#include "uqzPanel.h"
#include "uqzStateButton.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Creates the folder on demand; mkpath also succeeds when it is already there, so each picture can
// ask for its path without any setup.
QString ShotPath(const char* name)
{
    const QString dir = QStringLiteral(KESTRANO_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + QLatin1String(name);
}

TEST(SkinScreens, MainWindowShellWithTheHelpPanelClosedAndOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // The inner block closes the file, and so flushes it, before the client is pointed at the
        // folder.
        QFile page(dir.filePath(QStringLiteral("Getting Help.htm")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<!DOCTYPE html><html><body style=\"font-family:Arial;font-size:12px;margin:8px\">"
                   "<h3 style=\"color:#836b4f\">Getting Help</h3>"
                   "<p>Right-click any control to see its help page here.</p>"
                   "<div style=\"height:1200px\">Use the arrow buttons or the wheel to scroll.</div>"
                   "</body></html>");
    }

    // A fixed work area keeps the geometry independent of the real screen. It is a global setting,
    // so the test's last line puts the default back.
    SetWorkAreaSource([](const QWidget*) { return QRect(40, 30, 1280, 900); });
    TZVKForm form;
    form.ApplyMinConstraints();
    form.lblCaption->setText(QStringLiteral("Kestrano"));
    auto* client = new TTestClient(&form);
    client->SetHelpPath(QUrl::fromLocalFile(dir.path()).toString() + QStringLiteral("/"));
    auto* content = new QLabel(QStringLiteral("Member area"), client->pnlArea);
    content->setAlignment(Qt::AlignCenter);
    SetAlign(content, alClient);
    auto* status = new QLabel(QStringLiteral("  Ready"), form.pnlStatus);
    status->setGeometry(12, 8, 300, 18);
    QPalette pal = status->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    status->setPalette(pal);
    client->ApplyColourScheme();
    const QRect wa = WorkArea(&form);
    // With the work area above this puts the form at (60, 50) and leaves 540 px free on its right,
    // the room the form needs to widen for the help panel.
    form.setGeometry(wa.left() + 20, wa.top() + 20, 720, 480);
    form.BringSkinToFront();
    form.show();
    RunFor(200ms);

    const QPixmap closed = form.grab();
    EXPECT_EQ(closed.size(), QSize(720, 480));
    EXPECT_TRUE(closed.save(ShotPath("shell_help_closed.png")));
    // The corner grips, enlarged.
    EXPECT_TRUE(closed.copy(QRect(680, 430, 40, 50)).scaled(240, 300).save(ShotPath("shell_corner.png")));

    QObject control;
    // The keyword equals the name of the page written above without its .htm, which is how the
    // right-click below finds it under the help path.
    SetHelpKeyword(&control, QStringLiteral("Getting Help"));
    client->HelpHandler(&control, Qt::RightButton, Qt::NoModifier, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return !client->HelpBusy(); }, 30s));
    // The result is deliberately not checked: this only gives the scroll button time to appear,
    // and the picture is taken either way.
    RunUntil([&] { return client->bnBrowserNext->isVisibleTo(client); }, 10s);
    RunFor(500ms);   // let the page paint
    const QPixmap open = form.grab();
    EXPECT_EQ(open.width(), 720 + TfmeBase::HelpWidth);
    EXPECT_TRUE(open.save(ShotPath("shell_help_open.png")));

    client->ToggleHelp(false);
    // Closing runs on in the event loop too, so the width is back at 720 only once the client is
    // no longer busy.
    ASSERT_TRUE(RunUntil([&] { return !client->HelpBusy(); }, 30s));
    EXPECT_EQ(form.width(), 720);
    SetWorkAreaSource({});
}

}
