#pragma once

#include "busdb/ordered_map.h"
#include "busdb/parameter_can_obj.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

// Holder of the current bus model, handed down the view tree (ParaProvider). parameter is null
// when no usable database is stored and selected.
class ClassIdsObj {
public:
    std::shared_ptr<const ParameterCanObj> parameter;

    // Reads the model of the selected database (DbcFileParser::fnGetListData for the channel in
    // CAN_CHANNEL), keeps it in parameter (also when null) with its UDS service lists, and returns
    // it. Throws StoredFileError / ModelReadError when the selected file cannot be deciphered or
    // parsed; parameter then keeps its previous model.
    std::shared_ptr<const ParameterCanObj> getParameter();

    // The same load, with the stored file deciphered and read by a job for a worker thread, so
    // that a large database is read while something else goes on. What the settings select is
    // resolved here, where the job is made; the job sets `holder->parameter`, so nothing may read
    // it before the job has run, and holds `holder` until then. The job returns the reason the
    // file could not be read (parameter then keeps its previous model), empty when it was read.
    // Without a selected file parameter is cleared at once and the job reads nothing. The members
    // named in `keep` are read in the same pass and held for takeStoredMembers().
    using LoadJob = std::function<QString()>;
    static LoadJob loadJob(std::shared_ptr<ClassIdsObj> holder,
                           std::span<const std::string_view> keep = {});

    // The members of the stored file at `path` that the last load() read beside the model, taken
    // out of the holder, so that a first read of them needs no second pass over a large file:
    // an object of those of `members` that the file holds, as EncipheredJsonFile::readMembers
    // gives it. nullopt when load() read another file, or did not read (or was already asked
    // for) one of `members`.
    std::optional<nlohmann::ordered_json>
    takeStoredMembers(const QString& path, std::span<const std::string_view> members);

    // The four UDS service groups from the settings "DIAG_LIST0" to "DIAG_LIST3", each with its
    // default when the setting is absent. Reads the settings at every call.
    static OrderedMap<QString, QStringList> fnGetListDataDiagnostic();

private:
    struct StoredMembers {
        QString path;
        std::vector<std::string> names; // read and not taken yet
        nlohmann::ordered_json object;
    };
    std::optional<StoredMembers> _storedMembers;
};

} // namespace velmar
