// The gateway cipher against OpenSSL's Blowfish, measured in the same run.
//   TWeaveCbc/N   a keyed TWeave enciphering N bytes in CBC (raw bytes out)
//   OpenSslCbc/N  a keyed EVP_bf_cbc context doing the same (IV reset, padding on)
//   Weave/N       one whole Weave call: IV, key schedule, CBC and the text encoding
//   OpenSslKeyedCbc/N  EVP_bf_cbc with a fresh key each time: the nearest OpenSSL equivalent
//   EncodeText/N  the text encoding alone
//   KeySchedule / OpenSslKeySchedule  one key set-up (521 block encipherments)
// At the end the speed ratios of ours to OpenSSL's and the key schedule's share of a
// 2 KiB Weave call are printed.

#include "uqzWeave.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

const QByteArray kKey = "kB8wRk7vQ2x9TmLq4Zp1";  // a key text of the usual size
const QByteArray kIV = "iv4ZRk7vQ2";

// Seeds the generator with the length, so every benchmark of one size works on the same bytes in
// every run.
QByteArray Message(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator rng(n);
    for (auto& c : b)
        c = char(rng.bounded(256));
    return b;
}

// Folds the IV text into Blowfish's 8-byte block by XOR: of its 10 characters, the ninth and tenth
// land on bytes 0 and 1, so byte 0 is 'i' ^ 'Q' = 0x38. EVP reads exactly 8 bytes and does no
// folding itself.
QByteArray FoldedIV()
{
    QByteArray iv(8, 0);
    for (qsizetype i = 0; i < kIV.size(); ++i)
        iv[i % 8] = char(iv[i % 8] ^ kIV[i]);
    return iv;
}

const auto* U(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

// Holds both providers for its lifetime. Blowfish sits in the legacy one, and loading any provider
// explicitly stops OpenSSL from loading the default one by itself, so that is asked for too.
struct TOpenSsl {
    TOpenSsl()
    {
        legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        deflt = OSSL_PROVIDER_load(nullptr, "default");
    }
    ~TOpenSsl()
    {
        if (deflt)
            OSSL_PROVIDER_unload(deflt);
        if (legacy)
            OSSL_PROVIDER_unload(legacy);
    }
    OSSL_PROVIDER* legacy = nullptr;
    OSSL_PROVIDER* deflt = nullptr;
};

// Runs in three steps because the key length can be set only after the cipher is chosen and must
// be in force before the key is read: EVP_bf_cbc defaults to 16 bytes, and the 20-byte kKey would
// otherwise be cut to its first 16.
bool OpenSslKey(EVP_CIPHER_CTX* ctx, const QByteArray& key, const QByteArray& iv)
{
    return EVP_EncryptInit_ex(ctx, EVP_bf_cbc(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_set_key_length(ctx, int(key.size())) == 1
        && EVP_EncryptInit_ex(ctx, nullptr, nullptr, U(key), U(iv)) == 1;
}

// Final writes the last padded block after the n bytes of Update. A whole number of blocks still
// gains one: 1024 bytes become 1032, so out needs up to 8 bytes more than in.
bool OpenSslEncrypt(EVP_CIPHER_CTX* ctx, const QByteArray& in, unsigned char* out)
{
    int n = 0, tail = 0;
    return EVP_EncryptUpdate(ctx, out, &n, U(in), int(in.size())) == 1
        && EVP_EncryptFinal_ex(ctx, out + n, &tail) == 1;
}

void TWeaveCbc(benchmark::State& state)
{
    const QByteArray data = Message(state.range(0));
    TWeave w;
    w.SetWeaveMode(wmChains);
    w.SetStringMode(smNormal);
    w.SetKey(kKey);
    for (auto _ : state) {
        w.SetIV(kIV);
        benchmark::DoNotOptimize(w.Encrypt(data));
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

void OpenSslCbc(benchmark::State& state)
{
    const QByteArray data = Message(state.range(0));
    const QByteArray iv = FoldedIV();
    QByteArray out(data.size() + 16, 0);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!OpenSslKey(ctx, kKey, iv)) {
        state.SkipWithError("OpenSSL's Blowfish is not available (legacy provider)");
        EVP_CIPHER_CTX_free(ctx);
        return;
    }
    for (auto _ : state) {
        // With cipher and key null, the context keeps its key schedule; only the IV is set back
        // and the context made ready for a new message after Final.
        EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, U(iv));
        if (!OpenSslEncrypt(ctx, data, reinterpret_cast<unsigned char*>(out.data())))
            state.SkipWithError("EVP_EncryptUpdate failed");
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(state.iterations() * data.size());
}

void WeaveCall(benchmark::State& state)
{
    const QByteArray data = Message(state.range(0));
    const QByteArray salt = "Rk7vQ2x9TmLq4Zp1";
    for (auto _ : state) {
        // A change to d detaches it from data, so each iteration starts from the same message.
        QByteArray d = data;
        Weave(salt, d, true);
        benchmark::DoNotOptimize(d.data());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

void OpenSslKeyedCbc(benchmark::State& state)
{
    const QByteArray data = Message(state.range(0));
    const QByteArray iv = FoldedIV();
    QByteArray out(data.size() + 16, 0);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        if (!OpenSslKey(ctx, kKey, iv) || !OpenSslEncrypt(ctx, data, reinterpret_cast<unsigned char*>(out.data()))) {
            state.SkipWithError("OpenSSL's Blowfish is not available (legacy provider)");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(state.iterations() * data.size());
}

void EncodeText(benchmark::State& state)
{
    const QByteArray data = Message(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TWeave::EncodeText(data));
    state.SetBytesProcessed(state.iterations() * data.size());
}

void KeySchedule(benchmark::State& state)
{
    TWeave w;
    for (auto _ : state)
        w.SetKey(kKey);
}

void OpenSslKeySchedule(benchmark::State& state)
{
    const QByteArray iv = FoldedIV();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!OpenSslKey(ctx, kKey, iv))
        state.SkipWithError("OpenSSL's Blowfish is not available (legacy provider)");
    // Cipher and key length are still in the context from OpenSslKey, so this passes the key alone
    // and repeats only the key set-up.
    for (auto _ : state)
        EVP_EncryptInit_ex(ctx, nullptr, nullptr, U(kKey), nullptr);
    EVP_CIPHER_CTX_free(ctx);
}

BENCHMARK(TWeaveCbc)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenSslCbc)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);
// Registered as "Weave" because the reporter looks its times up as "Weave/" plus the size;
// Finalize also needs the 2048 run for the key schedule's share.
BENCHMARK(WeaveCall)->Name("Weave")->Arg(1024)->Arg(2048)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenSslKeyedCbc)->Arg(1024)->Arg(2048)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(EncodeText)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(KeySchedule)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenSslKeySchedule)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then the ratios from the same run's figures.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    // Called several times in a run, so the times gather in times_ until Finalize. A median is
    // stored under the same run name and replaces the single times reported before it.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Single runs, or the median when repetitions are asked for.
        for (const auto& r : runs)
            if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
                times_[r.run_name.str()] = r.GetAdjustedRealTime();  // microseconds
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nspeed relative to OpenSSL (above 1: ours is faster)\n");
        Ratio("TWeave CBC, keyed", "OpenSslCbc/", "TWeaveCbc/", {"1024", "65536"});
        Ratio("Weave call vs EVP keyed each time", "OpenSslKeyedCbc/", "Weave/", {"1024", "2048", "65536"});
        Ratio("key schedule", "OpenSslKeySchedule", "KeySchedule", {""});
        // Both were registered in microseconds, so they divide directly: 20 us against 50 us
        // prints 40%.
        const double ks = Time("KeySchedule"), call = Time("Weave/2048");
        if (ks > 0 && call > 0)
            std::printf("key schedule %.2f us = %.0f%% of a 2 KiB Weave call (%.2f us)\n", ks,
                        100.0 * ks / call, call);
    }

private:
    // Gives 0 for a benchmark that was filtered out or failed, and the callers then print nothing
    // for it.
    double Time(const std::string& name) const
    {
        const auto it = times_.find(name);
        return it == times_.end() ? 0.0 : it->second;
    }
    // Divides the reference's time by ours: 6 us against 4 us prints 1.50. The names are ref or
    // ours with the argument added, so a renamed benchmark drops silently out of the table.
    void Ratio(const char* what, const std::string& ref, const std::string& ours,
               std::initializer_list<const char*> args) const
    {
        for (const char* a : args) {
            const double t0 = Time(ref + a), t1 = Time(ours + a);
            if (t0 > 0 && t1 > 0)
                std::printf("  %-36s %-6s %.2f\n", what, a, t0 / t1);
        }
    }
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv)
{
    // Lives to the end of main, so the providers stay loaded until every benchmark has finished.
    const TOpenSsl openssl;
    // Only warns, so TWeave's own figures can be had without a reference.
    if (!openssl.legacy)
        std::fprintf(stderr, "OpenSSL's legacy provider (Blowfish) is not loadable; no reference\n");
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
