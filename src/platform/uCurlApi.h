#pragma once
// The functions of libcurl the HTTP client calls, loaded at the first request.
#include <curl/curl.h>

#include "uSharedLibrary.h"

namespace kep {

// clang-format off
#define ZUMVO_CURL_FUNCTIONS(X)                                                               \
    X(global_init) X(easy_init) X(easy_setopt) X(easy_getinfo) X(easy_cleanup)              \
    X(easy_strerror) X(slist_append) X(slist_free_all) X(mime_init) X(mime_addpart)         \
    X(mime_name) X(mime_data) X(mime_filedata) X(mime_filename) X(mime_type) X(mime_free)   \
    X(multi_init) X(multi_add_handle) X(multi_remove_handle) X(multi_perform) X(multi_poll) \
    X(multi_wakeup) X(multi_info_read) X(multi_cleanup)
// clang-format on

#define ZUMVO_CURL_MEMBER(name) ZUMVO_API_MEMBER(curl_, name)
struct TCurlApi {
    ZUMVO_CURL_FUNCTIONS(ZUMVO_CURL_MEMBER)
};
#undef ZUMVO_CURL_MEMBER

// libcurl, loaded and globally initialised once; throws Exception when it cannot be.
const TCurlApi& Curl();

}  // namespace kep
