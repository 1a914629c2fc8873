#pragma once

#include "busdb/parameter_can_obj.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>

namespace velmar {

// Raised when the selected stored database cannot be made into a model (missing key, wrong
// type); what() names the file and the problem.
class ModelReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds the bus model from the stored file of the database selected for the bus variant
// ("CAN/LIN"), repairing the registry when the selected file is gone.
class BusModelReader {
public:
    // Null when nothing usable is selected (no folder, no selection, name not registered, file
    // missing, or LIN without a frame count). Throws StoredFileError or ModelReadError when the
    // selected file cannot be deciphered or does not hold a database.
    static std::unique_ptr<ParameterCanObj> read();

    // The model of one stored database object (the root of a stored file).
    static std::unique_ptr<ParameterCanObj> fromStoredObject(const nlohmann::ordered_json& root,
                                                             bool linVariant);
};

} // namespace velmar
