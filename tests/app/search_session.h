#pragma once
// A logged-in session with a search screen over the shared result grid: the screen on top,
// the grid with its pager bar and footer below, the owner events recorded, and the gateway's
// record of the screen's calls at hand.

#include "app_session.h"
#include "shared_grid.h"
#include "support_picture.h"
#include "support_wait.h"

#include "uZVKScreen.h"
#include "uiGrid.h"
#include "uiGridFooter.h"
#include "uiGridHeader.h"
#include "uiSearchRow.h"
#include "uqzGlobals.h"
#include "uqzPanel.h"
#include "uqzStateButton.h"
#include "uqzStrings.h"

#include <QAbstractSpinBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Rows as a packed table, as wide as its widest row.
inline QByteArray PackRows(const TStringMultiArray& rows)
{
    qsizetype columns = 0;
    for (const TStringArray& r : rows)
        columns = std::max(columns, r.size());
    QByteArray packed;
    for (const TStringArray& r : rows)
        for (qsizetype c = 0; c < columns; ++c)
            TSplice::AppendField(packed, c < r.size() ? r[c] : QByteArray());
    TSplice::WriteHeader(packed, qint32(rows.size()), qint32(columns));
    return packed;
}

template <class TScreen>
class SearchSessionTest : public AppSessionTest, protected TOwnerRecorder {
protected:
    void SetUp() override
    {
        AppSessionTest::SetUp();
        TOwnerRecorder::Ignored = {TOwnerCode::ServerSetChanged};   // after every call; the area's business
        ASSERT_NO_FATAL_FAILURE(LogInDemo(master));
        Gateway().Clear();

        host = std::make_unique<QWidget>();
        host->resize(760, 640);
        screen = MakeScreen();
        screen->setFixedHeight(206);
        const TSharedGrid shared = NewSharedGrid(host.get(), alClient);
        grid = shared.grid;
        pager = shared.pager;
        footer = shared.footer;
        screen->Grid = grid;
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    void TearDown() override
    {
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            QTest::mouseRelease(host.get(), Qt::LeftButton, {}, QPoint(1, 1));
        CloseAsTheMemberArea(host);
        master.reset();
        AppSessionTest::TearDown();
    }

    TScreen* MakeScreen()
    {
        return new TScreen(host.get(), host.get(), alTop, master.get(), nullptr, TOwnerRecorder::Recorder());
    }

    // The table-driven calls of a screen since the last clear.
    std::vector<QJsonObject> Calls(int screenId, const QString& name = QString())
    {
        std::vector<QJsonObject> out;
        for (const QJsonValue& v : Gateway().Control("GET", "calls").toObject().value("calls").toArray()) {
            const QJsonObject o = v.toObject();
            if (o.value("screen").toInt() == screenId && (name.isEmpty() || o.value("name").toString() == name))
                out.push_back(o);
        }
        return out;
    }
    QJsonObject LastCall(int screenId, const QString& name)
    {
        const auto calls = Calls(screenId, name);
        return calls.empty() ? QJsonObject() : calls.back();
    }
    static QStringList Names(const QJsonObject& call)
    {
        QStringList names;
        for (const QJsonValue& p : call.value("params").toArray())
            names << p.toArray()[0].toString();
        return names;
    }
    static QJsonValue Param(const QJsonObject& call, const QString& name)
    {
        for (const QJsonValue& p : call.value("params").toArray())
            if (p.toArray()[0].toString() == name)
                return p.toArray()[2];
        return QJsonValue();
    }
    // A packed table of one column, as hex, the way the gateway records it.
    static QString KeysHex(const QList<QByteArray>& keys)
    {
        QByteArray packed;
        for (const QByteArray& k : keys)
            TSplice::AppendField(packed, k);
        TSplice::WriteHeader(packed, qint32(keys.size()), 1);
        return QString::fromLatin1(packed.toHex());
    }

    QPoint At(QWidget* w) const { return w->mapTo(host.get(), w->rect().center()); }
    // Presses and releases on the widget itself (a state button on its face).
    void Click(QWidget* w, Qt::MouseButton b = Qt::LeftButton) { ClickWidget(w, b); }
    void Type(QWidget* edit, const QString& text)
    {
        edit->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit))
            spin->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Items of the grid of a type, and the frame bound to one.
    int IndexOf(int type, int n = 0)
    {
        for (int i = 0; i < grid->gdMain->ItemCount(); ++i)
            if (grid->gdMain->GetItem(i).TypeID == type && n-- == 0)
                return i;
        return -1;
    }
    int CountOf(int type)
    {
        int count = 0;
        for (int i = 0; i < grid->gdMain->ItemCount(); ++i)
            count += grid->gdMain->GetItem(i).TypeID == type;
        return count;
    }
    template <class T>
    T* FrameOf(int index)
    {
        return index < 0 ? nullptr : qobject_cast<T*>(grid->gdMain->GetItem(index).Frame);
    }
    QByteArray RowField(int index, int field)
    {
        const auto* row = static_cast<TStringArray*>(grid->gdMain->GetItem(index).Data);
        return row && field < row->size() ? row->at(field) : QByteArray();
    }

    // Keeps the picture of the widget as an artefact, and gives it for the checks of what it shows.
    QImage Screenshot(QWidget* w, const char* name)
    {
        QCoreApplication::processEvents();
        return KeepShot(w, QString::fromLatin1(name) + QStringLiteral(".png"));
    }

    std::unique_ptr<TZVKMaster> master;
    std::unique_ptr<QWidget> host;
    TScreen* screen = nullptr;
    TfmeGrid* grid = nullptr;
    TfmeGridHeader* pager = nullptr;
    TfmeGridFooter* footer = nullptr;
};
