/*
 * Compares the variables the build lists for its tests with those the process was started with.
 * The process's environment is copied into a map during static initialisation, so later changes by
 * main() or a test do not show in it, while the build's list is read from its file at each call.
 */
#include "support_environment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>

extern char** environ;

namespace {

std::map<QByteArray, QByteArray> ReadEnvironment()
{
    std::map<QByteArray, QByteArray> out;
    for (char** e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        const qsizetype eq = entry.indexOf('=');
        // Splits at the first equals sign, so A=b=c gives the name A and the value b=c; an entry
        // with no name is dropped.
        if (eq > 0)
            out[entry.left(eq)] = entry.mid(eq + 1);
    }
    return out;
}

// Taken before main() runs.
const std::map<QByteArray, QByteArray> inherited = ReadEnvironment();

}  // namespace

std::vector<std::pair<QByteArray, QByteArray>> BuildTestEnvironment()
{
    std::vector<std::pair<QByteArray, QByteArray>> out;
    QFile file(QStringLiteral(KESTRANO_TEST_ENVIRONMENT_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            out.emplace_back(line.left(eq), line.mid(eq + 1));
    }
    return out;
}

std::optional<QByteArray> InheritedVariable(const QByteArray& name)
{
    const auto it = inherited.find(name);
    if (it == inherited.end())
        return std::nullopt;
    return it->second;
}

void ExpectTheBuildsTestEnvironment()
{
    const std::vector<std::pair<QByteArray, QByteArray>> wanted = BuildTestEnvironment();
    // A failed ASSERT returns from this function, so front() below never meets an empty list.
    ASSERT_GE(wanted.size(), 3u) << "the build's list " KESTRANO_TEST_ENVIRONMENT_FILE " is missing or short";
    // The list's first variable marks a run by CTest; without it the run is by hand.
    if (!InheritedVariable(wanted.front().first))
        GTEST_SKIP() << "run by hand, not by CTest";
    for (const auto& [name, value] : wanted) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<QByteArray> got = InheritedVariable(name);
        // A missing variable ends the check here, while a wrong value is reported and the loop
        // goes on.
        ASSERT_TRUE(got.has_value()) << "did not arrive";
        EXPECT_EQ(got->toStdString(), value.toStdString());
    }
}
