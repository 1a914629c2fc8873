// A secondary window without widgets: started as ["multi_window", id, JSON] like the real one, it
// announces itself with "MAKE_ACTIVE", answers every "Data" with a "DataToSend" that echoes the
// bytes, and ends on the data FF FF.
#include "diagnostics/window_client.h"
#include "shell/program_arguments.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const auto role = velmar::parseProgramArguments(QCoreApplication::arguments().mid(1));
    const auto* window = std::get_if<velmar::SecondaryWindowRole>(&role);
    if (!window)
        return 2;
    velmar::WindowClient client(window->windowId);
    if (!client.connectToMainWindow())
        return 3;
    client.makeActive(window->opensUdsEditor()
                          ? QLatin1String(velmar::WindowClient::UDS_EDITOR)
                          : QLatin1String(velmar::WindowClient::PROTOCOL_EDITOR));
    QObject::connect(&client, &velmar::WindowClient::dataReceived, [&](const QList<qint64>& bytes) {
        if (bytes == QList<qint64>{0xFF, 0xFF}) {
            QCoreApplication::quit();
            return;
        }
        QString text = window->args1 + QLatin1Char(':');
        for (qint64 byte : bytes)
            text += QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        client.sendDataToSend(text);
    });
    QObject::connect(&client, &velmar::WindowClient::disconnectedFromMainWindow,
                     [] { QCoreApplication::exit(4); });
    return QCoreApplication::exec();
}
