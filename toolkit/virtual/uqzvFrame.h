#pragma once
// The base of every row, header and footer frame of the virtual lists. A frame tells its
// list about user actions only through an integer event id; the list decides what they mean.

#include <QWidget>

#include <functional>

// Event ids a list understands by itself; every other id belongs to the list's owner.
namespace VirtualFrameEvent {
constexpr int Focus = 1;   // give the list keyboard focus
constexpr int Select = 2;  // select the frame's row
}

class TVirtualFrame : public QWidget {
    Q_OBJECT
public:
    using TFrameCallback = std::function<void(TVirtualFrame* Sender, int EventID)>;

    // Design defaults shared by every row frame.
    static constexpr int DesignWidth = 363;
    static constexpr int DesignHeight = 19;

    explicit TVirtualFrame(QWidget* parent = nullptr);

    // Set by the list that pooled the frame; it always leads to that list's event handler.
    TFrameCallback Callback;
    // True while the frame is bound to an item.
    bool InUse = false;

    // Called on the frame of a parent row after a group under it was contracted or expanded.
    virtual void ShowContracted(quint16 Group);
    virtual void ShowExpanded(quint16 Group);

    void FireEvent(int EventID);
    void FocusItem() { FireEvent(VirtualFrameEvent::Focus); }
    void SelectItem() { FireEvent(VirtualFrameEvent::Select); }
};
