#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace velmar {

// Watches one file by polling it every second and reports each change of its content while it
// exists (a file that appears or goes is not reported). Comparing contents rather than times
// catches every edit, also two within one second and a replace by rename. Single-threaded.
class ServiceFileWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int POLL_MS = 1000;

    explicit ServiceFileWatcher(QObject* parent = nullptr);

    // Starts polling `path`, taking its current content as the known one.
    void watch(const QString& path);
    bool watching() const { return _timer.isActive(); }
    // Checks the file now (the timer's tick).
    void poll();

signals:
    void modified(const QByteArray& content);

private:
    QString _path;
    std::optional<QByteArray> _known;
    QTimer _timer;
};

} // namespace velmar
