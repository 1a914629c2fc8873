#pragma once

#include <QTemporaryDir>

namespace velmar::test {

// Points the per-user data folders (XDG_DATA_HOME, where the application-data folder and the
// secret key file live) to a temporary folder for the life of the object.
class TemporaryAppData {
public:
    TemporaryAppData() : _previous(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", _dir.path().toLocal8Bit());
    }
    ~TemporaryAppData() {
        if (_previous.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", _previous);
    }
    QString folder() const { return _dir.path(); }

private:
    QTemporaryDir _dir;
    QByteArray _previous;
};

} // namespace velmar::test
