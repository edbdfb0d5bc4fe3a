#pragma once

#include <curl/curl.h>

#include "common/unique_handle.h"

namespace keldran::common {

// Owners of libcurl's handles, for the update client and the development proxy alike.
using CurlPtr = UniqueHandle<CURL, curl_easy_cleanup>;
using CurlSlistPtr = UniqueHandle<curl_slist, curl_slist_free_all>;
using CurlUrlPtr = UniqueHandle<CURLU, curl_url_cleanup>;

}  // namespace keldran::common
