// The tag scanner over whole pages of 1 MB and 8 MB, ordinary and hostile, against a plain
// memchr pass over the same bytes.
//
// Each page is read as the address threads read theirs (the geolocation labels and the heading,
// labels placed at the end so that every search crosses the page), and the ordinary page is also
// walked run by run. At the end the growth from 1 MB to 8 MB is printed: about 8 for a linear
// scanner, 64 for a quadratic one.
#include "uqzEnvironment.h"
#include "uqzParser.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr qsizetype kMB = 1 << 20;

const QByteArray kLabels =
    "<form><label>IP Address:</label></form><h1>Your IP is 203.0.113.45</h1><table>"
    "<tr><th>IP Address:</th><td>203.0.113.45</td></tr><tr><th>Country:</th><td>UK</td></tr>"
    "<tr><th>State:</th><td>England</td></tr><tr><th>City:</th><td>London</td></tr>"
    "<tr><th>Latitude:</th><td>51.5</td></tr><tr><th>Longitude:</th><td>-0.12</td></tr>"
    "<tr><th>ISP:</th><td>Example</td></tr><tr><th>Organization:</th><td>Example</td></tr>"
    "</table>";

// Rows of an ordinary results table, then the labels.
QByteArray OrdinaryPage(qsizetype size)
{
    const QByteArray row = "<tr class=\"odd\"><td><a href=\"/match?id=1\">Home v Away</a></td>"
                           "<td>\n  1.95 </td><td><b>3.40</b></td></tr>\n";
    QByteArray page;
    page.reserve(size + kLabels.size());
    while (page.size() + row.size() <= size)
        page += row;
    return page + kLabels;
}

// A heading with the labels as its text, then closing brackets with one tag at the very end:
// the step from the heading and from the first label to their text crosses all of them.
QByteArray HostilePage(qsizetype size)
{
    return "<h1>ip address: ip address: country: state: city: latitude: longitude: isp: "
           "organization:"
           + QByteArray(size, '>') + "<b>x";
}

const QByteArray& Page(int kind, int mb)
{
    static std::map<std::pair<int, int>, QByteArray> pages;
    QByteArray& p = pages[{kind, mb}];
    if (p.isEmpty())
        p = kind == 0 ? OrdinaryPage(mb * kMB) : HostilePage(mb * kMB);
    return p;
}

const char* KindName(int kind) { return kind == 0 ? "ordinary" : "hostile"; }

void ReadPage(benchmark::State& state)
{
    const QByteArray& page = Page(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(TEnvironment::ReadIPInfo(page));
        benchmark::DoNotOptimize(TEnvironment::ReadPublicIP(page));
    }
    state.SetLabel(KindName(int(state.range(0))));
    state.SetBytesProcessed(state.iterations() * page.size());
}

void WalkPage(benchmark::State& state)
{
    const QByteArray& page = Page(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        TParser p;
        p.SetText(page);
        qsizetype runs = 0;
        while (p.NextTag()) {
            benchmark::DoNotOptimize(p.TagText());
            ++runs;
        }
        benchmark::DoNotOptimize(runs);
    }
    state.SetLabel(KindName(int(state.range(0))));
    state.SetBytesProcessed(state.iterations() * page.size());
}

// The floor: one memchr pass for each bracket over the same page.
void MemchrReference(benchmark::State& state)
{
    const QByteArray& page = Page(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        qsizetype count = 0;
        for (char c : {'<', '>'}) {
            const char* at = page.constData();
            const char* end = at + page.size();
            while (const void* hit = std::memchr(at, c, size_t(end - at))) {
                at = static_cast<const char*>(hit) + 1;
                ++count;
            }
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetLabel(KindName(int(state.range(0))));
    state.SetBytesProcessed(state.iterations() * page.size());
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kind", "MB"});
    for (int kind : {0, 1})
        for (int mb : {1, 8})
            b->Args({kind, mb});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(ReadPage)->Apply(Sizes);
BENCHMARK(WalkPage)->Args({0, 1})->Args({0, 8})->ArgNames({"kind", "MB"})->Unit(benchmark::kMillisecond);
BENCHMARK(MemchrReference)->Apply(Sizes);

// Prints the usual table, then the growth and the cost over the floor from the same run.
class TGrowthReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs)
            if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
                times_[r.run_name.str()] = r.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\ngrowth from 1 MB to 8 MB (linear: about 8; quadratic: about 64)\n");
        for (const char* what : {"ReadPage", "WalkPage", "MemchrReference"})
            for (int kind : {0, 1}) {
                const double t1 = Time(what, kind, 1), t8 = Time(what, kind, 8);
                if (t1 > 0 && t8 > 0)
                    std::printf("  %-16s %-9s %6.2f\n", what, KindName(kind), t8 / t1);
            }
        std::printf("\ncost over the memchr floor of the same page\n");
        for (const char* what : {"ReadPage", "WalkPage"})
            for (int kind : {0, 1})
                for (int mb : {1, 8}) {
                    const double t = Time(what, kind, mb), floor = Time("MemchrReference", kind, mb);
                    if (t > 0 && floor > 0)
                        std::printf("  %-16s %-9s %d MB %8.1f\n", what, KindName(kind), mb, t / floor);
                }
    }

private:
    double Time(const char* what, int kind, int mb) const
    {
        const std::string name = std::string(what) + "/kind:" + std::to_string(kind)
                                 + "/MB:" + std::to_string(mb);
        const auto it = times_.find(name);
        return it == times_.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TGrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
