#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "storage/database.h"
#include "storage/row_insert.h"

namespace keldran::storage {

// Many rows stored through PostgreSQL's COPY: one round trip for all of them, and no
// statement for the server to parse, plan and run per hundred rows, nor values for the
// service to bind one by one.

// The rows (`values`, `width` to a row) in COPY's text format.
std::string copyText(std::size_t width, const std::vector<BoundValue>& values);

// Runs `copy` ("COPY t (a, b) FROM STDIN") with the rows, and `whileStoring` (when
// given) once they are sent, while the server stores them; throws soci::soci_error with
// the server's message.
void copyRows(Transaction& tx, const std::string& copy, std::size_t width, const std::vector<BoundValue>& values,
              const std::function<void()>& whileStoring = {});

}  // namespace keldran::storage
