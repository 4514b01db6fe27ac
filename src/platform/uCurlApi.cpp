#include "uCurlApi.h"

namespace kep {

const TCurlApi& Curl() {
    static const TLibraryApi<TCurlApi> api("libcurl.so.4",
                                           [](TSharedLibrary& library, TCurlApi& curl) {
#define ZUMVO_CURL_RESOLVE(name) ZUMVO_API_RESOLVE(library, curl, curl_, name)
                                               ZUMVO_CURL_FUNCTIONS(ZUMVO_CURL_RESOLVE)
#undef ZUMVO_CURL_RESOLVE
                                           });
    const TCurlApi& curl = api.Get();
    // Once, before any handle exists: libcurl's global set-up is not thread-safe.
    static const CURLcode started = curl.global_init(CURL_GLOBAL_DEFAULT);
    if (started != CURLE_OK) throw Exception("The HTTP library could not start");
    return curl;
}

}  // namespace kep
