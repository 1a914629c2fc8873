/*
 * Loads the model of the selected database into a holder, either at once or through a job that
 * another thread can run. For the job, settings are read while it is made, and the file is read
 * only when it runs. Members read beside the model wait in the holder until they are taken, once
 * each. Both ways attach the UDS service lists, which come from the settings and not from the
 * database file.
 */
#include "busdb/class_ids_obj.h"

#include "busdb/bus_model_reader.h"
#include "busdb/busdb_keys.h"
#include "busdb/dbc_file_parser.h"
#include "shell/pref_service.h"

#include <algorithm>
#include <array>

namespace velmar {

std::shared_ptr<const ParameterCanObj> ClassIdsObj::getParameter() {
    DbcFileParser parser(PrefService::getString(CAN_CHANNEL).value_or(CHANNEL0));
    std::unique_ptr<ParameterCanObj> model = parser.fnGetListData();
    // The lists go in before the move, because parameter points to a const model.
    if (model)
        model->dictionaryDiagnoseList = fnGetListDataDiagnostic();
    parameter = std::move(model);
    return parameter;
}

ClassIdsObj::LoadJob ClassIdsObj::loadJob(std::shared_ptr<ClassIdsObj> holder,
                                          std::span<const std::string_view> keep) {
    // Members of an earlier load go first, so that no outcome of this one leaves them to be taken
    // as current.
    holder->_storedMembers.reset();
    std::optional<SelectedStoredFile> file;
    try {
        file = BusModelReader::selectedFile();
    } catch (const std::exception& error) {
        // A failed selection is also reported through the job, so the caller has one place to look
        // for errors. The text is copied because the exception ends with this block.
        return [error = QString::fromUtf8(error.what())] { return error; };
    }
    if (!file) {
        holder->parameter = nullptr;
        return [] { return QString(); };
    }
    // The names are copied into strings, as the views in `keep` may point to text that is gone
    // when the job runs.
    return [holder = std::move(holder), file = std::move(*file),
            names = std::vector<std::string>(keep.begin(), keep.end()),
            diagnostics = fnGetListDataDiagnostic()]() -> QString {
        try {
            const std::vector<std::string_view> keepViews(names.begin(), names.end());
            nlohmann::ordered_json kept;
            std::shared_ptr<ParameterCanObj> model =
                BusModelReader::readFile(file, keepViews, kept);
            model->dictionaryDiagnoseList = diagnostics;
            // Reached only once readFile() has returned, so an exception leaves the previous model
            // in place and no stored members.
            holder->parameter = std::move(model);
            holder->_storedMembers = StoredMembers{file.path, names, std::move(kept)};
            return {};
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    };
}

std::optional<nlohmann::ordered_json>
ClassIdsObj::takeStoredMembers(const QString& path, std::span<const std::string_view> members) {
    if (!_storedMembers || _storedMembers->path != path)
        return std::nullopt;
    std::vector<std::string>& names = _storedMembers->names;
    // All or nothing: with A and B held, asking for B and C gives nullopt and leaves B to be taken
    // later.
    for (const std::string_view member : members)
        if (std::find(names.begin(), names.end(), member) == names.end())
            return std::nullopt;
    // A name leaves the list even when the file had no such member, so a second request gives
    // nullopt and not an empty object.
    for (const std::string_view member : members)
        names.erase(std::find(names.begin(), names.end(), member));
    nlohmann::ordered_json taken = nlohmann::ordered_json::object();
    // The result follows the order of the stored object, not that of `members`; a member the file
    // lacks is simply absent.
    for (auto& [name, value] : _storedMembers->object.items())
        if (std::find(members.begin(), members.end(), name) != members.end())
            taken[name] = std::move(value);
    return taken;
}

OrderedMap<QString, QStringList> ClassIdsObj::fnGetListDataDiagnostic() {
    struct Group {
        const char* name;
        QStringList defaults;
    };
    // A group's position is the digit of its settings key, so moving an entry would attach stored
    // lists to another group.
    const std::array<Group, 4> groups{{
        {"DiagnosticSessionControl",
         {"- UDS Service DID : 10 01 ", "- UDS Service DID : 10 02 ", "- UDS Service DID : 10 03 ",
          "- UDS Service DID : 10 40 "}},
        {"ReadDataByIdentifier",
         {"- UDS Service DID : 22 FF F0 ", "- UDS Service DID : 22 FF F1 "}},
        {"WriteDataByIdentifier",
         {"- UDS Service DID : 2E FF F0 ", "- UDS Service DID : 2E FF F1 "}},
        {"WriteDataByIdentifier_switch", {"- UDS Service DID : 2E FF F0"}},
    }};
    OrderedMap<QString, QStringList> lists;
    for (int digit = 0; digit < int(groups.size()); ++digit) {
        const std::optional<QStringList> stored =
            PrefService::getStringList(QLatin1String(DIAG_LIST) + QString::number(digit));
        // Defaults stand in only for an absent setting; a stored empty list stays empty.
        lists.insert(QString::fromLatin1(groups[digit].name),
                     stored.value_or(groups[digit].defaults));
    }
    return lists;
}

} // namespace velmar
