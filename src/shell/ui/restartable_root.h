#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace velmar {

// The top-level window whose whole content can be thrown away and built again, for a restart of
// the application without a new process. The window itself (size, position) stays.
class RestartableRoot : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<std::unique_ptr<QWidget>()>;

    explicit RestartableRoot(Builder builder, QWidget* parent = nullptr);

    QWidget* content() const { return _content; }

public slots:
    // Rebuilds the content once control is back in the event loop, so that a widget may ask for a
    // restart from its own handler. The old content is destroyed before the new one is built: it
    // releases its ports and servers first.
    void restart();

signals:
    void rebuilt(QWidget* content);

private:
    void rebuild();

    Builder _builder;
    QPointer<QWidget> _content;
    bool _restartPending = false;
};

} // namespace velmar
