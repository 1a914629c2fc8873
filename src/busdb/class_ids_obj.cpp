#include "busdb/class_ids_obj.h"

#include "busdb/bus_model_reader.h"
#include "busdb/busdb_keys.h"
#include "busdb/dbc_file_parser.h"
#include "shell/pref_service.h"

#include <QtConcurrent/QtConcurrentRun>

#include <array>

namespace velmar {

std::shared_ptr<const ParameterCanObj> ClassIdsObj::getParameter() {
    DbcFileParser parser(PrefService::getString(CAN_CHANNEL).value_or(CHANNEL0));
    std::unique_ptr<ParameterCanObj> model = parser.fnGetListData();
    if (model)
        model->dictionaryDiagnoseList = fnGetListDataDiagnostic();
    parameter = std::move(model);
    return parameter;
}

QFuture<QString> ClassIdsObj::load() {
    std::optional<SelectedStoredFile> file;
    try {
        file = BusModelReader::selectedFile();
    } catch (const std::exception& error) {
        return QtFuture::makeReadyFuture(QString::fromUtf8(error.what()));
    }
    if (!file) {
        parameter = nullptr;
        return QtFuture::makeReadyFuture(QString());
    }
    return QtConcurrent::run(
        [this, file = std::move(*file), diagnostics = fnGetListDataDiagnostic()]() -> QString {
            try {
                std::shared_ptr<ParameterCanObj> model = BusModelReader::readFile(file);
                model->dictionaryDiagnoseList = diagnostics;
                parameter = std::move(model);
                return {};
            } catch (const std::exception& error) {
                return QString::fromUtf8(error.what());
            }
        });
}

OrderedMap<QString, QStringList> ClassIdsObj::fnGetListDataDiagnostic() {
    struct Group {
        const char* name;
        QStringList defaults;
    };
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
        std::optional<QStringList> stored;
        try {
            stored = PrefService::getStringList(QLatin1String(DIAG_LIST) + QString::number(digit));
        } catch (const PrefTypeError&) {
            // A value of another type counts as no list: the default applies.
        }
        lists.insert(QString::fromLatin1(groups[digit].name),
                     stored.value_or(groups[digit].defaults));
    }
    return lists;
}

} // namespace velmar
