#pragma once
// libcurl, loaded when first used rather than with the program: its thirty-odd libraries cost
// the start a dozen milliseconds before main. The session's early opening loads it on its own
// thread while the window is built. A use while the load runs waits for it.
//
// The functions carry libcurl's own names and signatures inside namespace Curl.

#include <curl/curl.h>

namespace Curl {

struct TApi {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_free) free;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_url) url;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_set) url_set;
};

// The loaded library, initialised once per process; raises Exception when it cannot be loaded.
const TApi& Api();

inline CURL* easy_init() { return Api().easy_init(); }
template <class T>
CURLcode easy_setopt(CURL* handle, CURLoption option, T value)
{
    return Api().easy_setopt(handle, option, value);
}
inline CURLcode easy_perform(CURL* handle) { return Api().easy_perform(handle); }
template <class T>
CURLcode easy_getinfo(CURL* handle, CURLINFO info, T value)
{
    return Api().easy_getinfo(handle, info, value);
}
inline void easy_cleanup(CURL* handle) { Api().easy_cleanup(handle); }
inline const char* easy_strerror(CURLcode code) { return Api().easy_strerror(code); }
inline void free(void* p) { Api().free(p); }
inline curl_slist* slist_append(curl_slist* list, const char* text) { return Api().slist_append(list, text); }
inline void slist_free_all(curl_slist* list) { Api().slist_free_all(list); }
inline CURLU* url() { return Api().url(); }
inline void url_cleanup(CURLU* u) { Api().url_cleanup(u); }
inline CURLUcode url_get(CURLU* u, CURLUPart what, char** part, unsigned int flags)
{
    return Api().url_get(u, what, part, flags);
}
inline CURLUcode url_set(CURLU* u, CURLUPart what, const char* part, unsigned int flags)
{
    return Api().url_set(u, what, part, flags);
}

}  // namespace Curl
