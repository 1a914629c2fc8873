#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace velmar::test {

// The value a settings file of plotSlotSettings() gives `slot`.
inline QString plotSlotValue(int slot) {
    return QStringLiteral("%1/2").arg(slot % 40);
}

// Writes at `path` a settings file of `count` plot slots of the CAN channel 0 layout, as an
// export of a large layout holds them; false when it cannot be written whole.
inline bool writePlotSlotSettings(const QString& path, int count) {
    QByteArray text = "{";
    for (int slot = 0; slot < count; ++slot)
        text += "\"CAN Variantchannel0SET_PLOT_ELEMENTS" + QByteArray::number(slot) + "\":\"" +
                plotSlotValue(slot).toLatin1() + "\",";
    text.back() = '}';
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace velmar::test
