/*
 * Holds two kinds of state: millisecond readings from the stopwatches, and values that callers put
 * in and read back unchanged. A reading is stored only when its stopwatch is stopped, so a getter
 * called while it runs returns an earlier reading or 0. StartOperation arms the record;
 * StopOperation and GetServerInt disarm it, so RequestArmed has to be asked before GetServerInt is
 * read. Callers work through ITimings, which Timings returns by reference.
 */
#pragma once
// The process-wide timing record: an operation stopwatch, a request stopwatch and the figures
// that every request reports to the gateway about the previous one. Main thread only.

#include "uqzTimer.h"

#include <QByteArray>

class ITimings {
public:
    virtual ~ITimings() = default;

    virtual void ClearOperationMs() = 0;
    virtual void ClearRequestMs() = 0;
    virtual void StartOperation() = 0;
    virtual void StartRequest() = 0;
    virtual void StopOperation() = 0;
    virtual void StopRequest() = 0;
    virtual void SetServerInt(qint32 Value) = 0;
    virtual void SetServerText(const QByteArray& Value) = 0;
    virtual void SetServerValue(double Value) = 0;
    virtual void SetMethodID(quint8 Value) = 0;
    virtual void SetScreenID(quint8 Value) = 0;
    virtual void SetReplyInt(qint32 Value) = 0;
    virtual void SetReplyText(const QByteArray& Value) = 0;
    virtual void SetServerTimeA(double Value) = 0;
    virtual void SetServerTimeB(double Value) = 0;
    virtual double ClientMs() = 0;
    // Also disarms the record: one request is reported per timed operation.
    virtual qint32 GetServerInt() = 0;
    virtual QByteArray GetServerText() = 0;
    virtual double GetServerValue() = 0;
    virtual quint8 GetMethodID() = 0;
    virtual quint8 GetScreenID() = 0;
    virtual qint32 GetReplyInt() = 0;
    virtual QByteArray GetReplyText() = 0;
    virtual double GetServerTimeA() = 0;
    virtual double GetDeltaA() = 0;
    virtual double GetDeltaB() = 0;
    virtual double OperationMs() = 0;
    virtual bool RequestArmed() = 0;
};

class TTimings : public ITimings {
public:
    // Clears the stored reading only; a running stopwatch, operationActive_ and the armed flag are
    // left as they are.
    void ClearOperationMs() override { operationMs_ = 0; }
    void ClearRequestMs() override { requestMs_ = 0; }
    void StartOperation() override;
    void StartRequest() override;
    void StopOperation() override;
    void StopRequest() override;
    void SetServerInt(qint32 Value) override { serverInt_ = Value; }
    void SetServerText(const QByteArray& Value) override { serverText_ = Value; }
    void SetServerValue(double Value) override { serverValue_ = Value; }
    void SetMethodID(quint8 Value) override { methodID_ = Value; }
    void SetScreenID(quint8 Value) override { screenID_ = Value; }
    void SetReplyInt(qint32 Value) override { replyInt_ = Value; }
    void SetReplyText(const QByteArray& Value) override { replyText_ = Value; }
    void SetServerTimeA(double Value) override { serverTimeA_ = Value; }
    void SetServerTimeB(double Value) override { serverTimeB_ = Value; }
    // Works on stored readings, so both stopwatches must have been stopped first: an operation of
    // 500 ms with a request of 320 ms gives 180.
    double ClientMs() override { return operationMs_ - requestMs_; }
    qint32 GetServerInt() override;
    QByteArray GetServerText() override { return serverText_; }
    double GetServerValue() override { return serverValue_; }
    quint8 GetMethodID() override { return methodID_; }
    quint8 GetScreenID() override { return screenID_; }
    qint32 GetReplyInt() override { return replyInt_; }
    QByteArray GetReplyText() override { return replyText_; }
    double GetServerTimeA() override { return serverTimeA_; }
    double GetDeltaA() override;
    // 0 while server time B is 0 or not a number; otherwise the request time beyond B, so 120 ms
    // with B at 80 gives 40.
    double GetDeltaB() override;
    double OperationMs() override { return operationMs_; }
    bool RequestArmed() override { return requestArmed_; }

private:
    qint32 serverInt_ = 0;
    QByteArray serverText_;
    double serverValue_ = 0;
    quint8 methodID_ = 0;
    quint8 screenID_ = 0;
    qint32 replyInt_ = 0;
    QByteArray replyText_;
    double serverTimeA_ = 0;
    double serverTimeB_ = 0;
    bool requestArmed_ = false;
    TResolutionTimer operationTimer_;
    TResolutionTimer requestTimer_;
    // Kept apart from requestArmed_ because GetServerInt disarms the record while the operation is
    // still being timed; StartOperation relies on this flag to close that measurement.
    bool operationActive_ = false;
    double operationMs_ = 0;
    // StartRequest sets this to 0, whereas operationMs_ keeps the previous operation's time until
    // the next stop or clear.
    double requestMs_ = 0;
};

// The single timing record, created on first use; it lives until the program ends.
ITimings& Timings();
