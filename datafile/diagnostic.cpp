#include "datafile/diagnostic.hpp"

namespace ss {

std::string Diagnostic::str() const {
    std::string s = file;
    if (line > 0) {
        s += ':' + std::to_string(line);
        if (column > 0) s += ':' + std::to_string(column);
    }
    return s + ": " + message;
}

DataError::DataError(Diagnostic d) : std::runtime_error(d.str()), diag_(std::move(d)) {}

}  // namespace ss
