#include "support_clock.h"
#include "uqzDates.h"
#include "uqzOLEControl.h"

#include <QApplication>
#include <gtest/gtest.h>

// Widget tests drive real widgets on Qt's offscreen platform unless a platform is chosen.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // WebEngine will not start as root with its sandbox on; tests run as root in CI.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The tests are not beside the program: they use the build's web-engine module.
    TWebBrowser::SetModulePath(QStringLiteral(KESTRANO_WEB_MODULE_PATH));
    FixClock(TestMoment());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
