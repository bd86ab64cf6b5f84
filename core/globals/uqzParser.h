#pragma once
// A small forward scanner over web-page text: find a label, step to the next run of text
// between tags and take it. No document tree is built. Every search ignores letter case.

#include "uqzGlobals.h"

#include <QByteArray>

class TParser {
public:
    // The labels last prepared by the caller, handed to FindMark.
    TStringArray Marks;

    void SetText(const QByteArray& text);
    const QByteArray& Text() const { return text_; }
    // 1-based; 0 only while the text is empty.
    int Position() const { return position_; }

    // The leading non-empty marks, at most five: the list stops before the first empty one.
    static void SetMarks(TStringArray& list, const QByteArray& m1, const QByteArray& m2 = {},
                         const QByteArray& m3 = {}, const QByteArray& m4 = {},
                         const QByteArray& m5 = {});
    static TStringArray SetMarks(const QByteArray& m1, const QByteArray& m2 = {},
                                 const QByteArray& m3 = {}, const QByteArray& m4 = {},
                                 const QByteArray& m5 = {});

    // Moves to the nearest occurrence of any mark: forward at or after the position, backward
    // at or before it. Keeps the position when none is found. Raises on an empty list.
    bool FindMark(const TStringArray& list, bool forward);
    // Moves to the start of the next non-empty run of text between tags.
    bool NextTag();
    // The run of text at the position (the whole tag when the position is inside one),
    // with CR and LF removed.
    void TagText(QByteArray& s) const;
    QByteArray TagText() const;

    // The n-th (1-based) field of text split at delimiter.
    static void GetField(const QByteArray& text, const QByteArray& delimiter, int n, QByteArray& s);
    static QByteArray GetField(const QByteArray& text, const QByteArray& delimiter, int n);

    int FindFrom(const QByteArray& subText, bool forward) const;
    bool AtWhitespace() const;
    bool InsideTag() const;

private:
    QByteArray text_;
    int position_ = 0;
};
