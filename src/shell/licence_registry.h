#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace velmar {

// The licences the about dialog lists, one entry per licence text. The start-up replaces the
// whole list with the application's own end-user licence agreement. User-interface thread only.
class LicenceRegistry {
public:
    struct Entry {
        QStringList packages; // what the licence covers
        QString html;         // the licence text, HTML
    };

    static void replaceAll(QList<Entry> entries);
    static const QList<Entry>& entries();

    // The application's end-user licence agreement.
    static Entry applicationLicence();
};

} // namespace velmar
