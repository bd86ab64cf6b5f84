#pragma once
// The member's way into the main window: the window activated arms the login panel, the name
// and password are typed and the login button clicked, and the member area comes up.

#include "app_session.h"
#include "support_wait.h"
#include "uiBase.h"
#include "uiEntry.h"
#include "uiMain.h"

#include <QLineEdit>

#include <gtest/gtest.h>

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
