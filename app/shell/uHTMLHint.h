#pragma once
// The application's hints, shown by a window of their own: the hint of the control under the
// mouse, written as HTML where it is HTML (the result grid's cell hints) and as plain text
// otherwise, in Arial 8 in the info-text colour on a plain rectangle, with no margins, no
// limit to its width and links in black. A hint shows Pause ms after the mouse came onto its
// control, or ShortPause ms when a hint was already up, and goes HidePause ms later.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>
#include <QWidget>

class QTimer;

struct THintTimings {
    int HidePause;
    int ShortPause;
    int Pause;
};

// The class library's own timings, until the program entry sets the client's.
inline constexpr THintTimings DefaultHintTimings{2500, 50, 500};
inline constexpr THintTimings ClientHintTimings{10000, 250, 100};
// The timings every hint of the application keeps.
THintTimings ApplicationHintTimings();
void SetApplicationHintTimings(const THintTimings& Timings);

// The window that shows one hint.
class THintWindow : public QWidget {
    Q_OBJECT
public:
    // The link colour of HTML hints.
    static constexpr QRgb LinkColour = 0x000000;

    THintWindow();

    // Takes the text (HTML when it reads as HTML) and sizes itself to it: the text and its
    // one-pixel frame, nothing more.
    void SetHint(const QString& Text);
    QString Hint() const { return hint_; }
    bool IsHTML() const { return html_; }
    const QTextDocument& Document() const { return document_; }
    QColor TextColour() const;
    QColor BackColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTextDocument document_;
    QString hint_;
    bool html_ = false;
};

// The hint handler of the application: watches the mouse over every window and shows the
// hint of the control beneath it in its window. Qt's own tool tips stay away from controls
// that have a hint.
class THTMLHint : public QObject {
    Q_OBJECT
public:
    explicit THTMLHint(QObject* Owner = nullptr);
    ~THTMLHint() override;

    THintWindow* Window() const { return window_; }
    // The control whose hint is showing or due; none when no hint is.
    QWidget* HintControl() const { return control_; }
    bool Showing() const;

    // Hides the hint and forgets its control: the next one waits the full pause.
    void CancelHint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TDue { Show, Hide };
    void MouseAt(const QPoint& Global);
    void StartTimer(int Milliseconds, TDue Due);
    void TimerExpired();
    void ActivateHint();
    void HideHint();
    static QWidget* HintControlAt(const QPoint& Global, QObject* Receiver);

    THintWindow* window_;
    QTimer* timer_;
    TDue due_ = TDue::Show;
    QPointer<QWidget> control_;
    QPoint cursor_;
    bool active_ = false;   // a hint was shown since the mouse came onto hinted controls
};
