#pragma once

#include <curl/curl.h>

#include "unique_handle.h"

namespace http {

using CurlPtr = shell::update::UniqueHandle<CURL, curl_easy_cleanup>;

}  // namespace http
