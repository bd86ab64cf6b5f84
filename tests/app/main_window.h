#pragma once
// The real main window against the test gateway, and the member's way into it: the window
// activated arms the login panel, the name and password are typed and the login button
// clicked, and the member area comes up; a menu option clicked opens its screen.

#include "app_session.h"
#include "support_browser.h"
#include "support_wait.h"
#include "uFormTools.h"
#include "uiBase.h"
#include "uiEntry.h"
#include "uiMain.h"
#include "uiMember.h"
#include "uiMenuOption.h"
#include "uqzGroupBar.h"
#include "uqzOLEControl.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The main window built and shown, its pages completing at once.
class MainWindowTest : public AppSessionTest {
protected:
    void SetUp() override
    {
        AppSessionTest::SetUp();
        SetBrowserFactory([](QWidget* parent) { return new TInstantBrowser(parent); });
        tools = std::make_unique<TFormTools>();
        form = std::make_unique<TfrmMain>();
        ASSERT_NE(form->ClientFrame, nullptr);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        form.reset();
        tools.reset();
        SetBrowserFactory({});
        AppSessionTest::TearDown();
    }

    std::unique_ptr<TFormTools> tools;
    std::unique_ptr<TfrmMain> form;
};

// The member clicks the menu option of Entry. Call through ASSERT_NO_FATAL_FAILURE.
inline void OpenFromTheMenu(TfmeMember* member, TMenuEntry entry)
{
    const int index = member->MenuIndex(entry);
    ASSERT_GE(index, 0);
    auto* option = dynamic_cast<TMenuOption*>(member->menuScreens->GetItem(index).Frame);
    ASSERT_NE(option, nullptr);
    ClickWidget(option->bnOption);
    QApplication::processEvents();
}

// Call through ASSERT_NO_FATAL_FAILURE.
inline void LogInOnTheWindow(TfrmMain* form, const char* name = "demo", const char* password = "demo")
{
    TfmeClientBase* client = form->ClientFrame;
    ASSERT_NE(client, nullptr);
    client->SendEvent(form, TOwnerCode::Activated);
    TfmeEntry* entry = client->EntryArea;
    ASSERT_TRUE(RunUntil([&] { return entry->pnlMemberLogin->y() == 0 && entry->edMemberName->isVisible(); }));
    entry->edMemberName->setText(QString::fromLatin1(name));
    entry->edMemberPassword->setText(QString::fromLatin1(password));
    ClickWidget(entry->bnMemberLogin);
    ASSERT_EQ(client->GetCurrentArea(), client->MemberArea);
}
