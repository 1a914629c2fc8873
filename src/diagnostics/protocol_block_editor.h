#pragma once

#include "diagnostics/data_block_editor.h"

namespace velmar {

// The raw-bytes protocol editor: reads and writes the block of one protocol entry with the box's
// "RAW_BYTES" commands, addressed by the entry's handler number (its position among the drawer's
// protocol entries). Received protocol data is collected until it holds "LengthInBytes" bytes;
// the complete block is unpacked from its first byte, shown in the snack bar and saved. Every
// record after that, until the next read or write, shows and saves the same block again.
class ProtocolBlockEditor : public DataBlockEditor {
    Q_OBJECT
public:
    ProtocolBlockEditor(QString entryName, int handler, DiagnoseInstance& instance,
                        CommandWriter writer, QObject* parent = nullptr);

    int handler() const { return _handler; }
    static constexpr auto TAG_ID = "FFFFFFFF";

    void readAll() override;
    void writeAll() override;
    void onResponse(const QList<qint64>& bytes) override;

protected:
    DiagnoseServiceFileContent defaultContent(bool hex) const override;
    void takeFileFields(const DiagnoseServiceFileContent& content) override;
    void putFileFields(DiagnoseServiceFileContent& content) const override;

private:
    int _handler;
};

} // namespace velmar
