#pragma once
// The fatal stop and the message boxes of the core. The core has no widgets: what a person
// sees goes through a presenter that the application installs (a default one writes to
// standard error and quits the event loop).

#include <QString>

#include <vector>

class IPresenter {
public:
    virtual ~IPresenter() = default;
    virtual void HideMainWindow() = 0;
    // A modal message box with an OK button, titled with the application title.
    virtual void ShowMessage(const QString& title, const QString& text) = 0;
    // Posts the request to quit; the event loop ends at its next turn with Status: 0 when the
    // program has done what it was asked (an update handed over), FatalExitStatus after a fatal
    // stop.
    virtual void RequestQuit(int Status) = 0;
};

// Installs the presenter (not owned); nullptr restores the default one.
void SetPresenter(IPresenter* presenter);
IPresenter& Presenter();

// The title of every message box: the product name.
QString ApplicationTitle();

// Shows a modal message through the presenter.
void ShowMessage(const QString& text);

// Hides the main window, shows Message (unless empty) and asks the application to quit with
// FatalExitStatus. Acts once per run; sets Terminating. Returns to the caller, which then unwinds.
void TerminateWithMessage(const QString& message);

// What ShowMessage and TerminateWithMessage were asked on a thread that works ahead of the
// window's: held there, and shown (or stopped for) by Replay on the window's thread at the
// point where the work's result is taken, as if the work had been done there and then.
class THeldMessages {
public:
    // In the order they were raised; empties the list.
    void Replay();
    void Clear() { items_.clear(); }
    bool IsEmpty() const { return items_.empty(); }

private:
    friend void ShowMessage(const QString& text);
    friend void TerminateWithMessage(const QString& message);
    struct TItem {
        bool stop;
        QString text;
    };
    std::vector<TItem> items_;
};

// While it lives, the messages and fatal stops of the current thread go to Held.
class TMessageHold {
public:
    explicit TMessageHold(THeldMessages& Held);
    ~TMessageHold();
    TMessageHold(const TMessageHold&) = delete;
    TMessageHold& operator=(const TMessageHold&) = delete;

private:
    THeldMessages* outer_;
};

// The status the program ends with after a fatal stop, so that scripts and session managers
// see that it failed.
constexpr int FatalExitStatus = 1;
// The program's exit status: FatalExitStatus once a fatal stop happened, else LoopResult.
int ExitStatus(int LoopResult);
// Ends the event loop at its next turn with Status: what a presenter's RequestQuit does.
void PostQuit(int Status);

// For tests only: the run may stop again.
void ResetTerminatingForTests();
