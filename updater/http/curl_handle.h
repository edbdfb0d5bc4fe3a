#pragma once

#include <curl/curl.h>

#include "shell/unique_handle.h"

namespace http {

using CurlPtr = shell::UniqueHandle<CURL, curl_easy_cleanup>;

}  // namespace http
