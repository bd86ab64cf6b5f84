/*
 * Tests TParser, a cursor over a page that counts positions from 1. The usual path is FindMark to
 * reach a label, NextTag to step to the next text that is not blank, and TagText to read the run
 * around the cursor; later searches go on from where the last one stopped, so the order of calls
 * matters. The field splitter is tested on its own. NextTag is then compared with a plain version
 * on random pages, and large pages check that scanning time stays bounded.
 */
#include "uqzEnvironment.h"
#include "uqzParser.h"
#include "uqzStrings.h"

#include "support_fixtures.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cstdlib>
#include <cstring>

#include <unistd.h>


namespace {
// Turns a raised Exception into its message so that it can be compared like a value. If nothing is
// thrown, the fixed text fails the comparison in a readable way. Other exception types pass
// through to the test.
template <typename F>
QString MessageOf(F&& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

// The text at the parser's position, for readable failures.
QByteArray Here(const TParser& p)
{
    // Positions count from 1 and mid counts from 0. Twelve bytes are just enough for "ip address:
    // " with its blank.
    return p.Text().mid(p.Position() - 1, 12);
}
}

TEST(Parser, HeadingExample)
{
    TParser p;
    p.SetText("A<h1>Your address 1.2.3.4</h1>B");
    EXPECT_EQ(p.Position(), 1);
    p.Marks = TParser::SetMarks("h1");
    ASSERT_TRUE(p.FindMark(p.Marks, true));
    // A is 1, '<' is 2 and "h1" begins at 3. The '>' is 5, so the text run that NextTag finds
    // starts at 6.
    EXPECT_EQ(p.Position(), 3);
    EXPECT_TRUE(p.InsideTag());
    ASSERT_TRUE(p.NextTag());
    EXPECT_EQ(p.Position(), 6);
    EXPECT_FALSE(p.InsideTag());
    EXPECT_EQ(p.TagText(), QByteArray("Your address 1.2.3.4"));
}

TEST(Parser, FindMarkNearestIgnoringCase)
{
    TParser p;
    p.SetText("xx Country: UK -- IP Address: 1.2.3.4 -- ip address: 5.6.7.8 -- COUNTRY:");
    EXPECT_TRUE(p.FindMark(TParser::SetMarks("ip address:"), true));
    EXPECT_EQ(Here(p), QByteArray("IP Address: "));
    // Forward from here the same mark is found where we stand.
    EXPECT_TRUE(p.FindMark(TParser::SetMarks("ip address:"), true));
    EXPECT_EQ(Here(p), QByteArray("IP Address: "));

    // The nearest of several marks wins, whatever their order in the list.
    p.SetText(p.Text());
    // Setting the same text again has put the cursor back to 1. "Country:" starts at 4, ahead of
    // the IP label, and wins although it is second in the list.
    EXPECT_TRUE(p.FindMark(TParser::SetMarks("ip address:", "country:"), true));
    EXPECT_EQ(p.Position(), 4);

    // Marks that start at the same place tie; the position is that place.
    p.SetText("abcdef");
    EXPECT_TRUE(p.FindMark(TParser::SetMarks("cdef", "cd", "zz"), true));
    EXPECT_EQ(p.Position(), 3);

    // Backward: the rightmost at or before the position.
    p.SetText("xx Country: UK -- IP Address: 1.2.3.4 -- ip address: 5.6.7.8 -- COUNTRY:");
    ASSERT_TRUE(p.FindMark(TParser::SetMarks("COUNTRY:"), true));
    ASSERT_TRUE(p.FindMark(TParser::SetMarks("5.6"), true));  // deliberately past both IPs
    const int at = p.Position();
    // Going back from "5.6", the second IP label is the closest mark; the first one and "Country:"
    // lie further left.
    EXPECT_TRUE(p.FindMark(TParser::SetMarks("ip address:", "country:"), false));
    EXPECT_EQ(Here(p), QByteArray("ip address: "));
    EXPECT_LT(p.Position(), at);
}

TEST(Parser, FindMarkMissingKeepsPosition)
{
    TParser p;
    p.SetText("<p>one</p><p>two</p>");
    ASSERT_TRUE(p.FindMark(TParser::SetMarks("two"), true));
    const int at = p.Position();
    // "one" is in the text, but behind the cursor, and a forward search does not wrap round.
    EXPECT_FALSE(p.FindMark(TParser::SetMarks("one"), true));
    EXPECT_EQ(p.Position(), at);
    EXPECT_FALSE(p.FindMark(TParser::SetMarks("zzz"), false));
    EXPECT_EQ(p.Position(), at);
    EXPECT_EQ(MessageOf([&] { p.FindMark({}, true); }), QStringLiteral("No Marks provided"));
    EXPECT_EQ(p.Position(), at);
}

TEST(Parser, EmptyText)
{
    TParser p;
    p.SetText("");
    // 0 is the position of an empty text, where there is no first byte to stand on. The calls
    // below must cope with it and leave it at 0.
    EXPECT_EQ(p.Position(), 0);
    EXPECT_FALSE(p.FindMark(TParser::SetMarks("a"), true));
    EXPECT_FALSE(p.FindMark(TParser::SetMarks("a"), false));
    EXPECT_FALSE(p.NextTag());
    EXPECT_FALSE(p.AtWhitespace());
    EXPECT_FALSE(p.InsideTag());
    EXPECT_EQ(p.TagText(), QByteArray());
    EXPECT_EQ(p.Position(), 0);
}

TEST(Parser, NextTagSkipsBlanksEmptyRunsAndBracketsInAttributes)
{
    struct Case {
        const char* text;
        const char* mark;
        const char* run;  // TagText after NextTag
    };
    // The expected runs show two rules of TagText. It returns the whole run from the last '>',
    // including the blanks that NextTag skipped, and it drops CR and LF while keeping spaces and
    // tabs.
    const Case cases[] = {
        {"<td>\r\n \t  Your address\r\n  1.2.3.4 \t</td>", "td", " \t  Your address  1.2.3.4 \t"},
        {"<tr><th>City:</th>\n  <td>\n   London\n  </td></tr>", "city:", "   London  "},
        {"<h1 title=\"a > b\" class=x>Heading</h1>", "h1", "Heading"},
        {"<h1 data-x=\">\">Heading</h1>", "h1", "Heading"},
        {"<p><b><i>deep</i></b></p>", "<p", "deep"},
        {"<p>tail without closing tag", "p", "tail without closing tag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TParser p;
        p.SetText(c.text);
        ASSERT_TRUE(p.FindMark(TParser::SetMarks(c.mark), true));
        ASSERT_TRUE(p.NextTag());
        EXPECT_FALSE(p.AtWhitespace());
        EXPECT_EQ(p.TagText(), QByteArray(c.run));
    }
}

TEST(Parser, NextTagFailures)
{
    struct Case {
        const char* text;
        const char* mark;
        bool restoresStart;  // when it ran past the end it goes back to where it started
    };
    const Case cases[] = {
        {"<p>a</p><br>", "</p", true},   // only tags and then the end
        {"<p>a</p><br>   \n", "</p", true},  // blanks up to the end
        {"text without tags", "with", true},  // no '>' at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TParser p;
        p.SetText(c.text);
        ASSERT_TRUE(p.FindMark(TParser::SetMarks(c.mark), true));
        // In the first case the cursor starts at 5. NextTag passes the '>' at 8, meets '<' at
        // once, passes the '>' at 12 and lands on 13, beyond the 12 bytes, so it goes back to 5.
        const int start = p.Position();
        EXPECT_FALSE(p.NextTag());
        EXPECT_EQ(p.Position(), start);
    }

    // A '<' that never closes: no run is found and the position stays inside the text.
    TParser p;
    p.SetText("<a>text<b");
    EXPECT_FALSE(p.NextTag());
    EXPECT_GE(p.Position(), 1);
    EXPECT_LE(p.Position(), p.Text().size());
}

TEST(Parser, TagTextInsideATag)
{
    TParser p;
    p.SetText("before <a href=\"x\r\ny\">link</a> after");
    ASSERT_TRUE(p.FindMark(TParser::SetMarks("href"), true));
    EXPECT_TRUE(p.InsideTag());
    // Inside a tag the run is the tag itself, brackets included, and line breaks are dropped here
    // too, even within an attribute value.
    EXPECT_EQ(p.TagText(), QByteArray("<a href=\"xy\">"));

    // On the '<' itself the position counts as inside; on the '>' it does not.
    ASSERT_TRUE(p.FindMark(TParser::SetMarks("</a"), true));
    EXPECT_TRUE(p.InsideTag());
    EXPECT_EQ(p.TagText(), QByteArray("</a>"));

    // Before any tag the run starts at the beginning of the text.
    p.SetText("plain <b>x</b>");
    EXPECT_FALSE(p.InsideTag());
    EXPECT_EQ(p.TagText(), QByteArray("plain "));
}

TEST(Parser, AtWhitespace)
{
    TParser p;
    // The last byte is a vertical tab, which does not count as whitespace here.
    p.SetText(QByteArray("a \t\r\nb\x0b", 7));
    const bool expected[] = {false, true, true, true, true, false, false};
    // Step onto each byte (all differ) and ask there.
    for (int i = 0; i < 7; ++i) {
        // Rewinds to the start. As no byte occurs twice, searching for byte i then lands exactly
        // on position i + 1.
        p.SetText(p.Text());
        ASSERT_TRUE(p.FindMark({p.Text().mid(i, 1)}, true));
        ASSERT_EQ(p.Position(), i + 1);
        EXPECT_EQ(p.AtWhitespace(), expected[i]) << i;
    }
}

TEST(Parser, SetMarksStopsAtTheFirstEmpty)
{
    struct Case {
        QByteArray m[5];
        qsizetype count;
    };
    const Case cases[] = {
        {{"", "b", "c", "", ""}, 0},
        {{"a", "", "c", "", ""}, 1},
        {{"a", "b", "", "d", "e"}, 2},
        {{"a", "b", "c", "d", "e"}, 5},
    };
    for (const Case& c : cases) {
        // The old entry shows that SetMarks replaces the list and does not append to it, also when
        // the first mark is empty and the result has no entries.
        TStringArray list{"stale"};
        TParser::SetMarks(list, c.m[0], c.m[1], c.m[2], c.m[3], c.m[4]);
        ASSERT_EQ(list.size(), c.count);
        for (qsizetype i = 0; i < c.count; ++i)
            EXPECT_EQ(list[i], c.m[i]);
    }
    EXPECT_EQ(TParser::SetMarks("h1"), TStringArray{"h1"});
}

TEST(Parser, GetField)
{
    struct Case {
        const char* text;
        const char* delimiter;
        int n;
        const char* field;
    };
    // Fields count from 1. Two delimiters in a row enclose an empty field, and a delimiter at the
    // end is followed by one, so "a." has two fields. An empty text has one empty field, and an
    // empty delimiter leaves the text whole.
    const Case cases[] = {
        {"1.6.0.485", ".", 1, "1"},
        {"1.6.0.485", ".", 2, "6"},
        {"1.6.0.485", ".", 3, "0"},
        {"1.6.0.485", ".", 4, "485"},
        {"", ".", 1, ""},
        {"a..b", ".", 2, ""},
        {"a..b", ".", 3, "b"},
        {"a.", ".", 2, ""},
        {"oneXtwoxthree", "x", 3, "three"},  // the delimiter ignores letter case
        {"k=1&&k=2&&k=3", "&&", 2, "k=2"},
        {"no delimiter", "", 1, "no delimiter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.delimiter << " / " << c.n);
        // Starts with old content, so an empty field must really clear the output.
        QByteArray s = "stale";
        TParser::GetField(c.text, c.delimiter, c.n, s);
        EXPECT_EQ(s, QByteArray(c.field));
    }

    const QString tooFar = QStringLiteral("The Position exceeds the DelimitCount");
    EXPECT_EQ(MessageOf([] { TParser::GetField("1.6.0.485", ".", 5); }), tooFar);
    EXPECT_EQ(MessageOf([] { TParser::GetField("", ".", 2); }), tooFar);
    EXPECT_EQ(MessageOf([] { TParser::GetField("a.", ".", 3); }), tooFar);
    const QString notPositive = QStringLiteral("Position must be greater than 0");
    EXPECT_EQ(MessageOf([] { TParser::GetField("1.6", ".", 0); }), notPositive);
    EXPECT_EQ(MessageOf([] { TParser::GetField("1.6", ".", -1); }), notPositive);
}

TEST(Parser, WhatIsMyIPPage)
{
    TParser p;
    p.SetText(ReadFixture("myip.html"));
    p.Marks = TParser::SetMarks("h1");
    ASSERT_TRUE(p.FindMark(p.Marks, true));
    ASSERT_TRUE(p.NextTag());
    const QByteArray heading = p.TagText();
    EXPECT_EQ(heading, QByteArray("Your IP is 203.0.113.45  "));
    // "Your IP is " is 11 bytes long; trimming then removes the two blanks left behind the
    // address.
    EXPECT_EQ(heading.mid(11).trimmed(), QByteArray("203.0.113.45"));
}

TEST(Parser, GeolocationPage)
{
    TParser p;
    p.SetText(ReadFixture("ipinfo.html"));
    const char* labels[] = {"ip address:", "country:", "state:", "city:",
                            "latitude:", "longitude:", "isp:", "organization:"};
    const char* values[] = {"203.0.113.45", "United Kingdom", "England", "London",
                            "51.5074", "-0.1278", "Example Telecom plc", "Example Networks Ltd"};
    // The form's own "IP Address:" label comes first; its value is after the second one.
    p.Marks = TParser::SetMarks(labels[0]);
    ASSERT_TRUE(p.FindMark(p.Marks, true));
    ASSERT_TRUE(p.NextTag());
    EXPECT_EQ(p.TagText().trimmed(), QByteArray("Your location"));
    // The labels are listed in page order, because each search starts where the last value was
    // found. The first round therefore finds the second "IP Address:" label, the cursor having
    // already passed the first.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(labels[i]);
        p.Marks = TParser::SetMarks(labels[i]);
        ASSERT_TRUE(p.FindMark(p.Marks, true));
        ASSERT_TRUE(p.NextTag());
        EXPECT_EQ(p.TagText().trimmed(), QByteArray(values[i]));
    }
    EXPECT_FALSE(p.FindMark(TParser::SetMarks("ip address:"), true));
}

// ---- cost and behaviour of NextTag against the plain reading of its steps ----

namespace {
// NextTag as its steps read, each search from scratch: the yardstick of behaviour.
bool NaiveNextTag(const QByteArray& text, int& position)
{
    auto from = [&](const char* what, int at) {
        // Finds the first match at or after the given position, and 0 stands for none. The guard
        // covers the empty text, whose position is 0.
        return at < 1 ? 0 : FindText(what, text, false, at, true);
    };
    const int saved = position;
    const int end = int(text.size());
    for (;;) {
        const int g = from(">", position);
        // This exit keeps the position reached so far and does not restore the start. In
        // "<a>text<b" the cursor has moved to 4 before no further '>' is found, and there it
        // stays.
        if (g < 1)
            return false;
        position = g + 1;
        while (position <= end && std::strchr("\t\n\r ", text[position - 1]))
            ++position;
        const int gt = from(">", position);
        const int lt = from("<", position);
        // Another tag follows directly, so the run between the two is empty.
        if (lt == position)
            continue;
        // A '>' that comes before the next '<' means the cursor is still inside a tag. In <h1
        // title="a > b" class=x>Heading</h1> the first pass stops at 16, with '>' at 26 and '<' at
        // 34, and goes round again; the second stops at 27, the H. With no '<' left lt is 0, so
        // the rest counts as text.
        if (gt >= lt) {
            if (position > end) {
                position = saved;
                return false;
            }
            return true;
        }
    }
}
}

TEST(Parser, NextTagMatchesItsStepsOnRandomPages)
{
    // The fixed seed gives the same pages on each run, so a failure can be repeated.
    QRandomGenerator rng(20240615);
    // Five of the nine characters are brackets, which makes empty tags, stray brackets and
    // unclosed tags common in pages of at most 31 bytes.
    const char alphabet[] = "<<>>>a b\n";
    for (int round = 0; round < 4000; ++round) {
        QByteArray text;
        const int size = int(rng.bounded(32));
        for (int i = 0; i < size; ++i)
            text += alphabet[rng.bounded(int(sizeof alphabet - 1))];
        // Walk from the start and from the first of each kind of byte.
        for (const char* start : {"", "<", ">", "a", " "}) {
            TParser p;
            p.SetText(text);
            if (*start && !p.FindMark({QByteArray(start)}, true))
                continue;
            for (int step = 0; step < 8; ++step) {
                // The plain version starts from the parser's own position, so both take the step
                // from the same place.
                int expected = p.Position();
                const bool found = NaiveNextTag(text, expected);
                ASSERT_EQ(p.NextTag(), found) << text.toStdString() << " step " << step;
                ASSERT_EQ(p.Position(), expected) << text.toStdString() << " step " << step;
                if (!found)
                    break;
            }
        }
    }
}

// Pages that cost a quadratic scanner hours at the 8 MB page cap. Each child gets a generous
// bound: a linear scan of these pages takes milliseconds, the quadratic one most of an hour.
TEST(ParserDeathTest, HostilePagesScanInLinearTime)
{
    constexpr qsizetype kSize = 1 << 20;
    const QByteArray labels = "<p>ip address: ip address: country: state: city: latitude: "
                              "longitude: isp: organization:";
    // With the plain version, a run of '>' is the costly case: at each one the search for '<'
    // reads on to the end. For 2^20 of them that is about n * n / 2, or 5.5 * 10^11 bytes read.
    const struct {
        const char* name;
        QByteArray page;
    } pages[] = {
        {"closing brackets, one tag at the end", QByteArray(kSize, '>') + "<b>x"},
        {"text between closing brackets", QByteArray(kSize / 2, 'x').replace("x", "a>") + "<"},
        {"labels, then closing brackets", labels + QByteArray(kSize, '>') + "<"},
        {"heading, then closing brackets", "<h1>" + QByteArray(kSize, '>') + "<"},
        {"opening brackets without an end", QByteArray(kSize, '<')},
        {"no brackets at all", QByteArray(kSize, 'a')},
    };
    for (const auto& c : pages) {
        SCOPED_TRACE(c.name);
        // The statement runs in a child process, where a scan beyond ten seconds is ended by the
        // alarm signal and so does not exit with 0. The results of the calls are ignored, as
        // finishing in time is the whole test. _Exit is needed because a death test fails if its
        // statement simply returns.
        EXPECT_EXIT(
            {
                ::alarm(10);
                TParser p;
                p.SetText(c.page);
                p.NextTag();
                p.TagText();
                p.InsideTag();
                p.SetText(c.page);
                p.FindMark(TParser::SetMarks("h1", "<p", "zz"), true);
                p.NextTag();
                p.FindMark(TParser::SetMarks("zz", "yy"), false);
                TEnvironment::ReadPublicIP(c.page);
                TEnvironment::ReadIPInfo(c.page);
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), "");
    }
}
