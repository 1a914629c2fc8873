#pragma once

#include "diagnostics/data_block_editor.h"

namespace velmar {

// The UDS data-block editor: reads the whole block with its read service ("22F010": service 22,
// ReadDataByIdentifier, and the identifier) and writes it back with its write service
// ("2EF010"). A response is taken as block data only when it answers the last request sent,
// that is when it starts with that request's service (first byte masked with 0x3F as the main
// window hands it on) and identifier. A block that comes in several responses fills the entries
// one response after the other; a complete block (as many bytes as "LengthInBytes") shows in the
// snack bar and is saved. While a read or write waits for its answer the instance's block state
// says so; the editor ends that wait when its data arrives or when it closes, the main window
// when the answer carries no data or is negative.
class UdsBlockEditor : public DataBlockEditor {
    Q_OBJECT
public:
    UdsBlockEditor(QString entryName, DiagnoseInstance& instance, CommandWriter writer,
                   QObject* parent = nullptr);
    // Ends a block transfer it left pending.
    ~UdsBlockEditor() override;

    // The DID fields: what is typed becomes the service (upper case); "read All" still sends the
    // service read from the file until the next reload.
    const QString& readService() const { return _readService; }
    const QString& writeService() const { return _writeService; }
    const QString& readServiceInUse() const { return _readServiceInUse; }
    void setReadService(const QString& text) { _readService = text.toUpper(); }
    void setWriteService(const QString& text) { _writeService = text.toUpper(); }

    void readAll() override;
    void writeAll() override;
    void onResponse(const QList<qint64>& bytes) override;

    // "SEND_MESSAGEchannel0" + hex4(byte count) + identifier field + service and data.
    static QString command(const QString& service, const QString& dataHex = {});

signals:
    // The services changed (read from the file, or "read All" put the service in use back).
    void servicesChanged();

protected:
    DiagnoseServiceFileContent defaultContent(bool hex) const override;
    void takeFileFields(const DiagnoseServiceFileContent& content) override;
    void putFileFields(DiagnoseServiceFileContent& content) const override;

private:
    void expectAnswerTo(const QString& service);

    QString _readService = QStringLiteral("22F010");
    QString _writeService = QStringLiteral("2EF010");
    QString _readServiceInUse;
    // The head a response must start with to be this editor's block data; empty before a request.
    QList<qint64> _expectedHead;
    // The entries filled so far by the responses of the current request.
    qsizetype _filled = 0;
};

} // namespace velmar
