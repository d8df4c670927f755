// libcurl, loaded when the program first uses it instead of when it starts.
//
// libcurl brings about thirty shared libraries of its own (TLS, Kerberos, LDAP, SSH, …);
// mapping them all before the window shows costs about a fifth of the start-up, and
// nothing is fetched before the user asks for it. So the program is not linked with
// libcurl: this file defines the libcurl functions the program calls, and each one
// opens libcurl with dlopen on first use and calls the real function.
// Callers keep writing plain libcurl code. A libcurl function used anywhere else must
// be added here, or the link fails and says which one.
//
// Should libcurl be missing, every function answers as libcurl does when it cannot
// start or has no memory, so the callers' own error messages appear.

#include <curl/curl.h>

#include <dlfcn.h>

#include <cstdarg>
#include <memory>
#include <type_traits>
#include <utility>

namespace {

// Version 4 is libcurl's binary interface since 2006.
constexpr const char* LibcurlSoname = "libcurl.so.4";

#define TARNEL_CURL_FUNCTIONS(X)                                                       \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_cleanup) X(curl_easy_setopt)     \
    X(curl_easy_getinfo) X(curl_easy_strerror) X(curl_getdate) X(curl_slist_append)    \
    X(curl_slist_free_all) X(curl_multi_init) X(curl_multi_cleanup)                    \
    X(curl_multi_setopt) X(curl_multi_add_handle) X(curl_multi_remove_handle)          \
    X(curl_multi_perform) X(curl_multi_poll) X(curl_multi_info_read) X(curl_version_info)

// The real functions inside libcurl, by the names and types of curl.h.
struct Libcurl {
#define TARNEL_DECLARE_POINTER(name) decltype(&::name) name = nullptr;
    TARNEL_CURL_FUNCTIONS(TARNEL_DECLARE_POINTER)
#undef TARNEL_DECLARE_POINTER
};

std::unique_ptr<const Libcurl> Load()
{
    // Stays loaded for the rest of the program: handles and callbacks may live until exit.
    void* library = dlopen(LibcurlSoname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    auto curl = std::make_unique<Libcurl>();
    bool complete = true;
#define TARNEL_RESOLVE_POINTER(name)                                                   \
    curl->name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));           \
    complete = complete && curl->name != nullptr;
    TARNEL_CURL_FUNCTIONS(TARNEL_RESOLVE_POINTER)
#undef TARNEL_RESOLVE_POINTER
    if (!complete)
        return nullptr;
    return curl;
}

// libcurl's functions, or null when it cannot be loaded. Loaded once, thread-safely.
const Libcurl* Curl()
{
    static const std::unique_ptr<const Libcurl> loaded = Load();
    return loaded.get();
}

// Calls libcurl's function, or answers `unavailable` when libcurl could not be loaded.
template <auto Function, typename Result, typename... Arguments>
Result Call(Result unavailable, Arguments... arguments)
{
    const Libcurl* curl = Curl();
    return curl != nullptr ? (curl->*Function)(arguments...) : unavailable;
}

// The one variadic argument of a setopt call, passed on with the type that the
// option's number announces (the same rule libcurl reads it by).
using AnyFunction = void (*)();

template <auto Setopt, typename Result, typename Handle, typename Option>
Result SetOption(Result unavailable, Handle handle, Option option, va_list arguments)
{
    const Libcurl* curl = Curl();
    if (curl == nullptr)
        return unavailable;
    const auto setopt = curl->*Setopt;
    const long number = option;
    if (number < CURLOPTTYPE_OBJECTPOINT)
        return setopt(handle, option, va_arg(arguments, long));
    if (number < CURLOPTTYPE_FUNCTIONPOINT)
        return setopt(handle, option, va_arg(arguments, void*));
    if (number < CURLOPTTYPE_OFF_T)
        // Every function pointer has the same representation; libcurl reads it back as
        // the callback type of the option.
        return setopt(handle, option, va_arg(arguments, AnyFunction));
    if (number < CURLOPTTYPE_BLOB)
        return setopt(handle, option, va_arg(arguments, curl_off_t));
    return setopt(handle, option, va_arg(arguments, void*));
}

// va_start needs the parameter before "..." to be of a type that passing through
// "..." leaves as it is; an enum is not (it is promoted). The three variadic functions
// therefore take the option as the enum's underlying type, which C counts as the same
// type as the enum (so callers compiled against curl.h pass it alike), and are given
// libcurl's names as their symbols.
template <typename Enum> using Promoted = std::underlying_type_t<Enum>;
template <typename Enum>
constexpr bool PassesUnpromoted = std::is_same_v<decltype(+std::declval<Promoted<Enum>>()), Promoted<Enum>>;
static_assert(PassesUnpromoted<CURLoption> && PassesUnpromoted<CURLMoption> && PassesUnpromoted<CURLINFO>);

} // namespace

extern "C" {

CURLcode TarnelEasySetopt(CURL* handle, Promoted<CURLoption> option, ...) __asm__("curl_easy_setopt");
CURLcode TarnelEasyGetinfo(CURL* handle, Promoted<CURLINFO> info, ...) __asm__("curl_easy_getinfo");
CURLMcode TarnelMultiSetopt(CURLM* handle, Promoted<CURLMoption> option, ...) __asm__("curl_multi_setopt");

CURLcode curl_global_init(long flags)
{
    return Call<&Libcurl::curl_global_init>(CURLE_FAILED_INIT, flags);
}

CURL* curl_easy_init()
{
    return Call<&Libcurl::curl_easy_init>(static_cast<CURL*>(nullptr));
}

void curl_easy_cleanup(CURL* handle)
{
    // A handle exists only when libcurl was loaded.
    if (const Libcurl* curl = Curl())
        curl->curl_easy_cleanup(handle);
}

CURLcode TarnelEasySetopt(CURL* handle, Promoted<CURLoption> option, ...)
{
    va_list arguments;
    va_start(arguments, option);
    const CURLcode result
        = SetOption<&Libcurl::curl_easy_setopt>(CURLE_FAILED_INIT, handle, static_cast<CURLoption>(option), arguments);
    va_end(arguments);
    return result;
}

CURLcode TarnelEasyGetinfo(CURL* handle, Promoted<CURLINFO> info, ...)
{
    const Libcurl* curl = Curl();
    if (curl == nullptr)
        return CURLE_FAILED_INIT;
    // Every CURLINFO takes a pointer to where the answer goes.
    va_list arguments;
    va_start(arguments, info);
    void* answer = va_arg(arguments, void*);
    va_end(arguments);
    return curl->curl_easy_getinfo(handle, static_cast<CURLINFO>(info), answer);
}

const char* curl_easy_strerror(CURLcode code)
{
    return Call<&Libcurl::curl_easy_strerror>("libcurl fehlt", code);
}

time_t curl_getdate(const char* text, const time_t* unused)
{
    return Call<&Libcurl::curl_getdate>(static_cast<time_t>(-1), text, unused);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text)
{
    return Call<&Libcurl::curl_slist_append>(static_cast<curl_slist*>(nullptr), list, text);
}

void curl_slist_free_all(curl_slist* list)
{
    if (const Libcurl* curl = Curl())
        curl->curl_slist_free_all(list);
}

CURLM* curl_multi_init()
{
    return Call<&Libcurl::curl_multi_init>(static_cast<CURLM*>(nullptr));
}

CURLMcode curl_multi_cleanup(CURLM* handle)
{
    return Call<&Libcurl::curl_multi_cleanup>(CURLM_INTERNAL_ERROR, handle);
}

CURLMcode TarnelMultiSetopt(CURLM* handle, Promoted<CURLMoption> option, ...)
{
    va_list arguments;
    va_start(arguments, option);
    const CURLMcode result = SetOption<&Libcurl::curl_multi_setopt>(
        CURLM_INTERNAL_ERROR, handle, static_cast<CURLMoption>(option), arguments);
    va_end(arguments);
    return result;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy)
{
    return Call<&Libcurl::curl_multi_add_handle>(CURLM_INTERNAL_ERROR, multi, easy);
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy)
{
    return Call<&Libcurl::curl_multi_remove_handle>(CURLM_INTERNAL_ERROR, multi, easy);
}

CURLMcode curl_multi_perform(CURLM* multi, int* running)
{
    return Call<&Libcurl::curl_multi_perform>(CURLM_INTERNAL_ERROR, multi, running);
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd* extra, unsigned int extraCount, int timeoutMs, int* events)
{
    return Call<&Libcurl::curl_multi_poll>(CURLM_INTERNAL_ERROR, multi, extra, extraCount, timeoutMs, events);
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued)
{
    return Call<&Libcurl::curl_multi_info_read>(static_cast<CURLMsg*>(nullptr), multi, queued);
}

curl_version_info_data* curl_version_info(CURLversion stamp)
{
    return Call<&Libcurl::curl_version_info>(static_cast<curl_version_info_data*>(nullptr), stamp);
}

} // extern "C"
