#pragma once

#include <QObject>

namespace velmar {

// Names every window that is shown without a title after the product: the desktop would
// otherwise put the executable's name in its title bar. Titled windows keep their titles as
// they are. Install it on the application (QCoreApplication::installEventFilter).
class WindowTitleFallback : public QObject {
    Q_OBJECT
public:
    static constexpr auto PRODUCT_NAME = "Velmar";

    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velmar
