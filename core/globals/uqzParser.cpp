#include "uqzParser.h"

#include "uqzStrings.h"

#include <cstring>
#include <limits>

namespace {
bool IsBlank(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}
}

void TParser::SetText(const QByteArray& text)
{
    text_ = text;
    position_ = text_.isEmpty() ? 0 : 1;
}

void TParser::SetMarks(TStringArray& list, const QByteArray& m1, const QByteArray& m2,
                       const QByteArray& m3, const QByteArray& m4, const QByteArray& m5)
{
    list.clear();
    for (const QByteArray* m : {&m1, &m2, &m3, &m4, &m5}) {
        if (m->isEmpty())
            break;
        list.append(*m);
    }
}

TStringArray TParser::SetMarks(const QByteArray& m1, const QByteArray& m2, const QByteArray& m3,
                               const QByteArray& m4, const QByteArray& m5)
{
    TStringArray list;
    SetMarks(list, m1, m2, m3, m4, m5);
    return list;
}

int TParser::FindFrom(const QByteArray& subText, bool forward) const
{
    // FindText refuses a forward start below 1; only an empty text has position 0.
    if (forward && position_ < 1)
        return 0;
    return FindText(subText, text_, false, position_, forward);
}

bool TParser::FindMark(const TStringArray& list, bool forward)
{
    if (list.isEmpty())
        throw Exception(QStringLiteral("No Marks provided"));
    const int old = position_;
    bool found = false;
    int best = forward ? int(text_.size()) + 1 : 0;
    for (const QByteArray& mark : list) {
        const int p = (forward && old < 1) ? 0 : FindText(mark, text_, false, old, forward);
        if (p > 0 && (forward ? p < best : p > best)) {
            best = p;
            found = true;
        }
    }
    position_ = found ? best : old;
    return found;
}

bool TParser::AtWhitespace() const
{
    return position_ >= 1 && position_ <= text_.size() && IsBlank(text_.at(position_ - 1));
}

bool TParser::InsideTag() const
{
    const int lt = FindFrom("<", false);
    const int gt = FindFrom(">", false);
    return lt >= 1 && gt < lt;
}

bool TParser::NextTag()
{
    // One pass over the text: each '>' and '<' search goes on from where the previous one
    // stopped, so a page of many '>' and few '<' costs no more than any other. The steps and
    // their outcome are those of searching afresh at each step.
    const qsizetype n = text_.size();
    const char* t = text_.constData();
    // The 0-based index of the next c at or after from; n when there is none.
    auto next = [t, n](char c, qsizetype from) -> qsizetype {
        if (from >= n)
            return n;
        const void* p = std::memchr(t + from, c, size_t(n - from));
        return p ? static_cast<const char*>(p) - t : n;
    };
    if (position_ < 1)
        return false;  // an empty text has nothing to find
    const int saved = position_;
    qsizetype at = position_ - 1;     // the position, 0-based
    qsizetype gt = next('>', at);     // the next '>' at or after it
    qsizetype lt = -1;                // the next '<' at or after it, once looked for
    for (;;) {
        if (gt >= n) {
            position_ = int(at + 1);  // no '>' remains: stay where the search started
            return false;
        }
        at = gt + 1;
        while (at < n && IsBlank(t[at]))
            ++at;
        gt = next('>', at);
        if (lt < at)
            lt = next('<', at);
        if (lt == at && at < n)
            continue;  // a tag follows straight away: no text between these two
        if (lt >= n || (gt < n && gt > lt)) {  // no '>' before the next '<', or no '<' left
            if (at >= n) {
                position_ = saved;
                return false;
            }
            position_ = int(at + 1);
            return true;
        }
        // A '>' before the next '<' was part of a tag's inside (an attribute value): go on.
    }
}

void TParser::TagText(QByteArray& s) const
{
    int first, last;
    if (InsideTag()) {
        first = FindFrom("<", false);
        last = FindFrom(">", true);
    } else {
        first = FindFrom(">", false) + 1;
        last = FindFrom("<", true) - 1;
    }
    if (last < 1)
        last = std::numeric_limits<qint32>::max();
    if (first < 1)
        first = 1;
    s.clear();
    TSplice::CopyBytes(text_, first, last - first + 1, s);
    s.replace('\r', QByteArray());
    s.replace('\n', QByteArray());
}

QByteArray TParser::TagText() const
{
    QByteArray s;
    TagText(s);
    return s;
}

void TParser::GetField(const QByteArray& text, const QByteArray& delimiter, int n, QByteArray& s)
{
    if (n <= 0)
        throw Exception(QStringLiteral("Position must be greater than 0"));
    int count = 0;
    int start = 1;
    int last = 0;  // the field is start .. last
    for (;;) {
        ++count;
        const int p = FindText(delimiter, text, false, start, true);
        if (p < 1) {
            last = int(text.size());
            break;
        }
        if (count == n) {
            last = p - 1;
            break;
        }
        start = p + int(delimiter.size());
    }
    if (count != n)
        throw Exception(QStringLiteral("The Position exceeds the DelimitCount"));
    s.clear();
    TSplice::CopyBytes(text, start, last - start + 1, s);
}

QByteArray TParser::GetField(const QByteArray& text, const QByteArray& delimiter, int n)
{
    QByteArray s;
    GetField(text, delimiter, n, s);
    return s;
}
