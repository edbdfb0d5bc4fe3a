#pragma once

#include <curl/curl.h>

#include "shell/unique_handle.h"

namespace http {

using CurlPtr = shell::UniqueHandle<CURL, curl_easy_cleanup>;
using CurlSlistPtr = shell::UniqueHandle<curl_slist, curl_slist_free_all>;
using CurlUrlPtr = shell::UniqueHandle<CURLU, curl_url_cleanup>;

}  // namespace http
