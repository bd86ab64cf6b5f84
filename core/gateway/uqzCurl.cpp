/*
 * Loads libcurl at run time and hands out a table of its functions. The first Api call runs Load
 * under a once flag; concurrent callers wait for it, and later ones read the table without a lock,
 * since nothing writes it again. A failed load is kept as text and not retried, so later Api calls
 * raise the same message.
 */
#include "uqzCurl.h"

#include "uqzGlobals.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace Curl {

namespace {

// The library's name as a program linked against it would ask for it.
constexpr const char* LibraryName = "libcurl.so.4";

struct TLoaded {
    TApi api{};
    std::string failure;
};

TLoaded Load()
{
    TLoaded loaded;
    void* library = ::dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = ::dlerror();
        loaded.failure = std::string(LibraryName) + " could not be loaded: " + (why ? why : "unknown reason");
        return loaded;
    }
    bool whole = true;
    const auto take = [&](auto& entry, const char* name) {
        // A missing name does not stop the lookups; whole makes sure that the first one missing is
        // the one reported.
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(::dlsym(library, name));
        if (!entry && whole) {
            whole = false;
            loaded.failure = std::string(LibraryName) + " has no " + name;
        }
    };
    TApi& a = loaded.api;
    take(a.global_init, "curl_global_init");
    take(a.easy_init, "curl_easy_init");
    take(a.easy_setopt, "curl_easy_setopt");
    take(a.easy_perform, "curl_easy_perform");
    take(a.easy_getinfo, "curl_easy_getinfo");
    take(a.easy_cleanup, "curl_easy_cleanup");
    take(a.easy_strerror, "curl_easy_strerror");
    take(a.free, "curl_free");
    take(a.slist_append, "curl_slist_append");
    take(a.slist_free_all, "curl_slist_free_all");
    take(a.url, "curl_url");
    take(a.url_cleanup, "curl_url_cleanup");
    take(a.url_get, "curl_url_get");
    take(a.url_set, "curl_url_set");
    // Called only when all entries were found, since the pointer could otherwise be null.
    if (whole && a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        whole = false;
        loaded.failure = std::string(LibraryName) + " could not be initialised";
    }
    // A partly filled table is cleared, so the caller gets either all the functions or a failure
    // text.
    if (!whole)
        loaded.api = TApi{};
    // The library stays loaded for the life of the process, as a linked one would.
    return loaded;
}

std::once_flag once;
TLoaded loaded;

void LoadOnce()
{
    std::call_once(once, [] { loaded = Load(); });
}

}  // namespace

const TApi& Api()
{
    LoadOnce();
    if (!loaded.failure.empty())
        throw Exception(QString::fromStdString(loaded.failure));
    return loaded.api;
}

}  // namespace Curl
