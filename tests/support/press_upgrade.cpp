// Loaded into the client program (LD_PRELOAD) by the program's tests: presses the Upgrade
// button as a member would once the window shows it, so that the real program runs its whole
// update and ends by itself. The button is known by its help keyword, as the help knows it.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {

// Only the client takes the module: not the update's script, nor the new build it starts.
__attribute__((constructor)) void KeepToTheClient()
{
    ::unsetenv("LD_PRELOAD");
}

QWidget* ShownUpgradeButton()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QWidget* w : top->findChildren<QWidget*>())
            if (w->isVisible() && w->property("HelpKeyword").toString() == QLatin1String("Upgrade Button"))
                return w;
    return nullptr;
}

void PressUpgradeOnceShown()
{
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        QWidget* button = ShownUpgradeButton();
        if (!button)
            return;
        poll->stop();
        // A state button takes the mouse on its face, its first child.
        QWidget* face = button->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QWidget* target = face ? face : button;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    });
    poll->start(50);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(PressUpgradeOnceShown)
