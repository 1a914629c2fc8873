#pragma once

#include "busdb/parameter_can_obj.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

namespace velmar {

// Raised when the selected stored database cannot be made into a model (missing key, wrong
// type); what() names the file and the problem.
class ModelReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StoredDatabaseLists;

// The stored file of the selected database and how to read it.
struct SelectedStoredFile {
    QString path;
    QString password;
    bool linVariant = false;
};

// Builds the bus model from the stored file of the database selected for the bus variant
// ("CAN/LIN"), repairing the registry when the selected file is gone.
class BusModelReader {
public:
    // Null when nothing usable is selected (no folder, no selection, name not registered, file
    // missing, or LIN without a frame count). Throws StoredFileError or ModelReadError when the
    // selected file cannot be deciphered or does not hold a database.
    static std::unique_ptr<ParameterCanObj> read();

    // The two halves of read(). selectedFile() reads the settings (and repairs the registry);
    // nullopt when nothing usable is selected. readFile() touches no settings, so it may run on
    // a worker thread; it throws as read() does.
    static std::optional<SelectedStoredFile> selectedFile();
    static std::unique_ptr<ParameterCanObj> readFile(const SelectedStoredFile& file);
    // The same, and in the same pass the members of the stored object named in `keep`, as an
    // object of those the file holds.
    static std::unique_ptr<ParameterCanObj> readFile(const SelectedStoredFile& file,
                                                     std::span<const std::string_view> keep,
                                                     nlohmann::ordered_json& kept);

    // The model of one stored database object (the root of a stored file). Throws
    // ModelReadError when the object does not hold a database.
    static std::unique_ptr<ParameterCanObj> fromStoredObject(const nlohmann::ordered_json& root,
                                                             bool linVariant);
    // The same model read straight from the stored file's UTF-8 text, without a JSON tree, so
    // that a large database is read in one pass in little more memory than the model itself.
    // Throws JsonSyntaxError for text that is not JSON, ModelReadError as above.
    static std::unique_ptr<ParameterCanObj> fromStoredText(std::string_view text, bool linVariant);

private:
    static std::unique_ptr<ParameterCanObj> fromLists(const StoredDatabaseLists& lists,
                                                      bool linVariant);
};

} // namespace velmar
